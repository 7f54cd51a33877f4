/*
 * Checks INI text helpers in two forms: lookups and key writers on an open stream, and single
 * reads and writes by path, with the number formatting that feeds both. The fixture puts exact
 * bytes into a file in a temporary folder, a helper acts on it, and the test compares raw bytes or
 * returned text. A stream lookup keeps its state in the file position and in the caller's current
 * section, so the order of lookups within a test matters. The format tests at the end need no
 * fixture.
 */
#include "core/files/ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "core/files/stdio_file_ex.h"

namespace {

using F = CStdioFileEx;

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("data.ini");
  }
  void Put(const std::string& bytes) {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // The marker text tells a file that cannot be opened from one that is empty.
  std::string Bytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
  }
  QString NextLine(F& file) {
    QString line;
    return file.ReadString(line) ? line : QString("<end>");
  }
  QTemporaryDir dir_;
  QString path_;
};

TEST_F(IniFile, StreamWritersWriteWholeLines) {
  // The old text has 50 bytes and the new content 47, so a writer that did not empty the file
  // first would leave a tail.
  Put("stale bytes that are longer than what gets written");
  {
    // The inner scope closes the file before Bytes() opens it again; buffered output might
    // otherwise still be missing.
    F file(path_, F::modeWrite);
    WriteIniSection("ETHMPIP", &file);
    WriteIniKey(FormatIndexedKey("ETHSLOT", 0), FormatInt(-3), &file);
    WriteIniKey("TIME", FormatFloat(2.5f), &file);
    WriteIniKey("EMPTY", "", &file);
  }
  EXPECT_EQ(Bytes(), "[ETHMPIP]\r\nETHSLOT0=-3\r\nTIME=2.500000\r\nEMPTY=\r\n");
  // A null file must be accepted without a crash by both writers.
  WriteIniSection("X", nullptr);
  WriteIniKey("K", "V", nullptr);
}

TEST_F(IniFile, StreamLookupFindsKeysInWriteOrderWithOneForwardPass) {
  Put("[A]\r\nK=1\r\nK=2\r\n[B]\r\nK=3\r\n");
  F file(path_, F::modeRead | F::typeText | F::shareDenyWrite);
  QString value, current;
  // Repeated key names are told apart by their position.
  const char* expected[] = {"1", "2", "3"};
  const char* sections[] = {"A", "A", "B"};
  for (int i = 0; i < 3; ++i) {
    // Each call goes on where the last one stopped: the second starts after K=1 with the current
    // section still A, and the third passes [B] before it meets K=3.
    ASSERT_TRUE(StreamIniLookup(sections[i], "K", value, current, &file));
    EXPECT_EQ(value, expected[i]);
  }
  EXPECT_EQ(current, "B");
  EXPECT_EQ(NextLine(file), "<end>");  // no rescan was needed
}

TEST_F(IniFile, StreamLookupRescansOnceFromTheStart) {
  Put("K=top\r\n[A]\r\nX=1\r\nY=2\r\n[B]\r\nZ=3\r\n");
  F file(path_, F::modeRead | F::typeText);
  QString value, current;
  // This leaves the file just after Y=2, so the next lookup, for X, has to wrap round.
  ASSERT_TRUE(StreamIniLookup("A", "Y", value, current, &file));
  // A key before the position is found in the second pass; the file stays just after it.
  ASSERT_TRUE(StreamIniLookup("A", "X", value, current, &file));
  EXPECT_EQ(value, "1");
  EXPECT_EQ(NextLine(file), "Y=2");

  // Not there: false, value kept, file at its end, current section the last one.
  value = "kept";
  EXPECT_FALSE(StreamIniLookup("A", "Missing", value, current, &file));
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(current, "B");
  EXPECT_EQ(NextLine(file), "<end>");

  // After the rewind the lines before the first section count as the last section's.
  ASSERT_TRUE(StreamIniLookup("B", "K", value, current, &file));
  EXPECT_EQ(value, "top");
}

TEST_F(IniFile, StreamLookupMatchesExactly) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    bool found;
    const char* value;
  };
  // "[A]B=1" only opens section A, its tail being dropped, and "NoEquals" splits into an empty key
  // and an empty value.
  Put("[S]\r\nKey = 5\r\nK=a=b\r\nlower=1\r\nEmpty=\r\n[A]B=1\r\nInA=2\r\n[Open\r\nInEmpty=3\r\nNoEquals\r\n");
  const Case cases[] = {
      {"blank after the key counts", "S", "Key", false, ""},
      {"key with its blank", "S", "Key ", true, " 5"},
      {"split at the first '='", "S", "K", true, "a=b"},
      {"case counts", "S", "LOWER", false, ""},
      {"case counts for sections", "s", "lower", false, ""},
      {"empty value", "S", "Empty", true, ""},
      {"text after ']' is ignored", "A", "InA", true, "2"},
      {"'[' without ']' names the empty section", "", "InEmpty", true, "3"},
      {"a line without '=' has an empty key", "", "", true, ""},
  };
  for (const Case& c : cases) {
    // Opening the file anew for each case keeps the position and section of one lookup from
    // deciding the next.
    F file(path_, F::modeRead | F::typeText);
    QString value = "unset", current;
    EXPECT_EQ(StreamIniLookup(c.section, c.key, value, current, &file), c.found) << c.name;
    EXPECT_EQ(value, c.found ? QString(c.value) : QString("unset")) << c.name;
  }
}

TEST_F(IniFile, StreamLookupReadsUtf16AndNullFiles) {
  std::string bytes = "\xFF\xFE";
  // Each code unit is stored low byte first to match the FF FE mark, so 4E2D becomes 2D 4E.
  for (char16_t c : std::u16string(u"[S]\r\nA=\u4E2D\r\nB=2\r\n")) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  Put(bytes);
  F file(path_, F::modeRead | F::typeText);
  QString value, current;
  ASSERT_TRUE(StreamIniLookup("S", "B", value, current, &file));
  ASSERT_TRUE(StreamIniLookup("S", "A", value, current, &file));  // across the rewind and the mark
  EXPECT_EQ(value, QString(QChar(0x4E2D)));

  value = "v";
  current = "c";
  EXPECT_FALSE(StreamIniLookup("S", "A", value, current, nullptr));
  EXPECT_EQ(value, "v");
  EXPECT_EQ(current, "c");
}

TEST_F(IniFile, ProfileReadAndWrite) {
  EXPECT_EQ(IniRead(path_, "Setting", "Language"), "");  // missing file
  IniWrite(path_, "Setting", "Language", "English");
  EXPECT_EQ(Bytes(), "[Setting]\r\nLanguage=English\r\n");
  // Lookups by path ignore case in section and key, unlike the stream lookup, which is exact.
  EXPECT_EQ(IniRead(path_, "setting", "LANGUAGE"), "English");
  EXPECT_EQ(IniRead(path_, "Setting", "Missing"), "");
  IniWrite(dir_.filePath("no/folder/x.ini"), "S", "K", "V");  // a failure is ignored

  // A long value (a path) comes back whole.
  const QString longPath = "/media/usb/" + QString(300, 'p') + "/" + QString(700, 'q') + "/Project.prj";
  // The value has 11 + 300 + 1 + 700 + 12 = 1024 characters, so a 1024-character buffer with a
  // terminator would cut it.
  IniWrite(path_, "Project", "FilePath", longPath);
  EXPECT_EQ(IniRead(path_, "Project", "FilePath"), longPath);
}

TEST(IniFormat, NumbersInTheCLocale) {
  EXPECT_EQ(FormatIndexedKey("ETHSLOT", 0), "ETHSLOT0");
  EXPECT_EQ(FormatIndexedKey("IPREMARKNAME", 7), "IPREMARKNAME7");
  EXPECT_EQ(FormatIndexedKey("K", -12), "K-12");
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
  // Six decimals are kept, so 0.0000004 rounds to zero and 0.0000006 up to 0.000001. A float
  // cannot hold 16777217 (2^24 + 1), and the nearest even value, 16777216, is printed.
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.100000"}, {2.5f, "2.500000"}, {-1.25f, "-1.250000"}, {0.0f, "0.000000"},
      {1e7f, "10000000.000000"}, {0.0000004f, "0.000000"}, {0.0000006f, "0.000001"}, {16777217.0f, "16777216.000000"}};
  for (const auto& [v, text] : floats) EXPECT_EQ(FormatFloat(v), text) << text;
}

TEST(IniFormat, CommaLocaleDoesNotLeakIntoFiles) {
  // The user's session may use a decimal comma; Qt applies it at start.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // The locale belongs to the whole process. A failed setlocale leaves it unchanged, so leaving
  // the test here needs no restore.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed (scripts/install-deps.sh)";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%f", 2.5);
  EXPECT_STREQ(buf, "2,500000");  // the locale really is a comma locale

  EXPECT_EQ(FormatFloat(2.5f), "2.500000");
  EXPECT_EQ(FormatFloat(-0.1f), "-0.100000");
  EXPECT_EQ(FormatInt(1234567), "1234567");
  QTemporaryDir dir;
  const QString path = dir.filePath("t.ini");
  IniWrite(path, "DURATIONTIME", "TIME", FormatFloat(1.5f));
  EXPECT_EQ(IniRead(path, "DURATIONTIME", "TIME"), "1.500000");
  // The name was copied into a std::string because later setlocale calls may overwrite the
  // returned buffer.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
