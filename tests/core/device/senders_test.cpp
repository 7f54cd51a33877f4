// Sending rules of commands and sections, the first lamp masks, and the two
// inquiries.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

#include "core/device/command_codes.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

// Runs the event loop until pred holds or ms pass.
template <typename P>
bool WaitUntil(P pred, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) {
    // Timers and queued calls fire only while events are processed; sleeping alone would keep the
    // paced queries from leaving. The short sleep after it keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asked once more, so a condition met in the last pass still counts when the time has run out.
  return pred();
}

using SenderTest = DeviceTest;

// Payload for calls where the content does not matter or zeros are wanted, such as layer number 0.
std::uint8_t kZero[32] = {};

TEST_F(SenderTest, LinkRuleAndTargets) {
  CSystemContext& c = GetSystemContext();
  // No machine at all: keyboard codes leave with a null target, others not.
  c.SendCommand(CMD_PRESET_PAGE, kZero);
  c.SendCommand(CMD_SELECTION_CHANGED, kZero);
  c.SendCommand(CMD_CONNECT, kZero);
  c.SendCommand(CMD_QUERY_STATE, kZero);
  auto sent = RecordingLink::Commands();
  // Two of the four calls leave; the connect and the query need an addressee and are dropped.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_PRESET_PAGE);
  EXPECT_EQ(sent[0].target, "<null>");
  EXPECT_EQ(sent[1].code, CMD_SELECTION_CHANGED);

  // A current machine, not connected: the query goes to it, the take does not.
  AddMachine("10.0.0.7", 7);
  RecordingLink::Clear();
  c.SendCommand(CMD_QUERY_STATE, kZero);
  c.SendCommand(CMD_TAKE, kZero);
  // Code 200 is dropped like the take, so of these four calls only the query and the search are
  // recorded.
  c.SendCommand(200, kZero);
  std::uint8_t search[32] = {0xFF, 127, 0, 0, 1};
  c.SendCommand(CMD_SEARCH, search);
  sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_QUERY_STATE);
  EXPECT_EQ(sent[0].target, "10.0.0.7");
  // Filler lists the byte positions a layout writes, so an empty list means that the query carries
  // no data of its own.
  EXPECT_EQ(sent[0].bytes, Filler({}));
  EXPECT_EQ(sent[1].code, CMD_SEARCH);
  EXPECT_EQ(sent[1].target, "<null>") << "a search is not addressed to the current machine";
  EXPECT_EQ(sent[1].bytes, Filler({{0, 0xFF}, {1, 127}, {2, 0}, {3, 0}, {4, 1}}));

  // Connected: the take leaves, to the caller's target when one is given.
  c.connected = 1;
  RecordingLink::Clear();
  // The explicit target wins over the current machine, which the take in the next line falls back
  // to.
  c.SendCommand(CMD_MV_APPLY, kZero, "10.0.0.9");
  c.SendCommand(CMD_TAKE, kZero);
  sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "10.0.0.9");
  EXPECT_EQ(sent[1].target, "10.0.0.7");
}

TEST_F(SenderTest, DeviceInfoCountersZeroedEvenWhenTheCommandIsDropped) {
  CSystemContext& c = GetSystemContext();
  c.connected = 1;
  // StoreBoardInfo drops records of kind 1 after the sixth, so counts left standing would shut out
  // later answers. They have to be cleared before the checks that may drop the command.
  c.deviceInfoKind1Count = 4;
  c.deviceInfoKind2Count = 9;
  c.SendCommand(CMD_RESERVED_81, kZero);  // no machine, no target: dropped
  EXPECT_EQ(c.deviceInfoKind1Count, 0);
  EXPECT_EQ(c.deviceInfoKind2Count, 0);
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

// The layouts read what the context holds: the group's octets only in group
// mode with members, the target machine's outputs for the backgrounds, the
// current machine's link table and label text whatever the target.
TEST_F(SenderTest, LayoutsReadTheContextsState) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& cur = AddMachine("10.0.0.7", 7);
  c.connected = 1;
  RecordingLink::Clear();
  // The caller supplies only the first bytes; the octets from byte 16 on are added by the sender
  // from the context.
  const std::uint8_t take[32] = {1, 25, 1, 1};
  c.groupMode = 1;
  c.currentGroup = 3;
  c.SendCommand(CMD_TAKE, take);  // group 3 has no members: the machine's own octet
  // A member's index fixes its place in the frame: index 1 goes to byte 16 + 1 = 17 and index 15
  // to byte 31.
  c.groupMembers[3][1] = 12;
  c.groupMembers[3][15] = 9;
  c.SendCommand(CMD_TAKE, take);
  c.groupMode = 0;
  c.SendCommand(CMD_TAKE, take);  // members, but not in group mode
  auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 3u);
  const std::map<int, int> head = {{0, 1}, {1, 25}, {2, 1}, {3, 1}};
  // Adds the four caller bytes, which are the same in all three frames, to the bytes expected of
  // each case.
  auto with = [&](std::map<int, int> more) {
    more.insert(head.begin(), head.end());
    return Filler(more);
  };
  EXPECT_EQ(sent[0].bytes, with({{16, 7}}));
  std::map<int, int> members;
  // With members, the whole range of 16 bytes is written, zeros included, and the machine's own
  // octet 7 no longer appears at byte 16.
  for (int i = 16; i < 32; ++i) members[i] = 0;
  members[17] = 12;
  members[31] = 9;
  EXPECT_EQ(sent[1].bytes, with(members));
  EXPECT_EQ(sent[2].bytes, with({{16, 7}}));

  // The frame puts the part before the octet: link number 1 is followed by 4, 5, 6 and 8.
  cur.linkTable.linkSourceSlot[1] = 4;
  cur.linkTable.linkSourceIndex[1] = 5;
  cur.linkTable.linkPart[1] = 6;
  cur.linkTable.linkMachineOctet[1] = 8;
  cur.state.osdLabels[2].labelText.Assign(u"ab");
  cur.state.osdLabels[2].labelNumber = 2;
  // The edited block is the one not on program. The two machines edit opposite blocks and hold
  // different colours, 0x11 and 0x22, so a mix-up of machine or block shows in the frame.
  cur.state.mainProgramBlock = 1;  // block 0 edited
  cur.state.mainBlocks[0].outputs[0].OPBKG_R = 0x11;
  MachineRecord& other = AddMachine("10.0.0.8", 8);
  other.state.mainProgramBlock = 0;  // block 1 edited
  other.state.mainBlocks[1].outputs[0].OPLOGOINFO = 3;
  other.state.mainBlocks[1].outputs[0].OPBKG_R = 0x22;
  // The checks on the link table and the label need the first machine to be still current after
  // the second was added.
  ASSERT_TRUE(c.IsCurrentMachine("10.0.0.7"));
  c.connected = 1;
  RecordingLink::Clear();
  const std::uint8_t link1[32] = {1};
  c.SendCommand(CMD_LINK_INPUT, link1, "10.0.0.8");
  // No payload is needed, as this layout is filled from the state of the target machine.
  c.SendCommand(CMD_OUTPUT_BACKGROUNDS, nullptr, "10.0.0.8");
  c.SendCommand(CMD_OUTPUT_BACKGROUNDS, nullptr, "10.0.0.99");
  // Byte 0 selects label 2, whose text comes from the context and not from the payload. Byte 1
  // travels to the end of the frame, as byte 31.
  const std::uint8_t label2[32] = {2, 0xAA};
  c.SendCommand(CMD_MV_LABEL, label2, "10.0.0.8");
  sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].bytes, Filler({{0, 1}, {1, 4}, {2, 5}, {3, 6}, {4, 8}}));
  EXPECT_EQ(sent[0].target, "10.0.0.8");
  EXPECT_EQ(sent[1].bytes[0], 3) << "background slot of the target's edited block";
  EXPECT_EQ(sent[1].bytes[1], 0x22);
  EXPECT_EQ(sent[2].bytes, Filler({})) << "a target no machine has";
  EXPECT_EQ(sent[2].target, "10.0.0.99");
  EXPECT_EQ(sent[3].bytes[0], 2);
  // The text starts at byte 9, one byte for each of these characters, and a zero follows it.
  EXPECT_EQ(sent[3].bytes[9], 'a');
  EXPECT_EQ(sent[3].bytes[10], 'b');
  EXPECT_EQ(sent[3].bytes[11], 0);
  EXPECT_EQ(sent[3].bytes[31], 0xAA);
}

// Every sender says what became of its frame; refusals name their reason.
TEST_F(SenderTest, SendersReportWhatBecameOfTheirFrame) {
  CSystemContext& c = GetSystemContext();
  // Byte 0 is the layer number, and 99 lies far beyond the last layer, 15.
  std::uint8_t layer99[32] = {99};
  // Belongs to no machine: SendSection takes its data from the caller, while SendStateSection
  // needs a current machine.
  MachineState other;
  struct Case {
    const char* what;
    std::function<SendResult()> send;
    SendResult want;
  };
  // The lambdas run in the loop after the table, so each table is tried under the connection and
  // machines set up just before it.
  const Case before[] = {
      {"take without a connection", [&] { return c.SendCommand(CMD_TAKE, kZero); }, SendResult::NotConnected},
      {"section without a connection", [&] { return c.SendStateSection(SEC_MAIN_BLOCK_0); }, SendResult::NotConnected},
      {"search without a connection", [&] { return c.SendCommand(CMD_SEARCH, kZero); }, SendResult::Sent},
  };
  for (const Case& k : before) EXPECT_EQ(k.send(), k.want) << k.what;
  c.connected = 1;
  // The connection is checked ahead of the machine: the same take that reported NotConnected
  // above, also without a machine, now reports NoMachine.
  const Case noMachine[] = {
      {"layer without a machine", [&] { return c.SendCommand(CMD_MAIN_LAYER_0, kZero); }, SendResult::NoMachine},
      {"take without a machine", [&] { return c.SendCommand(CMD_TAKE, kZero); }, SendResult::NoMachine},
      {"section without a machine", [&] { return c.SendStateSection(SEC_MAIN_BLOCK_0); }, SendResult::NoMachine},
      {"section to a target", [&] { return c.SendSection(SEC_EFFECTS, other, "10.0.0.9"); }, SendResult::Sent},
      {"keyboard code to the keyboard", [&] { return c.SendCommand(CMD_PRESET_PAGE, kZero); }, SendResult::Sent},
  };
  for (const Case& k : noMachine) EXPECT_EQ(k.send(), k.want) << k.what;
  AddMachine("10.0.0.7", 7);
  EXPECT_EQ(c.SendCommand(CMD_MAIN_LAYER_0, layer99), SendResult::BadIndex);
  EXPECT_EQ(c.SendCommand(CMD_MAIN_LAYER_0, kZero), SendResult::Sent);
  // Both port functions now fail with -1. This comes last because no later call in the test could
  // be sent.
  ActiveLinkPort().sendCommand = [](std::uint16_t, const std::uint8_t*, const char*) { return -1; };
  ActiveLinkPort().sendSection = [](std::uint8_t, const void*, const char*) { return -1; };
  EXPECT_EQ(c.SendCommand(CMD_MAIN_LAYER_0, kZero), SendResult::LinkFailure);
  EXPECT_EQ(c.SendStateSection(SEC_MAIN_BLOCK_0), SendResult::LinkFailure);
}

#ifndef NDEBUG
// Debug builds stop a sender called off the application's thread.
void SendFromAWorker() {
  // Static, because QCoreApplication keeps using argc and argv for as long as it exists, and the
  // object made here is not deleted.
  static int argc = 1;
  static char name[] = "ui_thread";
  static char* argv[] = {name, nullptr};
  // Created on the calling thread, so that the worker below is certain to be a different one from
  // the application's.
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  std::thread worker([] { GetSystemContext().SendCommand(CMD_SEARCH, kZero); });
  worker.join();
}

TEST(UiThreadDeathTest, SendCommandOffTheApplicationThreadStops) {
  // In this style the child process starts the test program afresh instead of going on from a
  // fork, which matters for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The text has to match what the child writes to its error output, so a crash for some other
  // reason does not pass.
  EXPECT_DEATH(SendFromAWorker(), "UI thread");
}
#endif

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
  const auto sent = RecordingLink::Of(Sent::Section);
  // Of the five calls, two leave: the one with an explicit target and the one made after a current
  // machine was added.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "10.0.0.9");
  EXPECT_EQ(sent[1].code, SEC_MAIN_BLOCK_0);
  EXPECT_EQ(sent[1].target, "10.0.0.7");
}

TEST_F(SenderTest, FirstLampMasks) {
  CSystemContext& c = GetSystemContext();
  auto bits = [](std::initializer_list<int> keys) {
    std::vector<std::uint8_t> m(32, 0);
    // Key k is bit k % 8 of byte k / 8: key 33 is bit 1 of byte 4, and keys 175 and 176 fall into
    // bytes 21 and 22. The 32 bytes cover 256 keys.
    for (int k : keys) m[k / 8] |= 1 << (k % 8);
    return m;
  };
  const std::vector<std::uint8_t> all(32, 0xFF), none(32, 0);
  for (int mode : {0, 2}) {
    RecordingLink::Clear();
    c.presetKeyMode = mode;
    c.SendPanelLedMasks();
    const auto panel = RecordingLink::Of(Sent::Panel);
    ASSERT_EQ(panel.size(), 9u);
    // The order counts, as the masks are compared by position. The two modes differ only in mask
    // 189, where mode 2 sets key 33.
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
  // The same nine codes as for the panel, but with 189 and 192 sent first.
  const int codes[9] = {189, 192, 183, 182, 186, 185, 184, 187, 188};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(usb[i].code, codes[i]);
  // Position 5 is mask 185, which marks keys 11 and 12 here where the panel has 175 and 176.
  EXPECT_EQ(usb[5].bytes, bits({11, 12}));
  EXPECT_EQ(usb[2].bytes, all);
}

TEST_F(SenderTest, InquiryOfTheCurrentMachine) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  m.state.inputs[3].IPBOARDSLOT = 42;  // replaced by the default state
  c.connected = 1;
  // Set to a non-zero value, so the zero expected later can only come from the inquiry.
  c.outputBoardCount = 3;
  // The connect frame carries this address as four octets, which tells the device about the host
  // and not about the machine itself.
  c.hostAdapterIp = QStringLiteral("10.0.0.1");
  c.ConnectCurrentMachine();
  auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].code, CMD_CONNECT);
  EXPECT_EQ(sent[0].bytes, Filler({{0, 10}, {1, 0}, {2, 0}, {3, 1}}));
  EXPECT_EQ(sent[1].code, CMD_SELECTION_CHANGED);
  EXPECT_EQ(sent[2].code, CMD_QUERY_STATE);
  EXPECT_EQ(sent[2].target, "10.0.0.7");
  // The inquiry takes the connection back, so commands such as the take are refused until it is
  // set again.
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
  // A bad host address costs only the connect frame; the selection change and the query still
  // leave.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_SELECTION_CHANGED);
}

TEST_F(SenderTest, OtherMachinesAreQueriedOnce200MsApartWithoutBlocking) {
  int argc = 0;
  QCoreApplication* app = QCoreApplication::instance();
  std::unique_ptr<QCoreApplication> own;
  // Qt allows one application object per process, so one is made only if none exists, and own
  // destroys it when the test ends.
  if (!app) own = std::make_unique<QCoreApplication>(argc, nullptr), app = own.get();
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.2", 2);  // current
  AddMachine("10.0.0.1", 1);
  AddMachine("10.0.0.3", 3);
  // Marks the current machine by its address, so the result does not depend on the order of the
  // list.
  for (MachineRecord& m : c.machines) m.current = std::strcmp(m.ipText, "10.0.0.2") == 0;
  RecordingLink::Clear();
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(c.QueryOtherMachines());
  EXPECT_LT(clock.elapsed(), 200) << "the caller does not sleep (one pacing step is 200 ms)";
  // Called while the first round is still pending; it must not line up the same machines a second
  // time.
  c.QueryOtherMachines();
  ASSERT_TRUE(WaitUntil([] { return RecordingLink::Commands().size() >= 1; }, 2000));
  c.otherInputsNumbered = 1;  // the first machine's inputs arrived and were numbered
  ASSERT_TRUE(WaitUntil([] { return RecordingLink::Commands().size() >= 2; }, 2000));
  EXPECT_EQ(c.otherInputsNumbered, 0) << "each queried machine gets its inputs numbered";
  const auto sent = RecordingLink::Commands();
  EXPECT_EQ(sent[0].target, "10.0.0.1");
  EXPECT_EQ(sent[1].target, "10.0.0.3");
  EXPECT_EQ(sent[0].bytes, Filler({}));
  // A coarse Qt timer may fire 5 percent early, which for 200 ms is 10 ms; the bound of 190 allows
  // for that.
  EXPECT_GE(clock.elapsed(), 190);
  // A condition that never holds makes this 300 ms of event processing, longer than one pacing
  // step, so a surplus query would have time to appear.
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(RecordingLink::Commands().size(), 2u) << "a second call sends nothing";
}

TEST_F(SenderTest, IsCurrentMachineIgnoresCase) {
  CSystemContext& c = GetSystemContext();
  // Letters are used because digits have no case to ignore.
  AddMachine("fe.a.b.c", 1);
  AddMachine("10.0.0.3", 3);
  EXPECT_TRUE(c.IsCurrentMachine("FE.A.B.C"));
  EXPECT_FALSE(c.IsCurrentMachine("10.0.0.3"));
  // A null address is answered with false and matches no machine, not even when one is current.
  EXPECT_FALSE(c.IsCurrentMachine(nullptr));
}

}  // namespace
}  // namespace zeb::test
