// The main window against the simulator: when the control keyboard reports its
// port, the keyboard mode goes out, then the key lamps after a short pause, then
// the current machine is inquired again after the long one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "core/system_context.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/support/sim_runner.h"

namespace {

using zeb::test::SimMachine;
using zeb::test::SimRunner;

void EnsureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_e2e_app";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

bool Pump(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    QThread::msleep(5);
  }
  return done();
}

int FirstLine(const std::vector<std::string>& lines, const std::string& key, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
  return -1;
}

TEST(HubE2E, KeyboardPortSendsModeLampsThenReinquires) {
  EnsureApp();
  SimRunner sim({SimMachine{"127.0.0.4", 8, "02:00:00:00:00:04", 12, 4}});
  ASSERT_TRUE(sim.Start());
  qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
  zeb::link::SetBasePort(sim.BasePort());
  QTemporaryDir folder;
  QDir().mkpath(folder.path() + "/Language");
  QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), folder.path() + "/Language/English.ini");
  qputenv("ZEB_PROGRAM_DIR", (folder.path() + "/").toUtf8());
  GetSystemContext().machines.clear();

  CZEB_T1Dlg main;
  g_pMainDlg = &main;
  struct Restore {
    ~Restore() {
      g_pMainDlg = nullptr;
      zeb::link::SetBasePort(0);
      qunsetenv("ZEB_PROGRAM_DIR");
    }
  } restore;
  main.Create();
  main.show();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected; }));
  const int before = static_cast<int>(sim.LogLines().size());

  ASSERT_TRUE(sim.Control("port 2 1"));
  // The second connect of the machine is the re-inquiry, 2 s after the port report.
  // Waits for the re-inquiry's last command, so the lines below are all logged.
  ASSERT_TRUE(Pump([&] { return FirstLine(sim.LogLines(), " 127.0.0.4 CMD 94 ", before) >= 0; }, 15000));
  const auto lines = sim.LogLines();
  const int mode = FirstLine(lines, " CMD 55 ", before);
  const int lamps = FirstLine(lines, " 127.0.0.1 PANEL ", before);
  const int connect = FirstLine(lines, " 127.0.0.4 CMD 5 ", before);
  ASSERT_GE(mode, 0) << [&] {
    std::string a;
    for (std::size_t i = static_cast<std::size_t>(before); i < lines.size(); ++i) a += lines[i] + "\n";
    return a;
  }();
  EXPECT_EQ(lines[static_cast<std::size_t>(mode)].substr(lines[static_cast<std::size_t>(mode)].find(" CMD 55 ") + 8, 2), "01");
  ASSERT_GE(lamps, 0);
  EXPECT_LT(mode, lamps);
  EXPECT_LT(lamps, connect);
  EXPECT_GE(FirstLine(lines, " 127.0.0.4 CMD 52 ", connect), 0);
  EXPECT_GE(FirstLine(lines, " 127.0.0.4 CMD 94 ", connect), 0);

  main.ShellCloseButton().click();
  EXPECT_FALSE(main.LinkRunning());
}

}  // namespace
