/*
 * Puts raw bytes on disk, passes them through CStdioFileEx and compares the resulting lines or
 * bytes. The table-driven tests run one file through many cases, so a case's name in the failure
 * message tells which one broke. Writers mostly live in an inner scope, because their destructor
 * finishes the rewrite and the bytes can be checked only after that. The static helpers for the
 * byte order mark and for caller-supplied buffers are tested last, without the fixture.
 */
#include "core/files/stdio_file_ex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/temp_file.h"

namespace {

using F = CStdioFileEx;

using zeb::test::Utf16File;
using zeb::test::Utf16Le;

class TextFile : public zeb::test::TempFileTest {
 protected:
  TextFile() : TempFileTest("t.txt") {}
  // Opens the file afresh and collects lines until ReadString returns false. A failed open is
  // recorded but does not stop the helper, and the first ReadString then throws CFileException.
  std::vector<QString> ReadAll(unsigned flags) {
    F file;
    EXPECT_TRUE(file.Open(path_, flags));
    std::vector<QString> lines;
    QString line;
    while (file.ReadString(line)) lines.push_back(line);
    return lines;
  }
};

TEST_F(TextFile, ReadsLinesWithoutTheirEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    unsigned flags;
    std::vector<QString> lines;
  };
  const unsigned read = F::modeRead | F::typeText | F::shareDenyWrite;
  // Some literals are split, as in "\x9F" "e", because a hex escape would otherwise take the
  // following letter as another digit. The text with the zero byte passes its length, 11, since
  // std::string would stop at the zero; the reader drops "cd" and goes on with the next line.
  const Case cases[] = {
      {"narrow CR LF", "[A]\r\nK=1\r\n", read, {"[A]", "K=1"}},
      {"narrow LF", "[A]\nK=1\n", read, {"[A]", "K=1"}},
      {"a line ending in a lone CR loses it", "a\r\nb\r", read, {"a", "b"}},
      {"CR CR LF arrives as CR LF and loses both", "a\r\r\nb\n\n", read, {"a", "b", ""}},
      {"otherwise only one line end is removed", "a\r\r\nb\r\r", read, {"a", "b\r"}},
      {"last line without an end", "a\r\nb", read, {"a", "b"}},
      {"empty lines", "\r\n\r\nx\r\n", read, {"", "", "x"}},
      {"empty file", "", read, {}},
      {"one-byte file is narrow", "\xFF", read, {QString(QChar(0xFFFD))}},
      {"UTF-8 text", "Gr\xC3\xBC\xC3\x9F" "e\r\n", read, {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e")}},
      {"text ends at a zero byte", std::string("ab\0cd\r\nef\r\n", 11), read, {"ab", "ef"}},
      {"UTF-16LE CR LF", Utf16File(u"[A]\r\nK=\u4E2D\r\n"), read, {"[A]", QString::fromUtf16(u"K=\u4E2D")}},
      {"UTF-16LE LF, no end on the last line", Utf16File(u"a\nb\r"), read, {"a", "b"}},
      {"UTF-16LE is read as it stands: CR CR LF keeps a CR", Utf16File(u"a\r\r\nb"), read, {"a\r", "b"}},
      {"UTF-16LE read-write is UTF-16 too", Utf16File(u"x\r\ny"), F::modeReadWrite | F::typeText, {"x", "y"}},
      {"binary read does not look for the mark", "\xFF\xFE" "a\r\n", F::modeRead | F::typeBinary,
       {QString::fromUtf16(u"\uFFFD\uFFFDa")}},
      {"a dangling byte of UTF-16 is no character", Utf16File(u"ab") + "c", read, {"ab"}},
  };
  for (const Case& c : cases) {
    Put(c.bytes);
    EXPECT_EQ(ReadAll(c.flags), c.lines) << c.name;
  }
}

TEST_F(TextFile, LongNarrowLinesComeInPieces) {
  // The 5000 characters arrive as 4095 and then 905, and only the second piece meets the CR LF. A
  // caller therefore cannot take one ReadString for one whole line of the file.
  Put(std::string(5000, 'x') + "\r\nnext\r\n");
  F file;
  ASSERT_TRUE(file.Open(path_, F::modeRead | F::typeText));
  QString line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, QString(4095, 'x'));
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, QString(905, 'x'));
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "next");
  EXPECT_FALSE(file.ReadString(line));

  // A full piece that stops between CR and LF ends the line: no empty line follows.
  Put(std::string(4094, 'y') + "\r\nnext\r\n" + std::string(4095, 'z') + "\r\n");
  // With 4094 characters the CR is byte 4095 and fills the piece, so the LF left over must be
  // swallowed. With 4095 characters the piece is full before the CR, and the CR LF that follows
  // comes back as an empty line of its own.
  EXPECT_EQ(ReadAll(F::modeRead | F::typeText),
            (std::vector<QString>{QString(4094, 'y'), "next", QString(4095, 'z'), ""}));

  // A piece never splits a character: 2,500 two-byte characters come back whole.
  std::string wide;
  // Two bytes per character make 5000 bytes, and 4095 is odd, so a cut at exactly that byte would
  // fall inside a character. Joining the pieces leaves open where the reader cuts instead.
  for (int i = 0; i < 2500; ++i) wide += "\xC3\xA9";
  Put(wide);
  QString joined;
  for (const QString& piece : ReadAll(F::modeRead | F::typeText)) joined += piece;
  EXPECT_EQ(joined, QString(2500, QChar(0xE9)));
}

TEST_F(TextFile, RewindRereadsTheByteOrderMark) {
  Put(Utf16File(u"one\r\ntwo\r\n"));
  F file;
  ASSERT_TRUE(file.Open(path_, F::modeRead | F::typeText));
  QString line;
  ASSERT_TRUE(file.ReadString(line));
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_FALSE(file.ReadString(line));
  // The rewind happens after the end was reached, so it must also clear that condition. The mark
  // has to be skipped again too, or the first line would no longer equal "one".
  file.SeekToBegin();
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "one");
}

TEST_F(TextFile, WritesTextAsItStands) {
  struct Case {
    const char* name;
    unsigned flags;
    std::vector<QString> writes;
    std::string bytes;
  };
  const char16_t lone[] = {u'a', 0xD800, 0};
  const Case cases[] = {
      {"narrow, line ends untouched", F::modeWrite, {"[A]\r\n", "K=1\n", "x\r"}, "[A]\r\nK=1\nx\r"},
      {"empty text writes nothing", F::modeWrite, {"", "a", ""}, "a"},
      {"UTF-8 for every character", F::modeWrite, {QString::fromUtf16(u"\u4E2D\u00E9")}, "\xE4\xB8\xAD\xC3\xA9"},
      {"an unpaired surrogate becomes #", F::modeWrite, {QString::fromUtf16(lone)}, "a#"},
      {"UTF-16 writes one mark", F::modeWrite | F::modeWriteUtf16, {"ab\r\n", "c"}, Utf16File(u"ab\r\nc")},
      {"UTF-16 empty text writes the mark", F::modeWrite | F::modeWriteUtf16, {""}, "\xFF\xFE"},
  };
  for (const Case& c : cases) {
    // A plain modeWrite open needs an existing file, and an empty one also keeps the previous
    // case's bytes out of this result.
    Put("");
    {
      F file(path_, c.flags);
      for (const QString& w : c.writes) file.WriteString(w);
    }
    EXPECT_EQ(Bytes(), c.bytes) << c.name;
  }
}

TEST_F(TextFile, RoundTripsOverALongerOldFile) {
  struct Case {
    const char* name;
    unsigned writeFlags;
    std::vector<QString> writes;
    std::vector<QString> lines;
  };
  const QString han = QString::fromUtf16(u"\u4E2D\u6587");
  const Case cases[] = {
      {"narrow CR LF", F::modeWrite, {"[S]\r\n", "K=" + han + "\r\n"}, {"[S]", "K=" + han}},
      {"narrow LF", F::modeWrite, {"a\n", "b\n"}, {"a", "b"}},
      {"narrow, last line ends in CR", F::modeWrite, {"a\r\n", "b\r"}, {"a", "b"}},
      {"UTF-16 CR LF", F::modeWrite | F::modeWriteUtf16, {"[S]\r\n", "K=" + han + "\r\n"}, {"[S]", "K=" + han}},
      {"UTF-16 LF", F::modeWrite | F::modeWriteUtf16, {"a\n", "b\n"}, {"a", "b"}},
      {"UTF-16, last line ends in CR", F::modeWrite | F::modeWriteUtf16, {"a\r\n", "b\r"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    // These 312 bytes are longer than what any case writes, so old content left behind would show
    // up as extra lines.
    Put(std::string(300, 'z') + "\r\nOLD=tail\r\n");
    {
      F file(path_, c.writeFlags);
      for (const QString& w : c.writes) file.WriteString(w);
    }
    // The same read flags serve the narrow and the UTF-16 cases: the reader tells them apart by
    // the mark the writer put first.
    EXPECT_EQ(ReadAll(F::modeRead | F::typeText | F::shareDenyWrite), c.lines) << c.name;
  }
}

TEST_F(TextFile, ShorterRewriteLeavesNoStaleTail) {
  Put("[A]\r\nLONGKEY=a long value\r\n[B]\r\nX=1\r\n");
  {
    F file(path_, F::modeWrite);  // the writers' way: the file exists, written from byte 0
    file.WriteString("[A]\r\n");
    file.WriteString("K=1\r\n");
  }
  EXPECT_EQ(Bytes(), "[A]\r\nK=1\r\n");

  Put("old text");
  F file(path_, F::modeWrite);
  file.Close();  // nothing written: the file stays as it was
  EXPECT_EQ(Bytes(), "old text");

  Put("keep this");
  F reader(path_, F::modeRead | F::typeText);
  reader.Close();
  F readWrite(path_, F::modeReadWrite);
  // The write lands at byte 0 and replaces one byte of nine; the other eight stay.
  readWrite.WriteString("K");
  readWrite.Close();
  EXPECT_EQ(Bytes(), "Keep this");  // only write-only opens replace the whole file
}

TEST_F(TextFile, WriterNeedsAnExistingFile) {
  const QString missing = dir_.filePath("missing.txt");
  try {
    // The constructor reports a failed open by throwing, while Open below returns false and fills
    // in the error object passed to it.
    F file(missing, F::modeWrite);
    FAIL() << "opened a missing file";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, missing);
  }
  EXPECT_FALSE(QFile::exists(missing));

  F file;
  CFileException error;
  EXPECT_FALSE(file.Open(missing, F::modeRead | F::typeText, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_FALSE(file.Open(dir_.path(), F::modeRead | F::typeText, &error));  // a folder is no file
  EXPECT_EQ(error.m_cause, CFileException::accessDenied);

  QString line;
  // After the failed opens the object holds no file, and using it throws instead of looking like
  // the end of a file or losing the text. The same object can still be opened successfully
  // afterwards.
  EXPECT_THROW(file.ReadString(line), CFileException);
  EXPECT_THROW(file.WriteString("x"), CFileException);

  ASSERT_TRUE(file.Open(missing, F::modeWrite | F::modeCreate));
  file.WriteString("new");
  file.Close();
  EXPECT_TRUE(QFile::exists(missing));
}

TEST_F(TextFile, WriterRefreshesProfileReads) {
  Put("[S]\r\nA=1\r\n");
  // This first read has the profile parsed before the count is taken. The rewrite has the same
  // length as the old text, 10 bytes, so a change of size could not give it away.
  ASSERT_EQ(zeb::GetPrivateProfileString("S", "A", "", 256, path_), "1");
  const auto before = zeb::ProfileParseCount();
  {
    F file(path_, F::modeWrite);
    file.WriteString("[S]\r\nA=2\r\n");
  }
  EXPECT_EQ(zeb::GetPrivateProfileString("S", "A", "", 256, path_), "2");
  // The rewrite and the read after it cost one parse together.
  EXPECT_EQ(zeb::ProfileParseCount(), before + 1);
}

TEST(TextFileStatic, DetectsTheByteOrderMark) {
  QTemporaryDir dir;
  // Only FF FE at the very start counts: the reversed pair, a single byte and an empty file do
  // not.
  const std::pair<std::string, bool> cases[] = {
      {"\xFF\xFE", true}, {"\xFF\xFE" "a", true}, {"\xFF", false}, {"\xFE\xFF", false}, {"", false}, {"ab", false}};
  for (const auto& [bytes, expected] : cases) {
    QFile f(dir.filePath("b"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // QFile buffers what it writes, so the file is closed before it is examined by name.
    f.close();
    EXPECT_EQ(F::IsUtf16File(f.fileName()), expected) << bytes.size();
  }
  EXPECT_FALSE(F::IsUtf16File(dir.filePath("missing")));
}

TEST(TextFileStatic, ConvertsIntoCallerBuffers) {
  char16_t wide[4];
  // The result counts characters without the terminator, but the buffer must have room for it: two
  // characters fit in four places, while "abcd" would need five and gives 0.
  EXPECT_EQ(F::ToWide("\xC3\xA9z", wide, 4), 2);
  EXPECT_EQ(wide[0], u'\u00E9');
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(F::ToWide("abcd", wide, 4), 0);  // no room for the terminator
  EXPECT_EQ(F::ToWide(nullptr, wide, 4), 0);

  char narrow[4];
  // MultiByteSize includes the terminator: 2 bytes for the accented letter, 1 for z and 1 for the
  // zero. ToMultiByte leaves it out and returns 3; one more z would need 5 bytes, so the result is
  // 0.
  EXPECT_EQ(F::MultiByteSize(u"\u00E9z"), 4);
  EXPECT_EQ(F::ToMultiByte(u"\u00E9z", narrow, 4), 3);
  EXPECT_EQ(std::string(narrow), "\xC3\xA9z");
  EXPECT_EQ(F::ToMultiByte(u"\u00E9zz", narrow, 4), 0);
  EXPECT_EQ(F::ToMultiByte(u"a", narrow, 0), 0);
}

}  // namespace
