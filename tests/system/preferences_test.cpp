// Preferences: the three bytes of the system context and Info.ini [Preference].
#include <QTest>

#include "system/preference_dlg.h"
#include "tests/support/temp_file.h"
#include "tests/system/system_support.h"

using system_test::SystemPageTest;

// The table reads values as a leading integer: blanks and a sign before the digits are accepted,
// and text after them is ignored. So "7x" and "-3" are on, while "x1" and a lone "-" have no
// leading number and count as off.
TEST(PreferenceValue, AnyNonZeroNumberIsOn) {
  struct Case {
    const char* text;
    bool on;
  } cases[] = {{"", false},   {"0", false},  {"1", true},    {"2", true},  {"-3", true},  {"00", false},
               {" 7 ", true}, {"7x", true},  {"abc", false}, {"x1", false}, {"+0", false}, {"-", false}};
  for (const Case& c : cases) EXPECT_EQ(zeb::PreferenceValueIsOn(QString::fromUtf8(c.text)), c.on) << c.text;
}

TEST(PreferenceLayout, ThreeCellsSideBySideInTheFirstRow) {
  // 1000 x 700: inner (4, 36)-(996, 696), 992 x 660; cells (992 - 60) / 4 = 233 wide,
  // (660 - 280) / 15 = 25 high, the first at (14, 46), then every 253 px.
  const auto c = ZEB_PreferenceDlg::Layout({0, 0, 1000, 700});
  // A label starts 37 px into its cell, past the 32 px button and a 5 px gap, and ends with the
  // cell: 14 + 233 = 247. The next cell starts 233 + 20 = 253 px further on.
  const zeb::Rect labels[3] = {{51, 46, 247, 71}, {304, 46, 500, 71}, {557, 46, 753, 71}};
  // Buttons stay 32 px square although the cell is 25 high, so they end at 46 + 32 = 78, below the
  // label's 71.
  const zeb::Rect buttons[3] = {{14, 46, 46, 78}, {267, 46, 299, 78}, {520, 46, 552, 78}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.labels[i], labels[i]) << i;
    EXPECT_EQ(c.buttons[i], buttons[i]) << i;
  }
}

class PreferenceDlgTest : public SystemPageTest {
 protected:
  // May be called again within a test: a new page is built, then the assignment destroys the old
  // one. Put Info.ini in place first, since the tests expect its values as soon as this returns.
  void Open() {
    host.show();
    dlg = std::make_unique<ZEB_PreferenceDlg>(&host);
    dlg->Create();
    dlg->resize(1000, 700);
    dlg->show();
    QCoreApplication::processEvents();
  }
  void Click(int i) {
    QTest::mouseClick(&dlg->Button(i), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  kitbase_test::Host host;
  // Declared after host so that it is destroyed first, while the parent it was given still exists.
  std::unique_ptr<ZEB_PreferenceDlg> dlg;
};

TEST_F(PreferenceDlgTest, MissingSectionLeavesEverythingOff) {
  PutFile("Info.ini", "[Setting]\r\nLanguage=English\r\n");
  // Set to 1 so that the 0 expected below has to come from opening the page, not from the
  // fixture's own clearing.
  GetSystemContext().preferences[1] = 1;
  Open();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetSystemContext().preferences[i], 0) << i;
    EXPECT_EQ(dlg->Button(i).IsChecked(), 0) << i;
  }
}

TEST_F(PreferenceDlgTest, RoundTripThroughInfoIniInBothEncodings) {
  struct Case {
    const char* name;
    QByteArray file;
    bool utf16;
  } cases[] = {
      {"narrow", "[Preference]\r\nPreference0=0\r\nPreference1=2\r\nPreference2=abc\r\n", false},
      {"UTF-16LE",
       QByteArray::fromStdString(zeb::test::Utf16File(u"[Preference]\r\nPreference0=0\r\nPreference1=2\r\nPreference2=abc\r\n")),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile("Info.ini", c.file);
    Open();
    EXPECT_EQ(GetSystemContext().preferences[0], 0);
    // The file says 2, but the context byte is expected to be 1: a value that is on is normalised.
    EXPECT_EQ(GetSystemContext().preferences[1], 1);
    EXPECT_EQ(GetSystemContext().preferences[2], 0);
    EXPECT_EQ(dlg->Button(1).IsChecked(), 1);

    Click(1);  // off
    Click(2);  // on
    EXPECT_EQ(GetSystemContext().preferences[1], 0);
    EXPECT_EQ(GetSystemContext().preferences[2], 1);
    const QByteArray bytes = ReadFile("Info.ini");
    // The rewrite must keep the file's encoding, seen here by its FF FE byte order mark.
    EXPECT_EQ(bytes.startsWith("\xFF\xFE"), c.utf16);
    // The default "?" makes a missing key fail instead of passing for "0".
    EXPECT_EQ(zeb::GetPrivateProfileString("Preference", "Preference1", "?", 16, Folder() + "Info.ini"), "0");
    EXPECT_EQ(zeb::GetPrivateProfileString("Preference", "Preference2", "?", 16, Folder() + "Info.ini"), "1");

    // A new start reads what was written.
    for (auto& p : GetSystemContext().preferences) p = 0;
    Open();
    EXPECT_EQ(GetSystemContext().preferences[2], 1);
    EXPECT_EQ(dlg->Button(2).IsChecked(), 1);
    EXPECT_EQ(dlg->Button(1).IsChecked(), 0);
  }
}

TEST_F(PreferenceDlgTest, OnlyShowLanguageTellsTheMiscPage) {
  Open();
  // Drops whatever opening the page sent, so that the checks below see the clicks' messages alone.
  host.Take();
  Click(0);
  Click(1);
  EXPECT_TRUE(host.Take().empty());
  Click(2);
  const auto got = host.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, 0x4BCu);
}
