// The program's start: the main window shows with its first page before the
// slow hidden pages and the device link are made; they follow the window's
// first expose, and every way into the window before that completes the
// start first. Create() alone (how tests build the window) runs it all.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/support/main_window_run.h"
#include "ui/six_image_button.h"

namespace {

using zeb::test::EnsureApp;
using zeb::test::Pump;

class ShowFirstTest : public testing::Test {
 protected:
  // The on-screen keyboard's key buttons made so far (counted without asking the keyboard).
  int KeysMade() { return int(main.Keyboard().findChildren<CGdipButtonEx*>().size()); }
  // What the rest of the start-up makes: the MISC page's embedded pages and
  // tabs, the busy window's animation (stopped while hidden), the running link;
  // not the on-screen keyboard's keys. A window that showed first leaves the
  // pages nothing at start shows to their first use.
  void ExpectComplete(bool shownFirst = true) {
    EXPECT_TRUE(main.LinkRunning());
    EXPECT_EQ(KeysMade(), 0) << "the keyboard's keys wait for its first show";
    EXPECT_NE(main.Misc().EmbeddedPage(MISC_TAB_MACHINE_INFO), nullptr);
    EXPECT_NE(main.Misc().Tab(MISC_TAB_MACHINE_INFO).GetDlgCtrlID(), 0);
    EXPECT_FALSE(main.Misc().Tab(MISC_TAB_MACHINE_INFO).text().isEmpty()) << "the hidden pages get their texts";
    EXPECT_GT(main.BusyWindow().Animation().FrameCount(), 1);
    EXPECT_FALSE(main.BusyWindow().Animation().IsPlaying());
    if (shownFirst) {
      EXPECT_EQ(main.Host().Count(), 15) << "every page but those made on their first use made and registered";
      EXPECT_FALSE(Made<ZEB_OutputInfoDlg>());
      EXPECT_FALSE(Made<ZEB_EffectDlg>());
      EXPECT_FALSE(Made<ZEB_InputSetDlg>());
      EXPECT_FALSE(Made<ZEB_LayerTempDlg>());
      EXPECT_FALSE(Made<ZEB_ColorKeyerDlg>());
    } else {
      EXPECT_EQ(main.Host().Count(), 20) << "every page made and registered";
    }
    // Stacking (the order of the children): pages, then the shared panels, then the bars.
    const QObjectList& children = main.children();
    EXPECT_LT(children.indexOf(&main.Misc()), children.indexOf(&main.MainLayer()));
    EXPECT_LT(children.indexOf(&main.MainLayer()), children.indexOf(&main.InputsPanel()));
    EXPECT_LT(children.indexOf(&main.InputsPanel()), children.indexOf(&main.LayerInfo()));
    EXPECT_LT(children.indexOf(&main.LayerInfo()), children.indexOf(&main.PageButton(0)));
  }
  void ExpectOnlyTheFirstPage() {
    EXPECT_EQ(main.CurrentPage(), PAGE_PROJECT);
    EXPECT_TRUE(main.ProjectPage().isVisibleTo(&main));
    EXPECT_FALSE(main.PageButton(PAGE_PROJECT).text().isEmpty()) << "the page bar shows its captions at once";
    EXPECT_FALSE(main.LinkRunning());
    // The other pages, panels and popups are not made yet (looked for without asking the window for them).
    EXPECT_FALSE(Made<ZEB_DestinationDlg>());
    EXPECT_FALSE(Made<ZEB_MainDlg>());
    EXPECT_FALSE(Made<ZEB_InputSrcDlg>());
    EXPECT_FALSE(Made<ZEB_MiscDlg>());
    EXPECT_FALSE(Made<ZEB_KeyBoardDlg>());
    EXPECT_FALSE(Made<ZEB_PrograssDlg>());
    EXPECT_FALSE(Made<ZEB_MStateDlg>());
  }
  // Not every page class declares its own meta-object: looked for by its C++ type.
  template <class Page>
  bool Made() {
    for (QObject* o : main.findChildren<QObject*>())
      if (dynamic_cast<Page*>(o)) return true;
    return false;
  }

  struct Init {
    // The pages make files in the program folder: a folder of the test's own;
    // the texts come from the English language file.
    Init() {
      EnsureApp();
      qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
      saved = g_strLanguageFile;
      g_strLanguageFile = QStringLiteral(ZEB_SOURCE_DIR "/resources/Language/English.ini");
    }
    ~Init() {
      g_strLanguageFile = saved;
      qunsetenv("ZEB_PROGRAM_DIR");
    }
    QString saved;
    QTemporaryDir dir;
  } init;
  CZEB_T1Dlg main;
};

TEST_F(ShowFirstTest, CreateAloneRunsTheWholeStartUp) {
  main.Create();
  ExpectComplete(false);
}

TEST_F(ShowFirstTest, TheRestFollowsTheFirstExpose) {
  main.ShowBeforeHiddenPages();
  main.Create();
  ExpectOnlyTheFirstPage();
  main.show();
  // The link starts first; the hidden pages follow, one per turn of the event loop.
  ASSERT_TRUE(Pump([this] { return main.LinkRunning(); }, 10000));
  ASSERT_TRUE(Pump([this] { return main.StartUpComplete(); }, 10000));
  ExpectComplete();
  EXPECT_EQ(main.CurrentPage(), PAGE_PROJECT);
  // The LAYER page made after the expose shows with its panels, each where the layout puts it.
  zeb::SendMessage(&main, WM_COMMAND, IDC_PAGE_FIRST + PAGE_LAYER);
  for (QWidget* w : std::initializer_list<QWidget*>{&main.MainLayer(), &main.InputsPanel(), &main.LayerInfo()}) {
    EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
    EXPECT_TRUE(main.rect().contains(w->geometry())) << w->metaObject()->className();
    EXPECT_GT(w->width(), 100) << w->metaObject()->className();
  }
  EXPECT_FALSE(main.ProjectPage().isVisible());
  const QRect pageArea = main.Host().PageWindow(PAGE_LAYER)->geometry();
  // A page made on its first use shows where the layout puts it, below the bars.
  for (int page : {PAGE_LAYER_TEMPLATE, PAGE_INPUT_SETTING, PAGE_COLOR_KEYER, PAGE_TRANSITION}) {
    zeb::SendMessage(&main, WM_COMMAND, IDC_PAGE_FIRST + page);
    MBaseDialog* shown = main.Host().PageWindow(page);
    ASSERT_NE(shown, nullptr) << page;
    EXPECT_TRUE(shown->isVisible()) << page;
    EXPECT_EQ(shown->geometry(), pageArea) << page;
    EXPECT_LT(main.children().indexOf(shown), main.children().indexOf(&main.PageButton(0))) << page;
  }
  // The output parameter panel, made with the OUTPUT page's first showing, where the layout puts it, above the page.
  EXPECT_FALSE(Made<ZEB_OutputInfoDlg>());
  zeb::SendMessage(&main, WM_COMMAND, IDC_PAGE_FIRST + PAGE_OUTPUT);
  QWidget& panel = main.OutputInfo();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(main.rect().contains(panel.geometry()));
  EXPECT_GT(panel.width(), 100);
  EXPECT_GT(main.children().indexOf(&panel), main.children().indexOf(main.Host().PageWindow(PAGE_OUTPUT)));
  EXPECT_EQ(main.Host().Count(), 20);
}

TEST_F(ShowFirstTest, APageSwitchBeforeTheExposeFindsThePageBuilt) {
  main.ShowBeforeHiddenPages();
  main.Create();
  ExpectOnlyTheFirstPage();
  zeb::SendMessage(&main, WM_COMMAND, IDC_PAGE_FIRST + PAGE_MISC);
  ExpectComplete();
  EXPECT_EQ(main.CurrentPage(), PAGE_MISC);
  // The MISC page was built before it was shown: its own start-up laid out its tabs.
  EXPECT_GT(main.Misc().Tab(MISC_TAB_MACHINE_INFO).width(), 10);
}

TEST_F(ShowFirstTest, OnTwoMonitorsTheSecondScreensPageShowsFirstAndTheMiscPageKeepsItsScreenState) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  main.ShowBeforeHiddenPages();
  main.Create();
  EXPECT_EQ(main.CurrentSecondPage(), PAGE_DESTINATION);
  EXPECT_TRUE(main.Destination().isVisibleTo(&main));
  EXPECT_FALSE(main.LinkRunning());
  main.show();
  ASSERT_TRUE(Pump([this] { return main.StartUpComplete(); }, 10000));
  qunsetenv("ZEB_MONITORS");
  ExpectComplete();
  // Set while the MISC page was still unbuilt; its own start-up leaves it so.
  EXPECT_EQ(main.Misc().Tab(MISC_TAB_EXTERN_SOFTWARE).IsChecked(), 1);
}

}  // namespace
