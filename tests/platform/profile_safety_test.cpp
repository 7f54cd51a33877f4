// Settings files under stress: full filesystems, folders without room for a
// temporary file, a kill in the middle of a rewrite, and files that are no
// regular files. Each case runs in a child process so that a hang, a mount or a
// change of user stays with it.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/profile.h"
#include "tests/support/special_files.h"

namespace {

constexpr int kSkip = 77;

// Runs body in a child process that is killed after `seconds`; its exit code,
// or 1000 + the signal that ended it.
int InChild(const std::function<int()>& body, unsigned seconds = 20) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void PutBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A settings file of many keys, CR LF lines.
QByteArray SettingsText(int keys, int valueChars) {
  QByteArray text = "[Setting]\r\nLanguage=English\r\n[Data]\r\n";
  for (int i = 0; i < keys; ++i) text += "Key" + QByteArray::number(i) + "=" + QByteArray(valueChars, 'v') + "\r\n";
  return text;
}

std::vector<std::string> TemporaryFilesIn(const QString& folder) {
  std::vector<std::string> found;
  for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (n.contains(QLatin1String(".zebtmp-"))) found.push_back(n.toStdString());
  return found;
}

// Fills a tmpfs: one file takes every free block, then empty files take every free inode.
void FillBlocks(const std::string& dir) {
  const int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  static const char chunk[4096] = {};
  while (::write(fd, chunk, sizeof chunk) > 0) {
  }
  ::close(fd);
}
void FillInodes(const std::string& dir) {
  for (int i = 0; i < 100000; ++i) {
    const int fd = ::open((dir + "/i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) break;
    ::close(fd);
  }
}

TEST(ProfileWriteSafety, FullFilesystemLeavesTheFileByteIdentical) {
  // The old file fills most of a page; the new one needs a second page.
  const QByteArray before = SettingsText(1, 3900);
  const QString longValue(400, QLatin1Char('n'));
  const struct {
    const char* name;
    bool noInode;
    bool unnamed;
  } cases[] = {
      {"no free block, no free inode, unnamed temporary files", true, true},
      {"no free block, no free inode, named temporary files", true, false},
      {"no free block, unnamed temporary files", false, true},
      {"no free block, named temporary files", false, false},
  };
  for (const auto& c : cases) {
    const int rc = InChild([&]() -> int {
      // A private mount namespace holds a tiny tmpfs that nobody else sees.
      if (::unshare(CLONE_NEWNS) != 0) return kSkip;
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkip;
      char dirTemplate[] = "/tmp/zeb-full-XXXXXX";
      if (::mkdtemp(dirTemplate) == nullptr) return 2;
      const std::string dir = dirTemplate;
      if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64,mode=0755") != 0) return kSkip;
      const QString path = QString::fromStdString(dir) + "/Info.ini";
      {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(before) != before.size()) return 3;
      }
      FillBlocks(dir);
      if (c.noInode) FillInodes(dir);
      zeb::SetUnnamedTemporaryFilesAllowed(c.unnamed);
      const bool wrote = zeb::WritePrivateProfileString("Data", "Added", longValue, path);
      const bool same = ReadBytes(path) == before;
      const bool clean = TemporaryFilesIn(QString::fromStdString(dir)).empty();
      ::umount2(dir.c_str(), MNT_DETACH);
      ::rmdir(dir.c_str());
      if (wrote) return 4;
      if (!same) return 5;
      return clean ? 0 : 6;
    });
    if (rc == kSkip) GTEST_SKIP() << "no private mount namespace with a tmpfs here (needs root and unshare)";
    EXPECT_EQ(rc, 0) << c.name << " (4: reported written, 5: file changed, 6: temporary file left)";
  }
}

TEST(ProfileWriteSafety, FolderWithoutRoomForATemporaryFileLeavesTheFileAsItWas) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ::chmod(root.path().toLocal8Bit().constData(), 0755);
  const QString folder = root.path() + "/ro";
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString path = folder + "/Info.ini";
  const QByteArray before = SettingsText(20, 30);
  PutBytes(path, before);
  // The file itself may be written; its folder takes no new file.
  ::chmod(path.toLocal8Bit().constData(), 0666);
  ::chmod(folder.toLocal8Bit().constData(), 0555);
  for (bool unnamed : {true, false}) {
    const int rc = InChild([&]() -> int {
      // Root passes every permission check: do it as an ordinary user.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return kSkip;
      if (::access(folder.toLocal8Bit().constData(), W_OK) == 0) return kSkip;
      zeb::SetUnnamedTemporaryFilesAllowed(unnamed);
      if (zeb::WritePrivateProfileString("Data", "Key3", "changed", path)) return 4;
      if (zeb::DeletePrivateProfileSection("Data", path)) return 4;
      return ReadBytes(path) == before ? 0 : 5;
    });
    if (rc == kSkip) GTEST_SKIP() << "cannot take the rights of an ordinary user here";
    EXPECT_EQ(rc, 0) << (unnamed ? "unnamed" : "named") << " (4: reported written, 5: file changed)";
  }
  ::chmod(folder.toLocal8Bit().constData(), 0755);
}

TEST(ProfileWriteSafety, KillDuringRewritesNeverLeavesTheFileCutAndTheNextRunClearsDebris) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("Info.ini");
  // Big enough that a rewrite takes a while; the two values differ in length.
  const QByteArray base = SettingsText(3000, 60);
  const QString shortValue = "s";
  const QString longValue(5000, QLatin1Char('L'));
  PutBytes(path, base);
  ASSERT_TRUE(zeb::WritePrivateProfileString("Data", "Key1500", shortValue, path));
  const QByteArray withShort = ReadBytes(path);
  ASSERT_TRUE(zeb::WritePrivateProfileString("Data", "Key1500", longValue, path));
  const QByteArray withLong = ReadBytes(path);
  ASSERT_NE(withShort, withLong);

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayUs(200, 12000);
  for (bool unnamed : {true, false}) {
    int cut = 0;
    for (int round = 0; round < 40; ++round) {
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        zeb::SetUnnamedTemporaryFilesAllowed(unnamed);
        alarm(10);
        for (unsigned i = 0;; ++i)
          zeb::WritePrivateProfileString("Data", "Key1500", i % 2 ? longValue : shortValue, path);
      }
      ::usleep(static_cast<useconds_t>(delayUs(random)));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      const QByteArray now = ReadBytes(path);
      if (now != withShort && now != withLong) ++cut;
    }
    EXPECT_EQ(cut, 0) << (unnamed ? "unnamed" : "named") << " temporary files: rounds that left the file cut";
    // A new run's first write in the folder takes away what killed runs left.
    EXPECT_EQ(InChild([&] {
                zeb::ForgetSweptFolders();  // a new run, not this test's process
                return zeb::WritePrivateProfileString("Data", "Key1", "x", path) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
    ASSERT_TRUE(zeb::WritePrivateProfileString("Data", "Key1", QString(60, QLatin1Char('v')), path));
  }
}

TEST(ProfileWriteSafety, StaleTemporaryFilesGoButLiveOnesAndOtherFilesStay) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("Info.ini");
  PutBytes(path, "[S]\r\nA=1\r\n");
  const QStringList stale = {".Info.ini.zebtmp-Ab3dE9", ".Other.ini.zebtmp-000000"};
  const QStringList kept = {"Info.ini.backup", ".Info.ini.zebtmp-toolong1", "Info.ini.zebtmp-ABCDEF",
                            ".live.zebtmp-LIVE00"};
  for (const QString& n : stale + kept) PutBytes(dir.filePath(n), "debris");
  // A writer in another process holds its temporary file locked.
  const int live = ::open(dir.filePath(".live.zebtmp-LIVE00").toLocal8Bit().constData(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), int{0});
  // The first write in the folder clears it, even one that finds nothing to change.
  EXPECT_TRUE(zeb::WritePrivateProfileString("S", "A", "1", path));
  for (const QString& n : stale) EXPECT_FALSE(QFile::exists(dir.filePath(n))) << n.toStdString();
  for (const QString& n : kept) EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
  ::close(live);
}

// The writer keeps the reader's bound: a write that would make the file longer
// than a read takes is refused and leaves the file byte for byte; one that ends
// exactly at the bound is written and reads back.
TEST(ProfileWriteSafety, AWriteNeverMakesAFileItsReaderRefuses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("names.ini");
  const QByteArray head = "[PRESETREMARKNAME]\r\nPreset-0=";
  // Preset-1=<value>\r\n is appended to the section: the file then ends at the bound.
  const QByteArray first = head + QByteArray(1000, 'a') + "\r\n";
  const qint64 room = zeb::kSettingsFileLimit - first.size() - qint64(sizeof "Preset-1=\r\n" - 1);
  ASSERT_GT(room, 0);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(first), first.size());
  }
  const QString over(int(room + 1), QLatin1Char('b'));
  EXPECT_FALSE(zeb::WritePrivateProfileString("PRESETREMARKNAME", "Preset-1", over, path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), first);
  f.close();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "a temporary file was left";

  const QString at(int(room), QLatin1Char('b'));
  ASSERT_TRUE(zeb::WritePrivateProfileString("PRESETREMARKNAME", "Preset-1", at, path));
  EXPECT_EQ(QFileInfo(path).size(), zeb::kSettingsFileLimit);
  zeb::ClearProfileCache();
  EXPECT_EQ(zeb::GetPrivateProfileString("PRESETREMARKNAME", "Preset-1", "", int(room) + 1, path), at);
}

// Files that are no regular files, or far too big, read as missing, are never
// written over, and never hold the reader up.
TEST(ProfileSpecialFiles, AreIgnoredWithALogLineAndStayAsTheyWere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  using zeb::test::SpecialFile;
  const QString folder = dir.filePath("folder.ini");
  ASSERT_TRUE(QDir().mkdir(folder));
  const struct {
    const char* name;
    QString path;
    std::optional<SpecialFile> kind;
  } cases[] = {{"link to /dev/zero", dir.filePath("zero.ini"), SpecialFile::zeroLink},
               {"FIFO", dir.filePath("fifo.ini"), SpecialFile::fifo},
               {"200 MB file", dir.filePath("huge.ini"), SpecialFile::huge},
               {"folder", folder, std::nullopt}};
  for (const auto& c : cases) {
    if (c.kind) {
      ASSERT_TRUE(zeb::test::MakeSpecialFile(c.path, *c.kind)) << c.name;
    }
  }
  for (const auto& c : cases) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int rc = InChild(
        [&]() -> int {
          ::close(pipeFds[0]);
          // A read ahead, before the log is watched, leaves the report to the read that uses the file.
          zeb::PreloadProfile(c.path);
          static int logFd;
          logFd = pipeFds[1];
          QLoggingCategory::setFilterRules("zeb.*=true");
          qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            const QByteArray line = m.toLocal8Bit() + '\n';
            [[maybe_unused]] const ssize_t n = ::write(logFd, line.constData(), static_cast<size_t>(line.size()));
          });
          if (zeb::GetPrivateProfileString("Setting", "Language", "dflt", 256, c.path) != "dflt") return 3;
          if (zeb::GetPrivateProfileInt("Setting", "Language", 42, c.path) != 42) return 3;
          if (zeb::WritePrivateProfileString("Setting", "Language", "Deutsch", c.path)) return 4;
          return 0;
        },
        10);
    ::close(pipeFds[1]);
    QByteArray log;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) log.append(buffer, n);
    ::close(pipeFds[0]);
    EXPECT_EQ(rc, 0) << c.name << " (3: a value was read, 4: reported written, 1014: held the reader up)";
    EXPECT_TRUE(log.contains(("profile file ignored: " + c.path).toLocal8Bit())) << c.name << "\n" << log.data();
    EXPECT_TRUE(log.contains(("profile file not written, left as it was: " + c.path).toLocal8Bit())) << c.name;
  }
  for (const auto& c : cases) {
    if (c.kind) {
      EXPECT_TRUE(zeb::test::IsStillSpecialFile(c.path, *c.kind)) << c.name;
    }
  }
}

}  // namespace
