// The real link against the simulator, over real UDP/TCP on loopback.
#include "link/link.h"
#include "link/link_config.h"
#include "tests/link/link_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace zeb::test {
namespace {

// Writes two capital digits per byte, high half first, so 0xF6 becomes "F6". The results are
// compared as plain strings with the simulator's log, so case and spacing have to match it.
std::string Hex(const std::vector<uint8_t>& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) s += {d[x >> 4], d[x & 15]};
  return s;
}

// The text after "<ip> <kind> <code> " of the first log line that has it.
std::string LoggedHex(const SimRunner& sim, const std::string& prefix) {
  // The space added to the prefix keeps code 6 from matching a line for code 69, and the + 1 below
  // skips that same space. An empty line must be caught first: find would give npos, the sum would
  // wrap to prefix.size(), and substr would throw.
  std::string line = sim.WaitForLog(prefix + " ");
  if (line.empty()) return "<none>";
  return line.substr(line.find(prefix) + prefix.size() + 1);
}

using LinkSim = LinkFixture;

TEST_F(LinkSim, SearchOnLoopbackFindsBothMachinesWithTheirMacs) {
  ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  uint8_t p[32];
  std::fill(p, p + 32, 0x55);
  p[0] = 0xFF, p[1] = 127, p[2] = 0, p[3] = 0, p[4] = 1;
  ASSERT_EQ(LinkSendCommand(69, p, nullptr), 0);
  // The answers are separate datagrams with no fixed order between the machines, so the test waits
  // for two and then checks them by address instead of by position.
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_SEARCH_ANSWER).size() >= 2; }));

  std::set<std::string> found;
  for (const auto& e : Events(EVT_SEARCH_ANSWER)) {
    found.insert(e.ip);
    // The MAC expected from each machine ends in the last octet of its address, so a swapped pair
    // of answers would show up here.
    const uint8_t last = e.ip == "127.0.0.2" ? 2 : 3;
    EXPECT_EQ(e.data, (std::vector<uint8_t>{0x02, 0, 0, 0, 0, last})) << e.ip;
    EXPECT_EQ(e.videoIp, e.ip);  // each machine's video board answers on its own address
  }
  EXPECT_EQ(found, (std::set<std::string>{"127.0.0.2", "127.0.0.3"}));
  // Five set bytes and 27 filler bytes make the 32 of the record. The filler proves that the bytes
  // the test did not set also go out unchanged.
  EXPECT_EQ(LoggedHex(sim_, "127.255.255.255 CMD 69"), "FF7F000001" + std::string(54, '5'));
}

TEST_F(LinkSim, AdapterBindingNeedsALocalAddress) {
  EXPECT_FALSE(LinkBindAdapter("127.0.0.1.5", true));
  EXPECT_FALSE(LinkBindAdapter("192.0.2.77", true));  // no adapter has it; nothing is sent
  // A null address with false is accepted and leaves no adapter bound, which is the state the
  // broadcast check below depends on.
  EXPECT_TRUE(LinkBindAdapter(nullptr, false));
  uint8_t p[32] = {};
  EXPECT_EQ(LinkSendCommand(69, p, nullptr), -1) << "no adapter bound: no broadcast";
  EXPECT_EQ(LinkSendCommand(10, p, nullptr), -1) << "a machine command needs a target";
}

TEST_F(LinkSim, CommandReachesOnlyTheTargetedMachineWithItsExactBytes) {
  // CMD_TAKE, mode 1, 0.5 s, Main and AUX, filler elsewhere, member octet 3.
  uint8_t p[32];
  std::fill(p, p + 32, 0x55);
  // p[16] holds the last octet of the target address, 3 for 127.0.0.3. In the expected hex it
  // stands after 4 set bytes and 12 filler bytes, with 15 filler bytes behind it.
  p[0] = 1, p[1] = 5, p[2] = 1, p[3] = 1, p[16] = 3;
  ASSERT_EQ(LinkSendCommand(10, p, "127.0.0.3"), 0);
  EXPECT_EQ(LoggedHex(sim_, "127.0.0.3 CMD 10"),
            "01050101" "555555555555555555555555" "03" "555555555555555555555555555555");
  // The take swapped the program blocks of .3 only: its status record says so.
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_STATUS).empty(); }));
  const Captured st = Events(EVT_STATUS)[0];
  EXPECT_EQ(st.ip, "127.0.0.3");
  ASSERT_EQ(st.data.size(), 32u);
  EXPECT_EQ(st.data[0], 1);  // Main program block
  EXPECT_EQ(st.data[8], 1);  // AUX program block
  // Checked after the status record has come back, so the take has been carried out by then and a
  // stray line for the other machine would have had its chance to appear.
  for (const auto& line : sim_.LogLines()) EXPECT_EQ(line.find("127.0.0.2 CMD"), std::string::npos) << line;
}

TEST_F(LinkSim, CallbacksRunThroughTheDispatcherWithTheSourceIp) {
  Hello("127.0.0.2");
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 27 07"));  // EVT_BKG_CAPTURE, progress 7
  // Nothing runs until the "UI thread" pumps the dispatcher's queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The pause gives the datagram time to arrive. An empty list therefore means that the event is
  // waiting in the queue, not that it is still on its way.
  EXPECT_TRUE(Events(EVT_BKG_CAPTURE).empty());
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_BKG_CAPTURE).empty(); }));
  const Captured e = Events(EVT_BKG_CAPTURE)[0];
  EXPECT_EQ(e.ip, "127.0.0.2");
  EXPECT_EQ(e.data, std::vector<uint8_t>{7});
  // PumpUntil runs the queued tasks on the calling thread, so the callback must have seen the
  // test's own thread id.
  EXPECT_EQ(e.thread, std::this_thread::get_id());
}

TEST_F(LinkSim, MalformedDatagramsAreDroppedAndCounted) {
  Hello("127.0.0.2");
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_PANEL_PORT).size() >= 3; }));  // the keyboard's answers are in
  // The counters are compared exactly further down, so they are reset only after the keyboard's
  // start-up answers have been counted.
  zeb::link::ResetStats();
  const std::string header = "5A45424C0180";  // magic, version 1, event frame
  const std::string input = "0900" "00000000";   // EVT_INPUT, index 0
  const std::string rec155(310, '1');
  // Each datagram has one defect. After the 6 header bytes come a 2-byte id and a 4-byte index,
  // low byte first: "0F00" "10000000" is id 15, index 16, one past the last of 16 layers. An
  // EVT_INPUT record has 156 bytes, so 310 digits (155 bytes) is one byte short, and 4 more digits
  // make it one byte too long.
  struct Case {
    const char* name;
    std::string hex;
  } cases[] = {
      {"short record", header + input + rec155},
      {"long record", header + input + rec155 + "1111"},
      {"unknown id", header + "6300" "00000000" "01"},
      {"value request from the wire", header + "2700" "00000000" "01"},
      {"wrong magic", "5A45424D0180" "1B00" "00000000" "07"},
      {"wrong version", "5A45424C0280" "1B00" "00000000" "07"},
      {"header cut short", "5A45424C01801B00"},
      {"layer index out of range", header + "0F00" "10000000" + std::string(104, '0')},
      {"search answer with a bad video address", header + "0000" "00000000" "020000000002" "3132372E302E302E3939390000000000"},
  };
  for (const auto& c : cases) ASSERT_TRUE(sim_.Control("raw 127.0.0.2 " + c.hex)) << c.name;
  // A good one last: once it is through, every bad one before it was seen.
  ASSERT_TRUE(sim_.Control("raw 127.0.0.2 " + header + "1B00" "00000000" "2A"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_BKG_CAPTURE).empty(); }));
  // The condition never holds, so this simply pumps for 50 ms and its result is ignored. An event
  // wrongly made from a bad datagram would be delivered here, before the checks for empty lists.
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));

  EXPECT_EQ(Events(EVT_BKG_CAPTURE).size(), 1u);
  EXPECT_TRUE(Events(EVT_INPUT).empty());
  EXPECT_TRUE(Events(EVT_SEARCH_ANSWER).empty());
  EXPECT_TRUE(Events(EVT_MAIN_LAYER_0).empty());
  const auto s = zeb::link::GetStats();
  EXPECT_GE(s.received, 10u);  // a heartbeat of the machine may come in between
  // One drop for each of the nine cases. The four reasons below must add up to it: 1 + 1 + 3 + 4.
  EXPECT_EQ(s.dropped, 9u);
  EXPECT_EQ(s.droppedShort, 1u);
  EXPECT_EQ(s.droppedLong, 1u);
  // These are the faults in the frame header itself: wrong magic, wrong version, and a header that
  // ends before its index.
  EXPECT_EQ(s.droppedMagic, 3u);
  // Counted here are frames whose header and length pass but whose content is refused: the unknown
  // id, the value request, the layer index and the video address.
  EXPECT_EQ(s.droppedUnknown, 4u);
}

TEST_F(LinkSim, SectionRoundTrip) {
  // A state whose Main block 0 layer 3 shows input slot 2 index 1 at x = -10.
  std::vector<uint8_t> state(kMachineStateSize, 0);
  // The layers of Main block 0 start at 4 + 360 = 364 and take 52 bytes each, so layer 3 starts at
  // 520.
  const size_t layer3 = 4 + 360 + 3 * 52;
  std::vector<uint8_t> layer(52, 0);
  layer[0] = 3, layer[1] = 2, layer[2] = 1;
  // Numbers are stored low byte first. -10 is 0xFFFFFFF6 and so begins with F6; the 1920 below is
  // 0x0780, stored as 80 07.
  layer[16] = 0xF6, layer[17] = 0xFF, layer[18] = 0xFF, layer[19] = 0xFF;  // VSHS = -10
  layer[24] = 0x80, layer[25] = 0x07;                                       // VSHACT = 1920
  layer[32] = 1, layer[34] = 255;
  std::copy(layer.begin(), layer.end(), state.begin() + long(layer3));

  ASSERT_EQ(LinkSendSection(16, state.data(), "127.0.0.2"), 0);  // SEC_MAIN_LAYERS_0
  // One span: offset 364, 832 bytes.
  const std::string logged = LoggedHex(sim_, "127.0.0.2 SEC 16");
  // The payload is a 4-byte span header and 832 data bytes (16 layers of 52), with two digits per
  // byte: 1672 digits. The check must stop the test on a mismatch, because the substr calls below
  // count on that length.
  ASSERT_EQ(logged.size(), 2 * (4 + 832u));
  // The span header is two 16-bit numbers, low byte first: 6C01 is 0x016C = 364, the offset, and
  // 4003 is 0x0340 = 832, the length.
  EXPECT_EQ(logged.substr(0, 8), "6C014003");
  // Skips the 8 digits of the span header and three whole layers to reach layer 3.
  EXPECT_EQ(logged.substr(8 + 2 * 3 * 52, 2 * 52), Hex(layer));

  // The machine now reports that layer back.
  uint8_t p[32];
  std::fill(p, p + 32, 0x55);
  ASSERT_EQ(LinkSendCommand(94, p, "127.0.0.2"), 0);  // CMD_QUERY_STATE
  // EVT_BOARD_VERSIONS is the last record of an inquiry's answer, so once it is here the layer
  // records have been delivered too.
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_BOARD_VERSIONS).empty(); }));
  // Without this flag the loop would pass when no record for layer 3 came at all.
  bool seen = false;
  for (const auto& e : Events(EVT_MAIN_LAYER_0))
    if (e.index == 3) {
      EXPECT_EQ(e.data, layer);
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST_F(LinkSim, SectionsNeverCarryLabelTextHandles) {
  // The 0x11 background shows which bytes are copied as they are, and the 0xAA mark shows whether
  // the eight handle bytes get through.
  std::vector<uint8_t> state(kMachineStateSize, 0x11);
  const size_t label0Text = 13840 + 24;
  std::fill(state.begin() + long(label0Text), state.begin() + long(label0Text) + 8, 0xAA);
  ASSERT_EQ(LinkSendSection(13, state.data(), "127.0.0.2"), 0);  // SEC_MULTIVIEW_A
  const std::string logged = LoggedHex(sim_, "127.0.0.2 SEC 13");
  ASSERT_GT(logged.size(), 8u);
  EXPECT_EQ(logged.substr(0, 8), "E0345004");  // offset 13536, 1104 bytes
  // The text handle of label 0 lies at 13864, which is 328 bytes into the span. With the 4 header
  // bytes that is byte 332, or digit 664 of the log. Reading starts 2 digits earlier to show that
  // the byte in front is still 0x11.
  const size_t at = 2 * (4 + (label0Text - 13536));
  EXPECT_EQ(logged.substr(at - 2, 18), "110000000000000000" "" ) << "byte before, then 8 zero bytes";
  // The digit A occurs neither in the span header nor in the 0x11 and zero bytes, so a match could
  // come only from the marked handle.
  EXPECT_EQ(logged.find("AA"), std::string::npos);
  EXPECT_EQ(LinkSendSection(99, state.data(), "127.0.0.2"), -1);
  EXPECT_EQ(LinkSendSection(0, state.data(), "not-an-ip"), -1);
}

TEST_F(LinkSim, InquiryAnswersTheWholeStateInMachineOrder) {
  // The keyboard answers the link's start-up query on its own. Its records have to be in before
  // the list is cleared, or they would mix with the inquiry and break the check that each event
  // comes from 127.0.0.3.
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_PANEL_PORT).size() >= 3; }));
  ClearEvents();
  uint8_t p[32];
  std::fill(p, p + 32, 0x55);
  ASSERT_EQ(LinkSendCommand(94, p, "127.0.0.3"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_BOARD_VERSIONS).empty(); }));
  std::vector<uint16_t> order;
  {
    // This reads events_ directly to keep the order across ids, so it has to hold the mutex itself
    // while another thread may be adding events.
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& e : events_) {
      EXPECT_EQ(e.ip, "127.0.0.3");
      // A run of records with the same id becomes one entry, so the 28 inputs count once and the
      // comparison is about the order of kinds.
      if (order.empty() || order.back() != e.id) order.push_back(e.id);
    }
  }
  const std::vector<uint16_t> expected = {
      EVT_QUERY_ANSWER,     EVT_DEVICE_INFO,      EVT_BOARD_SLOT,       EVT_STATUS,          EVT_MAIN_OUTPUT_0,
      EVT_MAIN_OUTPUT_1,    EVT_AUX_OUTPUT_0,     EVT_AUX_OUTPUT_1,     EVT_MAIN_LAYER_0,    EVT_MAIN_LAYER_1,
      EVT_AUX_LAYER_0,      EVT_AUX_LAYER_1,      EVT_MAIN_LAYER_KEY_0, EVT_MAIN_LAYER_KEY_1};
  ASSERT_GE(order.size(), expected.size());
  // Just the beginning and the last entry are fixed. The kinds between them may vary without
  // breaking the test.
  EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + long(expected.size())), expected);
  EXPECT_EQ(order.back(), EVT_BOARD_VERSIONS);
  // Model 6 reports 28 inputs, 0..27, and its model code in the control board info.
  const auto inputs = Events(EVT_INPUT);
  ASSERT_EQ(inputs.size(), 28u);
  EXPECT_EQ(inputs.back().data[30], 27);
  const auto info = Events(EVT_DEVICE_INFO);
  ASSERT_FALSE(info.empty());
  // The model code is in the high four bits of byte 7.
  EXPECT_EQ(info[0].data[7] >> 4, 6);
  EXPECT_EQ(Events(EVT_BOARD_SLOT).back().data[7], 11);
  EXPECT_EQ(Events(EVT_MV_LABEL).size(), 40u);
}

TEST_F(LinkSim, ControlKeyboardAndUsbKeyboard) {
  // LinkStart asked the keyboard for its ports.
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_PANEL_PORT).size() >= 3; }));
  EXPECT_EQ(Events(EVT_PANEL_PORT)[2].data, (std::vector<uint8_t>{2, 1}));

  ASSERT_TRUE(sim_.Control("press 0 137 142"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_PANEL_KEYS).empty(); }));
  // Key k is bit k % 8 of byte k / 8, so 23 bytes have room for keys 0 to 183. Keys 137 and 142
  // share byte 17, which becomes 0x02 | 0x40 = 0x42.
  std::vector<uint8_t> keys(23, 0);
  keys[0] = 0x01, keys[17] = 0x02, keys[17] |= 0x40;  // keys 0, 137 (17*8+1), 142 (17*8+6)
  EXPECT_EQ(Events(EVT_PANEL_KEYS)[0].data, keys);
  ASSERT_TRUE(sim_.Control("tbar 50"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_TBAR).empty(); }));
  EXPECT_EQ(Events(EVT_TBAR)[0].data, (std::vector<uint8_t>{50, 0}));

  EXPECT_EQ(LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId), 1);
  EXPECT_EQ(LinkOpenUsbKeyboard(0x1234, kUsbKeyboardProductId), 0);

  // Keyboard codes with a null target, raw lamp masks, pictures, firmware.
  uint8_t p[32];
  std::fill(p, p + 32, 0x55);
  p[0] = 3;
  // A machine command such as code 10 is refused without a target, but a keyboard code is accepted
  // with null and goes to the control keyboard, logged under 127.0.0.1.
  ASSERT_EQ(LinkSendCommand(51, p, nullptr), 0);  // CMD_PRESET_PAGE
  EXPECT_EQ(LoggedHex(sim_, "127.0.0.1 CMD 51"), "03" + std::string(62, '5'));
  // With a current machine the program sends keyboard codes to the machine,
  // which passes them on: CMD_QUERY_VERSIONS is answered by the keyboard's
  // three devices.
  std::fill(p, p + 32, 0x55);
  ASSERT_EQ(LinkSendCommand(60, p, "127.0.0.2"), 0);
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_FW_VERSION).size() >= 3; }));
  EXPECT_EQ(Events(EVT_FW_VERSION)[2].data.size(), 5u);
  EXPECT_EQ(Events(EVT_FW_VERSION)[2].data[0], 2);
  uint8_t mask[32] = {};
  // The lamp mask uses the same bit order as the keys: 175 is 21 * 8 + 7 and 176 is 22 * 8 + 0. In
  // the log that gives 21 zero bytes, 80 01, and 9 more zero bytes.
  mask[21] = 0x80, mask[22] = 0x01;  // keys 175 and 176
  ASSERT_EQ(LinkSendPanelCommand(185, mask, 32), 0);
  EXPECT_EQ(LoggedHex(sim_, "127.0.0.1 PANEL 185"), std::string(42, '0') + "8001" + std::string(18, '0'));
  ASSERT_EQ(LinkSendUsbKeyboardCommand(189, mask, 32), 0);
  EXPECT_NE(sim_.WaitForLog("127.0.0.1 USBKB 189 "), "");
  std::vector<uint8_t> icon(384, 0x0F);
  EXPECT_EQ(LinkSendPresetIcon(15, icon.data(), 0), -1);
  // Picture 14 is refused for bank 2 and goes through for bank 1 below, so the bank is checked as
  // well as the picture number.
  EXPECT_EQ(LinkSendPresetIcon(14, icon.data(), 2), -1);
  ASSERT_EQ(LinkSendPresetIcon(14, icon.data(), 1), 0);
  std::string iconHex = "01";  // bank 1, then the picture
  for (int i = 0; i < 384; ++i) iconHex += "0F";
  EXPECT_EQ(LoggedHex(sim_, "127.0.0.1 ICON 14"), iconHex);
  std::vector<uint8_t> block(1024, 0xFF);
  // Target 3 is refused and target 2 is accepted, in line with the keyboard's three devices,
  // numbered from 0. The acknowledgement further down repeats the target in its first byte.
  EXPECT_EQ(LinkSendFirmwareChunk(block.data(), 3), -1);
  ASSERT_EQ(LinkSendFirmwareChunk(block.data(), 2), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_FW_BLOCK_ACK).empty(); }));
  EXPECT_EQ(Events(EVT_FW_BLOCK_ACK)[0].data, (std::vector<uint8_t>{2, 1}));
}

TEST_F(LinkSim, VideoBoardLinkAndPreviewPacketsBypassTheDispatcher) {
  ASSERT_EQ(LinkConnectVideoBoard("127.0.0.1", "127.0.0.2"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_VIDEO_LINK_RESULT).empty(); }));
  EXPECT_EQ(Events(EVT_VIDEO_LINK_RESULT)[0].data, std::vector<uint8_t>{1});
  // The fields are the sender, the event id, the data in hex and the index, which for a preview
  // packet is the channel.
  ASSERT_TRUE(sim_.Control("send video:127.0.0.2 2 000000016742 5"));
  // Preview packets go straight to the callback on the link's thread. (The
  // board also streams its PREVIEW and AUX PREVIEW channels 8 and 17 once
  // linked: only the packet sent here, on channel 5, is looked at.)
  const auto sent = [&] {
    auto all = Events(EVT_PREVIEW_STREAM);
    std::erase_if(all, [](const auto& e) { return e.index != 5; });
    return all;
  };
  // A plain sleeping wait takes the place of PumpUntil here. Since nobody pumps the queue, a
  // packet that arrives cannot have gone through the dispatcher.
  const auto until = std::chrono::steady_clock::now() + kWait;
  while (sent().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto packets = sent();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].index, 5);
  EXPECT_EQ(packets[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0x67, 0x42}));
  EXPECT_NE(packets[0].thread, std::this_thread::get_id());
  EXPECT_EQ(LinkConnectVideoBoard("127.0.0.1", "video"), -1);
}

// The value requests are asked on the link's own poll thread, never through
// the dispatcher (the "UI thread" here never pumps its queue), at least
// 600 ms apart.
TEST_F(LinkSim, ValueRequestsArePolledOnTheLinkThreadNoFasterThan600Ms) {
  struct Poll {
    std::chrono::steady_clock::time_point at;
    std::thread::id thread;
  };
  // The callback is a lambda without captures, so what it shares with the test has to be static.
  // Statics outlive a run, hence the clear below when the test is repeated in one process.
  static std::mutex pollMu;
  static std::vector<Poll> polls;
  {
    std::lock_guard<std::mutex> lock(pollMu);
    polls.clear();
  }
  LinkRegisterCallback(
      [](LinkEvent& e) {
        std::lock_guard<std::mutex> lock(pollMu);
        polls.push_back({std::chrono::steady_clock::now(), std::this_thread::get_id()});
        // The callback answers the value request in place: it fills the reply bytes and sets their
        // length before it returns.
        e.reply[0] = 1;
        e.replyLength = 1;
        return 0;
      },
      EVT_GET_PANEL_LOCK);
  auto count = [] {
    std::lock_guard<std::mutex> lock(pollMu);
    return polls.size();
  };
  // Four polls at least 600 ms apart need 1.8 s or more. The 60 s are just the limit after which
  // the wait gives up, and the count is then checked below.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (count() < 4 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The callback is taken off before the lock is held for the checks, because it needs the same
  // mutex to record a poll.
  LinkRegisterCallback(nullptr, EVT_GET_PANEL_LOCK);
  std::lock_guard<std::mutex> lock(pollMu);
  ASSERT_GE(polls.size(), 4u);
  for (size_t i = 0; i < polls.size(); ++i) {
    EXPECT_NE(polls[i].thread, std::this_thread::get_id()) << i;
    if (i) {
      // A lower limit only: a slow computer may stretch the gaps, but none may be shorter.
      EXPECT_GE(polls[i].at - polls[i - 1].at, std::chrono::milliseconds(600)) << i;
    }
  }
}

// A heartbeat with exactly the bytes of its sender's previous one is marked a
// repeat for a tagged dispatcher; a changed one, or another sender's, is not.
TEST_F(LinkSim, HeartbeatsThatRepeatThePreviousOneAreMarked) {
  static std::mutex tagMu;
  static std::vector<std::pair<uint32_t, bool>> beats;  // source, repeat
  {
    std::lock_guard<std::mutex> lock(tagMu);
    beats.clear();
  }
  LinkInstallTaggedDispatcher([](const LinkTaskInfo& info, LinkTask task) {
    // The mark is stored before task() runs. The test waits for the captured event, so by the time
    // it sees one the matching entry is already in beats. The lock ends with this block and is not
    // held while the task runs.
    if (info.id == EVT_HEARTBEAT) {
      std::lock_guard<std::mutex> lock(tagMu);
      beats.emplace_back(info.source, info.repeat);
    }
    task();
  });
  Hello("127.0.0.2");
  Hello("127.0.0.3");
  // Both records are 32 bytes long and differ only in the last byte, so the comparison has to
  // cover the whole record.
  const std::string a = "2A" + std::string(62, '1'), b = "2A" + std::string(60, '1') + "22";
  const uint32_t m2 = 0x7F000002, m3 = 0x7F000003;
  const struct {
    const char* ip;
    std::string hex;
  } sends[] = {{"127.0.0.2", a}, {"127.0.0.2", a}, {"127.0.0.3", a}, {"127.0.0.2", b}, {"127.0.0.2", b}};
  for (const auto& k : sends) {
    // Waiting for each heartbeat before sending the next keeps the entries in beats in the order
    // of sends.
    const size_t before = Events(EVT_HEARTBEAT).size();
    ASSERT_TRUE(sim_.Control(std::string("send ") + k.ip + " 42 " + k.hex));
    ASSERT_TRUE(PumpUntil([&] { return Events(EVT_HEARTBEAT).size() > before; }));
  }
  std::lock_guard<std::mutex> lock(tagMu);
  ASSERT_GE(beats.size(), 5u);
  // Heartbeats from before the five sends may stand in front, so only the tail is compared. The
  // size check above keeps end() - 5 inside the vector.
  const std::vector<std::pair<uint32_t, bool>> last(beats.end() - 5, beats.end());
  // The previous record is kept per sender: the beat from .3 has the same bytes as the one before
  // it but is no repeat, and the first b from .2 is compared with that machine's own a.
  EXPECT_EQ(last, (std::vector<std::pair<uint32_t, bool>>{{m2, false}, {m2, true}, {m3, false}, {m2, false}, {m2, true}}));
}

// A loopback TCP peer for the external-device tests.
struct TcpPeer {
  // In conn, -1 means no open connection; the destructor closes it only when it is 0 or more.
  int listener = -1, conn = -1;
  uint16_t port = 0;
  // Binds with port 0, so the system picks a free port, and getsockname then reads back which one.
  // Listening starts here already, so a connection attempt can succeed before Accept is called.
  TcpPeer() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.9", &a.sin_addr);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~TcpPeer() {
    if (conn >= 0) close(conn);
    close(listener);
  }
  // Waits up to 30 s and then returns false, so a connection that never comes fails the test
  // instead of blocking it.
  bool Accept() {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return false;
    conn = accept(listener, nullptr, nullptr);
    return conn >= 0;
  }
  // TCP may deliver the bytes in pieces, so reading goes on until n have come. A timeout, a close
  // or an error returns what there is, and the caller's comparison then fails. No more than n
  // bytes are taken, which leaves later data in the socket.
  std::string Read(size_t n) {
    std::string s;
    while (s.size() < n) {
      pollfd p{conn, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) break;
      char b[256];
      ssize_t k = read(conn, b, std::min(sizeof b, n - s.size()));
      if (k <= 0) break;
      s.append(b, size_t(k));
    }
    return s;
  }
};

TEST_F(LinkSim, ExternalDeviceTcpConnectionOpensSendsAndReportsItsState) {
  TcpPeer peer;
  // The 1 returned means that the attempt was started. Whether the connection is up comes later as
  // EVT_DEVICE_LINK_STATE, with 1 for up and 0 for down.
  ASSERT_EQ(LinkOpenDevice("127.0.0.9", peer.port, 1, "", 0, true), 1);
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_DEVICE_LINK_STATE).empty(); }));
  Captured up = Events(EVT_DEVICE_LINK_STATE)[0];
  EXPECT_EQ(up.data, std::vector<uint8_t>{1});
  EXPECT_EQ(up.text, u"127.0.0.9");

  const uint8_t hello[] = {'<', 'G', 'e', 't', '>'};
  LinkSendToDevice(hello, sizeof hello, "127.0.0.9");
  EXPECT_EQ(peer.Read(5), "<Get>");
  ASSERT_EQ(write(peer.conn, "ok!", 3), 3);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_DEVICE_DATA).empty(); }));
  EXPECT_EQ(Events(EVT_DEVICE_DATA)[0].data, (std::vector<uint8_t>{'o', 'k', '!'}));
  EXPECT_EQ(Events(EVT_DEVICE_DATA)[0].ip, "127.0.0.9");

  close(peer.conn);
  // Marks the connection as closed so that the destructor does not close the same descriptor
  // number again.
  peer.conn = -1;
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_DEVICE_LINK_STATE).size() >= 2; }));
  EXPECT_EQ(Events(EVT_DEVICE_LINK_STATE)[1].data, std::vector<uint8_t>{0});
  LinkSendToDevice(hello, sizeof hello, "127.0.0.9");  // lost, no crash
}

TEST_F(LinkSim, ExternalDeviceRefusedConnectionReportsDown) {
  TcpPeer peer;
  const uint16_t port = peer.port;
  close(peer.listener);
  // The new socket is neither bound nor listening. It gives the destructor a valid descriptor to
  // close.
  peer.listener = socket(AF_INET, SOCK_STREAM, 0);  // nobody listens on that port any more
  ASSERT_EQ(LinkOpenDevice("127.0.0.9", port, 1, "", 0, true), 1);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_DEVICE_LINK_STATE).empty(); }));
  EXPECT_EQ(Events(EVT_DEVICE_LINK_STATE)[0].data, std::vector<uint8_t>{0});
  // Text that is not an address fails at once with 0, unlike a refused connection, which still
  // returns 1 and is reported through the event.
  EXPECT_EQ(LinkOpenDevice("nowhere", port, 1, "", 0, true), 0);
}

TEST_F(LinkSim, ExternalDeviceOverUdp) {
  int peer = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.9", &a.sin_addr);
  ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(peer, reinterpret_cast<sockaddr*>(&a), &len);
  // The third argument is 0 for UDP, where the TCP tests pass 1. There is no connection to accept,
  // so the test goes straight on to sending.
  ASSERT_EQ(LinkOpenDevice("127.0.0.9", ntohs(a.sin_port), 0, "127.0.0.1", 0, true), 1);
  const uint8_t cmd[] = {0xA5, 0x01};
  LinkSendToDevice(cmd, 2, "127.0.0.9");
  uint8_t got[8];
  sockaddr_in from{};
  // recvfrom reads len as the room available and writes back the size used, so it is set anew
  // after getsockname. The address it stores in from is where the reply below is sent.
  len = sizeof from;
  pollfd p{peer, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 30000), 0);
  ASSERT_EQ(recvfrom(peer, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &len), 2);
  EXPECT_EQ(got[0], 0xA5);
  ASSERT_EQ(sendto(peer, "\x01\x02\x03", 3, 0, reinterpret_cast<sockaddr*>(&from), len), 3);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_DEVICE_DATA).empty(); }));
  EXPECT_EQ(Events(EVT_DEVICE_DATA)[0].data, (std::vector<uint8_t>{1, 2, 3}));
  LinkCloseDevice("127.0.0.9");
  close(peer);
}

TEST_F(LinkSim, ControlSendsAnyRecordAndRejectsBadLines) {
  Hello("127.0.0.2");
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 42 " + std::string(64, '0')));  // a heartbeat record by hand
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_HEARTBEAT).empty(); }));
  EXPECT_EQ(Events(EVT_HEARTBEAT)[0].ip, "127.0.0.2");
  ASSERT_TRUE(sim_.Control("signal 127.0.0.2 3 0"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_INPUT_CHANGED).empty(); }));
  const auto in = Events(EVT_INPUT_CHANGED)[0].data;
  ASSERT_EQ(in.size(), 156u);
  EXPECT_EQ(in[30], 3);                      // IPBOARDID
  // The signal width is a 16-bit number, low byte first, in bytes 26 and 27.
  EXPECT_EQ(in[26] | in[27] << 8, 0);        // no signal width any more
  // Control returns false for a line it refuses: here an input number of 40, a word that is
  // neither on nor off, key 177, and an address that is not one of the machines.
  EXPECT_FALSE(sim_.Control("signal 127.0.0.2 40 1"));
  EXPECT_FALSE(sim_.Control("heartbeat 127.0.0.2 maybe"));
  EXPECT_FALSE(sim_.Control("press 177"));
  EXPECT_FALSE(sim_.Control("send 127.0.0.9 42 00"));
}

// The simulator as its own process, driven through its standard input.
class LinkSimProcess : public LinkFixture {
 protected:
  // The heartbeat period is shortened to 100 ms in the constructor, which googletest runs before
  // SetUp. The 500 ms of silence checked below then span five periods.
  LinkSimProcess() : LinkFixture({{"127.0.0.4", 5, ""}}, SimRunner::Mode::Process) { heartbeatMs_ = 100; }
};

TEST_F(LinkSimProcess, ProgramAnswersSearchSendsHeartbeatsAndLogs) {
  ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  uint8_t p[32];
  std::fill(p, p + 32, 0);
  ASSERT_EQ(LinkSendCommand(69, p, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_SEARCH_ANSWER).empty(); }));
  EXPECT_EQ(Events(EVT_SEARCH_ANSWER)[0].ip, "127.0.0.4");
  // The last four bytes of this MAC are the machine's own address, 127.0.0.4.
  EXPECT_EQ(Events(EVT_SEARCH_ANSWER)[0].data, (std::vector<uint8_t>{0x02, 0x5A, 127, 0, 0, 4}));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_HEARTBEAT).empty(); }));
  EXPECT_EQ(Events(EVT_HEARTBEAT)[0].data.size(), 32u);

  // Heartbeats stop and resume; a machine taken off line answers nothing.
  // Heartbeats already on their way are let through before watching.
  ASSERT_TRUE(sim_.Control("heartbeat all off"));
  Settle("127.0.0.4");
  ClearEvents();
  PumpUntil([] { return false; }, std::chrono::milliseconds(500));  // five periods
  EXPECT_TRUE(Events(EVT_HEARTBEAT).empty());
  ASSERT_TRUE(sim_.Control("heartbeat 127.0.0.4 on"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_HEARTBEAT).empty(); }));
  ASSERT_TRUE(sim_.Control("offline 127.0.0.4"));
  // The machine is off line and answers nothing, so the wait for traffic still on its way goes
  // through the keyboard.
  Settle("panel");
  ClearEvents();
  ASSERT_EQ(LinkSendCommand(69, p, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] {  // the simulator has taken this second search in
    // The first search is in the log as well, so two matching lines mean that the second one has
    // arrived. Without this wait, the missing answer could just mean that the search had not been
    // read yet.
    int n = 0;
    for (const auto& line : sim_.LogLines()) n += line.find("127.255.255.255 CMD 69 ") != std::string::npos;
    return n >= 2;
  }));
  Settle("panel");
  EXPECT_TRUE(Events(EVT_SEARCH_ANSWER).empty());
  EXPECT_TRUE(Events(EVT_HEARTBEAT).empty());
  ASSERT_TRUE(sim_.Control("press 3"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_PANEL_KEYS).empty(); }));
  // Key 3 is bit 3 of the first byte, 0x08. The keyboard still works while the machine is off
  // line.
  EXPECT_EQ(Events(EVT_PANEL_KEYS)[0].data[0], 0x08);
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

TEST_F(LinkSim, DroppedAndDelayedDatagrams) {
  Hello("127.0.0.2");
  // The count of 1 covers just the next datagram: the record with 01 is lost and the one with 02
  // gets through.
  ASSERT_TRUE(sim_.Control("drop 127.0.0.2 1"));
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 29 01"));  // EVT_EFFECT_CAPTURE, dropped
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 29 02"));
  ASSERT_TRUE(PumpUntil([&] { return !Events(EVT_EFFECT_CAPTURE).empty(); }));
  // Pumps a little longer so that a dropped record that came late after all would still be
  // counted.
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  ASSERT_EQ(Events(EVT_EFFECT_CAPTURE).size(), 1u);
  EXPECT_EQ(Events(EVT_EFFECT_CAPTURE)[0].data, std::vector<uint8_t>{2});

  ASSERT_TRUE(sim_.Control("delay 127.0.0.2 400"));
  // The time is taken before the send, so the measured gap includes the whole delay and cannot
  // come out shorter than it.
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(sim_.Control("send 127.0.0.2 29 03"));
  ASSERT_TRUE(PumpUntil([&] { return Events(EVT_EFFECT_CAPTURE).size() == 2; }));
  EXPECT_EQ(Events(EVT_EFFECT_CAPTURE)[1].data, std::vector<uint8_t>{3});
  EXPECT_GE(Events(EVT_EFFECT_CAPTURE)[1].at - sent, std::chrono::milliseconds(400)) << "held back";
}

TEST_F(LinkSim, LoopbackOnlySeamRefusesOtherAddresses) {
  LinkClose();
  // The variable has to be set when LinkStart runs, so the link is closed first and started again.
  // It is removed straight afterwards to keep it out of later tests, and the refusals below still
  // hold.
  setenv("ZEB_LINK_LOOPBACK_ONLY", "1", 1);
  LinkStart();
  unsetenv("ZEB_LINK_LOOPBACK_ONLY");
  uint8_t p[32] = {};
  EXPECT_EQ(LinkSendCommand(94, p, "192.0.2.1"), -1);
  // LinkOpenDevice reports a refusal with 0, while the two calls around it use -1.
  EXPECT_EQ(LinkOpenDevice("192.0.2.1", 5000, 1, "", 0, true), 0);
  EXPECT_EQ(LinkConnectVideoBoard("127.0.0.1", "192.0.2.1"), -1);
  // A loopback target still works under the restriction, and the log line shows that the command
  // really reached the simulator.
  EXPECT_EQ(LinkSendCommand(94, p, "127.0.0.2"), 0);
  EXPECT_NE(sim_.WaitForLog("127.0.0.2 CMD 94 "), "");
}

}  // namespace
}  // namespace zeb::test
