// The in-memory key lookup of project files gives what the line-by-line
// forward scan gives, hits, misses, rewinds and the section carried over a
// rewind included.
#include <gtest/gtest.h>

#include <random>

#include "core/files/ini.h"
#include "core/files/project_format.h"
#include "core/files/stdio_file_ex.h"
#include "tests/support/temp_file.h"

namespace {

class ProjectLookup : public zeb::test::TempFileTest {
 protected:
  ProjectLookup() : TempFileTest("p.Prj") {}
};

TEST_F(ProjectLookup, MatchesTheForwardScan) {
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
  };
  const char* sections[] = {"A", "B", "", "OPCFGNODE0", "OPCFGNODE1", "C"};
  const char* keys[] = {"K", "J", "", "OPBRIGHTNESS1", "OPCONTRAST1", "X"};
  std::mt19937 random(11);
  for (const std::string& bytes : files) {
    Put(bytes);
    zeb::project::ProjectLines lines;
    ASSERT_TRUE(lines.Load(path_));
    CStdioFileEx scan;
    ASSERT_TRUE(scan.Open(path_, CStdioFileEx::modeRead | CStdioFileEx::typeText));
    QString current, scanValue, linesValue;
    for (int j = 0; j < 400; ++j) {
      const QString section = QString::fromLatin1(sections[random() % std::size(sections)]);
      const QString key = QString::fromLatin1(keys[random() % std::size(keys)]);
      const bool s = StreamIniLookup(section, key, scanValue, current, &scan);
      const bool l = lines.Lookup(QStringView(section), QStringView(key), linesValue);
      ASSERT_EQ(s, l) << bytes << " lookup " << j << " [" << section.toStdString() << "] " << key.toStdString();
      ASSERT_EQ(scanValue, linesValue) << bytes << " lookup " << j;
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
