// The core against the simulator over loopback, through the real link: the
// simulator's command log must show the exact bytes written out below.
#include <atomic>
#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/device/link_dispatcher.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "link/link.h"
#include "link/link_config.h"
#include "mainwindow/main_device_services.h"
#include "tests/core/device_fixture.h"
#include "tests/support/sim_runner.h"

namespace zeb::test {
namespace {

std::string Fill(int bytes) { return std::string(static_cast<std::size_t>(2 * bytes), '5'); }

// Stands in for the main window: receives the posted messages and, like the
// device-event hub, starts the inquiry when the current machine answers and
// takes device event 1 as a request for a new search, which empties the list.
class Host : public QObject, public MessageTarget {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> deviceEvents;
  bool startInquiry = true;

  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QObject::event(e); }
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg != UM_DEVICE_EVENT) return 0;
    deviceEvents.emplace_back(w, l);
    if (w == EVT_SEARCH_ANSWER && startInquiry) GetSystemContext().ConnectCurrentMachine();
    if (w == EVT_QUERY_ANSWER) {
      GetSystemContext().FreeAllPresetSnapshots();
      GetSystemContext().machines.clear();
    }
    return 0;
  }
  bool Saw(WPARAM id, LPARAM value) const {
    for (auto& [w, l] : deviceEvents)
      if (w == id && l == value) return true;
    return false;
  }
};

class CoreE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "core_e2e";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  explicit CoreE2E(std::vector<SimMachine> machines = {{"127.0.0.7", 8, "02:00:00:00:00:07"},
                                                       {"127.0.0.10", 6, "02:00:00:00:00:0a"}})
      : sim_(std::move(machines)) {}

  void SetUp() override {
    ResetContext();
    ASSERT_TRUE(sim_.Start(heartbeatMs_));
    g_pMainDlg = &services_;
    InstallUiLinkDispatcher();
    RegisterDeviceCallbacks();
    zeb::link::SetBasePort(sim_.BasePort());
    LinkStart();
    ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  }

  void TearDown() override {
    LinkClose();
    for (std::uint16_t id = 0; id < EVT_COUNT; ++id) LinkRegisterCallback(nullptr, id);
    InstallDirectLinkDispatcher();
    zeb::link::SetBasePort(0);
    sim_.Stop();
    Pump([] { return false; }, 50);  // let queued callbacks find no link
    g_pMainDlg = nullptr;
    ResetContext();
    CurrentSeams() = DefaultSeams();
  }

  // The context as after construction, with the loopback adapter as the host's.
  static void ResetContext() {
    zeb::test::ResetContext();
    GetSystemContext().hostAdapterIp = QStringLiteral("127.0.0.1");
  }

  // Runs the event loop (and with it the link's callbacks) until done holds.
  static bool Pump(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The payload hex of the log lines "<target> <kind> <code> ...", in order.
  std::vector<std::string> Logged(const std::string& target, const char* kind, int code) const {
    const std::string key = " " + target + " " + kind + " " + std::to_string(code) + " ";
    std::vector<std::string> out;
    for (const std::string& line : sim_.LogLines()) {
      const auto at = line.find(key);
      if (at != std::string::npos) out.push_back(line.substr(at + key.size()));
    }
    return out;
  }

  bool WaitLogged(const std::string& target, const char* kind, int code, std::size_t count = 1, int ms = 3000) {
    return Pump([&] { return Logged(target, kind, code).size() >= count; }, ms);
  }
  bool WaitLoggedPayload(const std::string& target, const char* kind, int code, const std::string& hex, int ms = 3000) {
    return Pump([&] {
      const auto lines = Logged(target, kind, code);
      return std::find(lines.begin(), lines.end(), hex) != lines.end();
    }, ms);
  }

  void Search() {
    std::uint8_t d[32] = {0xFF, 127, 0, 0, 1};
    GetSystemContext().SendCommand(CMD_SEARCH, d, nullptr);
  }

  // One machine found and current, connected and its panel ready (what the
  // end of an inquiry leaves), without the inquiry itself.
  void FindAndConnect(const char* offlineIp = "127.0.0.10") {
    host_.startInquiry = false;
    if (offlineIp) {
      ASSERT_EQ(sim_.Control(std::string("offline ") + offlineIp), true);
    }
    Search();
    ASSERT_TRUE(Pump([] { return GetSystemContext().machines.size() == 1; }));
    CSystemContext& c = GetSystemContext();
    c.connected = 1;
    c.SetPanelReady(true);
  }

  Host host_;
  CMainDeviceServices services_{&host_};
  std::uint32_t heartbeatMs_ = 60000;
  SimRunner sim_;
};

TEST_F(CoreE2E, DiscoveryAndInquiry) {
  ASSERT_TRUE(sim_.Control("offline 127.0.0.10"));
  Search();
  ASSERT_TRUE(WaitLogged("127.255.255.255", "CMD", CMD_SEARCH));
  EXPECT_EQ(Logged("127.255.255.255", "CMD", CMD_SEARCH)[0], "FF7F000001" + Fill(27));

  // The first answer makes the machine current; the inquiry follows.
  ASSERT_TRUE(WaitLogged("127.0.0.7", "CMD", CMD_QUERY_STATE));
  EXPECT_EQ(Logged("127.0.0.7", "CMD", CMD_CONNECT), std::vector<std::string>{"7F000001" + Fill(28)});
  EXPECT_EQ(Logged("127.0.0.7", "CMD", CMD_SELECTION_CHANGED), std::vector<std::string>{Fill(32)});
  EXPECT_EQ(Logged("127.0.0.7", "CMD", CMD_QUERY_STATE), std::vector<std::string>{Fill(32)});
  const auto lines = sim_.LogLines();
  auto position = [&](const std::string& key) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(position("127.0.0.7 CMD 5 "), position("127.0.0.7 CMD 52 "));
  EXPECT_LT(position("127.0.0.7 CMD 52 "), position("127.0.0.7 CMD 94 "));

  // The board versions end the inquiry.
  ASSERT_TRUE(Pump([&] { return host_.Saw(EVT_BOARD_VERSIONS, 0); }));
  CSystemContext& c = GetSystemContext();
  ASSERT_EQ(c.machines.size(), 1u);
  EXPECT_EQ(c.machines[0].displayName, QStringLiteral("K8-1"));
  EXPECT_EQ(c.expectedInputCount, 40);
  EXPECT_TRUE(host_.Saw(EVT_INPUT, 0)) << "the last expected input numbers the inputs";

  // A second machine sorts before the first by its text.
  ASSERT_TRUE(sim_.Control("online 127.0.0.10"));
  Search();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 2; }));
  EXPECT_STREQ(c.machines[0].ipText, "127.0.0.10");
  EXPECT_EQ(c.machines[0].current, 0);
  EXPECT_EQ(c.machines[1].current, 1);
}

TEST_F(CoreE2E, OtherMachineIsQueriedOnce) {
  host_.startInquiry = false;
  ASSERT_TRUE(sim_.Control("offline 127.0.0.10"));
  Search();
  ASSERT_TRUE(Pump([] { return GetSystemContext().machines.size() == 1; }));
  ASSERT_TRUE(sim_.Control("online 127.0.0.10"));
  Search();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 2; }));
  EXPECT_TRUE(c.QueryOtherMachines());
  ASSERT_TRUE(WaitLogged("127.0.0.10", "CMD", CMD_QUERY_STATE));
  Pump([] { return false; }, 1200);  // its answer arrives; six more 200 ms rounds would pass
  EXPECT_EQ(Logged("127.0.0.10", "CMD", CMD_QUERY_STATE).size(), 1u);
  EXPECT_TRUE(Logged("127.0.0.7", "CMD", CMD_QUERY_STATE).empty());
}

TEST_F(CoreE2E, TakeFromTheUsbKeyboard) {
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  c.transitionTime = 2.5f;
  struct Variant {
    const char* name;
    int tbar;
    bool group;
    std::string take;  // the logged CMD_TAKE payloads, in order
  };
  const std::string members = "070A00000000000000000000000000C8";
  const std::vector<Variant> variants = {
      {"T-bar at rest", 0, false, "01190101" + Fill(12) + "07" + Fill(15)},
      {"T-bar at 50", 50, false, "01550101" + Fill(12) + "07" + Fill(15)},
      // the group pre-take carries no time (P1 filler), the take 100 ms later does
      {"group", 0, true, "04550101" + Fill(12) + members + "|01190101" + Fill(12) + members},
  };
  int takes = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    c.tbarPosition = v.tbar;
    c.groupMode = v.group ? 1 : 0;
    const std::uint8_t group[16] = {7, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200};
    std::memcpy(c.groupMembers[0], group, 16);
    const std::size_t lampsBefore = Logged("127.0.0.1", "PANEL", CMD_KB_LAMP_B_OFF).size();
    c.SetPanelReady(true);
    ASSERT_TRUE(sim_.Control("usbpress 77 78"));
    takes += v.group ? 2 : 1;
    ASSERT_TRUE(WaitLogged("127.0.0.7", "CMD", CMD_TAKE, static_cast<std::size_t>(takes)));
    ASSERT_TRUE(sim_.Control("usbrelease 77 78"));
    const auto logged = Logged("127.0.0.7", "CMD", CMD_TAKE);
    std::string got = logged[logged.size() - (v.group ? 2 : 1)];
    if (v.group) got += "|" + logged.back();
    EXPECT_EQ(got, v.take);
    EXPECT_EQ(c.panelReady, 0);
    // The panel-ready keys' lamps B go off on both keyboards.
    auto loggedSince = [&](const char* kind, const std::string& mask) {
      return Pump([&] {
        const auto masks = Logged("127.0.0.1", kind, CMD_KB_LAMP_B_OFF);
        for (std::size_t i = lampsBefore; i < masks.size(); ++i)
          if (masks[i] == mask) return true;
        return false;
      });
    };
    EXPECT_TRUE(loggedSince("PANEL", std::string(34, '0') + "8801" + std::string(26, '0')));
    EXPECT_TRUE(loggedSince("USBKB", std::string(18, '0') + "70" + std::string(44, '0')));
  }
  EXPECT_EQ(static_cast<int>(Logged("127.0.0.7", "CMD", CMD_TAKE).size()), takes) << "nothing more";
}

TEST_F(CoreE2E, EthMapIsSentOnceAfterTheLastEntry) {
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  MachineState* st = c.GetCurrentState();
  ASSERT_NE(st, nullptr);
  for (InputRecord& in : st->inputs) in = InputRecord{}, in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
  for (int i = 0; i < 2; ++i) {
    st->inputs[i].IPBOARDSLOT = 2, st->inputs[i].IPBOARDINDEX = static_cast<std::uint8_t>(i);
    st->inputs[i].IPBOARDCAPHACTSTD = 1920, st->inputs[i].IPBOARDCAPVACTSTD = 1080;
  }
  for (int n = 0; n < 18; ++n) {
    char hex[64];
    // slot 255, index 255, on, 9 reserved bytes, id n, area 0
    std::snprintf(hex, sizeof hex, "FFFF01000000000000000000%02X00", n);
    ASSERT_EQ(sim_.Control(std::string("send 127.0.0.7 11 ") + hex), true);
    ASSERT_TRUE(Pump([&] { return st->ethMap[n].ETHID == n && st->ethMap[n].ETHSLOT == 255; }));
    if (n == 16) {
      Pump([] { return false; }, 200);
      EXPECT_TRUE(Logged("127.0.0.7", "CMD", CMD_ETH_MAP).empty()) << "nothing before the last entry";
    }
  }
  ASSERT_TRUE(WaitLogged("127.0.0.7", "CMD", CMD_ETH_MAP));
  Pump([] { return false; }, 200);
  std::string fixed;
  for (int i = 0; i < 14; ++i) fixed += "FFF0";
  EXPECT_EQ(Logged("127.0.0.7", "CMD", CMD_ETH_MAP), std::vector<std::string>{"02000210" + fixed});
}

TEST_F(CoreE2E, LinkRule) {
  CSystemContext& c = GetSystemContext();
  std::uint8_t zero[32] = {};
  c.SendCommand(CMD_PRESET_PAGE, zero);  // no machine at all: to the keyboard
  ASSERT_TRUE(WaitLogged("127.0.0.1", "CMD", CMD_PRESET_PAGE));
  EXPECT_EQ(Logged("127.0.0.1", "CMD", CMD_PRESET_PAGE)[0], std::string(30, '0') + Fill(17));

  host_.startInquiry = false;
  ASSERT_TRUE(sim_.Control("offline 127.0.0.10"));
  Search();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 1; }));
  c.panelReady = 1;
  c.SendCommand(CMD_TAKE, zero);
  c.SendCommand(CMD_QUERY_STATE, zero);
  ASSERT_TRUE(WaitLogged("127.0.0.7", "CMD", CMD_QUERY_STATE));
  Pump([] { return false; }, 100);
  EXPECT_TRUE(Logged("127.0.0.7", "CMD", CMD_TAKE).empty());
}

TEST_F(CoreE2E, PanelLockFromTheControlKeyboard) {
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(sim_.Control("press 137 142"));
  ASSERT_TRUE(Pump([&] { return c.panelLocked == 1; }));
  // The lock event is posted after the flag is set: wait for it to arrive.
  EXPECT_TRUE(Pump([&] { return host_.Saw(EVT_LOCK_STATE, 1); }));
  // The lock lamps follow the inquiry's own lamp pushes, which may still be on
  // their way: wait for the lock's masks rather than for any mask.
  EXPECT_TRUE(WaitLoggedPayload("127.0.0.1", "PANEL", CMD_KB_LAMP_B_ON, std::string(34, '0') + "02" + std::string(28, '0')));
  EXPECT_TRUE(WaitLoggedPayload("127.0.0.1", "USBKB", CMD_KB_LAMP_B_ON, "0004" + std::string(60, '0')));

  // While locked, other keys are ignored; the same pair unlocks.
  ASSERT_TRUE(sim_.Control("release 137 142"));
  ASSERT_TRUE(sim_.Control("press 3"));
  Pump([] { return false; }, 200);
  EXPECT_EQ(c.keys[3].pressed, 0);
  ASSERT_TRUE(sim_.Control("press 137 142"));
  ASSERT_TRUE(Pump([&] { return c.panelLocked == 0; }));
  EXPECT_TRUE(Pump([&] { return host_.Saw(EVT_LOCK_STATE, 0); }));
}

TEST_F(CoreE2E, QueryAnswerOfTheCurrentMachineLeavesTheListAsItWas) {
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  host_.deviceEvents.clear();
  std::uint8_t zero[32] = {};
  c.SendCommand(CMD_QUERY_STATE, zero);
  ASSERT_TRUE(Pump([&] { return host_.Saw(EVT_BOARD_VERSIONS, 0); }));
  ASSERT_EQ(c.machines.size(), 1u) << "the answer asked for a new search";
  EXPECT_STREQ(c.machines[0].ipText, "127.0.0.7");
  EXPECT_FALSE(host_.Saw(EVT_QUERY_ANSWER, 0));
  // The answer's own events, in order (the keyboard's events may come in between).
  std::vector<std::pair<WPARAM, LPARAM>> answer;
  for (const auto& e : host_.deviceEvents)
    if (e.first == WPARAM(EVT_SEARCH_ANSWER) || e.first == WPARAM(EVT_QUERY_ANSWER) || e.first == WPARAM(EVT_MACHINE_LIST))
      answer.push_back(e);
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(answer[0], std::make_pair(WPARAM(EVT_SEARCH_ANSWER), LPARAM(0)));
  EXPECT_EQ(answer[1], std::make_pair(WPARAM(EVT_MACHINE_LIST), LPARAM(0)));
}

TEST_F(CoreE2E, TbarRestEnds) {
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  struct Step {
    int position;
    int ready;
  };
  for (const Step& s : {Step{50, 0}, Step{100, 0}, Step{50, 0}, Step{100, 1}, Step{30, 0}, Step{0, 0}, Step{0, 1}}) {
    const std::size_t before = host_.deviceEvents.size();
    ASSERT_TRUE(sim_.Control("tbar " + std::to_string(s.position)));
    ASSERT_TRUE(Pump([&] { return host_.deviceEvents.size() > before && c.tbarPosition == s.position; }));
    EXPECT_EQ(c.panelReady, s.ready) << "at " << s.position;
  }
}

class CoreE2EHeartbeat : public CoreE2E {
 protected:
  CoreE2EHeartbeat() { heartbeatMs_ = 100; }
};

TEST_F(CoreE2EHeartbeat, WatchdogMarksAMachineOfflineAtTheSecondMissAndOnlineAgain) {
  CurrentSeams().watchdogPeriodMs = 400;
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return services_.IsTimerSet(c.machines[0].watchdogTimerId); }));
  EXPECT_EQ(c.machines[0].online, 1);
  ASSERT_TRUE(sim_.Control("heartbeat all off"));
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(Pump([&] { return c.machines[0].online == 0; }, 3000));
  EXPECT_GE(t.elapsed(), 700) << "two missed periods, not one";
  EXPECT_EQ(c.connected, 0);
  ASSERT_TRUE(sim_.Control("heartbeat all on"));
  ASSERT_TRUE(Pump([&] { return c.machines[0].online == 1 && c.connected == 1; }, 3000));
}

// The link asks for the online list every 600 ms; a watchdog period longer
// than that must still run out once the machine's own reports stop.
TEST_F(CoreE2EHeartbeat, SilentMachineGoesOfflineWhileTheLinkKeepsPolling) {
  static std::atomic<int> polls;  // online-list requests answered (on the link's poll thread)
  polls = 0;
  Seams seams = DefaultSeams();
  seams.watchdogPeriodMs = 1500;
  CurrentSeams() = seams;  // TearDown puts the defaults back
  LinkRegisterCallback(
      [](LinkEvent& e) {
        ++polls;
        return DeviceCallback(EVT_GET_GROUP_ONLINE)(e);
      },
      EVT_GET_GROUP_ONLINE);
  FindAndConnect();
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return services_.IsTimerSet(c.machines[0].watchdogTimerId); }));
  ASSERT_TRUE(sim_.Control("heartbeat all off"));
  const int pollsBefore = polls;
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(Pump([&] { return c.machines[0].online == 0; }, 8000)) << "the online-list answers kept it online";
  std::printf("offline %lld ms after the last report, %d online-list requests meanwhile\n",
              static_cast<long long>(t.elapsed()), polls - pollsBefore);
  EXPECT_GE(polls - pollsBefore, 2) << "the link kept polling meanwhile";
  EXPECT_EQ(c.connected, 0);
  LinkRegisterCallback(DeviceCallback(EVT_GET_GROUP_ONLINE), EVT_GET_GROUP_ONLINE);
}

}  // namespace
}  // namespace zeb::test
