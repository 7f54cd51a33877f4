/*
 * Runs the profile reader and writer against one real file, t.ini, in a temporary folder, and
 * checks the values returned as well as the exact bytes left on disk. Tables pair a file text with
 * the expected lookup or the expected file afterwards, so a change of format rules shows up as a
 * named case. The middle tests cover encoding, deletion, links, permissions and refused input. The
 * later ones watch the parsed copy kept between calls through differences in ProfileParseCount,
 * where the moment the count is taken decides what is proved. The last lets several threads write
 * to the same file.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_file.h"

namespace {

using zeb::GetPrivateProfileInt;
using zeb::GetPrivateProfileString;
using zeb::WritePrivateProfileString;

using zeb::test::Utf16File;

// The path, the folder and the helpers Put and Bytes are inherited. Bytes returns an optional,
// which is how the tests tell a missing file from an empty one.
class ProfileFile : public zeb::test::TempFileTest {
 protected:
  ProfileFile() : TempFileTest("t.ini") {}
};

TEST_F(ProfileFile, ReadsTheFirstMatchingValue) {
  struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // Counts the terminating NUL as a C buffer would, so a size of 5 leaves room for 4 characters.
    int buffer;
    const char* expected;
  };
  // The literals are split after \x9F because a hex escape takes every hex digit that follows, and
  // the e of the next letter is one. The second [sec] header differs from [Sec] only in case,
  // which makes it a repeat of the same section.
  const std::string narrow =
      "K=before any section\r\n"
      "; Sec comment\r\n"
      "[Sec]\r\n"
      "Plain=value\r\n"
      "  Spaced\t =  two words \t\r\n"
      "Dq=\"  quoted  \"\r\n"
      "Sq='single'\r\n"
      "Mixed=\"x'\r\n"
      "Lone=\"\r\n"
      "Eq=a=b\r\n"
      ";Hidden=1\r\n"
      "NoEquals\r\n"
      "Dup=first\r\n"
      "DUP=second\r\n"
      "Long=0123456789\r\n"
      "Utf8=Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD\r\n"
      "[ Other ]\r\n"
      "Plain=other\r\n"
      "[sec]\r\n"
      "Only=in the second sec\r\n";
  // Each lookup passes "dflt" as its default, so an expected "dflt" means not found, while an
  // empty string means found without a value, as for the line NoEquals. The default goes through
  // the same cut as a value: with a buffer of 3, "dflt" comes back as "df". A dangling last byte
  // in a UTF-16 file is dropped, so X stays "1".
  const Case cases[] = {
      {"plain", narrow, "Sec", "Plain", 256, "value"},
      {"case of section and key", narrow, "SEC", "pLaIn", 256, "value"},
      {"blanks around names and value", narrow, " Sec ", "Spaced", 256, "two words"},
      {"double quotes", narrow, "Sec", "Dq", 256, "  quoted  "},
      {"single quotes", narrow, "Sec", "Sq", 256, "single"},
      {"quotes that do not match", narrow, "Sec", "Mixed", 256, "\"x'"},
      {"one quote alone", narrow, "Sec", "Lone", 256, "\""},
      {"value holding '='", narrow, "Sec", "Eq", 256, "a=b"},
      {"comment is no key", narrow, "Sec", ";Hidden", 256, "dflt"},
      {"line without '='", narrow, "Sec", "NoEquals", 256, ""},
      {"first of two keys", narrow, "Sec", "dup", 256, "first"},
      {"cut to buffer - 1", narrow, "Sec", "Long", 5, "0123"},
      {"buffer of one", narrow, "Sec", "Long", 1, ""},
      {"default is cut too", narrow, "Sec", "Missing", 3, "df"},
      {"UTF-8 text", narrow, "Sec", "Utf8", 256, "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD"},
      {"blanks inside brackets", narrow, "other", "Plain", 256, "other"},
      {"second section of a name is not searched", narrow, "Sec", "Only", 256, "dflt"},
      {"missing key", narrow, "Sec", "Nope", 256, "dflt"},
      {"missing section", narrow, "Nope", "Plain", 256, "dflt"},
      {"keys before the first section", narrow, "", "K", 256, "dflt"},
      {"LF line ends", "[A]\nX=1\nY=2\n", "A", "Y", 256, "2"},
      {"lone CR line ends", "[A]\rX=1\rY=2", "A", "Y", 256, "2"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[A]\r\nX=1\r\n", "A", "X", 256, "1"},
      {"UTF-16LE", Utf16File(u"[Setting]\r\nLanguage = \u4E2D\u6587\r\n"), "setting", "language", 256,
       "\xE4\xB8\xAD\xE6\x96\x87"},
      {"UTF-16LE with an odd last byte", Utf16File(u"[A]\r\nX=1") + "\x41", "A", "X", 256, "1"},
  };
  // Every case reuses the same path, so a lookup also has to notice that the file was replaced
  // since the round before; a parsed copy kept too long would fail here.
  for (const Case& c : cases) {
    Put(c.file);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", c.buffer, path_), QString::fromUtf8(c.expected))
        << c.name;
  }
}

// Nothing is put down first: the test relies on the fixture giving a path without creating the
// file.
TEST_F(ProfileFile, MissingFileGivesTheDefault) {
  EXPECT_EQ(GetPrivateProfileString("A", "B", "d", 256, path_), "d");
  EXPECT_EQ(GetPrivateProfileInt("A", "B", 7, path_), 7);
  EXPECT_EQ(GetPrivateProfileString("A", "B", "d", 256, dir_.path()), "d");  // a folder is no file
}

// A number is read up to the first character that does not fit: 5x gives 5, and x or an empty
// value gives 0. The default of 42 is for a missing key only, not for a value that is no number.
// 99999999999 stops at the largest int instead of wrapping round.
TEST_F(ProfileFile, ReadsIntegers) {
  Put("[N]\r\nA=12\r\nB= -7 \r\nC=5x\r\nD=x\r\nE=\r\nF=99999999999\r\nG=+3\r\n");
  const std::pair<const char*, int> cases[] = {{"A", 12}, {"B", -7},        {"C", 5}, {"D", 0},
                                               {"E", 0},  {"F", 2147483647}, {"G", 3}, {"Missing", 42}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(GetPrivateProfileInt("N", key, 42, path_), expected) << key;
}

TEST_F(ProfileFile, WritesKeepEveryOtherLine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // "B = 2" has blanks around its equals sign on purpose. They survive while another key is
  // written and disappear when B itself is, giving "B=9". The blank line before [T] shows that a
  // new key goes directly after the last key, not at the end of the section's lines.
  const std::string base = "; top\r\n[S]\r\nA=1\r\n; inner\r\nB = 2\r\n\r\n[T]\r\nA=3\r\n";
  const Case cases[] = {
      {"new file is narrow with CR LF", std::nullopt, "Setting", "Language", "English",
       "[Setting]\r\nLanguage=English\r\n"},
      {"replace in place, key keeps its spelling", base, "s", "b", "9",
       "; top\r\n[S]\r\nA=1\r\n; inner\r\nB=9\r\n\r\n[T]\r\nA=3\r\n"},
      {"replace the key of the named section only", base, "T", "a", "x",
       "; top\r\n[S]\r\nA=1\r\n; inner\r\nB = 2\r\n\r\n[T]\r\nA=x\r\n"},
      {"missing key goes after the section's last key", base, "S", "C", "new",
       "; top\r\n[S]\r\nA=1\r\n; inner\r\nB = 2\r\nC=new\r\n\r\n[T]\r\nA=3\r\n"},
      {"missing section goes at the end", base, "U", "K", "v", base + "[U]\r\nK=v\r\n"},
      {"key into a section without keys", "[E]\r\n[F]\r\n", "E", "K", "v", "[E]\r\nK=v\r\n[F]\r\n"},
      {"a last line without a line end gets one", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
      {"new section after a last line without a line end", "[S]\r\nA=1", "N", "K", "v",
       "[S]\r\nA=1\r\n[N]\r\nK=v\r\n"},
      {"LF lines keep their LF", "[S]\nA=1\nB=2\n", "S", "A", "5", "[S]\nA=5\nB=2\n"},
      {"same value leaves the file alone", "[S]\r\nA = \"1\"\r\n", "S", "A", "1", "[S]\r\nA = \"1\"\r\n"},
      {"empty file", "", "S", "A", "1", "[S]\r\nA=1\r\n"},
  };
  for (const Case& c : cases) {
    // Removing the file first makes nullopt a truly missing file; without it the result of the
    // previous case would still be there.
    QFile::remove(path_);
    if (c.before) Put(*c.before);
    // Success is expected even when the value is already the same and the file keeps its bytes.
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path_)) << c.name;
    EXPECT_EQ(Bytes().value_or("<none>"), c.after) << c.name;
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "", 256, path_), c.value) << c.name;
  }
}

TEST_F(ProfileFile, Utf16FileStaysUtf16ByteForByte) {
  const std::u16string text = u"[Setting]\r\nLanguage=Chinese\r\n; \u8BF4\u660E\r\n[Other]\r\nX=1\r\n";
  Put(Utf16File(text));
  ASSERT_TRUE(WritePrivateProfileString("Setting", "Language", "English", path_));
  // The whole file is compared, so the Chinese comment line and the untouched section are checked
  // along with the new value.
  EXPECT_EQ(Bytes(), Utf16File(u"[Setting]\r\nLanguage=English\r\n; \u8BF4\u660E\r\n[Other]\r\nX=1\r\n"));

  // These two writes add text instead of replacing it: a key at the end of a section, then a new
  // section. Both must be in the encoding the file already has, or the file would hold a mix of
  // two.
  ASSERT_TRUE(WritePrivateProfileString("Other", "Y", "\u4E2D", path_));
  ASSERT_TRUE(WritePrivateProfileString("New", "Z", "3", path_));
  EXPECT_EQ(Bytes(), Utf16File(u"[Setting]\r\nLanguage=English\r\n; \u8BF4\u660E\r\n[Other]\r\nX=1\r\nY=\u4E2D\r\n"
                               u"[New]\r\nZ=3\r\n"));
  EXPECT_EQ(GetPrivateProfileString("other", "y", "", 256, path_), QString(QChar(0x4E2D)));
}

// Deleting a section takes its lines from the header up to the next header. "; about T" stands
// above [T] and so belongs to [S]; it stays when T goes. Deleting what does not exist counts as
// success and changes no byte.
TEST_F(ProfileFile, DeletesKeysAndSections) {
  Put("[S]\r\nA=1\r\nB=2\r\n; about T\r\n[T]\r\nC=3\r\n[U]\r\nD=4\r\n");
  ASSERT_TRUE(zeb::DeletePrivateProfileKey("s", "a", path_));
  EXPECT_EQ(Bytes(), "[S]\r\nB=2\r\n; about T\r\n[T]\r\nC=3\r\n[U]\r\nD=4\r\n");
  ASSERT_TRUE(zeb::DeletePrivateProfileSection("T", path_));
  EXPECT_EQ(Bytes(), "[S]\r\nB=2\r\n; about T\r\n[U]\r\nD=4\r\n");
  ASSERT_TRUE(zeb::DeletePrivateProfileSection("Missing", path_));
  ASSERT_TRUE(zeb::DeletePrivateProfileKey("U", "Missing", path_));
  EXPECT_EQ(Bytes(), "[S]\r\nB=2\r\n; about T\r\n[U]\r\nD=4\r\n");
  EXPECT_EQ(GetPrivateProfileString("T", "C", "gone", 256, path_), "gone");

  QFile::remove(path_);
  ASSERT_TRUE(zeb::DeletePrivateProfileSection("S", path_));
  EXPECT_FALSE(Bytes().has_value());  // deleting creates nothing
}

TEST_F(ProfileFile, WriteKeepsPermissionsAndLinks) {
  Put("[S]\r\nA=1\r\n");
  // A mode of 0640 is unlikely to be what a newly created file gets by default, so a rewrite that
  // did not carry the mode over would show.
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0640), 0);
  const QString link = dir_.filePath("link.ini");
  ASSERT_TRUE(QFile::link(path_, link));
  ASSERT_TRUE(WritePrivateProfileString("S", "A", "2", link));
  struct stat st {};
  // lstat looks at the link itself and stat at the file behind it. A writer that put a new file in
  // place of the link would fail the first check and leave the target with its old value.
  ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Bytes(), "[S]\r\nA=2\r\n");
  // Hidden entries are listed too, so a leftover temporary file with a leading dot would be seen.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"link.ini", "t.ini"}));
}

// Missing folders are not created on the way; the write reports failure.
TEST_F(ProfileFile, WriteFailsWithoutAFolder) {
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir_.filePath("no/such/folder/x.ini")));
}

// A CR, LF or NUL anywhere in a write would add lines of its own (a section
// with chosen keys): refused, the file stays as it was.
TEST_F(ProfileFile, LineBreaksAndNulNeverReachTheFile) {
  Put("[Access]\r\nCode=old\r\n");
  // Built from parts because a plain C string would end at the NUL, and the case would then test
  // only "a".
  const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  const struct {
    const char* name;
    QString section, key, value;
  } cases[] = {
      {"CR LF in a value", "ProjectPath", "ProjectPath0", "x\r\n[Access]\r\nCode=chosen"},
      {"LF alone in a value", "ProjectPath", "ProjectPath0", "x\n[Factory]\nTouchCalibration=sh"},
      {"CR alone in a value", "ProjectPath", "ProjectPath0", "x\rCode=chosen"},
      {"NUL in a value", "ProjectPath", "ProjectPath0", nul},
      {"line end in a key", "ProjectPath", "K\r\nCode", "chosen"},
      {"line end in a section", "Access]\r\n[Other", "Code", "chosen"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path_)) << c.name;
    EXPECT_EQ(Bytes(), "[Access]\r\nCode=old\r\n") << c.name;
  }
  // A tab is a control character too but ends no line, so it is accepted. The section and key are
  // those of the refused values above, which shows that the values were the cause.
  EXPECT_TRUE(WritePrivateProfileString("ProjectPath", "ProjectPath0", "Show\t1", path_));
}

TEST_F(ProfileFile, UnchangedFileIsParsedOnce) {
  Put("[S]\r\nA=1\r\nB=2\r\n");
  // Taken before the first read, so the difference of 1 is that read's own parse and the other 99
  // reads add none. Only differences are compared, since the count is not reset here.
  const auto before = zeb::ProfileParseCount();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "1");
    ASSERT_EQ(GetPrivateProfileString("S", "B", "", 256, path_), "2");
  }
  EXPECT_EQ(zeb::ProfileParseCount() - before, 1u);
}

TEST_F(ProfileFile, FileReadAheadOnAnotherThreadIsNotParsedAgain) {
  Put("[S]\r\nA=1\r\n");
  // Joining before the count is taken makes sure the parse on the other thread is already
  // included. An unchanged count then proves that the copy is shared between threads.
  std::thread([this] { zeb::PreloadProfile(path_); }).join();
  const auto before = zeb::ProfileParseCount();
  EXPECT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "1");
  EXPECT_EQ(zeb::ProfileParseCount(), before);
}

TEST_F(ProfileFile, OwnWritesRefreshTheParsedCopy) {
  Put("[S]\r\nA=1\r\n");
  // This read fills the parsed copy, so the count below starts after the only parse the test
  // allows. The values 2 to 5 are one digit each, so the file size never changes between writes.
  ASSERT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "1");
  const auto before = zeb::ProfileParseCount();
  for (int i = 2; i < 6; ++i) {  // several writes well inside one second
    ASSERT_TRUE(WritePrivateProfileString("S", "A", QString::number(i), path_));
    EXPECT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), QString::number(i));
  }
  EXPECT_EQ(zeb::ProfileParseCount(), before);  // served from the refreshed copy
}

TEST_F(ProfileFile, OtherWriterWithSameSizeAndTimeIsNotServedStale) {
  // Another writer replaces the bytes in place, keeping the size, and the file's
  // modification time ends up exactly as before (coarse clock or a copy tool).
  Put("[S]\r\nA=1\r\n");
  ASSERT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "1");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &st), 0);
  // The new text is as long as the old one. With the modification time put back as well, a check
  // of size and time alone would still return "1".
  Put("[S]\r\nA=2\r\n");
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path_).constData(), times, 0), 0);
  EXPECT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "2");

  Put("[S]\r\nA=3\r\n");  // and a plain rewrite right after
  EXPECT_EQ(GetPrivateProfileString("S", "A", "", 256, path_), "3");
  QFile::remove(path_);
  // The copy parsed a moment ago must not outlive the file.
  EXPECT_EQ(GetPrivateProfileString("S", "A", "gone", 256, path_), "gone");
}

TEST_F(ProfileFile, ConcurrentWritersLoseNoKey) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      // Every thread has its own section but all share one file, so two overlapping rewrites from
      // the same old content would drop a key. The results are not checked here because a lost
      // write shows in the reads below: 4 threads with 25 keys make 100 values, and the default of
      // -1 is one that no thread writes.
      for (int i = 0; i < 25; ++i)
        WritePrivateProfileString(QString("T%1").arg(t), QString("K%1").arg(i), QString::number(i), path_);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(GetPrivateProfileInt(QString("T%1").arg(t), QString("K%1").arg(i), -1, path_), i);
}

}  // namespace
