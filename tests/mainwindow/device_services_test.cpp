// The main window's device services: the key interpreter they hold (take and
// cut, panel functions, the deferred takes of a group), the input re-query and
// the machine watchdog.
#include <QCoreApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <thread>

#include "core/device/command_codes.h"
#include "core/panel/key_interpreter.h"
#include "mainwindow/main_device_services.h"
#include "ui/input_block.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

// Stands in for the main window and keeps each message with its parameters, in order of arrival.
class Host : public QObject, public MessageTarget {
 public:
  std::vector<std::tuple<unsigned, WPARAM, LPARAM>> messages;
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QObject::event(e); }
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    messages.emplace_back(msg, w, l);
    return 0;
  }
};

class DeviceServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because the application object keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "device_services";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ResetContext();
    // The device code reaches the main window through this global, so it is set before the machine
    // is added.
    g_pMainDlg = &services;
    CSystemContext& c = GetSystemContext();
    AddMachine("10.0.0.7", 7);
    c.connected = 1;
    c.SetPanelReady(true);
    // Comes last, so that commands recorded during the setup don't count in a test.
    RecordingLink::Clear();
  }
  void TearDown() override {
    // Cleared here because the services are destroyed right after the teardown.
    g_pMainDlg = nullptr;
    ResetContext();
  }
  // The condition never holds, so the loop is turned for the full time.
  static void Pump(int ms) { PumpUntil([] { return false; }, ms); }
  // Turns the event loop until done holds or ms have passed; the last answer of done.
  static bool PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more after the deadline, so a condition met during the last sleep still counts.
    return done();
  }
  // Leaves out other commands, so tests can count takes whatever else was sent.
  static std::vector<Sent> Takes() {
    std::vector<Sent> out;
    for (const Sent& s : RecordingLink::Commands())
      if (s.code == CMD_TAKE) out.push_back(s);
    return out;
  }

  RecordingLink link;
  // Declared before the services, which hold its address, and so destroyed after them.
  Host host;
  CMainDeviceServices services{&host};
};

TEST_F(DeviceServicesTest, TakeAndCutFromTheKeys) {
  CSystemContext& c = GetSystemContext();
  c.transitionTime = 2.3f;  // stored as 2.2999...: still 23 tenths
  KeyInterpreter& keys = services.Keys();
  // Key 143 cuts and key 144 takes with the transition time. Byte 1 of the command carries that
  // time in tenths of a second: 0 for the cut, 23 for the take.
  keys.OnPanelKey(143);
  EXPECT_EQ(c.panelReady, 1) << "a cut leaves the panel ready";
  keys.OnPanelKey(144);
  EXPECT_EQ(c.panelReady, 0);
  EXPECT_EQ(c.keys[144].lampB, 0);
  keys.OnPanelKey(144);  // refused: not ready
  // Sends no take either; the count of two below covers this key and the refused one.
  keys.OnPresetBankKey(76);
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 2u);
  EXPECT_EQ(takes[0].bytes, Filler({{0, 1}, {1, 0}, {2, 1}, {3, 1}, {16, 7}}));
  EXPECT_EQ(takes[1].bytes, Filler({{0, 1}, {1, 23}, {2, 1}, {3, 1}, {16, 7}}));
}

TEST_F(DeviceServicesTest, GroupTakeIsAPreTakeAndATake100MsLater) {
  CSystemContext& c = GetSystemContext();
  c.transitionTime = 1.5f;
  c.auxTakeFlag = 0;
  c.groupMode = 1;
  // One member is enough to make the group non-empty, and only then is a pre-take sent.
  c.groupMembers[0][0] = 7;
  services.Keys().RunPanelFunction(5, 0);
  ASSERT_EQ(Takes().size(), 1u);
  // Byte 0 tells the kinds of take apart: 4 is the pre-take, sent within the call, and 1 the take
  // the timer sends later.
  EXPECT_EQ(Takes()[0].bytes[0], 4);
  EXPECT_TRUE(services.IsTimerSet(IDT_DEFERRED_TAKE));
  ASSERT_TRUE(PumpUntil([] { return Takes().size() >= 2; }, 5000));
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 2u);
  // Byte 1 is 15, the 1.5 seconds in tenths.
  EXPECT_EQ(std::vector<std::uint8_t>(takes[1].bytes.begin(), takes[1].bytes.begin() + 4),
            (std::vector<std::uint8_t>{1, 15, 1, 0}));
  EXPECT_FALSE(services.IsTimerSet(IDT_DEFERRED_TAKE)) << "one-shot";

  // A group's CUT: the same pre-take, then a take without a time.
  RecordingLink::Clear();
  // The take before left the panel not ready, and a panel that isn't ready refuses the next one.
  c.SetPanelReady(true);
  services.Keys().Cut();
  EXPECT_TRUE(services.IsTimerSet(IDT_DEFERRED_CUT));
  ASSERT_TRUE(PumpUntil([] { return Takes().size() >= 2; }, 5000));
  const auto cut = Takes();
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].bytes[0], 4);
  EXPECT_EQ(std::vector<std::uint8_t>(cut[1].bytes.begin(), cut[1].bytes.begin() + 2),
            (std::vector<std::uint8_t>{1, 0}));

  // An empty group takes at once.
  RecordingLink::Clear();
  // A zero in the first place empties the group, so the plain take goes out within the call, with
  // no pre-take and no timer to wait for.
  c.groupMembers[0][0] = 0;
  c.SetPanelReady(true);
  services.Keys().RunPanelFunction(5, 0);
  ASSERT_EQ(Takes().size(), 1u);
  EXPECT_EQ(Takes()[0].bytes[0], 1);
}

TEST_F(DeviceServicesTest, PanelFunctions) {
  CSystemContext& c = GetSystemContext();
  services.Keys().RunPanelFunction(0, 0);
  EXPECT_EQ(c.panelLocked, 1);
  EXPECT_EQ(services.LastEventId(), EVT_LOCK_STATE);
  EXPECT_EQ(services.LastEventValue(), 1);
  services.Keys().RunPanelFunction(2, 0);
  const auto sent = RecordingLink::Commands();
  // One command after two functions: the lock sent nothing to the machine and only raised an
  // event.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_PANEL_TOGGLE_A);
  EXPECT_EQ(sent[0].bytes[0], 1);
  services.Keys().RunPanelFunction(1, 0);
  ASSERT_EQ(Takes().size(), 1u);
  // Function 1 sends its own kind of take, with 3 in byte 0.
  EXPECT_EQ(Takes()[0].bytes[0], 3);
  EXPECT_EQ(Takes()[0].bytes[1], 1);
  c.SetPanelReady(false);
  services.Keys().RunPanelFunction(1, 0);
  EXPECT_EQ(Takes().size(), 1u) << "not ready: nothing sent";
  EXPECT_EQ(c.keys[138].mode, 5) << "key 138 flashes";
  services.Keys().RunPanelFunction(9, 0);  // no such function
  // The last event is known at once, but the host gets it as a posted message, so the loop must
  // turn before the messages are searched.
  Pump(20);
  bool posted = false;
  for (auto& [msg, w, l] : host.messages) posted |= msg == UM_DEVICE_EVENT && w == EVT_LOCK_STATE && l == 1;
  EXPECT_TRUE(posted);
}

TEST_F(DeviceServicesTest, InputRequeryTimerAsksForFlaggedInputs) {
  CSystemContext& c = GetSystemContext();
  MachineState* st = c.GetCurrentState();
  // The query names an input by its slot and index, not by its number: input 3 is asked for as 5
  // and 2.
  st->inputs[3].IPBOARDSLOT = 5, st->inputs[3].IPBOARDINDEX = 2;
  c.inputRequery[3] = 1;
  services.SetTimer(IDT_INPUT_REQUERY, 1000);
  // Called by hand instead of waiting a second. The handler clears the flag of the input it asked
  // for and stops the timer.
  services.OnDeviceTimer(IDT_INPUT_REQUERY);
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_QUERY_INPUT);
  EXPECT_EQ(sent[0].bytes, Filler({{0, 5}, {1, 2}}));
  EXPECT_EQ(c.inputRequery[3], 0);
  EXPECT_FALSE(services.IsTimerSet(IDT_INPUT_REQUERY));
}

TEST_F(DeviceServicesTest, WatchdogCountsMissesAndHeartbeatsReportOnce) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = c.machines[0];
  // Each timer run without an answer counts as a miss against this machine, and the second miss
  // takes it offline.
  const unsigned id = m.watchdogTimerId;
  services.OnMachineStatus("10.0.0.7");
  EXPECT_TRUE(services.IsTimerSet(id));
  EXPECT_EQ(c.connected, 1);
  services.OnDeviceTimer(id);
  EXPECT_EQ(m.online, 1) << "one miss";
  services.OnMachineStatus("10.0.0.7");  // a heartbeat does not reset the count
  // Locked by hand, so that the unlocking on going offline can be seen.
  c.SetPanelLocked(true);
  services.OnDeviceTimer(id);
  EXPECT_EQ(m.online, 0);
  EXPECT_EQ(c.connected, 0);
  EXPECT_EQ(c.panelLocked, 0) << "going offline unlocks the panel";
  // A single status report brings the machine back online and restores the connection.
  services.OnMachineStatus("10.0.0.7");
  EXPECT_EQ(m.online, 1);
  EXPECT_EQ(c.connected, 1);
  services.OnMachineStatus("10.9.9.9");  // unknown: nothing
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

TEST(DeviceServicesWindow, EnabledStateIsTheHostWidgets) {
  static int argc = 1;
  static char name[] = "device_services";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object per process, and the suite above may already have made it.
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  QWidget window;
  CMainDeviceServices services(&window);
  zeb::BlockWindowInput(&window, true);  // the busy window disabled it
  EXPECT_FALSE(services.IsWindowEnabled());
  // Lifts a block that was set on the window directly, so the services keep no enabled state of
  // their own beside the widget's.
  services.EnableWindow(true);
  EXPECT_FALSE(zeb::IsWindowInputBlocked(&window));
  services.EnableWindow(false);
  EXPECT_TRUE(zeb::IsWindowInputBlocked(&window));
  // Disabled the Windows way: the widgets keep their own enabled state.
  EXPECT_TRUE(window.isEnabled());
  services.EnableWindow(true);
}

}  // namespace
}  // namespace zeb::test
