// One table per callback family: event id -> record bytes -> what is stored
// and what is posted. Fixture bytes differ from each other and from their
// neighbours, so a field read from the wrong offset shows.
#include <cstring>
#include <functional>
#include <set>

#include "core/device/command_codes.h"
#include "core/device/value_answers.h"
#include "core/panel/panel_keys.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

using Posts = std::vector<std::pair<int, int>>;
using Bytes = std::vector<std::uint8_t>;

// n bytes 0x40, 0x47, 0x4E, ... (distinct for n <= 36), with some set by hand.
Bytes Pattern(std::size_t n, std::map<int, int> set = {}) {
  // The cast wraps past 255: byte 27 is 0xFD and byte 28 is 0x04. Since 7 is odd, values do not
  // repeat within 256 bytes, so the longer records used below stay distinct too, apart from bytes
  // set by hand.
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(0x40 + 7 * i);
  // Runs after the fill so that the hand-set bytes win. Each index must lie below n, as the
  // subscript is not checked.
  for (auto [i, v] : set) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
  return b;
}

class CallbackFamilies : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    AddMachine("10.0.0.1", 1);
    AddMachine("10.0.0.2", 2);
    CSystemContext& c = GetSystemContext();
    // Runs after both machines are added, because the pointers refer to elements of c.machines.
    // The conditional picks which member pointer is assigned.
    for (MachineRecord& m : c.machines) (m.current ? current_ : other_) = &m;
    ASSERT_EQ(current_->current, 1);
    for (MachineRecord* m : {current_, other_}) {
      // Slot and index 255 mean no board, so of all the inputs just 4, 5 and 7, filled in below,
      // can be found by slot and index.
      for (InputRecord& in : m->state.inputs) in = InputRecord{}, in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
      // Inputs 4 and 5 share slot 3 and differ in index alone. A lookup that compared the slot
      // only would stop at input 4, while the timing and VGA records address input 5 with the
      // bytes 3, 1.
      InputRecord& a = m->state.inputs[4];
      a.IPBOARDSLOT = 3, a.IPBOARDINDEX = 0, a.IPBOARDID = 4;
      InputRecord& b = m->state.inputs[5];
      b.IPBOARDSLOT = 3, b.IPBOARDINDEX = 1, b.IPBOARDID = 5;
      // The 4K input, alone in slot 6. Its four parts get the numbers 9, 8, 7 and 6, which the
      // parts record does not contain at those places, so the test can see that they survive.
      InputRecord& k = m->state.inputs[7];
      k.IPBOARDSLOT = 6, k.IPBOARDINDEX = 0, k.IPBOARDID = 7, k.IPBOARDTYPE = kInputType4K;
      for (int j = 0; j < 4; ++j) k.preCrop[j].partNumber = static_cast<std::uint8_t>(9 - j);
    }
  }
  int Fire(std::uint16_t id, const Bytes& b, const char* ip = "10.0.0.1", int index = 0) {
    // Qualified because this member hides the free function of the same name. A null ip makes an
    // event without a source.
    return zeb::test::Fire(Event(id, b.data(), static_cast<std::uint32_t>(b.size()), ip, index));
  }
  static const std::uint8_t* Raw(const void* p) { return static_cast<const std::uint8_t*>(p); }
  // Copies n bytes of an object's memory, so that a struct can be compared with a record as a
  // whole. The n bytes must lie within the object that p points into.
  static Bytes RawBytes(const void* p, std::size_t n) { return Bytes(Raw(p), Raw(p) + n); }

  MachineRecord* current_ = nullptr;
  MachineRecord* other_ = nullptr;
};

// ---- Records ------------------------------------------------------------------------

TEST_F(CallbackFamilies, RecordsStoreTheirBytesAndPostByTheirRule) {
  CSystemContext& c = GetSystemContext();
  // One record and its effect. `check` runs after the event is fired, and `posts` is the exact
  // list of window events in order; an empty list demands that nothing is posted.
  struct Case {
    const char* what;
    std::uint16_t id;
    Bytes bytes;
    const char* ip;
    std::function<void()> check;
    Posts posts;
  };
  // Byte 8 is the opposite of bytes 0, 7 and 9 in both status records, so an AUX block read from
  // one of those would show. Byte 28 is stored and also becomes the posted value.
  const Bytes status1 = Pattern(32, {{0, 0}, {7, 0}, {8, 1}, {9, 0}, {28, 0x5C}});
  const Bytes status2 = Pattern(32, {{0, 1}, {7, 1}, {8, 0}, {9, 1}, {10, 0}, {28, 0x11}});
  // The first two bytes, 3 and 1, are the slot and index that lead to input 5. The VGA record
  // below is addressed the same way.
  const Bytes timing = Pattern(34, {{0, 3}, {1, 1}});
  // Four parts of 14 bytes. Byte 0 is 6, the slot of the 4K input.
  Bytes parts = Pattern(56, {{0, 6}});
  const Bytes vga = Pattern(20, {{0, 3}, {1, 1}});
  const Bytes slotMasks = Pattern(8);
  const Case cases[] = {
      {"status, toggle A off, AUX block 1, toggle B off", EVT_STATUS, status1, "10.0.0.1",
       [&] {
         // The unary plus turns the small field into an int, so a failure prints a number instead
         // of a character.
         EXPECT_EQ(+current_->state.mainProgramBlock, 0);
         EXPECT_EQ(+current_->state.auxProgramBlock, 1);
         EXPECT_EQ(+current_->state.statusByte28, 0x5C);
         // Bytes 10 to 15 of the record, here 0x86 to 0xA9, land in effectStatus unchanged.
         EXPECT_EQ(RawBytes(current_->state.effectStatus, 6), Bytes(status1.begin() + 10, status1.begin() + 16));
         EXPECT_EQ(c.panelToggleA, 0);
         EXPECT_EQ(c.panelToggleB, 0);
       },
       {{EVT_STATUS, 0x5C}}},
      {"status, toggle A on, AUX block 0, toggle B on", EVT_STATUS, status2, "10.0.0.1",
       [&] {
         EXPECT_EQ(+current_->state.mainProgramBlock, 1);
         EXPECT_EQ(+current_->state.auxProgramBlock, 0);
         EXPECT_EQ(c.panelToggleA, 1);
         EXPECT_EQ(c.panelToggleB, 1);
         // Toggle B has to reach the lamp of its key as well as the flag.
         EXPECT_EQ(+c.keys[kKeyToggleB].lampB, 1);
       },
       {{EVT_STATUS, 0x11}}},
      {"status of another machine: its state only", EVT_STATUS, status1, "10.0.0.2",
       [&] {
         EXPECT_EQ(+other_->state.auxProgramBlock, 1);
         // Still 0 from the previous case, while this record carries 1. The cases build on each
         // other's state, so their order matters.
         EXPECT_EQ(+current_->state.auxProgramBlock, 0);
         EXPECT_EQ(c.panelToggleB, 1) << "left as the current machine's status set it";
       },
       {}},
      {"main page bytes", EVT_MAIN_PAGE_BYTES, {0x21, 1, 0x23}, "10.0.0.1",
       [&] {
         // Byte 0 goes to A and byte 2 to B. The middle byte must be 1 for the record to be taken
         // at all, which the next case shows with a 2.
         EXPECT_EQ(c.mainPageByteA, 0x21);
         EXPECT_EQ(c.mainPageByteB, 0x23);
       },
       {{EVT_MAIN_PAGE_BYTES, 0}}},
      {"main page bytes without the 1 in the middle", EVT_MAIN_PAGE_BYTES, {0x31, 2, 0x33}, "10.0.0.1",
       [&] { EXPECT_EQ(c.mainPageByteA, 0x21) << "left as it was"; }, {}},
      {"input timing to the input with its slot and index", EVT_INPUT_TIMING, timing, "10.0.0.1",
       [&] {
         // The record lies in the input as it came, 34 bytes from offset 32, with its leading slot
         // and index included.
         EXPECT_EQ(RawBytes(Raw(&current_->state.inputs[5]) + 32, 34), timing);
         EXPECT_EQ(+current_->state.inputs[4].IPBOARDEDIDSLOT, 0) << "the input with the other index";
       },
       {{EVT_INPUT_TIMING, 0}}},
      {"input parts of the 4K input, part numbers kept", EVT_INPUT_PARTS, parts, "10.0.0.1",
       [&] {
         const InputRecord& in = current_->state.inputs[7];
         for (int j = 0; j < 4; ++j) {
           // Part j starts at byte 14 * j, and its second byte is the part number. For part 1 the
           // record has 0xA9 there (byte 15), but the input must keep its own 8; the other 13
           // bytes are taken over.
           Bytes want(parts.begin() + 14 * j, parts.begin() + 14 * j + 14);
           want[1] = static_cast<std::uint8_t>(9 - j);
           EXPECT_EQ(RawBytes(&in.preCrop[j], 14), want) << "part " << j;
         }
       },
       {{EVT_INPUT_PARTS, 7}}},
      {"VGA adjustment", EVT_INPUT_VGA, vga, "10.0.0.1",
       [&] {
         EXPECT_EQ(RawBytes(current_->state.inputs[5].vgaAdjust, 20), vga);
         EXPECT_EQ(+current_->state.inputs[4].vgaAdjust[0], 0);
       },
       {{EVT_INPUT_VGA, 0}}},
      {"background slot masks", EVT_BKG_SLOTS, slotMasks, "10.0.0.1",
       [&] { EXPECT_EQ(RawBytes(current_->state.bkgSlotMasks, 8), slotMasks); }, {{EVT_BKG_SLOTS, 0}}},
      {"background slot masks of another machine", EVT_BKG_SLOTS, slotMasks, "10.0.0.2",
       [&] { EXPECT_EQ(RawBytes(other_->state.bkgSlotMasks, 8), slotMasks); }, {}},
      {"reserved 64: its last byte", EVT_RESERVED_64, {1, 2, 0x33}, nullptr, [] {}, {{EVT_RESERVED_64, 0x33}}},
      {"media server state: its last byte", EVT_MEDIA_SERVER_STATE, {0x44, 0x45}, nullptr, [] {},
       {{EVT_MEDIA_SERVER_STATE, 0x45}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Only the posted events are cleared between cases. Machine state and panel flags carry over,
    // and the "left as it was" checks rely on that.
    window.events.clear();
    Fire(k.id, k.bytes, k.ip);
    k.check();
    EXPECT_EQ(window.events, k.posts);
  }
}

TEST_F(CallbackFamilies, PreviewStateSwitchesThePreviewAndUnlocksThePanel) {
  CSystemContext& c = GetSystemContext();
  // Locked beforehand, so that the unlocking done by the "on" event can be seen.
  c.panelLocked = 1;
  Fire(EVT_PREVIEW_STATE, {1});
  EXPECT_EQ(c.previewOn, 1);
  EXPECT_EQ(c.panelLocked, 0);
  Fire(EVT_PREVIEW_STATE, {0});
  EXPECT_EQ(c.previewOn, 0);
  // Switching off pauses every channel, which reports the off state itself,
  // and then the switch reports it once more.
  EXPECT_EQ(window.events, (Posts{{EVT_PREVIEW_STATE, 1}, {EVT_PREVIEW_STATE, 0}, {EVT_PREVIEW_STATE, 0}}));
}

TEST_F(CallbackFamilies, PreviewStateIsTakenOnlyFromTheCurrentMachineOrItsVideoBoard) {
  CSystemContext& c = GetSystemContext();
  // Each machine gets a video board address of its own, so the test can tell a known board from
  // the board of the current machine.
  std::strcpy(current_->videoBoardIpText, "10.0.1.1");
  std::strcpy(other_->videoBoardIpText, "10.0.1.2");
  const struct {
    const char* what;
    const char* ip;
    bool taken;
  } cases[] = {
      {"the current machine", "10.0.0.1", true},
      {"its video board", "10.0.1.1", true},
      {"another known machine", "10.0.0.2", false},
      {"that machine's video board", "10.0.1.2", false},
      {"no source", nullptr, false},
  };
  for (const auto& k : cases) {
    // Each round starts with the preview switched on by the current machine. An "off" that is
    // ignored then leaves 1 and one that is taken leaves 0.
    Fire(EVT_PREVIEW_STATE, {1}, "10.0.0.1");
    ASSERT_EQ(c.previewOn, 1);
    // Has to follow the "on" above, which clears the lock. The clearing of events comes last for
    // the same reason: that "on" posts one too.
    c.panelLocked = 1;
    window.events.clear();
    Fire(EVT_PREVIEW_STATE, {0}, k.ip);
    EXPECT_EQ(c.previewOn, k.taken ? 0 : 1) << k.what;
    EXPECT_EQ(window.events.empty(), !k.taken) << k.what;
    // An "on" from a stranger does not unlock the panel either.
    Fire(EVT_PREVIEW_STATE, {1}, k.ip);
    EXPECT_EQ(c.panelLocked, k.taken ? 0 : 1) << k.what;
  }
  c.panelLocked = 0;
}

// The ETH map arrives entry by entry; the last one (17) makes the program
// assign the channels itself: entries whose input has a signal stay on, the
// fixed entries 8 and 17 are on with no input, and every other entry takes the
// first input with a signal that no entry holds.
TEST_F(CallbackFamilies, EthMapIsReassignedAfterItsLastEntry) {
  // Inputs 0 to 3 start blank, and the loop further down takes the boards away from the rest,
  // including the three the fixture set up. The four inputs described here are then the whole
  // supply.
  for (InputRecord* in : {&current_->state.inputs[0], &current_->state.inputs[1], &current_->state.inputs[2],
                          &current_->state.inputs[3]})
    *in = InputRecord{};
  auto input = [&](int i, int slot, int index, bool signal) {
    InputRecord& in = current_->state.inputs[i];
    in.IPBOARDSLOT = static_cast<std::uint8_t>(slot), in.IPBOARDINDEX = static_cast<std::uint8_t>(index);
    // A captured size other than zero is what counts as a signal; 0 x 0 is an input with nothing
    // connected.
    in.IPBOARDCAPHACTSTD = signal ? 1920 : 0, in.IPBOARDCAPVACTSTD = signal ? 1080 : 0;
  };
  // Input 1 has no signal although an entry names it, and input 3 has a signal although no entry
  // names it. These two bring about the one replacement the test expects.
  input(0, 1, 0, true);
  input(1, 1, 1, false);
  input(2, 2, 0, true);
  input(3, 3, 0, true);
  for (int i = 4; i < MachineState::kInputs; ++i) input(i, 255, 255, false);
  struct Entry {
    int slot, index, on;
  };
  const Entry sent[18] = {{1, 0, 1}, {1, 1, 1}, {2, 0, 1}};  // the rest: no input
  // Entries 0 and 2 keep their inputs. Entry 1 loses slot 1, index 1 for want of a signal and
  // takes slot 3, index 0, the one live input left. After that the supply is empty, so the others
  // stay off except 8 and 17.
  const Entry want[18] = {{1, 0, 1},     {3, 0, 1},     {2, 0, 1},     {255, 255, 0}, {255, 255, 0}, {255, 255, 0},
                          {255, 255, 0}, {255, 255, 0}, {255, 255, 1}, {255, 255, 0}, {255, 255, 0}, {255, 255, 0},
                          {255, 255, 0}, {255, 255, 0}, {255, 255, 0}, {255, 255, 0}, {255, 255, 0}, {255, 255, 1}};
  for (int j = 0; j < 18; ++j) {
    EthEntry e{};
    const bool listed = j < 3;
    e.ETHSLOT = static_cast<std::uint8_t>(listed ? sent[j].slot : 255);
    e.ETHINDEX = static_cast<std::uint8_t>(listed ? sent[j].index : 255);
    e.ETHONOFF = 1;  // the machine's flag is not taken
    e.ETHID = static_cast<std::uint8_t>(j);
    // Differs per entry, so the check below shows that reassigning changes the input and the flag
    // but leaves the area alone.
    e.ETHAREA = static_cast<std::uint8_t>(j + 1);
    Fire(EVT_ETH_ENTRY, RawBytes(&e, sizeof e));
  }
  for (int j = 0; j < 18; ++j) {
    const EthEntry& e = current_->state.ethMap[j];
    EXPECT_EQ(e.ETHSLOT, want[j].slot) << "entry " << j;
    EXPECT_EQ(e.ETHINDEX, want[j].index) << "entry " << j;
    EXPECT_EQ(e.ETHONOFF, want[j].on) << "entry " << j;
    EXPECT_EQ(e.ETHAREA, j + 1) << "entry " << j;
  }
  // Eighteen records make one post and one command: the map is announced and sent back once, after
  // the last entry.
  EXPECT_EQ(window.events, (Posts{{EVT_ETH_ENTRY, 0}}));
  const auto commands = RecordingLink::Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].code, CMD_ETH_MAP);
}

// ---- Discovery ------------------------------------------------------------------------

TEST_F(CallbackFamilies, AnswersPostZeroThenTheListNeverOne) {
  CSystemContext& c = GetSystemContext();
  const std::uint8_t mac1[6] = {2, 0, 0, 0, 0, 1}, mac2[6] = {2, 0, 0, 0, 0, 2}, mac3[6] = {2, 0, 0, 0, 0, 3};
  struct Case {
    const char* what;
    std::uint16_t id;
    const std::uint8_t* mac;
    const char* ip;
    bool locked;
    Posts posts;
    // The number of known machines after the case. It accumulates over the table, and only the
    // last case, with an unknown address, raises it to 3.
    std::size_t machines;
  };
  const Case cases[] = {
      {"query answer of the current machine", EVT_QUERY_ANSWER, mac1, "10.0.0.1", false,
       {{EVT_SEARCH_ANSWER, 0}, {EVT_MACHINE_LIST, 0}}, 2},
      {"the same while locked", EVT_QUERY_ANSWER, mac1, "10.0.0.1", true, {{EVT_MACHINE_LIST, 0}}, 2},
      {"query answer of another machine", EVT_QUERY_ANSWER, mac2, "10.0.0.2", false, {{EVT_MACHINE_LIST, 0}}, 2},
      {"search answer of the current machine", EVT_SEARCH_ANSWER, mac1, "10.0.0.1", false,
       {{EVT_SEARCH_ANSWER, 0}, {EVT_MACHINE_LIST, 0}}, 2},
      {"search answer of a new machine", EVT_SEARCH_ANSWER, mac3, "10.0.0.3", false, {{EVT_MACHINE_LIST, 0}}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The lock decides whether an answer of the current machine posts EVT_SEARCH_ANSWER before the
    // list. A query answer posts that id too, not its own.
    c.panelLocked = k.locked ? 1 : 0;
    window.events.clear();
    Fire(k.id, Bytes(k.mac, k.mac + 6), k.ip);
    EXPECT_EQ(window.events, k.posts);
    EXPECT_EQ(c.machines.size(), k.machines);
  }
}

// ---- Value requests -------------------------------------------------------------------

TEST_F(CallbackFamilies, ValueRequestsAnswerTheirOwnFlag) {
  CSystemContext& c = GetSystemContext();
  struct Case {
    std::uint16_t id;
    std::function<void()> set;
    Bytes reply;
  };
  const Case cases[] = {
      {EVT_GET_PANEL_LOCK, [&] { c.panelLocked = 1; }, {1}},
      {EVT_GET_UPDATE_MODE, [&] { c.updateMode = 1; }, {1}},
      {EVT_GET_SELECTION_FLAG, [&] { c.selectionChanged = 1; }, {1}},
      {EVT_GET_PANEL_READY, [&] { c.panelReady = 1; }, {1}},
      {EVT_GET_GROUP_MODE, [&] { c.groupMode = 1, c.currentGroup = 2, c.groupMembers[2][3] = 9; }, {1}},
      {EVT_GET_GROUP_MODE, [&] { c.groupMode = 1, c.currentGroup = 2; }, {0}},
      {EVT_GET_GROUP_MODE, [&] { c.groupMode = 0, c.currentGroup = 2, c.groupMembers[2][3] = 9; }, {0}},
      {EVT_GET_TAKE_FLAGS, [&] { c.mainTakeFlag = 1, c.auxTakeFlag = 0; }, {1, 0}},
      {EVT_GET_TAKE_FLAGS, [&] { c.mainTakeFlag = 0, c.auxTakeFlag = 2; }, {0, 1}},
  };
  for (const Case& k : cases) {
    // All flags are zeroed first and `set` raises just what the case needs, so a request that read
    // a neighbour's flag would answer 0 instead of 1. Group mode answers 1 only when the mode is
    // on and the current group has a member; a take flag of 2 is reported as 1.
    c.panelLocked = c.updateMode = c.selectionChanged = c.panelReady = 0;
    c.groupMode = c.currentGroup = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
    c.mainTakeFlag = c.auxTakeFlag = 0;
    k.set();
    PublishValueAnswers();  // the UI thread publishes; the poll reads only that
    // The event is kept in a local because the callback writes its answer into it.
    LinkEvent e = Event(k.id, nullptr, 0);
    DeviceCallback(k.id)(e);
    // The vector is cut at replyLength, so a reply of the wrong length fails as well.
    EXPECT_EQ(Bytes(e.reply, e.reply + e.replyLength), k.reply) << "id " << k.id;
  }
  EXPECT_TRUE(window.events.empty());
}

// ---- Firmware ----------------------------------------------------------------------------

TEST_F(CallbackFamilies, FirmwareEventsPostTheirValues) {
  CSystemContext& c = GetSystemContext();
  // `value` is what is posted with the event's own id. The two-byte records combine as twice the
  // first byte plus the second: {3, 1} gives 3 * 2 + 1 = 7 and {5, 0} gives 10. EVT_DETECT_DONE
  // posts 0 whatever its byte holds.
  struct Case {
    std::uint16_t id;
    Bytes bytes;
    int value;
  };
  const Case cases[] = {
      {EVT_FW_ERASE_RESULT, {3, 1}, 7},    {EVT_USB_FW_ERASE_RESULT, {0x42}, 0x42},
      {EVT_FW_BLOCK_ACK, {5, 0}, 10},      {EVT_USB_FW_BLOCK_ACK, {0x17}, 0x17},
      {EVT_DETECT_DONE, {0x66}, 0},        {EVT_DETECT_ERROR, {0x09}, 0x09},
      {EVT_USB_FW_VERSION, {0x34, 0x12}, 0},
  };
  for (const Case& k : cases) {
    window.events.clear();
    Fire(k.id, k.bytes, nullptr);
    EXPECT_EQ(window.events, (Posts{{k.id, k.value}})) << "id " << k.id;
  }
  // The keyboard version is stored rather than posted, low byte first: 0x34, 0x12 becomes 0x1234.
  EXPECT_EQ(c.usbKeyboardVersion, 0x1234);
}

// A version answer of a stopped device (byte 2 = 0) starts it with its own
// run command: device 0 the first display, 1 the second, 2 the keyboard.
TEST_F(CallbackFamilies, FirmwareVersionStartsTheDeviceThatAnswered) {
  CSystemContext& c = GetSystemContext();
  struct Case {
    int device;
    int runCode;
  };
  for (const Case& k : {Case{0, 53}, Case{1, 54}, Case{2, 55}}) {
    // The recorded commands are cleared per device, since exactly one command is expected from
    // each answer.
    RecordingLink::Clear();
    window.events.clear();
    // Byte 0 is the device, byte 2 the running flag, bytes 3 and 4 the version with its low byte
    // first. Device 2 sends 0x23, 0x03 and is stored as 0x0323.
    Fire(EVT_FW_VERSION, {static_cast<std::uint8_t>(k.device), 0x70, 0, static_cast<std::uint8_t>(0x21 + k.device), 0x03},
         nullptr);
    EXPECT_EQ(c.firmwareVersions[k.device], 0x0321 + k.device);
    const auto sent = RecordingLink::Commands();
    ASSERT_EQ(sent.size(), 1u) << "device " << k.device;
    EXPECT_EQ(sent[0].code, k.runCode) << "device " << k.device;
    EXPECT_EQ(sent[0].bytes[0], 1);
    // A stopped device gets its run command and no post; the running device below gets the
    // reverse, a post and no command.
    EXPECT_TRUE(window.events.empty());
  }
  RecordingLink::Clear();
  Fire(EVT_FW_VERSION, {1, 0x70, 1, 0x44, 0x05}, nullptr);
  EXPECT_EQ(c.firmwareVersions[1], 0x0544);
  EXPECT_TRUE(RecordingLink::Commands().empty()) << "a running device is left alone";
  EXPECT_EQ(window.events, (Posts{{EVT_FW_VERSION, 0}}));
}

// ---- Keyboards: lamps that follow the panel flags ------------------------------------------

TEST_F(CallbackFamilies, EachPanelFlagLightsItsOwnKeys) {
  CSystemContext& c = GetSystemContext();
  struct Case {
    const char* what;
    std::function<void()> set;
    std::set<int> keys;  // written by hand: control keys and 177 + USB key
  };
  const Case cases[] = {
      {"ready", [&] { c.SetPanelReady(true); }, {139, 143, 144, 177 + 76, 177 + 77, 177 + 78}},
      {"locked", [&] { c.SetPanelLocked(true); }, {137, 177 + 10}},
      {"transition toggle", [&] { c.SetTransitionToggle(true); }, {138}},
      {"toggle A", [&] { c.SetPanelToggleA(true); }, {140, 177 + 73}},
      {"toggle B", [&] { c.SetPanelToggleB(true); }, {141, 177 + 74}},
  };
  for (const Case& k : cases) {
    // Blank records clear the `changed` marks, so the scan below sees the work of this one setter.
    for (KeyRecord& key : c.keys) key = KeyRecord{};
    c.panelReady = c.panelLocked = c.transitionToggle = c.panelToggleA = c.panelToggleB = 0;
    k.set();
    std::set<int> lit;
    // Scans the whole key table instead of the expected keys, so a lamp lit by mistake fails the
    // comparison just as a missing one does.
    for (int i = 0; i < CSystemContext::kKeys; ++i)
      if (c.keys[i].changed) {
        lit.insert(i);
        EXPECT_EQ(+c.keys[i].lampB, 1) << k.what << " key " << i;
      }
    EXPECT_EQ(lit, k.keys) << k.what;
  }
}

TEST_F(CallbackFamilies, HeartbeatTransitionByteLightsTheTransitionKey) {
  CSystemContext& c = GetSystemContext();
  // Byte 25 is 1 between zeros, and the second heartbeat turns this round. Reading a neighbouring
  // byte would give the wrong toggle both times.
  Bytes hb = Pattern(32, {{23, 0}, {24, 0}, {25, 1}, {26, 0}});
  Fire(EVT_HEARTBEAT, hb);
  EXPECT_EQ(c.transitionToggle, 1);
  EXPECT_EQ(+c.keys[138].lampB, 1);
  hb[25] = 0, hb[24] = 1, hb[26] = 1;
  Fire(EVT_HEARTBEAT, hb);
  EXPECT_EQ(c.transitionToggle, 0) << "read from byte 25 only";
  EXPECT_EQ(+current_->state.auxProgramBlock, 1);
}

TEST_F(CallbackFamilies, EachGroupLightsItsOwnGroupKey) {
  CSystemContext& c = GetSystemContext();
  // Even groups run from key 125 and odd ones from 134: group 3 is 134 + 1 = 135.
  const int keyOfGroup[6] = {125, 134, 126, 135, 127, 136};  // by hand
  for (int g = 0; g < 6; ++g) {
    for (KeyRecord& key : c.keys) key = KeyRecord{};
    // Emptied each round, so the current group is the one group with a member and the five other
    // keys have to stay dark.
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
    c.currentGroup = g;
    c.groupMembers[g][0] = 5;
    c.SetGroupKeyLeds(true);
    for (int k : keyOfGroup) EXPECT_EQ(+c.keys[k].lampB, k == keyOfGroup[g] ? 1 : 0) << "group " << g << " key " << k;
  }
}

}  // namespace
}  // namespace zeb::test
