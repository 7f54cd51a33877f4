// The built program against the machine simulator over loopback: the search at
// start, the inquiry of the machine found, the Destination page's machine rows, and an
// orderly end on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "core/system_context.h"
#include "link/link_config.h"
#include "machines/destination_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/sim_runner.h"
#include "tests/support/widget_app.h"

namespace {

using zeb::test::FillerHex;
using zeb::test::SimMachine;
using zeb::test::SimRunner;

// CMD_SEARCH on the loopback adapter: 0xFF, 127.0.0.1, then filler.
const std::string kSearch = "FF7F000001" + FillerHex(27);
// CMD_CONNECT from the loopback adapter: the host address 127.0.0.1, then filler.
const std::string kConnect = "7F000001" + FillerHex(28);
// CMD_SELECTION_CHANGED and CMD_QUERY_STATE carry filler only.
const std::string kFillerOnly = FillerHex(32);

// Payloads of the log lines "time target kind code payload" with that target, kind and code.
std::vector<std::string> Logged(const SimRunner& sim, const std::string& target, const std::string& kind, int code) {
  const std::string key = " " + target + " " + kind + " " + std::to_string(code) + " ";
  std::vector<std::string> out;
  for (const std::string& line : sim.LogLines()) {
    const auto at = line.find(key);
    if (at != std::string::npos) out.push_back(line.substr(at + key.size()));
  }
  return out;
}

int LinePosition(const std::vector<std::string>& lines, const std::string& key) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// A program folder with the language files, and a private runtime folder for the instance lock.
struct ProgramFolder : zeb::test::E2eProgramFolder {
  ProgramFolder() {
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QTemporaryDir runtime;
};

TEST(ProgramE2E, FindsInquiresAndEndsOnSigterm) {
  SimRunner sim({SimMachine{"127.0.0.2", 8, "02:00:00:00:00:02", 12, 4}}, SimRunner::Mode::Process);
  ASSERT_TRUE(sim.Start());
  ProgramFolder prog;

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEB_PROGRAM_DIR", prog.Path());
  env.insert("XDG_RUNTIME_DIR", prog.runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const std::string& e : sim.ProgramEnvironment()) {
    const auto eq = e.find('=');
    env.insert(QString::fromStdString(e.substr(0, eq)), QString::fromStdString(e.substr(eq + 1)));
  }
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral(ZEB_BIN_DIR "/zeb"), {});
  ASSERT_TRUE(p.waitForStarted(5000));

  // The search starts by itself about 2 s after start-up, on the loopback adapter among the others.
  EXPECT_FALSE(sim.WaitForLog("127.255.255.255 CMD 69 ").empty());
  EXPECT_EQ(Logged(sim, "127.255.255.255", "CMD", 69).at(0), kSearch);

  // The machine's answer makes it current; its inquiry follows.
  EXPECT_FALSE(sim.WaitForLog("127.0.0.2 CMD 94 ").empty());
  EXPECT_EQ(Logged(sim, "127.0.0.2", "CMD", 5), std::vector<std::string>{kConnect});
  EXPECT_EQ(Logged(sim, "127.0.0.2", "CMD", 52), std::vector<std::string>{kFillerOnly});
  EXPECT_EQ(Logged(sim, "127.0.0.2", "CMD", 94), std::vector<std::string>{kFillerOnly});
  const auto lines = sim.LogLines();
  EXPECT_LT(LinePosition(lines, " 127.0.0.2 CMD 5 "), LinePosition(lines, " 127.0.0.2 CMD 52 "));
  EXPECT_LT(LinePosition(lines, " 127.0.0.2 CMD 52 "), LinePosition(lines, " 127.0.0.2 CMD 94 "));
  // Nothing but searches goes anywhere else.
  for (const std::string& line : lines) {
    if (line.find(" CMD ") == std::string::npos) continue;
    EXPECT_TRUE(line.find(" 127.0.0.2 ") != std::string::npos || line.find(" 127.255.255.255 CMD 69 ") != std::string::npos ||
                line.find(" 127.0.0.1 ") != std::string::npos)
        << line;
  }

  // SIGTERM ends the program through the window's close: no crash, no stray process.
  ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(prog.Path() + "DInfo/Exception.dmp"));
}

void EnsureApp() { zeb::test::EnsureWidgetApp("test_e2e_app"); }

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

// The main window in this process: the machine found shows on the Destination page
// by its display name once its inquiry is done, and the close button ends the link.
TEST(ProgramE2E, MainWindowListsTheMachineFound) {
  EnsureApp();
  SimRunner sim({SimMachine{"127.0.0.3", 8, "02:00:00:00:00:03", 12, 4}});
  ASSERT_TRUE(sim.Start());
  qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
  zeb::link::SetBasePort(sim.BasePort());
  ProgramFolder prog;
  qputenv("ZEB_PROGRAM_DIR", prog.Path().toUtf8());
  GetSystemContext().machines.clear();

  CZEB_T1Dlg main;
  g_pMainDlg = &main;  // as the modal run has it
  struct Restore {
    ~Restore() {
      g_pMainDlg = nullptr;
      zeb::link::SetBasePort(0);
      qunsetenv("ZEB_PROGRAM_DIR");
    }
  } restore;
  main.Create();
  main.show();
  EXPECT_TRUE(main.LinkRunning());
  EXPECT_EQ(ZEB_DestinationDlg::Rows(), QStringList{QStringLiteral("No machine found")});

  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.machines[0].displayName == "K8-1"; }))
      << "machines " << c.machines.size() << " inquiry " << int(c.inquiryRunning) << " log lines " << sim.LogLines().size()
      << " log:\n" << [&] { std::string a; for (auto& l : sim.LogLines()) a += l + "\n"; return a; }() << " rows " << ZEB_DestinationDlg::Rows().join('|').toStdString();
  EXPECT_EQ(ZEB_DestinationDlg::Rows(), QStringList{QStringLiteral("> K8-1   127.0.0.3   online")});
  EXPECT_EQ(c.hostAdapterIp, QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(main.isEnabled()) << "the busy window is gone after the inquiry";

  main.OnClose();
  EXPECT_FALSE(main.LinkRunning());
  EXPECT_FALSE(main.isVisible());
}

}  // namespace
