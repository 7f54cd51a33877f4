// Discovery and the record parsers: places, completion rules, range checks.
#include "core/device/command_codes.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

using ParserTest = DeviceTest;

// A machine found again under the same MAC address keeps its record, even when its IP text has
// changed.
const std::uint8_t kMacA[6] = {2, 0, 0, 0, 0, 1};
const std::uint8_t kMacB[6] = {2, 0, 0, 0, 0, 2};

TEST_F(ParserTest, DiscoveryNumbersSortsAndRefreshes) {
  CSystemContext& c = GetSystemContext();
  EXPECT_TRUE(c.OnMachineFound("127.0.0.7", kMacA, "127.0.1.7"));
  ASSERT_EQ(c.machines.size(), 1u);
  EXPECT_EQ(c.machines[0].number, 0);
  EXPECT_EQ(c.machines[0].watchdogTimerId, 3005u);
  EXPECT_EQ(c.machines[0].current, 1);
  EXPECT_EQ(c.machines[0].online, 1);
  EXPECT_STREQ(c.machines[0].videoBoardIpText, "127.0.1.7");
  EXPECT_TRUE(c.machines[0].displayName.isEmpty());

  EXPECT_FALSE(c.OnMachineFound("127.0.0.10", kMacB, nullptr));
  ASSERT_EQ(c.machines.size(), 2u);
  EXPECT_STREQ(c.machines[0].ipText, "127.0.0.10") << "text order: .10 before .7";
  // The number follows the order of discovery, not the place in the list: the machine found second
  // gets number 1 and timer 3005 + 1 = 3006, although it now stands first.
  EXPECT_EQ(c.machines[0].number, 1);
  EXPECT_EQ(c.machines[0].watchdogTimerId, 3006u);
  EXPECT_EQ(c.machines[0].current, 0);

  // Device information names the machine and sets the expected inputs.
  BoardInfoRecord info{};
  info.infoKind = 0;
  // The leading hex digit selects the model: 8 gives K8 and 40 inputs, 6 gives K6 and 28. The
  // suffix is the number plus one, so number 0 becomes K8-1 and number 1 becomes K6-2.
  info.infoVersionA = 0x8123;
  c.StoreBoardInfo(info, "127.0.0.7");
  EXPECT_EQ(c.machines[1].displayName, QStringLiteral("K8-1"));
  EXPECT_EQ(c.expectedInputCount, 40);
  info.infoVersionA = 0x6123;
  c.StoreBoardInfo(info, "127.0.0.10");
  EXPECT_EQ(c.machines[0].displayName, QStringLiteral("K6-2"));
  EXPECT_EQ(c.expectedInputCount, 28);
  info.infoVersionA = 0x7123;
  c.StoreBoardInfo(info, "127.0.0.10");
  EXPECT_EQ(c.expectedInputCount, 28) << "model 7 leaves the count";

  // The current machine answers from a new address: same record, new text, queried again.
  c.machines[1].queried = 0;
  EXPECT_TRUE(c.OnMachineFound("127.0.0.8", kMacA, nullptr));
  EXPECT_EQ(c.machines.size(), 2u);
  // Fetched as the current record, so the checks do not rest on its index after the address
  // change.
  MachineRecord* cur = c.GetCurrentRecord();
  ASSERT_NE(cur, nullptr);
  EXPECT_STREQ(cur->ipText, "127.0.0.8");
  EXPECT_EQ(cur->number, 0);
  EXPECT_EQ(cur->queried, 1);
}

TEST_F(ParserTest, OverlongIpTextIsCutAndTerminated) {
  CSystemContext& c = GetSystemContext();
  c.OnMachineFound("127.000.000.0071234", kMacA, "1234567890123456789");
  // Fifteen characters are the longest dotted IPv4 text, as in 255.255.255.255. Both inputs have
  // 19, and without a terminator strlen would run on past the field.
  EXPECT_EQ(std::strlen(c.machines[0].ipText), 15u);
  EXPECT_EQ(std::strlen(c.machines[0].videoBoardIpText), 15u);
}

TEST_F(ParserTest, QueryAnswerKeepsQueriedOfANonCurrentMachine) {
  CSystemContext& c = GetSystemContext();
  c.OnMachineFound("127.0.0.7", kMacA, nullptr);
  c.OnMachineFound("127.0.0.9", kMacB, nullptr);
  // The text ending in .9 sorts after .7, so index 1 is the second machine, which is not the
  // current one.
  MachineRecord& other = c.machines[1];
  other.queried = 1;  // its query went out
  // The known address must leave the flag alone, or each announcement would make the machine look
  // as if it had not been asked yet.
  EXPECT_FALSE(c.OnMachineAnnounced("127.0.0.9", kMacB, nullptr));
  EXPECT_EQ(other.queried, 1);
  EXPECT_FALSE(c.OnMachineAnnounced("127.0.0.11", kMacB, nullptr));
  EXPECT_EQ(other.queried, 0) << "a new address is asked again";
}

TEST_F(ParserTest, OutputSetCompletesAtTheNumberOfAnsweringBoards) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  // Three answering boards in slots 1 to 3. Their count is what StoreMainOutput0 later compares
  // its record count with.
  for (int i = 0; i < 3; ++i) {
    BoardSlot b{};
    b.OPBOARDSLOT = static_cast<std::uint8_t>(i + 1);
    b.OPBOARDINDEX = 0;
    b.OPBOARDTYPE = 1;
    b.OPBOARDACKED = 1;
    b.OPBOARDID = static_cast<std::uint8_t>(i);
    c.StoreBoardSlot(b, "10.0.0.7");
  }
  EXPECT_EQ(c.outputBoardCount, 3);
  OutputRecord o{};
  o.OPBOARDSLOT = 9;  // no such board
  // A record finds its board by slot. One without a board is neither stored nor counted, so it
  // cannot complete a set too early.
  EXPECT_FALSE(c.StoreMainOutput0(o, "10.0.0.7"));
  EXPECT_EQ(c.outputRecordCounts[0], 0);
  bool results[4];
  for (int i = 0; i < 4; ++i) {
    // The slots run 1, 2, 3, 1: the third record completes the set and the fourth opens the next
    // one. OUTPUTHS runs from 100 to 103, so each stored value tells which record wrote it.
    o.OPBOARDSLOT = static_cast<std::uint8_t>(i % 3 + 1);
    o.OUTPUTHS = 100 + i;
    results[i] = c.StoreMainOutput0(o, "10.0.0.7");
  }
  EXPECT_FALSE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_TRUE(results[2]);
  EXPECT_FALSE(results[3]) << "a new count starts";
  EXPECT_EQ(int(m.state.mainBlocks[0].outputs[1].OUTPUTHS), 101);
  // Slot 1 leads to output 0, written first with 100 and then again by the fourth record with 103.
  EXPECT_EQ(int(m.state.mainBlocks[0].outputs[0].OUTPUTHS), 103);
}

TEST_F(ParserTest, PlacesOutOfRangeStoreNothing) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  const MachineState before = m.state;
  LayerRecord layer{};
  layer.VSKEY = 9;
  // Layers run from 0 to 15, so 16 and -1 lie just outside on either side. The calls below go past
  // the end in the same way, for example ETHID 18 where the last entry is 17.
  c.StoreMainLayer0(layer, "10.0.0.7", 16);
  c.StoreAuxLayer1(layer, "10.0.0.7", -1);
  std::uint8_t key[15] = {};
  // The last of the 15 bytes carries the layer number.
  key[14] = 16;
  EXPECT_FALSE(c.StoreLayerKey(key, 0, "10.0.0.7"));
  BlendRecord blend{};
  blend.customCurve[0] = 1;
  c.StoreMainBlendCurve(blend, "10.0.0.7", 8);
  EffectRecord effect{};
  effect.effectOutput = 8;
  EXPECT_FALSE(c.StoreOutputEffect(effect, "10.0.0.7"));
  MvInputWindow mvIn{};
  mvIn.mvNumber = 10;
  EXPECT_FALSE(c.StoreMvInputWindow(mvIn, "10.0.0.7"));
  MvBusWindow bus{};
  bus.mvNumber = 5;
  std::uint8_t changed = 0;
  EXPECT_FALSE(c.StoreMvBusWindow(bus, "10.0.0.7", changed));
  OsdLabelRecord label;
  label.labelNumber = 40;
  EXPECT_FALSE(c.StoreOsdLabel(label, "10.0.0.7"));
  InputRecord in{};
  in.IPBOARDID = 40;
  c.StoreInput(in, "10.0.0.7");
  c.UpdateInput(in, "10.0.0.7");
  EthEntry eth{};
  eth.ETHID = 18;
  c.StoreEthEntry(eth, "10.0.0.7");
  BoardSlot slot{};
  slot.OPBOARDID = 12;
  c.StoreBoardSlot(slot, "10.0.0.7");
  // One comparison covers the refused calls, but only for the bytes in front of osdLabels; the
  // label call is judged by its result alone.
  EXPECT_EQ(std::memcmp(&before, &m.state, offsetof(MachineState, osdLabels)), 0);
  // A refused ETH entry must not set off the map command that entry 17 sends.
  EXPECT_TRUE(RecordingLink::Commands().empty());

  // Within range, an unknown machine stores nothing either.
  c.StoreMainLayer0(layer, "10.0.0.99", 15);
  EXPECT_EQ(m.state.mainBlocks[0].layers[15].VSKEY, before.mainBlocks[0].layers[15].VSKEY);
  // The same record with the known address does store, which shows that the address alone stopped
  // the call before.
  c.StoreMainLayer0(layer, "10.0.0.7", 15);
  EXPECT_EQ(m.state.mainBlocks[0].layers[15].VSKEY, 9);
}

TEST_F(ParserTest, LayerKeysBlendsAndBusWindows) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  std::uint8_t key[15];
  // Byte i holds 0xA0 + i, so a field's value names the byte it came from: 0xA7 is byte 7 and 0xAD
  // is byte 13, the last one before the layer number.
  for (int i = 0; i < 14; ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
  key[14] = 15;
  EXPECT_TRUE(c.StoreLayerKey(key, 1, "10.0.0.7"));
  const LayerRecord& l = m.state.mainBlocks[1].layers[15];
  EXPECT_EQ(l.VSCOLORKEYONOFF, 0xA0);
  EXPECT_EQ(l.VSCOLORKEY1ONOFF, 0xA7);
  EXPECT_EQ(l.VSB1MAX, 0xAD);
  EXPECT_EQ(l.keyLayerIndex, 15);

  BlendRecord blend{};
  blend.edges[0].edgeParam1 = 0x1234;
  blend.customCurve[15] = 0x77;
  // Differs from the incoming 0x77, so an overwritten curve would show. Curves have their own
  // call, StoreMainBlendCurve.
  m.state.mainBlocks[0].blends[3].customCurve[15] = 0x11;
  c.StoreMainBlend(blend, "10.0.0.7", 3);
  // StoreMainBlend is given no block number; the edges have to land in each main block.
  for (const DisplayBlock& d : m.state.mainBlocks) {
    EXPECT_EQ(int(d.blends[3].edges[0].edgeParam1), 0x1234);
  }
  EXPECT_EQ(m.state.mainBlocks[0].blends[3].customCurve[15], 0x11) << "the curve part is kept";

  std::uint8_t changed = 0;
  for (int n = 0; n < 4; ++n) {
    MvBusWindow w{};
    w.mvNumber = static_cast<std::uint8_t>(n);
    // Element 2 of the rectangle answers to mvWidth. With 640 on both sides the window counts as
    // unchanged, and changed stays 0 through the loop.
    m.state.mvBusWindows[n].mvSecondRect[2] = 640;
    w.mvWidth = 640;  // equal to the stored second rectangle
    w.mvX = 0;
    // Windows 0 to 3 make up the set, so the result turns true only at the fourth.
    EXPECT_EQ(c.StoreMvBusWindow(w, "10.0.0.7", changed), n == 3);
  }
  EXPECT_EQ(changed, 0);
  MvBusWindow w{};
  w.mvNumber = 0;
  // The new window differs in x, 5 against 0, and, being freshly zeroed, in width too, 0 against
  // 640.
  w.mvX = 5;
  c.StoreMvBusWindow(w, "10.0.0.7", changed);
  EXPECT_EQ(changed, 1);
}

TEST_F(ParserTest, ChangedInputKeepsTheProgramsParts) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  InputRecord& stored = m.state.inputs[4];
  // These values belong to the program. An update from the device may replace signal values such
  // as size and brightness, but not the type, the input number, the crop windows or the VGA
  // adjustment.
  stored.IPBOARDSLOT = 3, stored.IPBOARDINDEX = 1, stored.IPBOARDTYPE = 3, stored.inputNumber = 9;
  stored.preCrop[2].IPBOARD4KHS = 77;
  stored.vgaAdjust[5] = 5;
  InputRecord in{};
  in.IPBOARDID = 4;
  // Offers another type than the stored 3, so a plain copy of the record would be noticed.
  in.IPBOARDTYPE = 12;
  in.IPBOARDCAPHACTSTD = 1920;
  in.IPBOARDCAPVACTSTD = 1080;
  in.IPBOARDBRIGHTNESS = 60;
  c.UpdateInput(in, "10.0.0.7");
  EXPECT_EQ(stored.IPBOARDTYPE, 3);
  EXPECT_EQ(stored.inputNumber, 9);
  EXPECT_EQ(int(stored.preCrop[2].IPBOARD4KHS), 77);
  EXPECT_EQ(stored.vgaAdjust[5], 5);
  EXPECT_EQ(int(stored.IPBOARDCAPHACTSTD), 1920);
  EXPECT_EQ(int(stored.IPBOARDBRIGHTNESS), 60);

  // 4K windows: only an input of type 12 takes them, keeping its part numbers.
  PreCropWindow parts[4] = {};
  // Slot 3 is the slot of input 4, which ties the windows to that input. The 99 is a marker that
  // must not reach the stored windows.
  for (PreCropWindow& w : parts) w.IPBOARD4KSLOT = 3, w.partNumber = 99, w.IPBOARD4KHACT = 960;
  EXPECT_EQ(c.StoreInputParts(parts, "10.0.0.7"), 0) << "type 3 is not a 4K input";
  stored.IPBOARDTYPE = 12;
  // Set to a value other than the incoming 99, so that keeping and overwriting can be told apart;
  // the width of 960 is taken over.
  stored.preCrop[1].partNumber = 21;
  EXPECT_EQ(c.StoreInputParts(parts, "10.0.0.7"), 4);
  EXPECT_EQ(stored.preCrop[1].partNumber, 21);
  EXPECT_EQ(int(stored.preCrop[1].IPBOARD4KHACT), 960);
}

TEST_F(ParserTest, LastEthEntryReassignsTheMapAndSendsItOnce) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  c.connected = 1;
  // Slot and index 255 mean that an input has no board place. Only the two inputs filled in below
  // can then be given an entry of the map.
  for (InputRecord& in : m.state.inputs) in = InputRecord{}, in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
  for (int i = 0; i < 2; ++i) {
    InputRecord& in = m.state.inputs[i];
    in.IPBOARDSLOT = 2, in.IPBOARDINDEX = static_cast<std::uint8_t>(i);
    in.IPBOARDCAPHACTSTD = 1920, in.IPBOARDCAPVACTSTD = 1080;
  }
  // Nothing may leave before ID 17 has arrived, or the device would be sent a map built from an
  // incomplete set.
  for (int n = 0; n < 18; ++n) {
    EthEntry e{};
    // Each entry arrives unassigned but switched on, so a zero in ETHONOFF further down can only
    // come from the reassignment.
    e.ETHSLOT = 255, e.ETHINDEX = 255, e.ETHONOFF = 1, e.ETHID = static_cast<std::uint8_t>(n);
    c.StoreEthEntry(e, "10.0.0.7");
    if (n < 17) {
      EXPECT_TRUE(RecordingLink::Commands().empty()) << n;
    }
  }
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_ETH_MAP);
  EXPECT_EQ(m.state.ethMap[0].ETHSLOT, 2);
  EXPECT_EQ(m.state.ethMap[0].ETHINDEX, 0);
  EXPECT_EQ(m.state.ethMap[1].ETHINDEX, 1);
  EXPECT_EQ(m.state.ethMap[1].ETHONOFF, 1);
  // Entries 8 and 17 stay on although neither input is assigned to them; the others from 2 to 16
  // are switched off.
  for (int j : {8, 17}) EXPECT_EQ(m.state.ethMap[j].ETHONOFF, 1);
  for (int j = 2; j < 17; ++j)
    if (j != 8) {
      EXPECT_EQ(m.state.ethMap[j].ETHONOFF, 0) << j;
    }
  // P0..P3: entries 0 and 1 (slot, index << 4 | area); P4: entry 2 unassigned.
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].bytes.begin(), sent[0].bytes.begin() + 5),
            (std::vector<std::uint8_t>{2, 0x00, 2, 0x10, 255}));
}

TEST_F(ParserTest, VideoBoardSlotResetsTheEthMapOnlyWithoutPreviews) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  BoardSlot eth{};
  eth.OPBOARDSLOT = 11, eth.OPBOARDINDEX = 0, eth.OPBOARDTYPE = 10, eth.OPBOARDACKED = 1, eth.OPBOARDID = 11;
  // A marker that the default map does not hold at this place, so its survival or loss shows
  // whether the map was reset.
  m.state.ethMap[3].ETHSLOT = 42;
  c.previewOn = 1;
  c.StoreBoardSlot(eth, "10.0.0.7");
  EXPECT_EQ(c.ethBoardSeen, 1);
  EXPECT_EQ(m.state.ethMap[3].ETHSLOT, 42) << "previews stream: the map stays";
  EXPECT_EQ(m.state.boards[11].OPBOARDTYPE, 10);
  // The same record is stored again with only the preview flag changed, so the flag alone decides
  // about the reset.
  c.previewOn = 0;
  c.StoreBoardSlot(eth, "10.0.0.7");
  EXPECT_NE(m.state.ethMap[3].ETHSLOT, 42) << "the default map replaced it";
  EXPECT_EQ(c.outputBoardCount, 0) << "the video board is no output board";
  // With slot 0xFF the record names no place, so it must not report the video board as seen. The
  // flag is cleared first because the calls above have set it.
  eth.OPBOARDSLOT = 0xFF;
  c.ethBoardSeen = 0;
  c.StoreBoardSlot(eth, "10.0.0.7");
  EXPECT_EQ(c.ethBoardSeen, 0);
}

TEST_F(ParserTest, MachineWideRecords) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.7", 7);
  // The first two bytes are the version of board 0, high byte first: 0x01 and 0x23 give 0x123.
  std::uint8_t versions[20] = {0x01, 0x23};
  c.StoreBoardVersions(versions, "10.0.0.7");
  EXPECT_EQ(int(m.state.boards[0].boardVersion), 0x123);

  BoardInfoRecord out{};
  out.infoKind = 1;
  // Seven records meet room for six: the count stops at 6, and the last place keeps slot 5 instead
  // of taking slot 6.
  for (int i = 0; i < 7; ++i) out.infoSlot = static_cast<std::uint8_t>(i), c.StoreBoardInfo(out, "10.0.0.7");
  EXPECT_EQ(c.deviceInfoKind1Count, 6);
  EXPECT_EQ(m.state.outputBoardInfo[5].infoSlot, 5) << "the seventh is dropped";

  std::uint8_t table[20];
  // Byte i holds i, so each field shows its source: the second link starts at byte 8, with its
  // machine octet in byte 10 and its part in byte 11.
  for (int i = 0; i < 20; ++i) table[i] = static_cast<std::uint8_t>(i);
  c.StoreLinkTable(table, "10.0.0.7");
  EXPECT_EQ(m.linkTable.linkSourceSlot[1], 8);
  EXPECT_EQ(m.linkTable.linkMachineOctet[1], 10);
  EXPECT_EQ(m.linkTable.linkPart[1], 11);
  // Repeats what the table gave link 1: slot 8, index 9, part 11 and, in the last byte, octet 10.
  // Byte 4 is the status itself. It is stored although no machine has the address "any".
  const std::uint8_t status[9] = {8, 9, 11, 1, 0x5A, 0, 0, 0, 10};
  c.StoreLinkStatus(status, "any");
  EXPECT_EQ(m.linkTable.linkStatus[1], 0x5A);

  // The address starts at byte 2, and the text made from it goes to both the machine record and
  // the context.
  const std::uint8_t videoIp[6] = {0, 0, 192, 168, 1, 200};
  c.StoreVideoBoardIp(videoIp, "10.0.0.7");
  EXPECT_STREQ(m.videoBoardIpText, "192.168.1.200");
  EXPECT_EQ(c.videoBoardIp, QStringLiteral("192.168.1.200"));

  std::uint8_t st[32] = {};
  // Byte 0 is the program block, byte 10 the first effect status, and byte 28 is stored as it
  // comes. The same record also sets panel state: a toggle and the lamp of key 140.
  st[0] = 1, st[8] = 0, st[7] = 1, st[28] = 0x42, st[10] = 3;
  c.StoreStatus(st, "10.0.0.7");
  EXPECT_EQ(int(m.state.mainProgramBlock), 1);
  EXPECT_EQ(m.state.statusByte28, 0x42);
  EXPECT_EQ(m.state.effectStatus[0], 3);
  EXPECT_EQ(c.panelToggleA, 1);
  EXPECT_EQ(c.keys[140].lampB, 1);
}

TEST_F(ParserTest, FirmwareVersionTellsAStoppedDeviceToRun) {
  CSystemContext& c = GetSystemContext();
  // Byte 0 is the device number, byte 2 its run flag, and the last two the version, low byte
  // first: 0x34 and 0x12 give 0x1234.
  const std::uint8_t stopped[5] = {2, 0, 0, 0x34, 0x12};
  EXPECT_FALSE(c.StoreFirmwareVersion(stopped));
  EXPECT_EQ(c.firmwareVersions[2], 0x1234);
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, CMD_KEYBOARD_MODE);
  // No machine has been added here, so the command has to leave without an addressee.
  EXPECT_EQ(sent[0].target, "<null>");
  EXPECT_EQ(sent[0].bytes, Filler({{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
                                   {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}}));
  const std::uint8_t running[5] = {0, 0, 1, 1, 0};
  EXPECT_TRUE(c.StoreFirmwareVersion(running));
  // Number 7 is not a known device, yet with the run flag set the result is still true and no
  // second command follows.
  const std::uint8_t unknown[5] = {7, 0, 1, 1, 0};
  EXPECT_TRUE(c.StoreFirmwareVersion(unknown));
  EXPECT_EQ(RecordingLink::Commands().size(), 1u);
}

}  // namespace
}  // namespace zeb::test
