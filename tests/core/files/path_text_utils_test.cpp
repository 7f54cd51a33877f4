// Paths, text splitting, hex and UTF-8 conversions, IPv4 texts, pixel-clock bounds.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cmath>
#include <cstring>

#include <QStringList>

#include "core/device/net_utils.h"
#include "core/files/path_utils.h"
#include "core/text/text_utils.h"

namespace {

// One path with its expected parts. The folder keeps its final separator, so folder + name gives
// the path back in each row; the title is the name up to its first dot, so "c.d.Prj" gives "c" and
// ".hidden" gives nothing.
struct PathCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* title;
};

// Whichever separator comes last ends the folder, even when both kinds are mixed, and a dot inside
// a folder name has no effect on the title.
TEST(PathUtils, SplitsPathsAtEitherSeparator) {
  const PathCase cases[] = {
      {"file.txt", "", "file.txt", "file"},
      {"C:\\x\\", "C:\\x\\", "", ""},
      {"C:\\a.b\\c.d.Prj", "C:\\a.b\\", "c.d.Prj", "c"},
      {"C:\\dir\\name", "C:\\dir\\", "name", "name"},
      {"name", "", "name", "name"},
      {".hidden", "", ".hidden", ""},
      {"/home/u/Project/p1.prj", "/home/u/Project/", "p1.prj", "p1"},
      {"/mixed/dir\\sub.x", "/mixed/dir\\", "sub.x", "sub"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetPathFolder(c.path), QString(c.folder));
    EXPECT_EQ(GetPathFileName(c.path), QString(c.name));
    EXPECT_EQ(GetPathFileTitle(c.path), QString(c.title));
  }
}

TEST(PathUtils, ModuleFolderEndsWithSlashAndHoldsTheProgram) {
  // Cleared first so that a value inherited from the environment cannot decide the result.
  unsetenv("ZEB_PROGRAM_DIR");
  const QString folder = GetModuleFolder();
  ASSERT_TRUE(folder.endsWith(u'/'));
  EXPECT_EQ(GetPathFolder(GetModulePath()), folder);
  EXPECT_FALSE(GetPathFileName(GetModulePath()).isEmpty());

  // The value has no final slash and the result gains one; the long value below already ends in
  // one and comes back unchanged.
  setenv("ZEB_PROGRAM_DIR", "/tmp/some/where", 1);
  EXPECT_EQ(GetModuleFolder(), QString("/tmp/some/where/"));
  EXPECT_EQ(GetPathFolder(GetModulePath()), QString("/tmp/some/where/"));
  // A long folder is never cut.
  const std::string deep = "/tmp/" + std::string(600, 'd') + "/";
  setenv("ZEB_PROGRAM_DIR", deep.c_str(), 1);
  EXPECT_EQ(GetModuleFolder(), QString::fromStdString(deep));
  unsetenv("ZEB_PROGRAM_DIR");
}

TEST(TextUtils, SplitStringKeepsInnerEmptiesDropsTheLast) {
  const struct {
    const char* text;
    QStringList pieces;
  } cases[] = {
      {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,b,", {"a", "b"}}, {"", {}}, {",", {""}}, {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    // The old entry shows that the list is replaced, not appended to.
    QStringList out{"stale"};
    SplitString(c.text, u',', out);
    EXPECT_EQ(out, c.pieces) << c.text;
  }
}

TEST(TextUtils, SplitAtFirstAndExtractBetween) {
  QString l = "x", r = "y";
  SplitAtFirst("key=va=lue", u'=', l, r);
  EXPECT_EQ(l, "key");
  EXPECT_EQ(r, "va=lue");
  SplitAtFirst("key=", u'=', l, r);
  EXPECT_EQ(l, "key");
  EXPECT_EQ(r, "");
  // Without a separator both outputs are cleared; the text does not go to the left part, which
  // still held "key" from the call before.
  SplitAtFirst("novalue", u'=', l, r);
  EXPECT_TRUE(l.isEmpty() && r.isEmpty());

  const struct {
    const char* text;
    const char* out;
  } between[] = {{"[Setting]", "Setting"}, {"[a]b]", "a"}, {"[open", ""}, {"]x[", ""}, {"[]", ""}, {"none", ""}};
  for (const auto& c : between) {
    QString out = "stale";
    ExtractBetween(c.text, u'[', u']', out);
    EXPECT_EQ(out, QString(c.out)) << c.text;
  }
}

TEST(TextUtils, WideToUtf8WritesWhatFitsOrNothing) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  // One byte for 'a' and three for U+4E2D fill the limit of 4 exactly. The terminator comes on
  // top, at buf[4], so a buffer needs one byte more than the limit passed.
  EXPECT_EQ(WideToUtf8(QString::fromUtf16(u"a\u4E2D"), buf, 4), 4);
  EXPECT_STREQ(buf, "a\xE4\xB8\xAD");
  EXPECT_EQ(WideToUtf8(QString::fromUtf16(u"ab\u4E2D"), buf, 4), 0);  // 5 bytes do not fit
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(WideToUtf8("", buf, 0), 0);
}

TEST(TextUtils, HexConversions) {
  const struct {
    const char* text;
    // One bad character, even a leading blank, makes the whole result 0. Longer texts keep their
    // low 32 bits: "100000001" gives 1.
    int value;
  } ints[] = {{"", 0}, {"1A", 26}, {"ff", 255}, {"1g", 0}, {"FFFFFFFF", -1}, {"100000001", 1}, {" 1", 0}};
  for (const auto& c : ints) EXPECT_EQ(HexTextToInt(c.text), c.value) << c.text;

  EXPECT_EQ(BytesToHexText("AB"), "41 42 ");
  EXPECT_EQ(BytesToHexText(QString::fromUtf16(u"\u4E2D\n")), "4E2D 0A ");
  EXPECT_EQ(BytesToHexText(""), "");

  const struct {
    const char* text;
    // A blank ends a byte early, so "2 " gives 02, while another non-hex character is skipped
    // inside a pair: "4x1" gives 41.
    std::u16string codes;
  } bytes[] = {
      {"01 2 ab", u"\x01\x02\xAB"}, {"412", u"\x41\x02"}, {"zz", u""}, {"4\t1\r\nF", u"\x04\x01\x0F"}, {"4x1", u"\x41"},
  };
  for (const auto& c : bytes) EXPECT_EQ(HexTextToBytes(c.text), QString::fromStdU16String(c.codes)) << c.text;
}

TEST(TextUtils, HexPairsToBytesTakesWholePairs) {
  unsigned char buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  int count = -1;
  // Five characters hold two whole pairs, 0a and Ff, so the count is 2.
  HexPairsToBytes("0aFf7", buf, count, 5);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(buf[0], 0x0A);
  EXPECT_EQ(buf[1], 0xFF);
  EXPECT_EQ(buf[2], 0xEE);  // odd last character ignored, no terminator
  HexPairsToBytes("g1", buf, count, 2);
  EXPECT_EQ(buf[0], 0x01);  // a non-hex character is nibble 0
}

TEST(NetUtils, Ipv4TextShapeAndAddress) {
  const struct {
    const char* text;
    // Only the shape counts: four groups of one to three characters, letters included, with one
    // final dot allowed.
    bool ok;
  } shapes[] = {{"192.168.1.10", true}, {"a.b.c.d", true},  {"1.2.3.4.", true}, {"1..2.3", false},
                {"1.2.3", false},       {"1234.1.1.1", false}, {"", false},     {"1.2.3.4.5", false}};
  for (const auto& c : shapes) EXPECT_EQ(IsIpv4Text(c.text), c.ok) << c.text;

  EXPECT_EQ(IpTextToAddress("127.0.0.1"), htonl(0x7F000001));
  EXPECT_EQ(IpTextToAddress("10.1.2.3"), htonl(0x0A010203));
  EXPECT_EQ(IpTextToAddress("a.b.c.d"), 0xFFFFFFFFu);
  EXPECT_EQ(IpTextToAddress(""), 0xFFFFFFFFu);
}

TEST(TextUtils, PixelClockBounds) {
  // 165 MHz / ((1080 + 45) x (280 + 1920)) = 165000000 / 2475000 = 66.67 frames.
  EXPECT_FLOAT_EQ(MaxFrameRateForClock(1080, 45, 280, 1920, 165e6), 66.666664f);
  // 165 MHz / ((1080 + 45) x 60) - 280 = 2444.44 - 280
  EXPECT_FLOAT_EQ(MaxHorizontalForClock(1080, 45, 280, 60, 165e6), 2164.4443f);
  // 148.5 MHz / ((1920 + 280) x 60) = 1125 lines in all; less 45 blank lines leaves 1080 active,
  // and the next check takes off 1080 to get 45.
  EXPECT_FLOAT_EQ(MaxVActiveForClock(1920, 45, 280, 60, 148.5e6), 1080.0f);
  EXPECT_FLOAT_EQ(MaxVBlankForClock(1080, 280, 1920, 60, 148.5e6), 45.0f);
  // Zero totals divide in floating point, which gives infinity where an integer division would be
  // undefined.
  EXPECT_TRUE(std::isinf(MaxFrameRateForClock(0, 0, 0, 0, 1e6)));
}

}  // namespace
