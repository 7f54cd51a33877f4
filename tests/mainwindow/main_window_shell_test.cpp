// The main window's shell on Qt's offscreen platform with monitors set through
// ZEB_MONITORS: page switching on one and two screens (a page never shows on
// both), the message values, the page host's order, the busy window and the
// lock screen, the dual-screen toggle, the collapse button and the language
// reload of the bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>

#include "core/files/app_paths.h"
#include "core/monitor_utils.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "mainwindow/zeb_t1dlg.h"
#include "canvas/picture_ctrl.h"
#include "presets/presets_dlg.h"
#include "tests/support/widget_app.h"
#include "ui/font_size.h"
#include "ui/role_preset_slots.h"
#include "ui/role_input.h"
#include "ui/role_layer.h"

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_mainwindow"); }

// A left click as the mouse gives it: press (the radio and toggle states change), then release.
void Click(QAbstractButton& b) {
  const QPointF at(b.width() / 2.0, b.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, b.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, b.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&b, &press);
  QCoreApplication::sendEvent(&b, &release);
}

// The main window over the monitors given, in a private program folder with the English texts.
class Shell {
 public:
  explicit Shell(const char* monitors) {
    EnsureApp();
    qputenv("ZEB_MONITORS", monitors);
    QDir().mkpath(dir.path() + "/Language");
    QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), dir.path() + "/Language/English.ini");
    qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
    g_strInfoIni = dir.path() + "/Info.ini";
    SelectLanguage(QStringLiteral("English"));
    main = std::make_unique<CZEB_T1Dlg>();
    main->Create();
    main->show();
  }
  ~Shell() {
    main->OnClose();
    main.reset();
    qunsetenv("ZEB_MONITORS");
    qunsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni.clear();
    EnumMonitors();
  }
  CZEB_T1Dlg& operator*() { return *main; }
  CZEB_T1Dlg* operator->() { return main.get(); }

  // Which pages show, as a bit mask by PAGE_ index.
  unsigned Shown() {
    unsigned m = 0;
    for (int i = 0; i < PAGE_COUNT; ++i)
      if (main->Host().IsPageVisible(i)) m |= 1u << i;
    return m;
  }
  unsigned Checked(bool second) {
    unsigned m = 0;
    for (int i = 0; i < PAGE_COUNT; ++i)
      if ((second ? main->SecondPageButton(i) : main->PageButton(i)).IsChecked()) m |= 1u << i;
    return m;
  }

  QTemporaryDir dir;
  std::unique_ptr<CZEB_T1Dlg> main;
};

constexpr const char* kOne = "0,0,1920,1080";
constexpr const char* kTwo = "0,0,1920,1080;1920,0,3840,1080";
constexpr unsigned B(int page) { return 1u << page; }

TEST(PageSwitching, TableOfClicks) {
  struct Press {
    int screen;  // 1 or 2
    int page;
  };
  struct Case {
    const char* name;
    const char* monitors;
    std::vector<Press> clicks;
    int page1, page2;
    unsigned shown, checked1, checked2;
  } cases[] = {
      {"start, one screen", kOne, {}, PAGE_PROJECT, PAGE_NONE, B(PAGE_PROJECT), B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      {"start, two screens", kTwo, {}, PAGE_PROJECT, PAGE_DESTINATION, B(PAGE_PROJECT) | B(PAGE_DESTINATION),
       B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      {"one screen, LAYER", kOne, {{1, PAGE_LAYER}}, PAGE_LAYER, PAGE_NONE, B(PAGE_LAYER), B(PAGE_LAYER), B(PAGE_DESTINATION)},
      {"one screen, the current page again", kOne, {{1, PAGE_PROJECT}}, PAGE_PROJECT, PAGE_NONE, B(PAGE_PROJECT),
       B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      // Never on both screens: a click for the other screen's page is refused and unchecked.
      {"screen 1 asks for screen 2's page", kTwo, {{1, PAGE_DESTINATION}}, PAGE_PROJECT, PAGE_DESTINATION,
       B(PAGE_PROJECT) | B(PAGE_DESTINATION), B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      {"screen 2 asks for screen 1's page", kTwo, {{2, PAGE_PROJECT}}, PAGE_PROJECT, PAGE_DESTINATION,
       B(PAGE_PROJECT) | B(PAGE_DESTINATION), B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      {"screen 2 to PRESETS", kTwo, {{2, PAGE_PRESETS}}, PAGE_PROJECT, PAGE_PRESETS, B(PAGE_PROJECT) | B(PAGE_PRESETS),
       B(PAGE_PROJECT), B(PAGE_PRESETS)},
      {"screen 2 LAYER is disabled", kTwo, {{2, PAGE_LAYER}}, PAGE_PROJECT, PAGE_DESTINATION,
       B(PAGE_PROJECT) | B(PAGE_DESTINATION), B(PAGE_PROJECT), B(PAGE_DESTINATION)},
      {"screen 1 takes the page screen 2 left", kTwo, {{2, PAGE_PRESETS}, {1, PAGE_DESTINATION}}, PAGE_DESTINATION,
       PAGE_PRESETS, B(PAGE_DESTINATION) | B(PAGE_PRESETS), B(PAGE_DESTINATION), B(PAGE_PRESETS)},
      {"screen 1 to MISC, screen 2 to BACKGROUND", kTwo, {{1, PAGE_MISC}, {2, PAGE_BACKGROUND}}, PAGE_MISC,
       PAGE_BACKGROUND, B(PAGE_MISC) | B(PAGE_BACKGROUND), B(PAGE_MISC), B(PAGE_BACKGROUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s(c.monitors);
    for (const auto& k : c.clicks) Click(k.screen == 1 ? s->PageButton(k.page) : s->SecondPageButton(k.page));
    EXPECT_EQ(s->CurrentPage(), c.page1);
    EXPECT_EQ(s->CurrentSecondPage(), c.page2);
    EXPECT_EQ(s.Shown(), c.shown);
    EXPECT_EQ(s.Checked(false), c.checked1);
    EXPECT_EQ(s.Checked(true), c.checked2);
    // Never on both.
    if (c.page2 != PAGE_NONE) {
      EXPECT_NE(c.page1, c.page2);
    }
  }
}

TEST(PageSwitching, SharedPanelsFollowThePageOfScreen1) {
  Shell s(kOne);
  struct Row {
    int page;
    bool mainLayer, inputs, outputInfo, layerInfo;
  } rows[] = {
      {PAGE_OUTPUT, true, false, true, false},        {PAGE_LAYER, true, true, false, true},
      {PAGE_INPUT_SETTING, false, true, false, false}, {PAGE_COLOR_KEYER, true, false, false, false},
      {PAGE_PRESETS, false, false, false, false},     {PAGE_MISC, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.page);
    zeb::SendMessage(&*s, WM_COMMAND, IDC_PAGE_FIRST + r.page);
    EXPECT_EQ(s->MainLayer().isVisible(), r.mainLayer);
    EXPECT_EQ(s->InputsPanel().isVisible(), r.inputs);
    EXPECT_EQ(s->OutputInfo().isVisible(), r.outputInfo);
    EXPECT_EQ(s->LayerInfo().isVisible(), r.layerInfo);
  }
  // The colour-keyer key mode and key 74's lamp belong to the COLOR KEYER page.
  CSystemContext& c = GetSystemContext();
  zeb::SendMessage(&*s, WM_COMMAND, IDC_PAGE_FIRST + PAGE_COLOR_KEYER);
  EXPECT_EQ(c.layerKeyMode, zeb::kLayerModeColorKeyer);
  EXPECT_EQ(c.keys[74].lampB, 1);
  zeb::SendMessage(&*s, WM_COMMAND, IDC_PAGE_FIRST + PAGE_PROJECT);
  EXPECT_EQ(c.layerKeyMode, 0);
  EXPECT_EQ(c.keys[74].lampB, 0);
}

TEST(PageSwitching, DualToggleAndCollapse) {
  Shell s(kTwo);
  EXPECT_EQ(s->geometry(), QRect(0, 0, 3840, 1080));
  EXPECT_TRUE(s->SecondPageButton(PAGE_PRESETS).isVisibleTo(&*s));
  EXPECT_FALSE(s->SecondPageButton(PAGE_LAYER).isEnabled());
  // Off: screen 2's page hides, its bar goes, the window covers monitor 1.
  zeb::SendMessage(&*s, UM_TOGGLE_DUAL_SCREEN);
  EXPECT_FALSE(s->DualScreen());
  EXPECT_FALSE(s->LockScreen().DualScreen());
  EXPECT_FALSE(s->Destination().isVisible());
  EXPECT_FALSE(s->SecondPageButton(PAGE_PRESETS).isVisibleTo(&*s));
  EXPECT_EQ(s->geometry(), QRect(0, 0, 1920, 1080));
  // On again: screen 2 shows its page again.
  zeb::SendMessage(&*s, UM_TOGGLE_DUAL_SCREEN);
  EXPECT_TRUE(s->Destination().isVisible());
  EXPECT_EQ(s->geometry(), QRect(0, 0, 3840, 1080));

  // Collapse: screen 1's pages start at 22 (client -1 + 22), screen 2 keeps its bar.
  Click(s->CollapseButton());
  EXPECT_TRUE(s->CollapseButton().IsChecked());
  EXPECT_EQ(s->Host().PageWindow(PAGE_PROJECT)->geometry().left(), 21);
  EXPECT_EQ(s->PageButton(0).geometry().left(), -215);
  EXPECT_EQ(s->Destination().geometry().left(), 2156);
  Click(s->CollapseButton());
  EXPECT_FALSE(s->CollapseButton().IsChecked());
  EXPECT_EQ(s->Host().PageWindow(PAGE_PROJECT)->geometry().left(), 236);
  EXPECT_EQ(s->PageButton(0).geometry().left(), 0);
}

TEST(MainWindowMessages, ValuesAreTheTablesValues) {
  // Written out from the message table, not from the header.
  const std::pair<unsigned, unsigned> table[] = {
      {UM_FULL_REFRESH, 0x46E}, {UM_PROJECT_OP, 0x46F},
      {UM_KEYBOARD, 0x47C},
      {UM_SHOW_INPUT_PANEL, 0x481}, {UM_SHOW_OUTPUT_PANEL, 0x482}, {UM_SHOW_LAYER_PANEL, 0x483},
      {UM_SHOW_KEYBOARD, 0x489},
      {UM_BUSY, 0x48E},
      {UM_MESSAGE_BOX, 0x494}, {UM_UPDATE_PAGE_LEDS, 0x495},
      {UM_NUMBER_ENTERED, 0x497}, {UM_DEVICE_EVENT, 0x498},
      {UM_TOGGLE_DUAL_SCREEN, 0x499}, {UM_SELECT_MACHINE, 0x49A}, {UM_SHOW_LOCK_SCREEN, 0x49B},
      {UM_CLEAR_MACHINE_PAGES, 0x49E},
      {UM_STOP_INQUIRY_TIMEOUT, 0x49F}, {UM_NUMEDIT_COMMIT, 0x4A1},
      {UM_SHOW_PRESET_BANK, 0x4A2}, {UM_PANEL_FUNCTION, 0x4A3},
      {UM_REFRESH_WINDOWS, 0x4B0},
      {UM_SET_LANGUAGE, 0x4B7}, {UM_LANGUAGE_OPTION_CHANGED, 0x4BC},
      {UM_MACHINE_OFFLINE, 0x4C1}, {UM_PANEL_CLOSED, 0x5A1}, {UM_ENABLE_OUTPUT, 0x5A2},
      {UM_OUTPUT_DROP, 0x5AA},
      {UM_SCREEN_CHOICE_CHANGED, 0x5B2},
  };
  for (const auto& [value, want] : table) EXPECT_EQ(value, want);
  EXPECT_EQ(ROUTE_AUX, 1131);
  EXPECT_EQ(ROUTE_INPUT_PANEL, 1169);
  EXPECT_EQ(IDC_PAGE_FIRST + PAGE_MISC, 0x700B);
  EXPECT_EQ(IDC_PAGE_FIRST + PAGE_TRANSITION, 28679);
  EXPECT_EQ(IDT_RELAYOUT, 44245u);
}

// A page that notes the order in which the host's hooks reach it.
class NotingPage : public CHostedPage {
 public:
  NotingPage(std::vector<int>* log, int tag) : CHostedPage(900, nullptr, QString()), log_(log), tag_(tag) {}
  void ApplyLanguage() override { log_->push_back(tag_); }
  void OnDeviceEvent(int, int) override { log_->push_back(100 + tag_); }
  void OnHostClosing() override { log_->push_back(200 + tag_); }

 private:
  std::vector<int>* log_;
  int tag_;
};

TEST(PageHost, HooksReachPagesInTheirRankOrder) {
  EnsureApp();
  std::vector<int> log;
  NotingPage a(&log, 1), b(&log, 2), c(&log, 3);
  zeb::PageHost host;
  host.Register(&a, 4, {2, 0, -1});
  host.Register(&b, -1, {0, -1, 1});
  host.Register(&c, 7, {1, 0, 0});
  host.ApplyLanguage();
  host.DeliverDeviceEvent(22, 0);
  host.NotifyClosing();
  EXPECT_EQ(log, (std::vector<int>{2, 3, 1, 101, 103, 203, 202}));
  EXPECT_EQ(host.PageWindow(4), &a);
  EXPECT_EQ(host.PageWindow(-1), nullptr);  // a panel has no page index
  EXPECT_EQ(host.PageWindow(5), nullptr);
  EXPECT_FALSE(host.ShowPage(5, true));
  host.Unregister(&c);
  log.clear();
  host.DeliverDeviceEvent(22, 0);
  EXPECT_EQ(log, std::vector<int>{101});
}

// Two made-up roles, to show how the host finds the pages that play them.
struct ChimeRole {
  virtual ~ChimeRole() = default;
  virtual int Chime() = 0;
};
struct OtherRole {
  virtual ~OtherRole() = default;
};
class ChimingPage : public NotingPage, public ChimeRole {
 public:
  ChimingPage(std::vector<int>* log, int tag) : NotingPage(log, tag), tag_(tag) {}
  int Chime() override { return tag_; }

 private:
  int tag_;
};

class RecordingOwner : public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned, zeb::WPARAM, zeb::LPARAM) override { return 0; }
};

TEST(PageHost, RolesAreFoundAmongTheShownPagesInRoleOrderAndTheOwnerIsSet) {
  EnsureApp();
  std::vector<int> log;
  RecordingOwner owner;
  auto host = std::make_unique<zeb::PageHost>(&owner);
  ChimingPage a(&log, 1), b(&log, 2);
  NotingPage plain(&log, 3);
  zeb::PageHost::Ranks late, early;
  late.role = 5;
  early.role = 1;
  EXPECT_EQ(a.Owner(), nullptr);
  host->Register(&a, -1, late);
  host->Register(&b, -1, early);
  host->Register(&plain, -1, early);
  EXPECT_EQ(a.Owner(), &owner);
  EXPECT_EQ(a.Host(), host.get());

  EXPECT_EQ(host->Visible<ChimeRole>(), nullptr) << "no page shows";
  a.show();
  EXPECT_EQ(host->Visible<ChimeRole>()->Chime(), 1);
  b.show();
  EXPECT_EQ(host->Visible<ChimeRole>()->Chime(), 2) << "the lower role rank is asked first";
  EXPECT_EQ(host->Visible<OtherRole>(), nullptr);
  std::vector<int> all;
  host->ForEach<ChimeRole>([&](ChimeRole& r) { all.push_back(r.Chime()); });
  EXPECT_EQ(all, (std::vector<int>{2, 1}));

  host->Unregister(&b);
  EXPECT_EQ(b.Owner(), nullptr);
  EXPECT_EQ(b.Host(), nullptr) << "a page that left asks no host for a role";
  EXPECT_EQ(host->Find<ChimeRole>()->Chime(), 1);
  {
    // A page that goes first leaves the host; a host that goes first leaves its pages.
    ChimingPage brief(&log, 4);
    host->Register(&brief, -1, early);
  }
  {
    // A page registered with a second host leaves the first.
    zeb::PageHost other;
    other.Register(&a, -1, early);
    EXPECT_EQ(host->Find<ChimeRole>(), nullptr);
    EXPECT_EQ(a.Host(), &other);
    host->Register(&a, -1, late);
    EXPECT_EQ(other.Find<ChimeRole>(), nullptr);
  }
  EXPECT_EQ(host->Find<ChimeRole>()->Chime(), 1);
  host.reset();
  EXPECT_EQ(a.Host(), nullptr);
  EXPECT_EQ(a.Owner(), nullptr);
  EXPECT_EQ(b.Host(), nullptr) << "nor a host that is gone";
}

// An input dragged from the inputs panel goes to the Main layer page when it
// shows, else to the AUX page, else to the MISC page's multiviewer editor.
TEST(MainWindowRelays, TheInputDropTargetIsTheFirstShownOfMainAuxAndMisc) {
  Shell s(kOne);
  using zeb::layout::Win;
  QWidget* mainPage = s->LayoutWindow(Win::MainLayer);
  QWidget* aux = s->LayoutWindow(Win::AuxSetting);
  QWidget* misc = s->LayoutWindow(Win::Misc);
  ASSERT_TRUE(mainPage && aux && misc);
  const auto target = [](QWidget* w) { return dynamic_cast<zeb::InputDropTarget*>(w); };
  ASSERT_TRUE(target(mainPage) && target(aux) && target(misc));
  struct Case {
    const char* what;
    std::vector<QWidget*> shown;
    QWidget* takes;
  } cases[] = {
      {"all three", {misc, aux, mainPage}, mainPage},
      {"AUX and MISC", {misc, aux}, aux},
      {"MISC alone", {misc}, misc},
      {"none", {}, nullptr},
  };
  for (const Case& c : cases) {
    for (QWidget* w : {mainPage, aux, misc}) w->hide();
    for (QWidget* w : c.shown) w->show();
    zeb::InputDropTarget* got = s->Host().Visible<zeb::InputDropTarget>();
    EXPECT_EQ(got, c.takes ? target(c.takes) : nullptr) << c.what;
  }
}

TEST(MainWindowRelays, BusyLockScreenAndFloatingWindows) {
  Shell s(kOne);
  CSystemContext& c = GetSystemContext();
  const QString a = QStringLiteral("A"), b = QStringLiteral("B");
  zeb::SendMessage(&*s, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&a));
  zeb::SendMessage(&*s, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&b));
  EXPECT_EQ(s->BusyWindow().MessageText(), b);
  EXPECT_FALSE(s->IsWindowEnabled());
  // Popups the main window owns stay usable while it is blocked.
  EXPECT_TRUE(s->LockScreen().isEnabled());
  EXPECT_TRUE(s->Keyboard().isEnabled());
  zeb::SendMessage(&*s, UM_BUSY, 0, 0);
  EXPECT_TRUE(s->IsWindowEnabled());
  zeb::SendMessage(&*s, UM_BUSY, 0, 0);
  EXPECT_TRUE(s->IsWindowEnabled());

  // The lock screen blocks the main window; the on-screen keyboard is not
  // lifted above it while the console is locked.
  zeb::SendMessage(&*s, UM_SHOW_KEYBOARD, 1);
  ASSERT_TRUE(s->Keyboard().isVisible());
  EXPECT_EQ(s->FloatingWindowsToRaise(), std::vector<QWidget*>{&s->Keyboard()});
  c.panelLocked = 1;
  zeb::SendMessage(&*s, UM_SHOW_LOCK_SCREEN, 1);
  EXPECT_TRUE(s->LockScreen().isVisible());
  EXPECT_FALSE(s->IsWindowEnabled());
  EXPECT_TRUE(s->FloatingWindowsToRaise().empty());
  c.panelLocked = 0;
  zeb::SendMessage(&*s, UM_SHOW_LOCK_SCREEN, 0);
  EXPECT_FALSE(s->LockScreen().isVisible());
  EXPECT_TRUE(s->IsWindowEnabled());

  // Input panel rules: shown only beside LAYER or AUX unless forced.
  zeb::SendMessage(&*s, WM_COMMAND, IDC_PAGE_FIRST + PAGE_PRESETS);
  zeb::SendMessage(&*s, UM_SHOW_INPUT_PANEL, 1, 0);
  EXPECT_FALSE(s->InputsPanel().isVisible());
  zeb::SendMessage(&*s, UM_SHOW_INPUT_PANEL, 1, 1);
  EXPECT_TRUE(s->InputsPanel().isVisible());
  zeb::PostMessage(&*s, UM_PANEL_CLOSED, 224, 0);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(s->InputsPanel().isVisible());
}

TEST(MainWindowLanguage, ReloadRelabelsBothBarsAndMissingTextsStayEnglish) {
  Shell s(kTwo);
  g_strInfoIni = s.dir.path() + "/Info.ini";
  zeb::SendMessage(&*s, UM_SET_LANGUAGE, 1);
  EXPECT_EQ(s->PageButton(PAGE_PROJECT).text(), QStringLiteral("PROJECT"));
  EXPECT_EQ(s->SecondPageButton(PAGE_MISC).text(), QStringLiteral("MISC"));
  // A language file with one caption only: that one changes, the others keep the English text.
  QFile f(s.dir.path() + "/Language/Chinese.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Setting]\r\nLanguage=Chinese\r\n[String]\r\nSIDS_67=Ziel\r\n");
  f.close();
  zeb::SendMessage(&*s, UM_SET_LANGUAGE, 2);
  EXPECT_EQ(s->PageButton(PAGE_DESTINATION).text(), QStringLiteral("Ziel"));
  EXPECT_EQ(s->SecondPageButton(PAGE_DESTINATION).text(), QStringLiteral("Ziel"));
  EXPECT_EQ(s->PageButton(PAGE_PROJECT).text(), QStringLiteral("PROJECT"));
  zeb::SendMessage(&*s, UM_SET_LANGUAGE, 1);
  EXPECT_EQ(s->PageButton(PAGE_PROJECT).text(), QStringLiteral("PROJECT"));
  g_strInfoIni.clear();
  for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
}

}  // namespace

namespace {

TEST(MainWindowConstruction, MembersStartAsListedNotZeroed) {
  EnsureApp();
  // Built but not initialised: no page yet on either screen (PAGE_NONE, not 0),
  // dual-screen flag on until start-up finds a single monitor.
  CZEB_T1Dlg main;
  EXPECT_EQ(main.CurrentPage(), PAGE_NONE);
  EXPECT_EQ(main.CurrentSecondPage(), PAGE_NONE);
  EXPECT_TRUE(main.DualScreen());
  EXPECT_EQ(main.BarFont().pixelSize(), zeb::PixelSizeForCellHeight(21));  // a cell of 21
  EXPECT_EQ(main.BarFont().weight(), QFont::Bold);
  // Only the first page is made with the window; a page made on first use registers then.
  EXPECT_EQ(main.Host().Count(), 1);
  (void)main.Destination();
  EXPECT_EQ(main.Host().Count(), 2);
  EXPECT_EQ(main.Host().PageWindow(PAGE_DESTINATION), &main.Destination());
  EXPECT_FALSE(main.isVisible());
}

TEST(MainWindowDisplayChange, BusyTextThenRelayoutAfterFiveSeconds) {
  Shell s(kOne);
  ASSERT_TRUE(s->IsWindowEnabled());
  // The monitors change: monitor 1 is now 1280 x 720.
  qputenv("ZEB_MONITORS", "0,0,1280,720");
  s->OnDisplayChange();
  EXPECT_TRUE(s->BusyWindow().isVisible());
  EXPECT_EQ(s->BusyWindow().MessageText(), UiTextEnglish(235));
  EXPECT_FALSE(s->IsWindowEnabled());
  EXPECT_TRUE(s->IsTimerSet(IDT_RELAYOUT));
  // The bars follow at once: (720 - 32) / 12 - 14 = 43 high.
  EXPECT_EQ(s->PageButton(1).geometry(), QRect(2, 32 + 57, 215, 43));
  // The timer's expiry lays everything out again and hides the busy window.
  s->OnDeviceTimer(IDT_RELAYOUT);
  EXPECT_FALSE(s->IsTimerSet(IDT_RELAYOUT));
  EXPECT_FALSE(s->BusyWindow().isVisible());
  EXPECT_TRUE(s->IsWindowEnabled());
  EXPECT_EQ(s->geometry(), QRect(0, 0, 1280, 720));
  EXPECT_EQ(s->Host().PageWindow(PAGE_PROJECT)->geometry(), QRect(237, 0, 1280 - 237, 720));
}

// After the canvases are rebuilt the Presets page's live canvas draws the
// current layout again, from the event loop (after the rebuild's own work).
TEST(MainWindowRoles, ALayoutChangeRedrawsTheLiveCanvasOfThePresetSlotsLater) {
  Shell s(kOne);
  CSystemContext& c = GetSystemContext();
  const auto saved = c.machines;
  c.machines.clear();
  c.machines.push_back(MachineRecord{});
  c.machines[0].current = 1;
  MachineState& st = c.machines[0].state;
  st.mainProgramBlock = 0;
  OutputRecord& o = st.mainBlocks[1].outputs[0];
  o.OUTPUTHACT = 1920, o.OUTPUTVACT = 1080, o.OUTPUTONOFF = 1, o.OPBOARDSLOT = 1;
  QCoreApplication::processEvents();
  auto* presets = dynamic_cast<ZEB_PresetsDlg*>(s->Host().PageWindow(PAGE_PRESETS));
  ASSERT_NE(presets, nullptr);
  CPictureCtrl* live = presets->DetailPanel().Canvas(ZEB_PresetDetailDlg::kLiveCanvas);
  ASSERT_NE(live, nullptr);
  presets->DetailPanel().ClearCanvas(ZEB_PresetDetailDlg::kLiveCanvas);
  ASSERT_TRUE(live->Cells().empty());
  // A layer page that changed the layout tells the preset slots through the host.
  zeb::PostLayoutChanged(&s->MainLayer());
  EXPECT_TRUE(live->Cells().empty()) << "not yet: the page's own work finishes first";
  QCoreApplication::processEvents();
  EXPECT_EQ(live->Cells().size(), 1u) << "the one Main output";
  c.machines = saved;
}

TEST(MainWindowRelays, SelectMachineMakesOneCurrentWithTheDefaultState) {
  Shell s(kOne);
  CSystemContext& c = GetSystemContext();
  const auto saved = c.machines;
  c.machines.resize(3);
  for (int i = 0; i < 3; ++i) {
    c.machines[i].number = i;
    c.machines[i].current = i == 0;
    c.machines[i].state.mainProgramBlock = 7;
  }
  std::strcpy(c.machines[2].videoBoardIpText, "127.0.0.9");
  zeb::SendMessage(&*s, UM_SELECT_MACHINE, 2);
  EXPECT_EQ(c.machines[0].current, 0);
  EXPECT_EQ(c.machines[2].current, 1);
  EXPECT_EQ(+c.machines[2].state.mainProgramBlock, +c.defaultState.mainProgramBlock);
  EXPECT_EQ(+c.machines[0].state.mainProgramBlock, 7);
  EXPECT_EQ(c.videoBoardIp, QStringLiteral("127.0.0.9"));
  EXPECT_TRUE(s->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  // -1 keeps the current machine.
  zeb::SendMessage(&*s, UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(-1));
  EXPECT_EQ(c.machines[2].current, 1);
  // A number no record has leaves no machine current.
  zeb::SendMessage(&*s, UM_SELECT_MACHINE, 9);
  for (const MachineRecord& m : c.machines) EXPECT_EQ(m.current, 0);
  zeb::SendMessage(&*s, UM_STOP_INQUIRY_TIMEOUT);
  EXPECT_FALSE(s->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  c.machines = saved;
  c.inquiryRunning = 0;
}

}  // namespace

namespace {

// Notes which of the interpreter's entry points a relay reaches.
class KeyNotingWindow : public CZEB_T1Dlg {
 public:
  class NotingKeys : public zeb::KeyInterpreter {
   public:
    explicit NotingKeys(std::vector<int>& keys) : zeb::KeyInterpreter(None()), keys_(keys) {}
    void OnPanelKey(int key) override { keys_.push_back(key); }
    void OnPanelKeyUp(int key) override { keys_.push_back(1000 + key); }
    void RunPanelFunction(int f, int key) override { keys_.push_back(2000 + 10 * f + key); }

   private:
    static zeb::KeyActions& None() {
      static zeb::KeyActions none;
      return none;
    }
    std::vector<int>& keys_;
  };
  zeb::KeyInterpreter& Keys() override { return noting; }
  std::vector<int> keys;
  NotingKeys noting{keys};
};

TEST(MainWindowRelays, KeyPressesGoToTheInterpreterOrTheNumberEntry) {
  EnsureApp();
  KeyNotingWindow w;
  // 150 (-1): the key, then its release at once; 172: the number entry only; 10: the key.
  for (int key : {150, 172, 10}) zeb::SendMessage(&w, UM_KEYBOARD, KBN_KEY_PRESSED, key);
  EXPECT_EQ(w.keys, (std::vector<int>{150, 1150, 10}));
  zeb::SendMessage(&w, UM_KEYBOARD, 77, 5);  // not a keyboard notification
  EXPECT_EQ(w.keys.size(), 3u);
  zeb::SendMessage(&w, UM_PANEL_FUNCTION, 2, 3);  // a page's panel function
  EXPECT_EQ(w.keys.back(), 2023);
}

}  // namespace

namespace {

// Every message the main window lists has a handler in its routing table,
// except those a page sends to itself or to another page directly.
TEST(MainWindowRelays, EveryListedMessageHasARoute) {
  for (unsigned m : zeb::shell_messages::kMessages) {
    if (m == UM_INPUT_KEY || m == UM_OPEN_LAYER || m == UM_ENABLE_OUTPUT || m == UM_OUTPUT_DROP) continue;
    int rows = 0;
    for (const CZEB_T1Dlg::MessageRoute& r : CZEB_T1Dlg::MessageRoutes()) rows += r.msg == m;
    EXPECT_EQ(rows, 1) << "message 0x" << std::hex << m;
  }
}

// A page that counts the screen choices it is told of.
class ScreenChoiceStandIn : public zeb::PageClient, public zeb::ScreenChoiceFollower {
 public:
  MBaseDialog* PageWindow() override { return nullptr; }
  void FollowScreenChoice() override { ++told; }
  int told = 0;
};

// Other program banks in a periodic report reach the pages that show the banks
// through the host, once, and not while the inquiry runs; a status report the
// pages take in their own OnDeviceEvent, so the shell tells them nothing more.
TEST(MainWindowRelays, ScreenChoiceReachesItsFollowersOnce) {
  Shell s(kOne);
  ScreenChoiceStandIn page;
  s->Host().Register(&page, -1, {});
  zeb::SendMessage(&*s, UM_SCREEN_CHOICE_CHANGED, 0, 0);
  EXPECT_EQ(page.told, 1);
  s->OnDeviceEvent(EVT_STATUS, 0);
  EXPECT_EQ(page.told, 1) << "a status report is the pages' own to follow";
  GetSystemContext().inquiryRunning = 1;
  zeb::SendMessage(&*s, UM_SCREEN_CHOICE_CHANGED, 0, 0);
  GetSystemContext().inquiryRunning = 0;
  EXPECT_EQ(page.told, 1) << "told while the inquiry runs";
}

// The main window's key actions with the defaults they leave noted.
class NotingActions : public CMainKeyActions {
 public:
  using CMainKeyActions::CMainKeyActions;
  void NotWired(const char* member) const override { noted.insert(member); }
  mutable std::set<std::string> noted;
};

// Every piece of key work reaches its page: a member left at the interpreter's
// default (which only notes it) fails here.
TEST(MainKeyActions, NoMemberStaysAtItsDefault) {
  Shell s(kOne);
  NotingActions noting(*s);
  zeb::KeyActions& a = noting;
  a.SwitchPage(PAGE_DESTINATION);
  a.DeferTake(false);
  a.PostLockState(0);
  a.RaiseFloatingWindows();
  a.RefreshLamps();
  a.ShowMessage(-1);
  (void)a.FirstScreenPage();
  a.AuxPageCommand(0);
  a.Keystroke(0);
  a.SelectPreset(0, 0);
  a.DoPresetAction(0);
  a.StepPresetPage(true);
  a.PresetsPanelKey(34);
  a.ShowPresetBank(0);
  a.GroupKey(0);
  a.BackgroundKey(51);
  (void)a.EffectPageVisible();
  a.EffectKey(119);
  a.ReloadEffectPage();
  a.MiscKeyModeOn(124);
  a.MiscFunctionKey(132);
  a.StepInputPreviewCell(true);
  a.SelectInputByKey(75);
  a.FlashQuadInputKeys(115);
  a.OutputKey(false, 0);
  a.LayerKey(false, 0, 0);
  a.LoopKey(0, 0);
  a.LayoutKeyCommand(false);
  a.LayerKeyCommand(false, 0, 0);
  (void)a.AuxEditMode();
  (void)a.OutputPanelVisible();
  (void)a.LayerPanelVisible();
  (void)a.SelectedOutput();
  (void)a.SelectedLayer();
  a.ZoomKey(145);
  (void)a.NumberEntryVisible();
  a.ShowNumberEntry(false);
  a.NumberEntryTarget(0, zeb::KeyTarget::None);
  a.NumberEntryKey(0);
  a.NumberEntryStopRepeat(150);
  // Every member reaches its page: none falls through to the default.
  EXPECT_EQ(noting.noted, std::set<std::string>{});
  s->KillTimer(IDT_DEFERRED_TAKE);
}

TEST(DestinationRows, RepaintsOnlyWhenARowChanged) {
  EnsureApp();
  CSystemContext& c = GetSystemContext();
  const auto saved = c.machines;
  c.machines.resize(1);
  std::strcpy(c.machines[0].ipText, "127.0.0.2");
  c.machines[0].online = 1;
  ZEB_DestinationDlg page;
  page.OnDeviceEvent(42, 0);
  QCoreApplication::processEvents();
  const int first = page.RowRepaints();
  // Heartbeats and other events that change no row ask for nothing.
  for (int i = 0; i < 20; ++i) {
    page.OnDeviceEvent(i % 2 ? 42 : 22, i);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(page.RowRepaints(), first);
  c.machines[0].online = 0;
  page.OnDeviceEvent(42, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(page.RowRepaints(), first + 1);
  c.machines = saved;
}

}  // namespace

namespace {

// The pages reach each other through the roles the main window's pages play:
// each role of the layers and outputs is found on its page, by bus where a
// bus asks.
TEST(MainWindowRoles, EachLayerAndOutputRoleIsPlayedByItsPage) {
  Shell s(kOne);
  const zeb::PageHost* host = &s->Host();
  QWidget* aux = s->Host().PageWindow(PAGE_AUX_SETTING);
  ASSERT_NE(aux, nullptr);
  const auto widget = [](auto* role) { return dynamic_cast<QWidget*>(role); };
  EXPECT_EQ(widget(zeb::BusOutputsOf(host, zeb::OutputBus::Main)), &s->MainLayer());
  EXPECT_EQ(widget(zeb::BusOutputsOf(host, zeb::OutputBus::Aux)), aux);
  EXPECT_EQ(widget(zeb::BusLayersOf(host, zeb::OutputBus::Main)), &s->MainLayer());
  EXPECT_EQ(widget(zeb::BusLayersOf(host, zeb::OutputBus::Aux)), aux);
  EXPECT_EQ(widget(host->Find<zeb::OutputDropTarget>()), &s->MainLayer());
  EXPECT_EQ(widget(host->Find<zeb::LoopFunctions>()), aux);
  EXPECT_EQ(widget(host->Find<zeb::OutputCards>()), s->Host().PageWindow(PAGE_OUTPUT));
  EXPECT_EQ(widget(host->Find<zeb::OutputPanel>()), &s->OutputInfo());
  EXPECT_EQ(widget(host->Find<zeb::LayerPanel>()), &s->LayerInfo());
  EXPECT_EQ(widget(host->Find<zeb::LayerKeyer>()), s->Host().PageWindow(PAGE_COLOR_KEYER));
}

// A layer selected on the Main page reaches the layer panel and the colour
// keyer; one selected on the AUX page the panel only.
TEST(MainWindowRoles, TheColourKeyerFollowsTheMainPagesSelectionOnly) {
  Shell s(kOne);
  const zeb::PageHost* host = &s->Host();
  zeb::ShowSelectedLayer(host, 3, true);
  EXPECT_EQ(s->LayerInfo().KeyerLayer(), 3);
  zeb::ShowSelectedLayer(host, 5, false);
  EXPECT_EQ(s->LayerInfo().KeyerLayer(), 3);
}

}  // namespace
