// The MISC page: tabs, language labels, dual-screen tab, shut down, layout.
#include <QTest>

#include "system/misc_dlg.h"
#include "tests/system/system_support.h"
#include "tests/ui/gallery.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"

using system_test::SystemPageTest;

TEST(MiscLayout, LabelsThenTwoRowsOfTabs) {
  // 1600 x 900: inner (4, 36)-(1596, 896), 1592 x 860; h = 860 / 12 - 14 = 57, w = (1592 - 114) / 8 = 184.
  // Labels 92 x 38 from (12, 44), 14 px apart; tabs from y = 82 + 14 = 96, 14 px apart.
  const auto c = ZEB_MiscDlg::Layout({0, 0, 1600, 900});
  EXPECT_EQ(c.labels[0], (zeb::Rect{12, 44, 104, 82}));
  EXPECT_EQ(c.labels[1], (zeb::Rect{118, 44, 210, 82}));
  EXPECT_EQ(c.labels[2], (zeb::Rect{224, 44, 316, 82}));
  EXPECT_EQ(c.tabs[0], (zeb::Rect{12, 96, 196, 153}));
  EXPECT_EQ(c.tabs[1], (zeb::Rect{210, 96, 394, 153}));
  // The last of eight in the first row: 12 + 7 * (184 + 14) = 1398.
  EXPECT_EQ(c.tabs[7], (zeb::Rect{1398, 96, 1582, 153}));
  // The ninth tab wraps to the left edge, one row down: 96 + 57 + 14 = 167.
  EXPECT_EQ(c.tabs[8], (zeb::Rect{12, 167, 196, 224}));
  EXPECT_EQ(c.tabs[9], (zeb::Rect{210, 167, 394, 224}));
}

// The strip is a fifth of the width but no less than 345: 2000 / 5 = 400, 1725 / 5 = 345 exactly,
// and 1500 / 5 = 300 is raised to 345. At width 2000 the right edge is therefore 100 + 2000 - 400
// + 4 = 1704.
TEST(MiscLayout, InputsStripKeepsAtLeast345Pixels) {
  struct Case {
    int width, strip;
  } cases[] = {{1500, 345}, {1725, 345}, {2000, 400}};
  for (const Case& c : cases) {
    const zeb::Rect S{100, 50, 100 + c.width, 950};
    EXPECT_EQ(ZEB_MiscDlg::MultiviewerRect(S), (zeb::Rect{104, 86, 100 + c.width - c.strip + 4, 946})) << c.width;
  }
  // Same left and top insets as the multiviewer, 4 and 36, but the page runs to the full right and
  // bottom edges because no strip is kept free.
  EXPECT_EQ(ZEB_MiscDlg::EmbeddedRect({100, 50, 1600, 950}), (zeb::Rect{104, 86, 1600, 950}));
}

// Member order matters: pages takes the address of host, and misc, declared last, is destroyed
// before both of them.
class MiscDlgTest : public SystemPageTest {
 protected:
  // Info.ini has to be written before the page is built, since its settings decide how the page
  // comes up; Preference2=1 turns the language labels on. The closing Take() throws away what
  // opening the page sent, so a test sees only messages from its own actions.
  void Open(const char* info = "[Setting]\r\nLanguage=English\r\n[Preference]\r\nPreference2=1\r\n") {
    PutFile("Info.ini", info);
    host.resize(1600, 900);
    host.show();
    misc = std::make_unique<ZEB_MiscDlg>(&host);
    misc->Create();
    pages.Register(misc.get(), -1, {});
    misc->resize(1600, 900);
    misc->show();
    QCoreApplication::processEvents();
    host.Take();
  }
  // The event loop runs once after the click, so that queued work is done before the test looks at
  // the result.
  void ClickTab(int t) {
    QTest::mouseClick(&misc->Tab(t), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  QColor LabelColour(int i) { return misc->Label(i).palette().color(QPalette::WindowText); }
  kitbase_test::Host host;
  zeb::PageHost pages{&host};
  std::unique_ptr<ZEB_MiscDlg> misc;
};

TEST_F(MiscDlgTest, LanguageLabelsFollowTheShowLanguagePreference) {
  Open();
  EXPECT_EQ(misc->Label(0).text(), QStringLiteral("Language        语言:"));
  EXPECT_EQ(misc->Label(1).text(), QStringLiteral("English"));
  EXPECT_EQ(misc->Label(2).text(), QStringLiteral("简体中文"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(misc->Label(i).isVisible()) << i;
  // Made hidden, measured when shown: each label as wide as its text, side by side.
  for (int i = 0; i < 3; ++i) EXPECT_GE(misc->Label(i).width(), misc->Label(i).sizeHint().width()) << i;
  for (int i = 0; i < 2; ++i) EXPECT_LT(misc->Label(i).geometry().right(), misc->Label(i + 1).x()) << i;
  gallery::Shoot(misc.get(), "system_misc_page");

  // "Show Language" unticked on the preferences page: the labels go.
  misc->PreferencePage().show();
  // The click takes effect on the labels of the page that is already open, without building it
  // again.
  QTest::mouseClick(&misc->PreferencePage().Button(PREF_SHOW_LANGUAGE), Qt::LeftButton);
  QCoreApplication::processEvents();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(misc->Label(i).isVisible()) << i;
  gallery::Shoot(&misc->PreferencePage(), "system_preferences");

  // Without a [Preference] section the setting counts as off, so the labels need an explicit 1.
  Open("[Setting]\r\nLanguage=English\r\n");  // off from the start
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(misc->Label(i).isVisible()) << i;
}

TEST_F(MiscDlgTest, LanguageLabelColoursAndClicks) {
  // Both language files must exist here; a label whose file is missing gets a darker grey and
  // cannot be clicked.
  PutFile("Language/English.ini", "[Setting]\r\nLanguage=English\r\n");
  PutFile("Language/Chinese.ini", "[Setting]\r\nLanguage=Chinese\r\n");
  // The comparison is case-sensitive: "english" matches neither label, so both start grey while
  // the caption, label 0, is orange.
  Open("[Setting]\r\nLanguage=english\r\n[Preference]\r\nPreference2=1\r\n");  // not exactly "English"
  const QColor orange(0xEF, 0x9C, 0x00), grey(0xD5, 0xD5, 0xD5);
  EXPECT_EQ(LabelColour(0), orange);
  EXPECT_EQ(LabelColour(1), grey);
  EXPECT_EQ(LabelColour(2), grey);

  QTest::mouseClick(&misc->Label(2), Qt::LeftButton);
  auto got = host.Take();
  ASSERT_EQ(got.size(), 1u);
  // The first parameter is the index of the clicked label, 2. Taking the messages here also
  // empties the list, so the second click below is judged alone.
  EXPECT_EQ(got[0], (kitbase_test::Posted{UM_SET_LANGUAGE, 2, 0}));
  EXPECT_EQ(LabelColour(2), orange);
  EXPECT_EQ(LabelColour(1), grey);

  QTest::mouseClick(&misc->Label(2), Qt::LeftButton);  // already active: nothing
  EXPECT_TRUE(host.Take().empty());
}

// Only the English file ships: the Chinese label is greyed and a click on it chooses nothing.
TEST_F(MiscDlgTest, LabelOfAMissingLanguageFileIsGreyedAndCannotBeChosen) {
  PutFile("Language/English.ini", "[Setting]\r\nLanguage=English\r\n");
  Open();
  EXPECT_EQ(LabelColour(1), QColor(0xEF, 0x9C, 0x00));
  // This 0x80 grey marks a language that cannot be chosen, as against the 0xD5 grey of one that is
  // merely not active.
  EXPECT_EQ(LabelColour(2), QColor(0x80, 0x80, 0x80));
  QTest::mouseClick(&misc->Label(2), Qt::LeftButton);
  EXPECT_TRUE(host.Take().empty());
  EXPECT_EQ(LabelColour(1), QColor(0xEF, 0x9C, 0x00));
}

TEST_F(MiscDlgTest, EachTabOpensItsPageAndHidingTheMiscPageHidesThemTheMediaServerUntilItComesBack) {
  Open();
  for (int t : {MISC_TAB_AUX_PREVIEW, MISC_TAB_MACHINE_INFO, MISC_TAB_AUX_CLONE, MISC_TAB_FACTORY, MISC_TAB_MEDIA_SERVER,
                MISC_TAB_CUSTOM_LOGO, MISC_TAB_PREFERENCES}) {
    ClickTab(t);
    ASSERT_NE(misc->EmbeddedPage(t), nullptr) << t;
    EXPECT_TRUE(misc->EmbeddedPage(t)->isVisible()) << t;
  }
  const auto got = host.Take();
  // Seven tabs were clicked but only the aux preview sends a message; the others open without
  // involving the main window.
  ASSERT_EQ(got.size(), 1u);  // the inputs panel beside the multiviewer page
  EXPECT_EQ(got[0], (kitbase_test::Posted{UM_SHOW_INPUT_PANEL, 1, 1}));
  gallery::Shoot(misc->EmbeddedPage(MISC_TAB_FACTORY), "system_misc_factory");

  // Each embedded page closes by a click on its title's close button.
  for (int t : {MISC_TAB_AUX_PREVIEW, MISC_TAB_AUX_CLONE, MISC_TAB_MEDIA_SERVER}) {
    CGdipButton* close = misc->EmbeddedPage(t)->CloseButton();
    ASSERT_NE(close, nullptr) << t;
    ASSERT_TRUE(close->isVisible()) << t;
    QTest::mouseClick(close, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(misc->EmbeddedPage(t)->isVisible()) << t;
    if (t == MISC_TAB_AUX_PREVIEW) {
      EXPECT_EQ(host.Take(), (std::vector<kitbase_test::Posted>{{UM_SHOW_INPUT_PANEL, 0, 0}}));
    }
  }
  // The loop above closed the media-server page. It has to be open again, or hiding and showing
  // the MISC page would have nothing to bring back.
  ClickTab(MISC_TAB_MEDIA_SERVER);

  misc->ShowPanel(false);
  for (int t : {MISC_TAB_MACHINE_INFO, MISC_TAB_AUX_CLONE, MISC_TAB_FACTORY, MISC_TAB_CUSTOM_LOGO, MISC_TAB_PREFERENCES})
    EXPECT_FALSE(misc->EmbeddedPage(t)->isVisible()) << t;
  // The media-server page stays open but steps away with its page, and comes back with it.
  EXPECT_FALSE(misc->EmbeddedPage(MISC_TAB_MEDIA_SERVER)->isVisible());
  misc->ShowPanel(true);
  EXPECT_TRUE(misc->EmbeddedPage(MISC_TAB_MEDIA_SERVER)->isVisible());
  // For these pages hiding is final: showing the MISC page again does not reopen them, and only a
  // new click on the tab would.
  for (int t : {MISC_TAB_MACHINE_INFO, MISC_TAB_AUX_CLONE, MISC_TAB_FACTORY, MISC_TAB_CUSTOM_LOGO, MISC_TAB_PREFERENCES})
    EXPECT_FALSE(misc->EmbeddedPage(t)->isVisible()) << t;

  // The command id is the first tab's id plus the tab index. This tab sends a message that asks
  // the main window for the keyboard.
  misc->OnTabButton(IDC_MISC_TAB_FIRST + MISC_TAB_KEYBOARD);
  QCoreApplication::processEvents();
  EXPECT_EQ(host.Take(), (std::vector<kitbase_test::Posted>{{UM_SHOW_KEYBOARD, 1, 0}}));
}

TEST_F(MiscDlgTest, ExternSoftwareWithOneMonitorSwitchesDualModeOffAndSaysSo) {
  // Each monitor is given as left,top,right,bottom, with ';' between monitors, so this is a single
  // screen.
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  Open();
  // Sets the state without a click and sends nothing itself: exactly one message is found after
  // the click below.
  misc->SetExternScreenButton(true);  // dual mode was on
  ClickTab(MISC_TAB_EXTERN_SOFTWARE);
  EXPECT_EQ(host.Take(), (std::vector<kitbase_test::Posted>{{UM_TOGGLE_DUAL_SCREEN, 0, 0}}));
  EXPECT_FALSE(misc->ExternScreenButton());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("The Extern Screen Is Off"));

  // With one monitor the message goes out only to leave dual mode. The button is already off, so
  // the click must neither send it nor turn the button on.
  ClickTab(MISC_TAB_EXTERN_SOFTWARE);  // off and clicked: nothing to switch off
  EXPECT_TRUE(host.Take().empty());
  EXPECT_FALSE(misc->ExternScreenButton());

  // A second screen starts at x = 1920. The page is not reopened, so the monitors must be looked
  // up at the click. The message is the same 0, 0 as for switching off; only the button's state
  // tells the directions apart.
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  shown.clear();
  ClickTab(MISC_TAB_EXTERN_SOFTWARE);
  EXPECT_EQ(host.Take(), (std::vector<kitbase_test::Posted>{{UM_TOGGLE_DUAL_SCREEN, 0, 0}}));
  EXPECT_TRUE(misc->ExternScreenButton());
  EXPECT_TRUE(shown.empty());
  qunsetenv("ZEB_MONITORS");
}

TEST_F(MiscDlgTest, ShutDownClosesAndSavesFirstThenAsksForThePowerOffOnce) {
  Open();
  std::vector<std::string> order;
  // The fake power calls and the window's close write into one list, which makes their relative
  // order testable.
  fake.onCall = [&](const std::string& what) { order.push_back(what); };
  // The main window's close is what saves the project: record when it comes.
  struct ClosingHost : kitbase_test::Host {
    std::vector<std::string>* order = nullptr;
    zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
      if (msg == WM_CLOSE) order->push_back("close");
      return kitbase_test::Host::HandleMessage(msg, w, l);
    }
  };
  ClosingHost closing;
  closing.order = &order;
  closing.show();
  zeb::PageHost closingPages(&closing);
  // The page is moved from the fixture's host to the closing one, so that its WM_CLOSE reaches the
  // window that records it.
  pages.Unregister(misc.get());
  closingPages.Register(misc.get(), -1, {});

  answer = 0;  // "Shut Down Machine?" cancelled
  ClickTab(MISC_TAB_SHUT_DOWN);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Shut Down Machine?"));
  EXPECT_EQ(shown[0].flags & 1, 1);
  // After a cancel not even CanPowerOff has been called: the question comes before everything
  // else.
  EXPECT_TRUE(order.empty());

  answer = 1;
  ClickTab(MISC_TAB_SHUT_DOWN);
  // Permission is asked first, so that a refusal leaves the program running. The close stands
  // before PowerOff because it saves the project, which would be lost if the power went first.
  EXPECT_EQ(order, (std::vector<std::string>{"CanPowerOff", "close", "PowerOff"}));
  // One question for each of the two clicks, and no failure box after the successful one.
  EXPECT_EQ(shown.size(), 2u);
  // closingPages and closing are locals and end before misc, a fixture member, so the page has to
  // be taken out while both still exist.
  closingPages.Unregister(misc.get());
}

// In the first case powerOff would succeed but is never reached, and no WM_CLOSE is sent. In the
// second the window has already been told to close when the power-off fails, hence one close.
TEST_F(MiscDlgTest, ShutDownFailuresSayShutdownFailed) {
  Open();
  struct Case {
    const char* name;
    bool can, off;
    std::vector<std::string> calls;
    int closes;
  } cases[] = {
      {"not allowed: the program keeps running", false, true, {"CanPowerOff"}, 0},
      {"the power-off itself failed", true, false, {"CanPowerOff", "PowerOff"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One page serves both cases, so the records are emptied each time to keep the exact counts
    // below valid.
    fake.calls.clear();
    shown.clear();
    fake.canPowerOff = c.can;
    fake.powerOff = c.off;
    ClickTab(MISC_TAB_SHUT_DOWN);
    EXPECT_EQ(fake.calls, c.calls);
    // The first box is the shut-down question, the second the failure message.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QStringLiteral("shutdown Failed..."));
    EXPECT_EQ(shown[1].flags, 0x30);
    int closes = 0;
    // Counts WM_CLOSE alone and ignores other messages; Take() also empties the list for the next
    // case.
    for (const auto& p : host.Take()) closes += p.msg == WM_CLOSE;
    EXPECT_EQ(closes, c.closes);
  }
}
