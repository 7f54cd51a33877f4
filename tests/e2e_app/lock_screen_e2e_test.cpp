// The console lock from the simulated control keyboard: SHIFT + LOCK shows the
// lock screen with its logo and orange clock over the program and lights the
// lock key, a TAKE (from the keyboard or on screen) sends nothing while
// locked, and the combination again unlocks and hides the lock screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "core/seams.h"
#include "tests/e2e_app/system_e2e_support.h"

namespace {

using zeb::test::E2eMainWindow;
using zeb::test::E2eProgramFolder;
using zeb::test::Logged;
using zeb::test::SimMachine;
using zeb::test::SimRunner;
using zeb::test::WaitFor;

// The control keyboard's SHIFT (142) and LOCK (137), TAKE (144).
constexpr const char* kLockChord = "142 137";
// The lock key in a lamp mask: bit 1 (137 % 8) of byte 17 (137 / 8). The masks
// carry changes: PANEL 185 lights lamp B of the keys set, PANEL 186 darkens it.
constexpr int kLampOn = 185, kLampOff = 186;
bool LockKeyInMask(const SimRunner& sim, int code, std::size_t from) {
  for (const std::string& mask : Logged(sim, "PANEL", code, from))
    if (mask.size() >= 36 && (std::stoi(mask.substr(34, 2), nullptr, 16) & 0x02)) return true;
  return false;
}

// Pixels of the lock screen's clock box in the orange 0x009CEF (R 0xEF, G 0x9C, B 0x00).
int OrangePixels(const QImage& screen, const QRect& box) {
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = screen.pixelColor(x, y);
      if (std::abs(c.red() - 0xEF) < 12 && std::abs(c.green() - 0x9C) < 12 && c.blue() < 12) ++n;
    }
  return n;
}

TEST(LockScreenE2E, LockCombinationShowsTheLockScreenBlocksTakeAndUnlocks) {
  if (!zeb::test::EnsureXWidgetApp("lock_screen_e2e")) GTEST_SKIP() << "needs an X display";
  SimRunner sim({SimMachine{"127.0.0.6", 8, "02:00:00:00:00:06", 8, 4}}, SimRunner::Mode::Process);
  ASSERT_TRUE(sim.Start());
  E2eProgramFolder prog;
  // A machine that seems to go offline unlocks the console; on a loaded PC the
  // simulator's heartbeats can lag by seconds, so the watchdog waits longer here.
  zeb::Seams seams = zeb::CurrentSeams();
  seams.watchdogPeriodMs = 60000;
  zeb::ScopedSeams slowWatchdog(seams);
  E2eMainWindow w(sim);
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(WaitFor([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected; }, 30000));
  // The end of an inquiry and the preview's start unlock the console: the lock
  // comes after the start-up's last ones, the preview and the re-inquiry that
  // follows the keyboard's port report 2 s later. So: the preview on, then no
  // new inquiry (its last command, CMD 94) for 3 s.
  ASSERT_TRUE(WaitFor([&] { return c.previewOn == 1; }, 30000)) << "the machine's preview never started";
  std::size_t inquiries = Logged(sim, "CMD", 94).size();
  QElapsedTimer quiet;
  quiet.start();
  ASSERT_TRUE(WaitFor([&] {
    const std::size_t now = Logged(sim, "CMD", 94).size();
    if (now != inquiries || c.inquiryRunning) inquiries = now, quiet.restart();
    return quiet.elapsed() > 3000;
  }, 30000)) << "the machine is inquired again and again";
  ASSERT_TRUE(sim.Control("tbar 0 1"));  // the T-bar at an end makes the keyboard ready
  ASSERT_TRUE(WaitFor([&] { return c.panelReady == 1; }, 10000));
  ZEB_LockMachineDlg& lock = w.main.LockScreen();
  ASSERT_FALSE(lock.isVisible());

  // Lock.
  std::size_t from = sim.LogLines().size();
  ASSERT_TRUE(sim.Control(std::string("press ") + kLockChord));
  ASSERT_TRUE(sim.Control(std::string("release ") + kLockChord));
  ASSERT_TRUE(WaitFor([&] { return lock.isVisible() && lock.windowHandle() && lock.windowHandle()->isExposed(); }, 10000));
  EXPECT_EQ(c.panelLocked, 1);
  EXPECT_TRUE(lock.HasLogo()) << "the default lock logo";
  EXPECT_TRUE(WaitFor([&] { return LockKeyInMask(sim, kLampOn, from); }, 5000)) << "the lock key's lamp";

  // What the operator sees: the lock screen over the program, its clock in orange.
  const QRect clock = lock.ClockRect().ToQRect().translated(lock.geometry().topLeft());
  QImage screen;
  auto grab = [&] { screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
  EXPECT_TRUE(WaitFor([&] { grab(); return OrangePixels(screen, clock) > 100; }, 5000))
      << "no orange clock at " << clock.x() << "," << clock.y();
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  screen.save(dir + "/lock_screen_in_program.png");

  // The on-screen keyboard asked for and the floating windows raised: the lock screen stays on top.
  zeb::SendMessage(&w.main, UM_SHOW_KEYBOARD, 1, 0);
  ZEB_KeyBoardDlg& keyboard = w.main.Keyboard();
  ASSERT_TRUE(WaitFor([&] { return keyboard.windowHandle() && keyboard.windowHandle()->isExposed(); }, 5000));
  w.main.RaiseFloatingWindows();
  const QPoint middle = keyboard.geometry().center();
  const QImage lockImage = lock.grab().toImage();
  EXPECT_TRUE(WaitFor([&] {
    grab();
    return screen.pixel(middle) == lockImage.pixel(middle - lock.geometry().topLeft());
  }, 5000)) << "the on-screen keyboard shows through the lock screen";

  // TAKE from the keyboard and on screen: nothing reaches the machine.
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(sim.Control("release 144"));
  w.main.Keyboard().KeyButton(144).click();

  // Unlock: the lock screen goes, the lamp goes dark.
  from = sim.LogLines().size();
  ASSERT_TRUE(sim.Control(std::string("press ") + kLockChord));
  ASSERT_TRUE(sim.Control(std::string("release ") + kLockChord));
  ASSERT_TRUE(WaitFor([&] { return !lock.isVisible(); }, 10000));
  EXPECT_EQ(c.panelLocked, 0);
  EXPECT_TRUE(WaitFor([&] { return LockKeyInMask(sim, kLampOff, from); }, 5000));
  EXPECT_FALSE(LockKeyInMask(sim, kLampOn, from));

  // A TAKE now goes out; every CMD_TAKE the machine saw comes after the lamp
  // of the unlock, so the locked ones sent nothing.
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(sim.Control("release 144"));
  ASSERT_TRUE(WaitFor([&] { return !Logged(sim, "CMD", 10).empty(); }, 10000));
  const auto lines = sim.LogLines();
  std::size_t unlockLine = lines.size(), firstTake = lines.size();
  for (std::size_t i = from; i < lines.size(); ++i) {
    const auto at = lines[i].find(" PANEL 186 ");
    if (at != std::string::npos && unlockLine == lines.size() &&
        (std::stoi(lines[i].substr(at + 11 + 34, 2), nullptr, 16) & 0x02))
      unlockLine = i;
  }
  for (std::size_t i = 0; i < lines.size() && firstTake == lines.size(); ++i)
    if (lines[i].find(" CMD 10 ") != std::string::npos) firstTake = i;
  EXPECT_LT(unlockLine, firstTake) << "a TAKE reached the machine while the console was locked";
  EXPECT_EQ(Logged(sim, "CMD", 10).front().substr(0, 2), "01") << "a TAKE, mode 1";
}

}  // namespace
