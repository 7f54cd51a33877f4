/*
 * Replaces the core's two outward sides, the table of link functions and the main window pointer,
 * with recorders, so that a test can feed in a device event and then read what the core sent or
 * asked for. DeviceTest ties this together: its members install the recorders as they are
 * constructed, and SetUp then resets the shared system context. Event builds an event and Fire
 * hands it to the callback the core has for that id. The results land in a static send log and in
 * the window's lists.
 */
#pragma once
// Test helpers for the device side: a link port that records what leaves, a
// main window stand-in that records what the core asks of it, and a reset of
// the system context between tests.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/device/device_events.h"
#include "core/device/link_port.h"
#include "core/device/value_answers.h"
#include "core/main_window_services.h"
#include "core/panel/key_interpreter.h"
#include "core/system_context.h"

namespace zeb::test {

// One recorded send. For Section, code is the section number and bytes stays empty, because that
// call carries no length. For Device, code is 0. Panel and Usb sends have no target, so theirs is
// an empty string, distinct from "<null>".
struct Sent {
  enum Kind { Command, Section, Panel, Usb, Device } kind;
  int code;
  std::vector<std::uint8_t> bytes;
  std::string target;  // "<null>" for a null target
};

// The replacement functions capture nothing and reach the log through statics. All instances
// therefore share one log, and constructing another one empties it.
class RecordingLink {
 public:
  RecordingLink() : saved_(ActiveLinkPort()) {
    Log().clear();
    LinkPort& p = ActiveLinkPort();
    p.sendCommand = [](std::uint16_t code, const std::uint8_t* payload, const char* target) {
      // The call passes no length, so 32 bytes are copied whatever the command. The payload must
      // point to at least that many.
      Add({Sent::Command, code, {payload, payload + 32}, target ? target : "<null>"});
      return 0;
    };
    p.sendSection = [](std::uint8_t section, const void*, const char* target) {
      Add({Sent::Section, section, {}, target ? target : "<null>"});
      return 0;
    };
    p.sendPanelCommand = [](std::uint16_t code, const std::uint8_t* data, std::uint8_t n) {
      Add({Sent::Panel, code, {data, data + n}, ""});
      return 0;
    };
    p.sendUsbKeyboardCommand = [](std::uint16_t code, const std::uint8_t* data, std::uint8_t n) {
      Add({Sent::Usb, code, {data, data + n}, ""});
      return 0;
    };
    p.sendToDevice = [](const std::uint8_t* data, std::uint32_t n, const char* ip) {
      Add({Sent::Device, 0, {data, data + n}, ip ? ip : "<null>"});
    };
  }
  ~RecordingLink() { ActiveLinkPort() = saved_; }

  // Returns a copy taken under the lock, so later sends do not change it. Order is kept within one
  // kind, but the order between kinds is lost.
  static std::vector<Sent> Of(Sent::Kind kind) {
    std::lock_guard<std::mutex> l(Mutex());
    std::vector<Sent> out;
    for (const Sent& s : Log())
      if (s.kind == kind) out.push_back(s);
    return out;
  }
  static std::vector<Sent> Commands() { return Of(Sent::Command); }
  static void Clear() {
    std::lock_guard<std::mutex> l(Mutex());
    Log().clear();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<Sent>& Log() {
    static std::vector<Sent> log;
    return log;
  }
  static void Add(Sent s) {
    std::lock_guard<std::mutex> l(Mutex());
    Log().push_back(std::move(s));
  }
  LinkPort saved_;
};

// Notes what reaches the key interpreter's entry points: "key 5", "up 150",
// "bank 3", "fn 4 121".
class RecordingKeys : public zeb::KeyInterpreter {
 public:
  // The base needs its actions before any member of this object exists, hence a static one.
  // Entries go straight into the caller's vector, which must outlive this object.
  explicit RecordingKeys(std::vector<std::string>& calls) : zeb::KeyInterpreter(NoActions()), calls_(calls) {}
  void OnPanelKey(int key) override { calls_.push_back("key " + std::to_string(key)); }
  void OnPanelKeyUp(int key) override { calls_.push_back("up " + std::to_string(key)); }
  void OnPresetBankKey(int key) override { calls_.push_back("bank " + std::to_string(key)); }
  void RunPanelFunction(int f, int key) override {
    calls_.push_back("fn " + std::to_string(f) + " " + std::to_string(key));
  }

 private:
  static zeb::KeyActions& NoActions() {
    static zeb::KeyActions none;
    return none;
  }
  std::vector<std::string>& calls_;
};

// Records the main window calls the core makes.
class FakeMainWindow : public CMainWindowServices {
 public:
  // The destructor sets the pointer to null and does not bring back an earlier window, so two of
  // these must not overlap.
  FakeMainWindow() { g_pMainDlg = this; }
  ~FakeMainWindow() override { g_pMainDlg = nullptr; }

  std::vector<std::pair<int, int>> events;
  std::vector<std::string> calls;  // "key 5", "fn 4 121", "bank 3", "up 150", "lamps", "status ip", ...
  // Holds the running timers with their latest period: setting an id again overwrites it, killing
  // it erases it.
  std::map<unsigned, unsigned> timers;
  bool enabled = true;
  int lampPushes = 0;
  QString message;

  void PostDeviceEvent(int id, int value) override { events.emplace_back(id, value); }
  void PostFullRefresh() override { calls.push_back("refresh"); }
  void PostKeyboardRefresh(int lParam) override { calls.push_back("kbrefresh " + std::to_string(lParam)); }
  void PostScreenChoiceChanged() override { calls.push_back("screen"); }
  zeb::KeyInterpreter& Keys() override { return recordingKeys; }
  // Counted in lampPushes only; calls gets no entry.
  void SendKeyLamps() override { ++lampPushes; }
  void OnMachineStatus(const char* ip) override { calls.push_back(std::string("status ") + ip); }
  bool IsWindowEnabled() const override { return enabled; }
  void EnableWindow(bool e) override {
    enabled = e;
    calls.push_back(e ? "enable" : "disable");
  }
  void SetTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void KillTimer(unsigned id) override { timers.erase(id); }
  void ShowMessageBox(const QString& text) override { message = text; }
  void OnExternalDeviceData(int, const std::uint8_t*, std::int32_t*, const char*) override {}

  // Shares calls with the window, so key entries and window calls stand in one list in the order
  // they came.
  RecordingKeys recordingKeys{calls};

  // Compares whole entries: "key 5" does not match "key 50".
  bool Called(const std::string& c) const {
    for (const auto& s : calls)
      if (s == c) return true;
    return false;
  }
};

// Puts the system context back to its state after construction.
inline void ResetContext() {
  CSystemContext& c = GetSystemContext();
  c.FreeAllPresetSnapshots();
  c.machines.clear();
  for (KeyRecord& k : c.keys) k = KeyRecord{};
  c.tbarPosition = c.tbarRestEnd = 0;
  c.connected = 0;
  c.panelReady = c.panelLocked = c.transitionToggle = c.panelToggleA = c.panelToggleB = 0;
  c.selectionChanged = 0;
  c.answered = 1;
  c.presetKeyMode = 0;
  c.groupMode = c.currentGroup = 0;
  // sizeof covers the whole array here. If one of these fields became a pointer or a container,
  // the line would no longer clear its contents.
  std::memset(c.groupMembers, 0, sizeof c.groupMembers);
  std::memset(c.groupOnline, 0, sizeof c.groupOnline);
  std::memset(c.inputRequery, 0, sizeof c.inputRequery);
  std::memset(c.outputRecordCounts, 0, sizeof c.outputRecordCounts);
  c.mainTakeFlag = 1;
  c.auxTakeFlag = 2;
  c.outputBoardCount = c.inputCount = 0;
  c.deviceInfoKind1Count = c.deviceInfoKind2Count = 0;
  c.updateMode = c.inquiryRunning = c.previewOn = c.ethBoardSeen = 0;
  c.currentInputsNumbered = c.otherInputsNumbered = 0;
  c.expectedInputCount = 0;
  c.transitionTime = 0;
  c.presetBank = 0;
  c.hostAdapterIp.clear();
  // Runs after the plain assignments above, so a default set in here wins over them.
  c.InitDefaultState();
  EventState() = {};
  PublishValueAnswers();
}

// Adds a machine through discovery; the first one becomes current.
inline MachineRecord& AddMachine(const char* ip, std::uint8_t macLast) {
  // A first byte of 2 marks a locally administered address. Only macLast tells the MACs of two
  // machines apart.
  const std::uint8_t mac[6] = {2, 0, 0, 0, 0, macLast};
  CSystemContext& c = GetSystemContext();
  c.OnMachineFound(ip, mac, nullptr);
  for (MachineRecord& m : c.machines)
    if (std::strcmp(m.ipText, ip) == 0) return m;
  ADD_FAILURE() << "machine " << ip << " not added";
  return c.machines.front();
}

// Gives a 32-byte payload of 0x55 with chosen bytes replaced: {{0, 1}, {3, 255}} starts 01 55 55
// FF. Indexes must be 0 to 31, as they are not checked, and values are cut to their low byte, so
// 256 becomes 0.
inline std::vector<std::uint8_t> Filler(std::map<int, int> set) {
  std::vector<std::uint8_t> p(32, 0x55);
  for (auto [i, v] : set) p[i] = static_cast<std::uint8_t>(v);
  return p;
}

// Keeps the data pointer without copying, so the buffer must live until the event has been fired.
inline LinkEvent Event(std::uint16_t id, const void* data, std::uint32_t length, const char* ip = nullptr,
                       std::int32_t index = 0) {
  LinkEvent e;
  e.id = id;
  e.data = static_cast<const std::uint8_t*>(data);
  e.length = length;
  e.ip = ip;
  e.index = index;
  return e;
}

// A missing callback fails the test with the event id but still returns 0, so the test runs on. A
// 0 alone does not prove that a callback ran.
inline int Fire(LinkEvent e) {
  LinkCallback cb = DeviceCallback(e.id);
  EXPECT_NE(cb, nullptr) << e.id;
  return cb ? cb(e) : 0;
}

// A test with a fresh context, a recording link and a main window stand-in.
class DeviceTest : public ::testing::Test {
 protected:
  // Both recorders are already in place here and still are in TearDown, so nothing the reset
  // triggers reaches the real link or a null window.
  void SetUp() override { ResetContext(); }
  void TearDown() override { ResetContext(); }
  RecordingLink link;
  FakeMainWindow window;
};

}  // namespace zeb::test
