// The on-screen control keyboard as a user opens it: MISC -> Keyboard with the
// real X pointer, against a zeb-sim process, on one monitor with the live
// previews streaming and on two monitors. At its first and at a later show
// every key cap, the T-bar and the preset page field are drawn on screen
// (read from the X server's pixels, inside the group frames), and clicks on
// TAKE and on a layer key reach the machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <memory>
#include <string>

#include "core/system_context.h"
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/two_monitor_server.h"
#include "tests/support/x_pointer.h"

namespace {

using zeb::test::LoggedCommand;
using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.2";
// TAKE, and the first key of the LAYER group (layer 1).
constexpr int kTakeKey = 144, kLayerKey = 53;
constexpr int kCmdTake = 10, kCmdMainLayer0 = 6, kCmdMainLayer1 = 7;

// Whether a pixel is the group frames' fill (0x484848): what shows where a
// key, the T-bar or the number field is not drawn.
bool FrameFill(QRgb p) { return std::abs(qRed(p) - 0x48) < 8 && std::abs(qGreen(p) - 0x48) < 8 && std::abs(qBlue(p) - 0x48) < 8; }

// Share of the pixels inside r (a few pixels in from its edge) that are not the frame fill.
double Drawn(const QImage& screen, QRect r) {
  r = r.adjusted(3, 3, -3, -3).intersected(screen.rect());
  if (r.isEmpty()) return 0;
  int drawn = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) drawn += !FrameFill(screen.pixel(x, y));
  return double(drawn) / double(r.width() * r.height());
}

// The whole X screen, indexed by global coordinates.
QImage Screen() {
  QScreen* s = QGuiApplication::primaryScreen();
  const QRect all = s->virtualGeometry();
  return s->grabWindow(0, all.x(), all.y(), all.width(), all.height()).toImage();
}

// Every key cap, the T-bar (edit and slider) and the preset page field are on
// screen: each is drawn over most of its rectangle.
::testing::AssertionResult KeyboardDrawn(ZEB_KeyBoardDlg& k) {
  const QImage screen = Screen();
  const QPoint origin = k.mapToGlobal(QPoint(0, 0)) - QGuiApplication::primaryScreen()->virtualGeometry().topLeft();
  const KeyboardLayout& l = k.Layout();
  int missing = 0;
  QString first;
  for (int i = 0; i < 177; ++i)
    if (Drawn(screen, l.keys[i].translated(origin)) < 0.5) {
      if (!missing) first = QStringLiteral("key %1").arg(i);
      ++missing;
    }
  // The slider's channel is a thin line on the frame's own grey: its thumb and
  // ticks are a small share of its rectangle.
  const struct {
    const char* name;
    QRect r;
    double share;
  } others[] = {{"T-bar edit", k.TbarEdit().geometry(), 0.5},
                {"T-bar slider", k.TbarSlider().geometry(), 0.05},
                {"number field", l.numberField, 0.5}};
  for (const auto& o : others)
    if (Drawn(screen, o.r.translated(origin)) < o.share) {
      if (!missing) first = QString::fromLatin1(o.name);
      ++missing;
    }
  if (missing) return ::testing::AssertionFailure() << missing << " not drawn, first " << first.toStdString();
  return ::testing::AssertionSuccess();
}

void ExpectKeyboardDrawn(ZEB_KeyBoardDlg& k, const char* when) {
  ::testing::AssertionResult drawn = ::testing::AssertionFailure();
  Pump(
      [&] {
        drawn = KeyboardDrawn(k);
        return bool(drawn);
      },
      10000);
  EXPECT_TRUE(drawn) << when;
}

// What the keyboard tests share: opening it from MISC, closing it by its
// close button, and the two clicks that must reach the machine.
class KeyboardSteps {
 protected:
  virtual ~KeyboardSteps() = default;
  virtual CZEB_T1Dlg& Main() = 0;
  virtual void ClickAt(const QWidget& w) = 0;
  virtual zeb::test::SimRunner& Sim() = 0;

  ZEB_KeyBoardDlg& OpenFromMisc() {
    CZEB_T1Dlg& main = Main();
    if (main.CurrentPage() != PAGE_MISC) {
      ClickAt(main.PageButton(PAGE_MISC));
      EXPECT_TRUE(Pump([&] { return main.CurrentPage() == PAGE_MISC; }, 10000));
    }
    ClickAt(main.Misc().Tab(MISC_TAB_KEYBOARD));
    ZEB_KeyBoardDlg& k = main.Keyboard();
    EXPECT_TRUE(Pump([&] { return k.isVisible() && k.windowHandle() && k.windowHandle()->isExposed(); }, 10000));
    zeb::test::Settle(300);
    return k;
  }
  void CloseByItsButton(ZEB_KeyBoardDlg& k) {
    ASSERT_NE(k.CloseButton(), nullptr);
    ClickAt(*k.CloseButton());
    EXPECT_TRUE(Pump([&] { return !k.isVisible(); }, 10000));
  }
  // TAKE sends CMD_TAKE (mode 1); layer key 1 opens layer 0 of the edited Main bank.
  void TakeAndLayerKeyReachTheMachine(ZEB_KeyBoardDlg& k) {
    CSystemContext& c = GetSystemContext();
    ASSERT_TRUE(Sim().Control("tbar 0 1"));  // the T-bar at an end makes the keys ready
    ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));
    std::size_t mark = zeb::test::MachineCommands(Sim(), kIp).size();
    ClickAt(k.KeyButton(kTakeKey));
    LoggedCommand sent;
    EXPECT_TRUE(zeb::test::WaitMachineCommand(Sim(), kIp, mark, [](const LoggedCommand& x) { return x.code == kCmdTake; },
                                              &sent))
        << "TAKE on screen sent no CMD_TAKE";
    EXPECT_EQ(sent.p.empty() ? -1 : sent.p[0], 1) << "a TAKE, mode 1";
    mark = zeb::test::MachineCommands(Sim(), kIp).size();
    ClickAt(k.KeyButton(kLayerKey));
    EXPECT_TRUE(zeb::test::WaitMachineCommand(
        Sim(), kIp, mark,
        [](const LoggedCommand& x) { return (x.code == kCmdMainLayer0 || x.code == kCmdMainLayer1) && x.p[30] == 0; }))
        << "layer key 1 on screen sent no layer command for layer 0";
  }
};

class OnScreenKeyboard : public zeb::test::ProgramWithLivePreviews, protected KeyboardSteps {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:02", 12, 4}}; }
  CZEB_T1Dlg& Main() override { return *main; }
  void ClickAt(const QWidget& w) override {
    pointer.Click(w);
    zeb::test::Settle(200);
  }
  zeb::test::SimRunner& Sim() override { return *sim; }
};

TEST_F(OnScreenKeyboard, KeysShowAtEveryShowAndReachTheMachine) {
  ZEB_KeyBoardDlg& k = OpenFromMisc();
  ExpectKeyboardDrawn(k, "at the first show");
  zeb::test::SaveScreen(QStringLiteral("keyboard_first_show.png"));
  CloseByItsButton(k);
  OpenFromMisc();
  ExpectKeyboardDrawn(k, "at the second show");
  TakeAndLayerKeyReachTheMachine(k);
  CloseByItsButton(k);
}

// The same on an X screen of two monitors, in a process of its own.
class OnScreenKeyboardTwoMonitors : public zeb::test::ProgramByPointer, protected KeyboardSteps {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:02", 12, 4}}; }
  void SetUp() override {
    if (QApplication::instance()) GTEST_SKIP() << "runs in a process of its own";
    if (!x.Start()) GTEST_SKIP() << "needs Xvfb and xrandr";
    if (!zeb::test::EnsureXProgramApp()) GTEST_SKIP() << "no X application";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    pointer = std::make_unique<zeb::test::XPointer>();
    if (!pointer->Ok()) GTEST_SKIP() << "needs the X test extension";
    ProgramByPointer::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    Open();
  }
  CZEB_T1Dlg& Main() override { return *main; }
  void ClickAt(const QWidget& w) override {
    pointer->Click(w);
    zeb::test::Settle(200);
  }
  zeb::test::SimRunner& Sim() override { return *sim; }

  zeb::test::TwoMonitorServer x;
  std::unique_ptr<zeb::test::XPointer> pointer;
};

TEST_F(OnScreenKeyboardTwoMonitors, KeysShowAtEveryShowAndReachTheMachine) {
  ZEB_KeyBoardDlg& k = OpenFromMisc();
  ExpectKeyboardDrawn(k, "at the first show");
  zeb::test::SaveScreen(QStringLiteral("keyboard_two_monitors.png"));
  CloseByItsButton(k);
  OpenFromMisc();
  ExpectKeyboardDrawn(k, "at the second show");
  TakeAndLayerKeyReachTheMachine(k);
  CloseByItsButton(k);
}

}  // namespace
