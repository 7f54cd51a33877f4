// TAKE and CUT from the simulated control keyboard, through the main window's
// key interpreter, to the simulated machines: the exact command bytes, the
// refused second take, the group pre-take and the lamps after the take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "link/link_config.h"
#include "mainwindow/number_entry_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/messages.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"

namespace {

using zeb::test::FillerHex;
using zeb::test::SimMachine;
using zeb::test::LoggedAfter;
using zeb::test::SimRunner;

// CMD_TAKE payloads, byte by byte: P0 mode, P1 tenths, P2 Main, P3 AUX, P16.. members.
std::string TakeBytes(const std::string& p0to3, const std::string& members) {
  return p0to3 + FillerHex(12) + members + FillerHex(16 - static_cast<int>(members.size()) / 2);
}

using zeb::test::Pump;

// Counts the panel's lines saying that a key report was ignored because the
// panel is not ready: each one is a report the program has handled.
struct IgnoredReports {
  IgnoredReports() {
    QLoggingCategory::setFilterRules(QStringLiteral("zeb.panel.info=true"));
    previous = qInstallMessageHandler(&IgnoredReports::Handle);
    count = 0;
  }
  ~IgnoredReports() {
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (QByteArrayView(context.category) == "zeb.panel" && text.contains(QLatin1String("the panel is not ready"))) ++count;
    if (previous) previous(type, context, text);
  }
  static inline int count = 0;
  static inline QtMessageHandler previous = nullptr;
};

// The program's main window in this process, on the real link, with two
// simulated machines; set up until the current machine is inquired and the
// keyboard ports' steps are done.
class KeysE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QApplication::instance()) {
      static int argc = 1;
      static char name[] = "keys_e2e";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    ASSERT_TRUE(sim.Start());
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(sim.BasePort());
    qputenv("ZEB_PROGRAM_DIR", prog.Path().toUtf8());
    c.machines.clear();
    main = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main.get();
    main->Create();
    main->show();
    // Both machines found, the current one inquired, and the keyboard ports'
    // steps done (their re-inquiry, when the machine was connected in time, too).
    ASSERT_TRUE(Pump([&] { return c.machines.size() == 2 && !c.inquiryRunning && c.connected && !main->PauseRunning(); }));
    const QString currentIp = c.GetCurrentMachineIp();
    ip = currentIp.toStdString();
    std::snprintf(octetHex, sizeof octetHex, "%02X", currentIp.section('.', 3).toInt());
  }
  void TearDown() override {
    if (HasFailure())  // the simulator's command log, to see what went out
      for (const std::string& line : sim.LogLines()) std::printf("sim: %s\n", line.c_str());
    if (main) main->OnClose();
    main.reset();
    c.groupMode = 0;
    c.panelLocked = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
    g_pMainDlg = nullptr;
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
  }

  SimRunner sim{{SimMachine{"127.0.0.3", 8, "02:00:00:00:00:03", 12, 4},
                 SimMachine{"127.0.0.4", 8, "02:00:00:00:00:04", 12, 4}},
                SimRunner::Mode::Process};
  zeb::test::E2eProgramFolder prog;
  CSystemContext& c = GetSystemContext();
  IgnoredReports ignored;
  std::unique_ptr<CZEB_T1Dlg> main;
  std::string ip;
  char octetHex[3] = {};
};

TEST_F(KeysE2E, TakeAndCutFromTheKeyboardReachTheMachine) {
  const std::string takeKey = " " + ip + " CMD 10 ";
  const std::string cutBytes = TakeBytes("01000101", octetHex);

  // The project's transition time, 2.5 s.
  QFile project(prog.Path() + "take_test.ini");
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write("[DURATIONTIME]\r\nTIME=2.500000\r\n");
  project.close();
  CurrentProjectPath = project.fileName();
  c.ReadTransitionTime();
  ASSERT_FLOAT_EQ(c.transitionTime, 2.5f);

  // The machines keep their status reports until the test lets them go.
  ASSERT_TRUE(sim.Control("status hold all"));
  // The T-bar at 0 makes the panel ready.
  ASSERT_TRUE(sim.Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }));

  // TAKE: mode 1, 25 tenths, Main and AUX, the machine's last octet.
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(Pump([&] { return !LoggedAfter(sim, takeKey).empty(); }, 10000));
  EXPECT_EQ(LoggedAfter(sim, takeKey), std::vector<std::string>{TakeBytes("01190101", octetHex)});
  EXPECT_EQ(c.panelReady, 0);
  // The lamps after the take: TAKE, CUT and 139 go dark. The off mask (186)
  // has bytes 17 (139 = 0x08, 143 = 0x80) and 18 (144 = 0x01) set, the on
  // mask (185) has them clear.
  auto lastMask = [&](const char* key) {
    const auto masks = LoggedAfter(sim, key);
    return masks.empty() || masks.back().size() != 64 ? std::string() : masks.back().substr(34, 4);
  };
  EXPECT_TRUE(Pump([&] { return lastMask(" PANEL 186 ") == "8801"; }, 10000)) << lastMask(" PANEL 186 ");
  EXPECT_EQ(lastMask(" PANEL 185 "), "0000");

  // A second TAKE before the machine reports sends nothing: the program
  // handles both reports (press and release) and refuses them.
  const int ignoredBefore = IgnoredReports::count;
  ASSERT_TRUE(sim.Control("release 144"));
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(sim.Control("release 144"));
  ASSERT_TRUE(Pump([&] { return IgnoredReports::count >= ignoredBefore + 3; }, 10000));

  // The machine's report makes the panel ready again (the T-bar rests at 0).
  ASSERT_TRUE(sim.Control("status release all"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));

  // CUT: mode 1, P1 0. It is the second command logged: the refused TAKE
  // would stand before it.
  ASSERT_TRUE(sim.Control("press 143"));
  ASSERT_TRUE(Pump([&] { return LoggedAfter(sim, takeKey).size() >= 2; }, 10000));
  ASSERT_TRUE(sim.Control("release 143"));
  EXPECT_EQ(LoggedAfter(sim, takeKey).at(1), cutBytes);
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));

  // The on-screen CUT sends what the hardware CUT sends.
  main->Keyboard().KeyButton(143).click();
  ASSERT_TRUE(Pump([&] { return LoggedAfter(sim, takeKey).size() >= 3; }, 10000));
  EXPECT_EQ(LoggedAfter(sim, takeKey).at(2), cutBytes);
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));

  // While the console is locked the on-screen keys send nothing, though the
  // panel is ready (the group's pre-take below is the next command logged).
  c.panelLocked = 1;
  main->Keyboard().KeyButton(144).click();
  EXPECT_EQ(c.panelReady, 1);
  c.panelLocked = 0;

  // A group of the two machines: a pre-take (mode 4) with both octets, then mode 1.
  c.groupMode = 1;
  c.currentGroup = 0;
  c.groupMembers[0][0] = 3;
  c.groupMembers[0][1] = 4;
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(Pump([&] { return LoggedAfter(sim, takeKey).size() >= 5; }, 10000));
  ASSERT_TRUE(sim.Control("release 144"));
  const auto takes = LoggedAfter(sim, takeKey);
  EXPECT_EQ(takes.at(3).substr(0, 2), "04");
  EXPECT_EQ(takes.at(3).substr(4, 4), "0101");
  EXPECT_EQ(takes.at(3).substr(32, 4), "0304") << "the members' last octets from P16";
  EXPECT_EQ(takes.at(4).substr(0, 2), "01") << "the deferred take";
}

// The same, with a project whose group 1 holds both machines by their MACs,
// read as the machines are found.
class KeysGroupE2E : public KeysE2E {
 protected:
  void SetUp() override {
    project = prog.Path() + "group_test.Prj";
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DURATIONTIME]\r\nTIME=1.500000\r\n[GROUP1]\r\nMAC0=020000000003\r\nMAC1=020000000004\r\n");
    f.close();
    IniWrite(prog.Path() + "Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"), project);
    KeysE2E::SetUp();
  }
  void TearDown() override {
    KeysE2E::TearDown();
    c.currentGroup = 0;
    CurrentProjectPath.clear();
  }
  QString project;
};

// Keys 32 (group mode), 134 (group 1) and 144 (TAKE) from the simulated
// keyboard: the Destination page checks group 1, and the machine gets the
// pre-take (mode 4, no time) with both members' octets, then the take with
// the project's 1.5 s.
TEST_F(KeysGroupE2E, GroupKeysReachTheDestinationPageAndTheTakeGoesToTheGroup) {
  ASSERT_EQ(c.groupMembers[1][0], 3);
  ASSERT_EQ(c.groupMembers[1][1], 4);
  CurrentProjectPath = project;
  c.ReadTransitionTime();
  ASSERT_TRUE(sim.Control("status hold all"));
  ASSERT_TRUE(sim.Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }));
  auto tap = [&](int key) { return zeb::test::TapKey(sim, key); };

  ASSERT_TRUE(tap(32));
  ASSERT_TRUE(Pump([&] { return c.groupMode == 1; }, 10000));
  ASSERT_TRUE(tap(134));
  ZEB_DestinationDlg& page = main->Destination();
  EXPECT_TRUE(Pump([&] { return c.currentGroup == 1 && page.GroupButton(1)->IsChecked(); }, 10000));
  EXPECT_FALSE(page.GroupButton(0)->IsChecked());
  EXPECT_FALSE(page.AllButton()->IsChecked());

  const std::string takeKey = " " + ip + " CMD 10 ";
  ASSERT_TRUE(sim.Control("press 144"));
  ASSERT_TRUE(Pump([&] { return LoggedAfter(sim, takeKey).size() >= 2; }, 10000));
  ASSERT_TRUE(sim.Control("release 144"));
  const std::string members = "0304" + std::string(28, '0');  // group 1's sixteen places
  EXPECT_EQ(LoggedAfter(sim, takeKey),
            (std::vector<std::string>{TakeBytes("04550101", members), TakeBytes("010F0101", members)}));
}

}  // namespace

namespace {

// Records the values the number-entry window hands the main window.
class EnteredNumbers : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == zeb::MessageEvent::EventType()) {
      const auto* m = static_cast<const zeb::MessageEvent*>(e);
      if (m->msg == UM_NUMBER_ENTERED) values.push_back({static_cast<int>(m->wParam), static_cast<int>(m->lParam)});
    }
    return QObject::eventFilter(watched, e);
  }
  std::vector<std::pair<int, int>> values;  // value, field
};

// The number pad of the simulated keyboard: MAIN bus, OUTPUT target, HPOS,
// 100 typed with the digit keys into the focused value field and entered,
// then HPOS again and +1 held: the values double their step up to 32 until
// +1 is let go. Each value reaches the machine as the x of the output
// selected on the canvas, in its output command.
TEST_F(KeysE2E, HeldPlusOneFromTheKeyboardStepsTheNumberEntry) {
  ASSERT_TRUE(sim.Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }));
  zeb::PostMessage(main.get(), UM_SHOW_OUTPUT_PANEL, 1, 0);
  // The edited Main block is the one off program: CMD 8 for block 0, 9 for block 1.
  const int block = c.GetMainPreviewBlock();
  ASSERT_TRUE(block == 0 || block == 1);
  const std::string outputKey = " " + ip + " CMD " + std::to_string(8 + block) + " ";
  EnteredNumbers entered;
  main->installEventFilter(&entered);
  ZEB_EditNumTipDlg& entry = main->NumberEntry();

  auto tap = [&](int key) { return zeb::test::TapKey(sim, key); };
  ASSERT_TRUE(tap(157));  // MAIN
  ASSERT_TRUE(tap(154));  // OUTPUT
  ASSERT_TRUE(Pump([&] { return c.keyScreen == zeb::KeyBus::Main && c.keyGroup == zeb::KeyTarget::Output; }, 10000));
  // The Main page has selected its first output on the canvas and shown it
  // in the output panel.
  ASSERT_TRUE(Pump([&] { return main->OutputInfo().GetSelectedOutput() == 0; }, 10000));
  ASSERT_TRUE(tap(148));  // HPOS
  ASSERT_TRUE(Pump([&] { return entry.isVisible() && c.numberEntryTarget == 8; }, 10000));
  ASSERT_TRUE(Pump([&] { return QApplication::focusWidget() == &entry.ValueEdit(); }, 10000))
      << "the number field takes the keyboard focus";
  for (int key : {163, 173, 173}) ASSERT_TRUE(tap(key));  // 1 0 0
  ASSERT_TRUE(Pump([&] { return entry.ValueText() == QStringLiteral("100"); }, 10000)) << entry.ValueText().toStdString();
  // Enter: the typed value goes out and the window closes; HPOS opens it again.
  ASSERT_TRUE(tap(174));
  ASSERT_TRUE(Pump([&] { return !entered.values.empty() && !entry.isVisible(); }, 10000));
  ASSERT_TRUE(tap(148));
  ASSERT_TRUE(Pump([&] { return entry.isVisible() && c.numberEntryTarget == 8; }, 10000));

  const std::vector<int> expected = {100, 101, 103, 107, 115, 131, 163, 195};
  auto values = [&] {
    std::vector<int> out;
    for (auto [value, field] : entered.values) out.push_back(value);
    return out;
  };
  ASSERT_TRUE(sim.Control("press 153"));
  ASSERT_TRUE(Pump([&] { return values().size() >= expected.size(); }, 20000)) << values().size();
  ASSERT_TRUE(sim.Control("release 153"));
  ASSERT_TRUE(Pump([&] { return !entry.IsTimerSet(ZEB_EditNumTipDlg::IDT_REPEAT_UP); }, 10000));
  QCoreApplication::processEvents();
  const std::vector<int> got = values();
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + expected.size()), expected);
  EXPECT_LE(got.size(), expected.size() + 1) << "the release stops the repeat";
  for (auto [value, field] : entered.values) EXPECT_EQ(field, 8);
  main->removeEventFilter(&entered);

  // The machine got one output command per value, in order: x at P16..P19
  // (low byte first), the output's index at P24. Nothing follows the release.
  const std::vector<std::string> xBytes = {"64000000", "65000000", "67000000", "6B000000",
                                           "73000000", "83000000", "A3000000", "C3000000"};
  ASSERT_TRUE(Pump([&] { return LoggedAfter(sim, outputKey).size() >= got.size(); }, 10000))
      << LoggedAfter(sim, outputKey).size() << " of " << got.size();
  const auto sent = LoggedAfter(sim, outputKey);
  EXPECT_EQ(sent.size(), got.size()) << "one command per value, none after the release";
  for (std::size_t i = 0; i < xBytes.size() && i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].size(), 64u) << sent[i];
    EXPECT_EQ(sent[i].substr(32, 8), xBytes[i]) << "value " << i;
    EXPECT_EQ(sent[i].substr(48, 2), "00") << "value " << i;
  }
}

}  // namespace
