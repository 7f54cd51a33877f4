// A TAKE that does not reach the machine, or whose answer never comes, does
// not leave the control keyboard dead. Against a zeb-sim process, with the
// real pointer and the simulated control keyboard: the preset panel's Take
// clicked while the machine is offline shows "Machine Is Offline" and sends
// nothing; with the machine back the TAKE key sends CMD_TAKE; and a TAKE whose
// status report the machine withholds frees the keyboard after the bounded
// wait, so the next TAKE key goes out. A CUT clicked on the on-screen
// keyboard while the machine is offline shows the same box and sends nothing;
// with the machine back it sends a cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/screen_layout.h"
#include "presets/preset_detail_dlg.h"
#include "presets/presets_dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"

namespace {

using zeb::test::LoggedCommand;
using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.7";
constexpr int kCmdTake = 10;
constexpr unsigned kAnswerWaitMs = 1500;

// Counts the panel's lines saying that a TAKE's answer never came.
struct UnansweredTakes {
  UnansweredTakes() {
    previous = qInstallMessageHandler(&UnansweredTakes::Handle);
    count = 0;
  }
  ~UnansweredTakes() { qInstallMessageHandler(previous); }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (QByteArrayView(context.category) == "zeb.panel" && text.contains(QLatin1String("take unanswered"))) ++count;
    if (previous) previous(type, context, text);
  }
  static inline int count = 0;
  static inline QtMessageHandler previous = nullptr;
};

class TakeAnswerE2E : public zeb::test::ProgramWithLivePreviews {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:07", 4, 2}}; }
  void TuneSeams(zeb::Seams& s) const override {
    s.watchdogPeriodMs = 2500;  // a silent machine is offline after two periods
    s.takeAnswerTimeoutMs = kAnswerWaitMs;
  }
  std::size_t TakesSince(std::size_t mark) const {
    std::size_t n = 0;
    const auto all = Commands();
    for (std::size_t i = mark; i < all.size(); ++i) n += all[i].code == kCmdTake;
    return n;
  }
  // The keyboard takes keys: the panel is ready and unlocked, no inquiry runs.
  bool KeyboardLive() const {
    const CSystemContext& c = GetSystemContext();
    return c.connected && !c.inquiryRunning && c.panelReady == 1 && !c.panelLocked;
  }
  static ZEB_MessageDlg* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ZEB_MessageDlg*>(w);
          box && box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed())
        return box;
    return nullptr;
  }
  // What the user saw in the program's box while it was open.
  struct SeenBox {
    QString text, shown;        // the box's text, and what its text control shows
    int glyphPixels = -1;       // pixels of the text area that stand out from its ground
    int ready = -1, lamp = -1;  // the panel's readiness and the watched key's lamp
  };
  // Clicks `target` with the pointer, looks at the box that click opens (its
  // text, the pixels drawn, the panel's state), then closes it with its OK
  // button by the pointer. The box runs its own event loop: it is looked at,
  // then closed, from a timer of that loop.
  ::testing::AssertionResult ClickAndCloseBox(const QWidget& target, int lampKey, SeenBox& seen) {
    closer.stop();
    bool looking = false;
    QTimer looker;
    QElapsedTimer clicked;
    QObject::connect(&looker, &QTimer::timeout, [&] {
      ZEB_MessageDlg* box = OpenBox();
      if (!box) return;
      if (looking) {  // a click that missed is made again a second later
        if (seen.glyphPixels >= 0 && clicked.elapsed() > 1000) {
          clicked.start();
          zeb::test::XClick(&box->OkButton());
        }
        return;
      }
      looking = true;
      zeb::test::Settle(300);
      seen.text = box->Text();
      seen.shown = box->TextControl().text();
      // The text is drawn: the text area holds glyph pixels that stand out from its ground.
      const QRect r(box->TextControl().mapToGlobal(QPoint(0, 0)), box->TextControl().size());
      const QImage shot =
          QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
      const int ground = shot.isNull() ? 0 : qGray(shot.pixel(0, 0));
      int glyph = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) glyph += std::abs(qGray(shot.pixel(x, y)) - ground) > 60;
      seen.glyphPixels = glyph;
      seen.ready = GetSystemContext().panelReady;
      seen.lamp = GetSystemContext().keys[lampKey].lampB;
      clicked.start();
      zeb::test::XClick(&box->OkButton());
    });
    looker.start(100);
    const bool closed =
        zeb::test::XClick(&target) && Pump([&] { return seen.glyphPixels >= 0 && OpenBox() == nullptr; }, 15000);
    looker.stop();
    closer.start(100);
    if (!closed) return ::testing::AssertionFailure() << (looking ? "the box was not closed" : "no box");
    return ::testing::AssertionSuccess();
  }
  // The box said that the machine is offline, drawn, with the panel still ready.
  static void ExpectOfflineBox(const SeenBox& seen) {
    EXPECT_EQ(seen.text, QStringLiteral("Machine Is Offline"));
    EXPECT_EQ(seen.shown, QStringLiteral("Machine Is Offline"));
    EXPECT_GT(seen.glyphPixels, 50) << "the message's text is not drawn";
    EXPECT_EQ(seen.ready, 1);
  }
  UnansweredTakes unanswered;
};

TEST_F(TakeAnswerE2E, ALostTakeNeverLeavesTheKeyboardDead) {
  CSystemContext& c = GetSystemContext();
  c.transitionTime = 0.5f;
  ASSERT_TRUE(sim->Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return KeyboardLive(); }, 10000));
  ShowPage(PAGE_PRESETS);
  auto* presets = static_cast<ZEB_PresetsDlg*>(main->LayoutWindow(zeb::layout::Win::Presets));
  ASSERT_NE(presets, nullptr);
  CGdipButton* take = presets->DetailPanel().Button(1);
  ASSERT_NE(take, nullptr);
  ASSERT_TRUE(Pump([&] { return take->isVisible(); }, 5000));

  // The machine goes silent; the program marks it offline.
  ASSERT_TRUE(sim->Control("offline " + kIp));
  ASSERT_TRUE(Pump([&] { return c.connected == 0; }, 20000)) << "the program never saw the machine go";
  std::size_t mark = Commands().size();

  // Take clicked: the box says so, and the panel stays ready.
  SeenBox seen;
  ASSERT_TRUE(ClickAndCloseBox(*take, zeb::kKeyTake, seen)) << "no message for the TAKE not sent";
  ExpectOfflineBox(seen);
  EXPECT_EQ(seen.lamp, 1) << "the TAKE lamp went dark";
  EXPECT_EQ(c.panelReady, 1);

  // The machine is back: the TAKE key of the control keyboard sends CMD_TAKE
  // (mode 1, 5 tenths), and the machine's status report makes the panel ready.
  ASSERT_TRUE(sim->Control("online " + kIp));
  ASSERT_TRUE(Pump([&] { return KeyboardLive(); }, 30000)) << "the keyboard stays dead";
  EXPECT_EQ(TakesSince(mark), 0u) << "a take went out while the machine was offline";
  mark = Commands().size();
  ASSERT_TRUE(zeb::test::TapKey(*sim, 144));
  LoggedCommand sent;
  ASSERT_TRUE(WaitCommand(
      mark, [](const LoggedCommand& x) { return x.code == kCmdTake; }, &sent));
  EXPECT_EQ(sent.p[0], 1);
  EXPECT_EQ(sent.p[1], 5);
  ASSERT_TRUE(Pump([&] { return KeyboardLive(); }, 10000));

  // The machine withholds its status report: the TAKE goes out and the panel
  // waits; a second TAKE meanwhile is refused. After the bounded wait the
  // panel is ready again (with a log line) and the next TAKE goes out.
  ASSERT_TRUE(sim->Control("status hold " + kIp));
  mark = Commands().size();
  ASSERT_TRUE(zeb::test::TapKey(*sim, 144));
  ASSERT_TRUE(Pump([&] { return TakesSince(mark) == 1; }, 10000));
  EXPECT_EQ(c.panelReady, 0);
  ASSERT_TRUE(zeb::test::TapKey(*sim, 144));
  zeb::test::Settle(300);
  EXPECT_EQ(TakesSince(mark), 1u) << "a second TAKE while the first waits";
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 20000)) << "the keyboard stays dead without an answer";
  EXPECT_EQ(UnansweredTakes::count, 1);
  EXPECT_EQ(c.keys[144].lampB, 1);
  ASSERT_TRUE(zeb::test::TapKey(*sim, 144));
  ASSERT_TRUE(Pump([&] { return TakesSince(mark) == 2; }, 10000)) << "the TAKE after the wait";
  ASSERT_TRUE(sim->Control("status release " + kIp));
}

TEST_F(TakeAnswerE2E, ACutNotSentIsSaidAndTheNextCutGoesOut) {
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(sim->Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return KeyboardLive(); }, 10000));
  // The on-screen keyboard, opened from MISC.
  ShowPage(PAGE_MISC);
  ASSERT_TRUE(zeb::test::XClick(&main->Misc().Tab(MISC_TAB_KEYBOARD)));
  ZEB_KeyBoardDlg& keyboard = main->Keyboard();
  ASSERT_TRUE(Pump(
      [&] { return keyboard.isVisible() && keyboard.windowHandle() && keyboard.windowHandle()->isExposed(); }, 10000));
  zeb::test::Settle(300);
  const CGdipButtonEx& cut = keyboard.KeyButton(zeb::kKeyCut);

  // The machine goes silent; CUT clicked: the box says so, nothing goes out,
  // and the panel stays ready.
  ASSERT_TRUE(sim->Control("offline " + kIp));
  ASSERT_TRUE(Pump([&] { return c.connected == 0; }, 20000)) << "the program never saw the machine go";
  std::size_t mark = Commands().size();
  SeenBox seen;
  ASSERT_TRUE(ClickAndCloseBox(cut, zeb::kKeyCut, seen)) << "no message for the CUT not sent";
  ExpectOfflineBox(seen);
  EXPECT_EQ(seen.lamp, 1) << "the CUT lamp went dark";
  EXPECT_EQ(c.panelReady, 1);

  // The machine is back: CUT sends CMD_TAKE as a cut (mode 1, no transition
  // time), and no box opens.
  ASSERT_TRUE(sim->Control("online " + kIp));
  ASSERT_TRUE(Pump([&] { return KeyboardLive(); }, 30000)) << "the keyboard stays dead";
  EXPECT_EQ(TakesSince(mark), 0u) << "a cut went out while the machine was offline";
  mark = Commands().size();
  const std::size_t boxes = messages.size();
  ASSERT_TRUE(zeb::test::XClick(&cut));
  LoggedCommand sent;
  ASSERT_TRUE(WaitCommand(
      mark, [](const LoggedCommand& x) { return x.code == kCmdTake; }, &sent))
      << "CUT on screen sent no CMD_TAKE";
  ASSERT_GE(sent.p.size(), 2u);
  EXPECT_EQ(sent.p[0], 1);
  EXPECT_EQ(sent.p[1], 0) << "a cut has no transition time";
  zeb::test::Settle(500);
  EXPECT_EQ(OpenBox(), nullptr);
  EXPECT_EQ(messages.size(), boxes) << "a box for a cut that went out";
  EXPECT_EQ(TakesSince(mark), 1u);

  // The keyboard is closed by its own close button.
  ASSERT_NE(keyboard.CloseButton(), nullptr);
  ASSERT_TRUE(zeb::test::XClick(keyboard.CloseButton()));
  EXPECT_TRUE(Pump([&] { return !keyboard.isVisible(); }, 10000));
}

}  // namespace
