// The in-memory key lookup of project files gives what the line-by-line
// forward scan gives, hits, misses, rewinds and the section carried over a
// rewind included, over the line ends, encodings and long lines the text-file
// reader knows.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "core/files/ini.h"
#include "core/files/project_format.h"
#include "core/files/stdio_file_ex.h"
#include "tests/support/temp_file.h"

namespace {

class ProjectLookup : public zeb::test::TempFileTest {
 protected:
  ProjectLookup() : TempFileTest("p.Prj") {}
};

// True when text can go through the lookup of the format's names (ASCII, no '=').
bool FormatName(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80 || c == u'=') return false;
  return true;
}

TEST_F(ProjectLookup, MatchesTheForwardScan) {
  using namespace std::string_literals;
  const std::string files[] = {
      // Keys before any header take the section the scan carries (empty, then the last one after a rewind).
      "K=0\r\n[A]\r\nK=1\r\nK=2\r\n[B]\r\nK=3\r\n[A]\r\nK=4\r\nJ=5\r\n",
      // Headers without a closing bracket, empty names, lines without '=', repeated sections.
      "[A\r\nK=1\r\n[]\r\n=2\r\nK\r\n[A]x\r\nK=3=4\r\n[A]\r\nK=\r\n[B]\r\n",
      // Only headers, and an empty file.
      "[A]\r\n[B]\r\n",
      "",
      // The repeated keys of the format.
      "[OPCFGNODE0]\r\nOPBRIGHTNESS1=7\r\nOPCONTRAST1=8\r\nOPBRIGHTNESS1=700\r\nOPCONTRAST1=800\r\n[OPCFGNODE1]\r\n",
      // LF alone, keys that begin with another key, a last line without a line end.
      "[A]\nKEY1=1\nKEY10=10\nKEY=0\nK=5\n[B]\nKEY10=11\nK=6",
      // CR CR LF, a CR alone inside a line and at the end, a header ending in CR CR LF.
      "[A]\r\r\nK=1\r\r\nJ=a\rb\r\n[B]\r\r\nK=2\r",
      // Non-ASCII names and values in UTF-8.
      "[\xC3\x84]\r\nK=Kamera \xC3\xA9\r\n\xC3\x89=1\r\n[A]\r\n\xC3\x89=2\r\nK=3\r\n",
      // Bytes that are not UTF-8: they read as U+FFFD.
      "[A\xFF]\r\nK\xC3=1\r\n\xFF=2\r\nK=\xE2\x82\r\n[A]\r\nK\xE2\x82=3\r\n\xFE=4\r\n",
      // Plain lines first, then UTF-8 and a zero byte further on.
      "[A]\r\nK=1\r\nJ=2\r\nN=\xC3\xA9\r\nM=3\r\n[B]\r\nK=5\0\r\nL=4\r\nO=\xFF\r\n"s,
      // A zero byte ends a line's text.
      "[A]\r\nK\0=1\r\nJ=2\0\r\n[B\0]\r\nK=3\r\nK=4\0\r"s,
      // Lines longer than the reader's piece: a CR LF across its end, a character across its end.
      "[A]\r\n" + std::string(5000, 'K') + "=1\r\nK=2\r\n" + "J=" + std::string(4092, 'J') + "\r\n=7\r\nK=3\r\n" +
          std::string(4094, 'X') + "\xC3\x89=4\r\n\xC3\x89=5\r\n",
      // UTF-16LE: CR LF and LF, a lone surrogate, a dangling last byte.
      zeb::test::Utf16File(u"[A]\r\nK=1\nJ=\xD800x\r\n[\xD800]\r\nK=2\r\n\xD800=3") + "\x41",
      zeb::test::Utf16File(u"") + "\x41",
  };
  const QString sections[] = {QStringLiteral("A"),          QStringLiteral("B"),          QString(),
                              QStringLiteral("OPCFGNODE0"), QStringLiteral("OPCFGNODE1"), QStringLiteral("C"),
                              QStringLiteral("\u00C4"),     QStringLiteral("A\uFFFD"),    QString(QChar(0xD800))};
  const QString keys[] = {QStringLiteral("K"),       QStringLiteral("J"),      QString(),
                          QStringLiteral("OPBRIGHTNESS1"), QStringLiteral("OPCONTRAST1"), QStringLiteral("X"),
                          QStringLiteral("KEY"),     QStringLiteral("KEY1"),   QStringLiteral("KEY10"),
                          QStringLiteral("\u00C9"),  QStringLiteral("K\uFFFD"), QStringLiteral("\uFFFD"),
                          QStringLiteral("K=1"),     QString(5000, u'K'),      QString(QChar(0xD800)),
                          QStringLiteral("X\u00C9")};
  std::mt19937 random(11);
  using Names = std::vector<std::pair<QString, QString>>;
  // Asks the names in turn of a fresh in-memory file and a fresh scan.
  auto compare = [&](const std::string& bytes, const Names& asked) {
    zeb::project::ProjectLines lines;
    ASSERT_TRUE(lines.Load(path_));
    CStdioFileEx scan;
    ASSERT_TRUE(scan.Open(path_, CStdioFileEx::modeRead | CStdioFileEx::typeText));
    QString current, scanValue, linesValue;
    // The value of the last hit of the format's form stays readable through
    // later lookups (misses keep it, as the readers do).
    zeb::project::ProjectValue kept;
    QString keptText;
    for (std::size_t j = 0; j < asked.size(); ++j) {
      const auto& [section, key] = asked[j];
      const bool s = StreamIniLookup(section, key, scanValue, current, &scan);
      bool l;
      if (FormatName(section) && FormatName(key) && j % 2 == 0) {
        // The form the readers of the format use.
        const QByteArray s1 = section.toLatin1(), k1 = key.toLatin1();
        const zeb::project::ProjectValue before = kept;
        l = lines.Lookup(QLatin1StringView(s1), QLatin1StringView(k1), kept);
        if (l) linesValue = keptText = kept.ToString();
        else EXPECT_EQ(before.bytes.data(), kept.bytes.data());
      } else {
        l = lines.Lookup(QStringView(section), QStringView(key), linesValue);
      }
      ASSERT_EQ(keptText, kept.ToString()) << bytes.substr(0, 80) << " lookup " << j;
      ASSERT_EQ(s, l) << bytes.substr(0, 80) << " lookup " << j << " [" << section.toStdString() << "] "
                      << key.left(20).toStdString();
      ASSERT_EQ(scanValue, linesValue) << bytes.substr(0, 80) << " lookup " << j;
    }
  };
  for (const std::string& bytes : files) {
    Put(bytes);
    // The file's own names in file order, as the readers of the format ask
    // (each on the line after the previous hit).
    Names inOrder;
    {
      CStdioFileEx names;
      ASSERT_TRUE(names.Open(path_, CStdioFileEx::modeRead | CStdioFileEx::typeText));
      QString line, section;
      while (names.ReadString(line)) {
        if (line.startsWith(u'[')) section = line.mid(1, line.indexOf(u']') - 1);
        else inOrder.emplace_back(section, line.left(line.indexOf(u'=')));
      }
    }
    // The same, each key after the key less its last character (which the
    // next line starts with).
    Names prefixes;
    for (const auto& [section, key] : inOrder) {
      if (!key.isEmpty()) prefixes.emplace_back(section, key.chopped(1));
      prefixes.emplace_back(section, key);
    }
    // In file order, then names at random.
    Names mixed = inOrder;
    for (int j = 0; j < 600; ++j)
      mixed.emplace_back(sections[random() % std::size(sections)], keys[random() % std::size(keys)]);
    for (const Names* asked : {&inOrder, &prefixes, &mixed}) {
      compare(bytes, *asked);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(ProjectLookup, RepeatedKeysAreTakenInFileOrder) {
  Put("[OPCFGNODE0]\r\nOPBRIGHTNESS1=7\r\nOPBRIGHTNESS1=700\r\n");
  zeb::project::ProjectLines lines;
  ASSERT_TRUE(lines.Load(path_));
  QString value;
  const QString sec = QStringLiteral("OPCFGNODE0"), key = QStringLiteral("OPBRIGHTNESS1");
  ASSERT_TRUE(lines.Lookup(sec, key, value));
  EXPECT_EQ("7", value);
  ASSERT_TRUE(lines.Lookup(sec, key, value));
  EXPECT_EQ("700", value);
  EXPECT_FALSE(lines.Lookup(sec, QStringLiteral("NONE"), value));
  EXPECT_EQ("700", value);  // a miss leaves the value
  ASSERT_TRUE(lines.Lookup(sec, key, value));  // after the rewind: the first line again
  EXPECT_EQ("7", value);
}

}  // namespace
