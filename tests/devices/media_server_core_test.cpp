// The device side of the media-server page: received bytes go by exact sender
// IP to the frame reader or the "Preset_operate" reader, a custom device loads
// presets through the main window and takes only while the panel is ready,
// and external devices' data is never dropped on its way to the UI thread.
// Custom devices' preset operations wait in a bounded queue that runs a slice
// a wake-up; a flood of them is dropped, counted and logged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <arpa/inet.h>

#include <functional>

#include "core/device/command_codes.h"
#include "core/device/link_dispatcher.h"
#include "core/seams.h"
#include "devices/device_ids.h"
#include "ui/shell_messages.h"
#include "devices/media_server_core.h"
#include "link/link.h"
#include "tests/core/device_fixture.h"
#include "tests/devices/device_bytes_to.h"
#include "tests/support/log_capture.h"
#include "tests/support/widget_app.h"

namespace zeb::test {
namespace {

struct OwnerStandIn : MessageTarget {
  std::vector<std::pair<WPARAM, LPARAM>> projectOps;
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == UM_PROJECT_OP) projectOps.emplace_back(w, l);
    return 0;
  }
};

class MediaCore : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    EnsureWidgetApp("test_devices");
    core_.SetOwner(&owner_);
  }
  int Add(int type, const char* ip) {
    DeviceRecord r;
    r.type = type;
    r.protocol = DEVICE_UDP;
    SetDeviceIpText(r.ip, QString::fromLatin1(ip));
    r.port = 5000;
    SendMessage(&core_, UM_ADD_DEVICE, WPARAM(&r));
    for (int i = 0; i < kDeviceCount; ++i)
      if (core_.HasDevice(i) && QByteArray(GetDeviceTable()[std::size_t(i)].ip) == ip) return i;
    return -1;
  }
  void Deliver(const std::string& bytes, const char* from) {
    const std::int32_t n = std::int32_t(bytes.size());
    core_.DispatchDeviceData(reinterpret_cast<const std::uint8_t*>(bytes.data()), &n, from);
  }
  static std::string Framed(const std::string& text) {
    std::vector<std::uint8_t> p(text.begin(), text.end());
    const auto f = BuildFrame(p, 0);
    return std::string(f.begin(), f.end());
  }

  // Runs the preset operations that wait.
  void RunOps() {
    EXPECT_TRUE(WaitFor([&] { return core_.PresetOps().pending == 0; }, 5000));
  }
  static std::string Operations(const std::string& ops) { return "<Preset_operate/>" + ops; }
  static std::string Load(int preset) { return "<LoadPreset>" + std::to_string(preset) + "</LoadPreset>"; }
  std::vector<LPARAM> Loads() const {
    std::vector<LPARAM> out;
    for (const auto& [w, l] : owner_.projectOps)
      if (w == PRJOP_LOAD_PRESET) out.push_back(l);
    return out;
  }

  MediaServerCore core_;
  OwnerStandIn owner_;
};

// The clock of the devices' operation rate stands still unless a test moves it.
class DeviceOps : public MediaCore {
 protected:
  void SetUp() override {
    MediaCore::SetUp();
    MediaServerCore::PresetOpClock() = [this] { return now_; };
  }
  void TearDown() override {
    MediaServerCore::PresetOpClock() = realClock_;
    MediaServerCore::PresetDropLogMs() = 1000;
    MediaCore::TearDown();
  }
  std::int64_t now_ = 0;
  const std::function<std::int64_t()> realClock_ = MediaServerCore::PresetOpClock();
};

TEST_F(MediaCore, BytesGoByTheExactSenderIp) {
  Add(DEVICE_MEDIA_SERVER, "192.168.1.10");
  QSignalSpy applied(&core_, &MediaServerCore::ReplyApplied);
  const std::string reply = Framed(
      "<zebConsole><cmdRespons cmd=\"GetAllInfo\"><scene name=\"A\" posId=\"0\"/><config currentScene=\"A\"/>"
      "</cmdRespons></zebConsole>");
  Deliver(reply, "192.168.1.1");
  EXPECT_EQ(applied.count(), 0) << "192.168.1.1 is not 192.168.1.10";
  Deliver(reply.substr(0, 10), "192.168.1.10");
  Deliver(reply.substr(10), "192.168.1.10");
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(core_.Cache().Get(QStringLiteral("192.168.1.10"))->currentScene, QStringLiteral("A"));
}

TEST_F(MediaCore, CustomDevicesLoadPresetsAndTakeOnlyWhileReady) {
  AddMachine("127.0.0.7", 7);
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  c.transitionTime = 1.5f;
  c.mainTakeFlag = 1;
  c.auxTakeFlag = 0;
  Add(DEVICE_CUSTOM, "10.0.0.3");
  Deliver("<Preset_operate/><LoadPreset>300</LoadPreset><Take/>", "10.0.0.3");
  RunOps();
  EXPECT_EQ(owner_.projectOps, (std::vector<std::pair<WPARAM, LPARAM>>{{PRJOP_LOAD_PRESET, 299}}));
  EXPECT_TRUE(RecordingLink::Commands().empty()) << "no take while the panel is not ready";

  c.panelReady = 1;
  Deliver("<Preset_operate/><Take/>", "10.0.0.3");
  RunOps();
  EXPECT_FALSE(c.panelReady) << "the take clears the ready flag";
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_TAKE);
  EXPECT_EQ(sent[0].bytes[0], 1);
  EXPECT_EQ(sent[0].bytes[1], 15) << "tenths of a second";
  EXPECT_EQ(sent[0].bytes[2], 1);
  EXPECT_EQ(sent[0].bytes[3], 0);
}

// A command button's click: the bytes to every device holding the command,
// the preset loaded through the main window, TAKE once, after the later delay.
TEST_F(MediaCore, ACommandSendsLoadsItsPresetAndTakesAfterItsDelay) {
  AddMachine("127.0.0.7", 7);
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  c.panelReady = 1;
  const int a = Add(DEVICE_CUSTOM, "10.0.0.3");
  const int b = Add(DEVICE_CUSTOM, "10.0.0.4");
  GetDeviceTable()[std::size_t(a)].commands[7] = DeviceCommand{QStringLiteral("01 FF 07"), {}, 1, 3, 0.4f, 8};
  GetDeviceTable()[std::size_t(b)].commands[7] = DeviceCommand{QStringLiteral("ab"), {}, 0, 2, 0.0f, 301};
  EXPECT_TRUE(core_.SendCommand(7));
  EXPECT_FALSE(core_.SendCommand(8)) << "no device holds command 8";
  // The device bytes leave through the link port, as the machine commands do.
  const auto sent = RecordingLink::Of(Sent::Device);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "10.0.0.3");
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x01, 0xFF, 0x07}));
  EXPECT_EQ(sent[1].target, "10.0.0.4");
  EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{'a', 'b', 0x0D, 0x0A}));
  EXPECT_EQ(owner_.projectOps, (std::vector<std::pair<WPARAM, LPARAM>>{{PRJOP_LOAD_PRESET, 7}}))
      << "preset 301 loads nothing";
  EXPECT_TRUE(core_.TakePending());
  EXPECT_FALSE(WaitFor([] { return !RecordingLink::Commands().empty(); }, 150)) << "the TAKE waits for the delay";
  ASSERT_TRUE(WaitFor([] { return !RecordingLink::Commands().empty(); }, 2000));
  EXPECT_EQ(RecordingLink::Commands()[0].code, CMD_TAKE);
}

TEST_F(MediaCore, AutoInquirePollsAConnectedServerOnly) {
  std::vector<std::string> sent;
  DeviceBytesTo to([&](const std::uint8_t* d, std::uint32_t n, const char*) {
    sent.emplace_back(reinterpret_cast<const char*>(d) + 11, n - 12);
  });
  MediaServerCore::PollPeriodMs() = 40;
  const int i = Add(DEVICE_MEDIA_SERVER, "10.0.0.8");
  const int custom = Add(DEVICE_CUSTOM, "10.0.0.9");
  SendMessage(&core_, UM_DEVICE_AUTO_INQUIRE, WPARAM(i), 1);
  SendMessage(&core_, UM_DEVICE_AUTO_INQUIRE, WPARAM(custom), 1);
  GetDeviceTable()[std::size_t(custom)].connected = true;
  WaitFor([] { return false; }, 700);  // past the first connection attempt (500 ms), which fails here
  EXPECT_TRUE(sent.empty()) << "nothing while the server is not connected, nothing to a custom device";
  GetDeviceTable()[std::size_t(i)].connected = true;
  EXPECT_TRUE(WaitFor([&] { return sent.size() >= 2; }, 2000));
  SendMessage(&core_, UM_DEVICE_AUTO_INQUIRE, WPARAM(i), 0);
  MediaServerCore::PollPeriodMs() = 10000;
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], BuildMediaServerRequest(MSREQ_GET_CURRENT_INFO).toStdString());
}

// A server that sends bad frames: at the sixteenth in a row its connection is
// closed, the next poll opens it again, and a good reply is read after that.
TEST_F(MediaCore, SixteenBadFramesCloseTheServerUntilTheNextPoll) {
  MediaServerCore::PollPeriodMs() = 50;
  const char* ip = "10.0.0.8";
  const int i = Add(DEVICE_MEDIA_SERVER, ip);
  WaitFor([] { return false; }, 700);  // past the first connection attempt (500 ms), which fails here
  DeviceRecord& r = GetDeviceTable()[std::size_t(i)];
  r.connected = true;
  QSignalSpy state(&core_, &MediaServerCore::DeviceStateChanged);
  QSignalSpy applied(&core_, &MediaServerCore::ReplyApplied);
  std::string bad = Framed("<x/>");
  bad.back() = char(bad.back() + 1);
  for (unsigned k = 0; k + 1 < FrameReader::kMaxBadFrames; ++k) Deliver(bad, ip);
  EXPECT_TRUE(r.connected);
  Deliver(bad, ip);
  EXPECT_FALSE(r.connected) << "closed at the sixteenth bad frame";
  EXPECT_EQ(state.count(), 1);
  EXPECT_TRUE(WaitFor([&] { return state.count() >= 2; }, 3000)) << "the next poll opens it again";
  Deliver(Framed("<zebConsole><cmdRespons cmd=\"GetAllInfo\"><config currentScene=\"B\"/></cmdRespons></zebConsole>"),
          ip);
  EXPECT_EQ(applied.count(), 1);
  MediaServerCore::PollPeriodMs() = 10000;
}

// A load of a preset whose load still waits, with no take after it, takes that
// load's place at the end; a take in between keeps both.
TEST_F(DeviceOps, ARepeatedPendingLoadCoalesces) {
  AddMachine("127.0.0.7", 7);
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  Add(DEVICE_CUSTOM, "10.0.0.3");
  const struct {
    std::string ops;
    std::vector<LPARAM> loads;
    std::size_t takes;
    std::uint64_t coalesced;
  } cases[] = {
      {Load(5) + Load(5) + Load(5), {4}, 0, 2},
      {Load(5) + "<Take/>" + Load(5), {4, 4}, 1, 0},
      {Load(5) + Load(6) + Load(5), {5, 4}, 0, 1},
      {Load(7) + Load(5) + "<Take/>" + Load(5) + Load(6) + Load(5), {6, 4, 5, 4}, 1, 1},
  };
  for (const auto& t : cases) {
    owner_.projectOps.clear();
    RecordingLink::Clear();
    c.panelReady = 1;
    now_ += 10000;  // a full allowance for each case
    const MediaServerCore::PresetOpStats before = core_.PresetOps();
    Deliver(Operations(t.ops), "10.0.0.3");
    RunOps();
    EXPECT_EQ(Loads(), t.loads) << t.ops;
    EXPECT_EQ(RecordingLink::Commands().size(), t.takes) << t.ops;
    EXPECT_EQ(core_.PresetOps().coalesced - before.coalesced, t.coalesced) << t.ops;
  }
}

// Twenty-four devices send 290,304 preset loads in 20 seconds: what waits never
// exceeds the bound, a wake-up runs a slice, each device gets its rate, every
// operation is run, coalesced or dropped, and each device's drops make one log
// line that counts them.
TEST_F(DeviceOps, AFloodOfLoadsFromAllDevicesIsBoundedCountedAndLogged) {
  LogCapture log;
  std::vector<std::string> ips, messages;
  for (int d = 0; d < kDeviceCount; ++d) {
    ips.push_back("10.0.1." + std::to_string(d + 1));
    ASSERT_EQ(Add(DEVICE_CUSTOM, ips.back().c_str()), d);
    std::string ops;
    for (int k = 0; k < 16; ++k) ops += Load((d * 16 + k) % 300 + 1);
    messages.push_back(Operations(ops));
  }
  constexpr int kRounds = 756;  // 756 x 24 messages x 16 loads
  std::size_t mostWaiting = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int d = 0; d < kDeviceCount; ++d) Deliver(messages[std::size_t(d)], ips[std::size_t(d)].c_str());
    mostWaiting = std::max(mostWaiting, core_.PresetOps().pending);
    QCoreApplication::sendPostedEvents(&core_, QEvent::MetaCall);  // one wake-up, no timers
    now_ += 26;
  }
  const std::uint64_t asked = std::uint64_t(kRounds) * kDeviceCount * 16;
  MediaServerCore::PresetOpStats s = core_.PresetOps();
  EXPECT_LE(mostWaiting, MediaServerCore::kMaxPendingPresetOps);
  EXPECT_EQ(s.maxPending, MediaServerCore::kMaxPendingPresetOps);
  EXPECT_LE(s.maxRunPerSlice, std::size_t(MediaServerCore::kPresetOpsPerSlice));
  EXPECT_EQ(s.queued + s.coalesced + s.dropped, asked);
  EXPECT_LE(s.queued, std::uint64_t(kDeviceCount) *
                          (MediaServerCore::kPresetOpsBurst + MediaServerCore::kPresetOpsPerSecond * 20))
      << "more than each device's rate in 20 s";
  EXPECT_EQ(s.dropLogLines, 0u) << "no line while the flood runs in one burst";

  MediaServerCore::PresetDropLogMs() = 0;
  RunOps();
  ASSERT_TRUE(WaitFor([&] { return core_.PresetOps().dropLogLines >= std::uint64_t(kDeviceCount); }, 5000));
  WaitFor([] { return false; }, 50);
  s = core_.PresetOps();
  EXPECT_EQ(s.run, s.queued);
  EXPECT_EQ(Loads().size(), s.queued) << "every load that was queued reached the main window";
  EXPECT_EQ(s.dropLogLines, std::uint64_t(kDeviceCount)) << "one line per device for the burst";
  std::uint64_t logged = 0;
  int lines = 0;
  for (const QString& line : log.Text().split(u'\n')) {
    const qsizetype at = line.indexOf(QStringLiteral(" preset operations dropped"));
    if (at < 0) continue;
    ++lines;
    logged += line.left(at).section(u' ', -1).toULongLong();
  }
  EXPECT_EQ(lines, kDeviceCount);
  EXPECT_EQ(logged, s.dropped) << "the lines count every drop";
}

// The devices' data reaches the core through the queue to the UI thread: a key
// that arrives while that data is read waits for the rest of one slice of it
// and one slice of preset operations at most.
TEST_F(DeviceOps, AKeyWaitsForOneSliceOfDeviceWorkAtMost) {
  QObject receiver;
  {
    ScopedSeams installed(DefaultSeams());
    InstallUiLinkDispatcher(&receiver);
  }
  std::vector<std::string> ips;
  std::string ops;
  for (int k = 0; k < 16; ++k) ops += Load(k + 1);
  for (int d = 0; d < kDeviceCount; ++d) {
    ips.push_back("10.0.1." + std::to_string(d + 1));
    Add(DEVICE_CUSTOM, ips.back().c_str());
  }
  const std::string message = Operations(ops);
  constexpr int kChunks = 480;
  int deviceRan = 0, atPush = -1, atRun = -1;
  std::uint64_t opsAtPush = 0, opsAtRun = 0;
  for (int i = 0; i < kChunks; ++i) {
    LinkTaskInfo info;
    info.id = EVT_DEVICE_DATA;
    info.source = 0x0A000101u + std::uint32_t(i % kDeviceCount);
    info.bytes = std::uint32_t(message.size());
    QueueLinkTask(info, [&, i] {
      ++deviceRan;
      Deliver(message, ips[std::size_t(i % kDeviceCount)].c_str());
      if (i != kChunks / 2) return;
      atPush = deviceRan;
      opsAtPush = core_.PresetOps().run;
      LinkTaskInfo keys;
      keys.id = EVT_PANEL_KEYS;
      QueueLinkTask(keys, [&] {
        atRun = deviceRan;
        opsAtRun = core_.PresetOps().run;
      });
    });
  }
  WaitFor([&] { return deviceRan == kChunks && core_.PresetOps().pending == 0; }, 20000);
  InstallDirectLinkDispatcher();
  ASSERT_EQ(deviceRan, kChunks);
  ASSERT_GE(atRun, 0) << "the key never ran";
  EXPECT_LT(atRun - atPush, kDeviceSliceEvents);
  EXPECT_LE(opsAtRun - opsAtPush, std::uint64_t(MediaServerCore::kPresetOpsPerSlice));
  EXPECT_GT(core_.PresetOps().run, 0u);
}

TEST_F(MediaCore, ATwentyFifthDeviceIsNotAdded) {
  for (int i = 0; i < kDeviceCount; ++i) EXPECT_EQ(Add(DEVICE_CUSTOM, ("10.0.1." + std::to_string(i + 1)).c_str()), i);
  EXPECT_EQ(Add(DEVICE_CUSTOM, "10.0.2.1"), -1);
}

// A full queue to the UI thread never drops a device's bytes, and the devices'
// chunks take no room from the machines' records.
TEST(DeviceDataQueue, ChunksAreNeverDroppedAtTheBound) {
  EnsureWidgetApp("test_devices");
  QObject receiver;
  Seams seams = DefaultSeams();
  seams.uiQueueBound = 4;
  {
    ScopedSeams installed(seams);
    InstallUiLinkDispatcher(&receiver);
  }
  std::vector<std::string> ran;
  auto push = [&](std::uint16_t id, std::string label) {
    LinkTaskInfo info;
    info.id = id;
    info.source = 0x7F000001;
    QueueLinkTask(info, [&ran, label] { ran.push_back(label); });
  };
  for (int i = 0; i < 4; ++i) push(EVT_INPUT, "input " + std::to_string(i));
  for (int i = 0; i < 8; ++i) push(EVT_DEVICE_DATA, "chunk " + std::to_string(i));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  InstallDirectLinkDispatcher();
  std::vector<std::string> chunks;
  for (const std::string& r : ran)
    if (r.rfind("chunk", 0) == 0) chunks.push_back(r);
  EXPECT_EQ(chunks, (std::vector<std::string>{"chunk 0", "chunk 1", "chunk 2", "chunk 3", "chunk 4", "chunk 5",
                                              "chunk 6", "chunk 7"}));
  EXPECT_EQ(GetUiLinkQueueStats().dropped, 0u) << "the chunks pushed the machine's records out";
}

}  // namespace
}  // namespace zeb::test
