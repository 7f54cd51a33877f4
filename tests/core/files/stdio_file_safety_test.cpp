// The text file's whole rewrites never touch the file in place, and its reads
// take only regular files up to a bound.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/files/bitmap_file.h"
#include "core/files/folder_utils.h"
#include "core/files/stdio_file_ex.h"
#include "platform/file_io.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_file.h"

namespace {

using F = CStdioFileEx;
constexpr unsigned kRead = F::modeRead | F::typeText | F::shareDenyWrite;

// Log lines of the zeb.* categories while it lives.
class LogCapture {
 public:
  LogCapture() {
    lines().clear();
    QLoggingCategory::setFilterRules("zeb.*=true");
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() += m + '\n'; });
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  static QString& lines() {
    static QString text;
    return text;
  }

 private:
  QtMessageHandler previous_;
};

class TextFileRewrite : public zeb::test::TempFileTest {
 protected:
  TextFileRewrite() : TempFileTest("project.txt") {}
  QStringList FolderEntries() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
};

TEST_F(TextFileRewrite, AnUnfinishedWriterLeavesTheFileAsItWas) {
  const std::string old = "[Old]\r\nK=1\r\n";
  // Opened and closed without a write: the file is not emptied.
  Put(old);
  {
    LogCapture log;
    F file(path_, F::modeWrite);
  }
  EXPECT_EQ(Bytes(), old);
  {
    F file;
    ASSERT_TRUE(file.Open(path_, F::modeWrite | F::modeCreate));
    file.Close();
  }
  EXPECT_EQ(Bytes(), old);

  // A writer that fails after half its lines: the file keeps its old content, and the log says so.
  LogCapture log;
  try {
    F file(path_, F::modeWrite);
    file.WriteString("[New]\r\n");
    throw std::runtime_error("the writer gave up");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Bytes(), old);
  EXPECT_TRUE(LogCapture::lines().contains("text file left as it was: its rewrite did not finish: " + path_))
      << LogCapture::lines().toStdString();

  // While a writer is open the file still holds its old content; at Close the new one, whole.
  F file(path_, F::modeWrite);
  file.WriteString("[New]\r\n");
  EXPECT_EQ(Bytes(), old);
  file.Close();
  EXPECT_EQ(Bytes(), "[New]\r\n");
  EXPECT_EQ(FolderEntries(), QStringList{"project.txt"});  // no temporary file stays behind
}

TEST_F(TextFileRewrite, ReplacementKeepsPermissionsAndSymbolicLinks) {
  Put("old");
  ::chmod(path_.toLocal8Bit().constData(), 0640);
  const QString link = dir_.filePath("link.txt");
  ASSERT_TRUE(QFile::link(path_, link));
  {
    F file(link, F::modeWrite);
    file.WriteString("new");
  }
  EXPECT_EQ(Bytes(), "new");
  EXPECT_EQ(QFile::symLinkTarget(link), path_);
  struct stat st {};
  ASSERT_EQ(::stat(path_.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(TextFileRewrite, NoTemporaryFileInTheFolderMeansNoOpenAndAnUntouchedFile) {
  ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
  const QString folder = dir_.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(folder));
  path_ = folder + "/project.txt";
  Put("[Keep]\r\nK=1\r\n");
  ::chmod(path_.toLocal8Bit().constData(), 0666);
  ::chmod(folder.toLocal8Bit().constData(), 0555);
  for (bool unnamed : {true, false}) {
    EXPECT_EXIT(
        {
          // Root passes every permission check: do it as an ordinary user.
          if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(77);
          zeb::SetUnnamedTemporaryFilesAllowed(unnamed);
          F file;
          CFileException error;
          if (file.Open(path_, F::modeWrite, &error)) {
            file.WriteString("cut");
            file.Close();
            _exit(4);
          }
          _exit(error.m_cause == CFileException::accessDenied ? 0 : 5);
        },
        testing::ExitedWithCode(0), "")
        << (unnamed ? "unnamed" : "named");
  }
  EXPECT_EQ(Bytes(), "[Keep]\r\nK=1\r\n");
  ::chmod(folder.toLocal8Bit().constData(), 0755);
}

TEST_F(TextFileRewrite, SpecialAndOversizedFilesAreRefusedWithoutBlocking) {
  using zeb::test::SpecialFile;
  const QString zero = dir_.filePath("zero.txt");
  const QString fifo = dir_.filePath("fifo.txt");
  const QString huge = dir_.filePath("huge.txt");
  ASSERT_TRUE(zeb::test::MakeSpecialFile(zero, SpecialFile::zeroLink));
  ASSERT_TRUE(zeb::test::MakeSpecialFile(fifo, SpecialFile::fifo));
  ASSERT_TRUE(zeb::test::MakeSpecialFile(huge, SpecialFile::huge));
  const struct {
    const char* name;
    QString path;
    unsigned flags;
    int cause;
  } cases[] = {
      {"link to /dev/zero, read", zero, kRead, CFileException::accessDenied},
      {"FIFO, read", fifo, kRead, CFileException::accessDenied},
      {"FIFO, rewrite", fifo, F::modeWrite, CFileException::genericException},  // no reader: ENXIO
      {"link to /dev/zero, rewrite", zero, F::modeWrite, CFileException::accessDenied},
      {"200 MB file, read", huge, kRead, CFileException::invalidFile},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          alarm(10);  // a blocked open ends the child with SIGALRM
          LogCapture log;
          F file;
          CFileException error;
          const bool opened = file.Open(c.path, c.flags, &error);
          const bool logged = LogCapture::lines().contains("text file not opened: " + c.path);
          _exit(opened ? 3 : !logged ? 4 : error.m_cause != c.cause ? 5 : 0);
        },
        testing::ExitedWithCode(0), "")
        << c.name << " (3: opened, 4: no log line, 5: wrong cause)";
  }
  EXPECT_FALSE(F::IsUtf16File(fifo));  // returns at once
  EXPECT_TRUE(zeb::test::IsStillSpecialFile(huge, SpecialFile::huge));
}

TEST_F(TextFileRewrite, ReadLimitIsTheCallersBound) {
  F file;
  EXPECT_EQ(file.GetReadLimit(), std::uint64_t(zeb::kProjectFileLimit));
  Put("[S]\r\nK=1\r\n");  // 10 bytes
  file.SetReadLimit(9);
  EXPECT_FALSE(file.Open(path_, kRead));
  file.SetReadLimit(10);
  ASSERT_TRUE(file.Open(path_, kRead));

  // A file that grows past the bound while it is open is read up to the bound.
  {
    QFile grow(path_);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("MORE=2\r\n");
  }
  QString line;
  QStringList lines;
  while (file.ReadString(line)) lines << line;
  EXPECT_EQ(lines, (QStringList{"[S]", "K=1"}));
}

// Failures nobody sees on screen leave one line each in the log.
TEST_F(TextFileRewrite, OtherFileFailuresLeaveALogLine) {
  const QString fifo = dir_.filePath("pipe.bmp");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString missingFolder = dir_.filePath("missing/out.bmp");
  const QString copyTarget = dir_.filePath("copy.bmp");
  const struct {
    const char* name;
    std::function<void()> act;
    QString line;
  } cases[] = {
      {"bitmap into a missing folder",
       [&] { EXPECT_FALSE(SaveBitmapFile(QImage(4, 4, QImage::Format_RGB32), missingFolder, 24)); },
       "bitmap not written: " + missingFolder},
      {"bitmap read from a FIFO",
       [&] {
         unsigned char buffer[8];
         EXPECT_FALSE(ReadMonoBitmapBits(buffer, sizeof buffer, fifo));
       },
       "bitmap not read: " + fifo + ": is not a regular file"},
      {"copy of a FIFO", [&] { CopyOneFile(fifo, copyTarget); },
       "not copied, neither a regular file nor a folder: " + fifo},
  };
  for (const auto& c : cases) {
    LogCapture log;
    c.act();
    EXPECT_TRUE(LogCapture::lines().contains(c.line)) << c.name << "\n" << LogCapture::lines().toStdString();
  }
  EXPECT_FALSE(QFile::exists(copyTarget));
}

}  // namespace
