// Sending rules of commands and sections, the first lamp masks, and the two
// inquiries.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include "core/command_codes.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

// Runs the event loop until pred holds or ms pass.
template <typename P>
bool WaitUntil(P pred, int ms) {
  // The condition is tested before the first pass, so one that already holds returns at once, and
  // tested again at the end, so one that came true in the last pass still counts. Qt delivers
  // timers and queued calls of this thread only while events are processed, so a plain sleep would
  // not do.
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

using SenderTest = DeviceTest;

std::uint8_t kZero[32] = {};

TEST_F(SenderTest, LinkRuleAndTargets) {
  CSystemContext& c = GetSystemContext();
  // No machine at all: keyboard codes leave with a null target, others not.
  c.SendCommand(CMD_PRESET_PAGE, kZero);
  c.SendCommand(CMD_SELECTION_CHANGED, kZero);
  c.SendCommand(CMD_CONNECT, kZero);
  c.SendCommand(CMD_QUERY_STATE, kZero);
  auto sent = RecordingLink::Commands();
  // ASSERT, not EXPECT, because the lines below index the list and must not run when it is
  // shorter.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_PRESET_PAGE);
  EXPECT_EQ(sent[0].target, "<null>");
  EXPECT_EQ(sent[1].code, CMD_SELECTION_CHANGED);

  // A current machine, not connected: the query goes to it, the take does not.
  AddMachine("10.0.0.7", 7);
  // Drops the two commands recorded above, so that the indexes below start at 0 again.
  RecordingLink::Clear();
  c.SendCommand(CMD_QUERY_STATE, kZero);
  c.SendCommand(CMD_TAKE, kZero);
  // Code 200 is dropped here for want of a connection; the thread test below sends the same code
  // with connected set.
  c.SendCommand(200, kZero);
  std::uint8_t search[32] = {0xFF, 127, 0, 0, 1};
  c.SendCommand(CMD_SEARCH, search);
  sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_QUERY_STATE);
  EXPECT_EQ(sent[0].target, "10.0.0.7");
  EXPECT_EQ(sent[0].bytes, Filler({}));
  EXPECT_EQ(sent[1].code, CMD_SEARCH);
  EXPECT_EQ(sent[1].target, "<null>") << "a search is not addressed to the current machine";
  EXPECT_EQ(sent[1].bytes, Filler({{0, 0xFF}, {1, 127}, {2, 0}, {3, 0}, {4, 1}}));

  // Connected: the take leaves, to the caller's target when one is given.
  c.connected = 1;
  RecordingLink::Clear();
  c.SendCommand(CMD_MV_APPLY, kZero, "10.0.0.9");
  // With no target argument the command falls back to the address of the current machine.
  c.SendCommand(CMD_TAKE, kZero);
  sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "10.0.0.9");
  EXPECT_EQ(sent[1].target, "10.0.0.7");
}

TEST_F(SenderTest, DeviceInfoCountersZeroedEvenWhenTheCommandIsDropped) {
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  // Nonzero start values, so that the zeroing can be seen.
  c.deviceInfoKind1Count = 4;
  c.deviceInfoKind2Count = 9;
  c.SendCommand(CMD_RESERVED_81, kZero);  // no machine, no target: dropped
  EXPECT_EQ(c.deviceInfoKind1Count, 0);
  EXPECT_EQ(c.deviceInfoKind2Count, 0);
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

TEST_F(SenderTest, PayloadsFromSeveralThreadsNeverMix) {
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  AddMachine("10.0.0.7", 7);
  RecordingLink::Clear();
  // Each thread repeats one byte value through its whole payload, so a payload built from two
  // commands would show two different values. The order in which the threads' commands arrive is
  // not fixed, which is why each payload is compared with its own first byte and not with an
  // expected value.
  auto sender = [&](std::uint8_t value) {
    std::uint8_t d[32];
    std::memset(d, value, sizeof d);
    for (int i = 0; i < 2000; ++i) c.SendCommand(200, d);
  };
  std::thread a(sender, 0x11), b(sender, 0x22);
  a.join();
  b.join();
  const auto sent = RecordingLink::Commands();
  // 2 threads times 2000 sends: none may be lost either.
  ASSERT_EQ(sent.size(), 4000u);
  for (const Sent& s : sent) {
    for (std::uint8_t v : s.bytes) ASSERT_EQ(v, s.bytes[0]) << "a payload mixes two commands";
  }
}

TEST_F(SenderTest, SectionsNeedTheConnectionAndATarget) {
  CSystemContext& c = GetSystemContext();
  MachineState other;
  c.SendSection(SEC_EFFECTS, other, "10.0.0.9");
  EXPECT_TRUE(RecordingLink::Of(Sent::Section).empty()) << "not connected";
  c.connected = 1;
  c.SendSection(SEC_EFFECTS, other, "10.0.0.9");  // no current machine, but a target
  c.SendSection(SEC_EFFECTS, other, nullptr);      // neither
  c.SendStateSection(SEC_MAIN_BLOCK_0);            // no current machine
  AddMachine("10.0.0.7", 7);
  c.SendStateSection(SEC_MAIN_BLOCK_0);
  // Of the five calls two get through: the second, by its explicit target, and the last, by the
  // current machine. A connection alone is not enough, and neither is a target alone.
  const auto sent = RecordingLink::Of(Sent::Section);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "10.0.0.9");
  EXPECT_EQ(sent[1].code, SEC_MAIN_BLOCK_0);
  EXPECT_EQ(sent[1].target, "10.0.0.7");
}

TEST_F(SenderTest, FirstLampMasks) {
  CSystemContext& c = GetSystemContext();
  // Key k is bit k % 8 of byte k / 8, lowest bit first. Keys 175 and 176 therefore fall in
  // different bytes: 175 is bit 7 of byte 21, 176 is bit 0 of byte 22.
  auto bits = [](std::initializer_list<int> keys) {
    std::vector<std::uint8_t> m(32, 0);
    for (int k : keys) m[k / 8] |= 1 << (k % 8);
    return m;
  };
  const std::vector<std::uint8_t> all(32, 0xFF), none(32, 0);
  // Of the nine masks only 189 depends on the mode: key 33 (byte 4, bit 1) is lit in mode 2 and
  // dark in mode 0. The order of sending is checked along with the contents.
  for (int mode : {0, 2}) {
    RecordingLink::Clear();
    c.presetKeyMode = mode;
    c.SendPanelLedMasks();
    const auto panel = RecordingLink::Of(Sent::Panel);
    ASSERT_EQ(panel.size(), 9u);
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> want = {
        {183, all}, {182, none}, {186, all}, {185, bits({175, 176})}, {184, none},
        {187, none}, {188, none}, {189, mode == 2 ? bits({33}) : none}, {192, none}};
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(panel[i].code, want[i].first) << i;
      EXPECT_EQ(panel[i].bytes, want[i].second) << "mask " << want[i].first;
    }
  }
  RecordingLink::Clear();
  c.SendUsbKeyboardLedMasks();
  const auto usb = RecordingLink::Of(Sent::Usb);
  ASSERT_EQ(usb.size(), 9u);
  // The same nine codes as for the panel, but in another order. Mask 185, at position 5 here,
  // lights keys 11 and 12 instead of 175 and 176.
  const int codes[9] = {189, 192, 183, 182, 186, 185, 184, 187, 188};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(usb[i].code, codes[i]);
  EXPECT_EQ(usb[5].bytes, bits({11, 12}));
  EXPECT_EQ(usb[2].bytes, all);
}

TEST_F(SenderTest, InquiryOfTheCurrentMachine) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  m.state.inputs[3].IPBOARDSLOT = 42;  // replaced by the default state
  // Set to values the inquiry has to change, so that the checks on connected and outputBoardCount
  // below prove a reset.
  c.connected = 1;
  c.outputBoardCount = 3;
  c.hostAdapterIp = QStringLiteral("10.0.0.1");
  c.ConnectCurrentMachine();
  auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].code, CMD_CONNECT);
  // The adapter address travels as four bytes, one for each part of 10.0.0.1.
  EXPECT_EQ(sent[0].bytes, Filler({{0, 10}, {1, 0}, {2, 0}, {3, 1}}));
  EXPECT_EQ(sent[1].code, CMD_SELECTION_CHANGED);
  EXPECT_EQ(sent[2].code, CMD_QUERY_STATE);
  EXPECT_EQ(sent[2].target, "10.0.0.7");
  EXPECT_EQ(c.connected, 0);
  EXPECT_EQ(c.inquiryRunning, 1);
  EXPECT_EQ(c.selectionChanged, 1);
  EXPECT_EQ(c.outputBoardCount, 0);
  EXPECT_EQ(c.panelLocked, 1);
  EXPECT_EQ(c.panelReady, 0);
  EXPECT_EQ(c.keys[137].lampB, 1);
  EXPECT_NE(c.GetCurrentState()->inputs[3].IPBOARDSLOT, 42);

  RecordingLink::Clear();
  c.hostAdapterIp = QStringLiteral("10.0.0");  // not a valid IPv4 text: no CMD_CONNECT
  c.ConnectCurrentMachine();
  sent = RecordingLink::Commands();
  // The bad address costs just the connect command; the selection change and the state query still
  // leave.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_SELECTION_CHANGED);
}

TEST_F(SenderTest, OtherMachinesAreQueriedOnce200MsApartWithoutBlocking) {
  int argc = 0;
  QCoreApplication* app = QCoreApplication::instance();
  std::unique_ptr<QCoreApplication> own;
  // Only one QCoreApplication may exist in a process, so an existing one is reused. The
  // constructor keeps a reference to argc, which is declared before own and so outlives it.
  if (!app) own = std::make_unique<QCoreApplication>(argc, nullptr), app = own.get();
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.2", 2);  // current
  AddMachine("10.0.0.1", 1);
  AddMachine("10.0.0.3", 3);
  // Exactly one machine is current; it must be missing from the queries checked below.
  for (MachineRecord& m : c.machines) m.current = std::strcmp(m.ipText, "10.0.0.2") == 0;
  RecordingLink::Clear();
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(c.QueryOtherMachines());
  EXPECT_LT(clock.elapsed(), 100) << "the caller does not sleep";
  // Made while the first round is still under way; it must not start another.
  c.QueryOtherMachines();
  ASSERT_TRUE(WaitUntil([] { return RecordingLink::Commands().size() >= 2; }, 2000));
  const auto sent = RecordingLink::Commands();
  EXPECT_EQ(sent[0].target, "10.0.0.1");
  EXPECT_EQ(sent[1].target, "10.0.0.3");
  EXPECT_EQ(sent[0].bytes, Filler({}));
  // Two sends 200 ms apart need about 200 ms in all; 190 leaves room for timer tolerance.
  EXPECT_GE(clock.elapsed(), 190);
  // A condition that never holds turns the wait into 300 ms of event processing, longer than one
  // 200 ms step, so a surplus query would have time to appear.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(RecordingLink::Commands().size(), 2u) << "a second call sends nothing";
}

TEST_F(SenderTest, IsCurrentMachineIgnoresCase) {
  CSystemContext& c = GetSystemContext();
  AddMachine("fe.a.b.c", 1);
  AddMachine("10.0.0.3", 3);
  // The first machine added is the current one, and its letters match in either case. The second
  // is known but not current, so it gives false.
  EXPECT_TRUE(c.IsCurrentMachine("FE.A.B.C"));
  EXPECT_FALSE(c.IsCurrentMachine("10.0.0.3"));
  EXPECT_FALSE(c.IsCurrentMachine(nullptr));
}

}  // namespace
}  // namespace zeb::test
