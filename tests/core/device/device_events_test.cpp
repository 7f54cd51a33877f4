// The event callbacks: posts, keyboards, T-bar, heartbeat, value requests.
#include "core/device/command_codes.h"
#include "core/device/value_answers.h"
#include "core/seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <thread>
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

using EventTest = DeviceTest;

// Builds the bitmap a keyboard report carries: key k is bit k % 8 of byte k / 8, lowest bit first,
// so key 124 sets 0x10 in byte 15. Nothing checks the range, so each key must be below bytes * 8:
// 183 is the last for a 23-byte map, 79 for a 10-byte one.
std::vector<std::uint8_t> KeyMap(int bytes, std::initializer_list<int> down) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(bytes), 0);
  for (int k : down) m[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1 << (k % 8));
  return m;
}

// The map's own size becomes the record length, so callers pass 23 bytes for EVT_PANEL_KEYS and 10
// for EVT_USB_KEYS. A temporary map is fine as the argument, because it lives until the call has
// returned.
int FireKeys(std::uint16_t id, const std::vector<std::uint8_t>& map) {
  return Fire(Event(id, map.data(), static_cast<std::uint32_t>(map.size())));
}

TEST_F(EventTest, SearchAnswersPostTheFirstMachineAndTheList) {
  const std::uint8_t a[6] = {2, 0, 0, 0, 0, 1}, b[6] = {2, 0, 0, 0, 0, 2};
  Fire(Event(EVT_SEARCH_ANSWER, a, 6, "10.0.0.1"));
  Fire(Event(EVT_SEARCH_ANSWER, b, 6, "10.0.0.2"));
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{0, 0}, {63, 0}, {63, 0}}));
  GetSystemContext().updateMode = 1;
  // The address is new, so if update mode were not honoured, both the post count and the machine
  // list would grow.
  Fire(Event(EVT_SEARCH_ANSWER, b, 6, "10.0.0.3"));
  EXPECT_EQ(window.events.size(), 3u) << "ignored in update mode";
  EXPECT_EQ(GetSystemContext().machines.size(), 2u);
}

TEST_F(EventTest, QueryAnswerOfAnotherMachineDoesNotQueryItAgain) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.1", 1);
  const std::uint8_t b[6] = {2, 0, 0, 0, 0, 2};
  c.OnMachineFound("10.0.0.2", b, nullptr);
  c.QueryOtherMachines();  // no event loop here: the query leaves at once
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  // The answers come from the very machine that was queried, the case in which an answer could
  // start the same query again. The command count must stay at the one sent above.
  for (int i = 0; i < 3; ++i) Fire(Event(EVT_QUERY_ANSWER, b, 6, "10.0.0.2"));
  EXPECT_EQ(RecordingLink::Commands().size(), 1u) << "each answer started the next query of the same machine";
  EXPECT_EQ(window.events.back(), std::make_pair(63, 0));
}

TEST_F(EventTest, RecordPostsFollowTheirCompletionRules) {
  AddMachine("10.0.0.1", 1);
  const std::uint8_t other[6] = {2, 0, 0, 0, 0, 2};
  GetSystemContext().OnMachineFound("10.0.0.2", other, nullptr);
  LayerRecord layer{};
  struct Case {
    std::uint16_t id;
    int index;
    const char* ip;
    bool posts;
  };
  // A layer set is complete at its last index, which is 15 for the main layers and 7 for the aux
  // layers, and only the current machine's set posts. Index 15 is therefore right for
  // EVT_MAIN_LAYER_0 but posts nothing for EVT_AUX_LAYER_1.
  for (const Case& k : {Case{EVT_MAIN_LAYER_0, 14, "10.0.0.1", false}, Case{EVT_MAIN_LAYER_0, 15, "10.0.0.1", true},
                        Case{EVT_MAIN_LAYER_0, 15, "10.0.0.2", false}, Case{EVT_AUX_LAYER_1, 7, "10.0.0.1", true},
                        Case{EVT_AUX_LAYER_1, 15, "10.0.0.1", false}}) {
    window.events.clear();
    Fire(Event(k.id, &layer, sizeof layer, k.ip, k.index));
    EXPECT_EQ(!window.events.empty(), k.posts) << k.id << " index " << k.index << " " << k.ip;
    if (k.posts) {
      EXPECT_EQ(window.events[0], std::make_pair(int(k.id), 0));
    }
  }

  window.events.clear();
  BoardStatus status{};
  // With 3 in slot A the status posts {25, 0}. Once both slots hold 255 the second status posts
  // {25, 1}. The two port bytes {2, 1} reach the window as the single number 5.
  status.errorSlotA = 3, status.errorIndexA = 0, status.errorSlotB = 255;
  Fire(Event(EVT_BOARD_STATUS, &status, sizeof status, "10.0.0.1"));
  status.errorSlotA = 255;
  Fire(Event(EVT_BOARD_STATUS, &status, sizeof status, "10.0.0.1"));
  const std::uint8_t port[2] = {2, 1};
  Fire(Event(EVT_PANEL_PORT, port, 2));
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{25, 0}, {25, 1}, {44, 5}}));

  window.events.clear();
  // Each event here breaks one condition: a status one byte short, a layer at its completing index
  // but without an IP text, and a key report of 2 bytes instead of 23.
  Fire(Event(EVT_BOARD_STATUS, &status, sizeof status - 1, "10.0.0.1"));
  Fire(Event(EVT_MAIN_LAYER_0, &layer, sizeof layer, nullptr, 15));
  Fire(Event(EVT_PANEL_KEYS, port, 2));
  EXPECT_TRUE(window.events.empty()) << "short records and missing IP texts are dropped";
}

TEST_F(EventTest, InputSetCompletesOnceForTheCurrentAndOnceForOtherMachines) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.1", 1);
  AddMachine("10.0.0.2", 2);
  MachineRecord* other = nullptr;
  for (MachineRecord& m : c.machines) {
    // Slot 255 stands for an absent input. Clearing every input this way means that only the
    // inputs sent below can receive a number.
    for (InputRecord& in : m.state.inputs) in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
    if (!m.current) other = &m;
  }
  ASSERT_NE(other, nullptr);
  // Both record pointers are taken after the last AddMachine, so no later insertion can move the
  // records they point to.
  MachineRecord* cur = c.GetCurrentRecord();
  ASSERT_NE(cur, nullptr);
  c.expectedInputCount = 20;
  // Sends one input record. Slot 255 also sets the index to 255, which describes an absent input,
  // so such a record can complete a set without adding a numbered input.
  auto input = [](const char* ip, int id, int slot) {
    InputRecord r{};
    r.IPBOARDID = static_cast<std::uint8_t>(id);
    r.IPBOARDSLOT = static_cast<std::uint8_t>(slot);
    r.IPBOARDINDEX = slot == 255 ? 255 : 0;
    Fire(Event(EVT_INPUT, &r, sizeof r, ip));
  };
  // Neither 19 nor 20: nothing completes.
  input("10.0.0.1", 3, 1);
  EXPECT_TRUE(window.events.empty());
  EXPECT_EQ(c.currentInputsNumbered, 0);

  // Another machine's set numbers that machine's inputs only, without a post.
  input("10.0.0.2", 19, 2);
  // Input 19 is the only present input of this machine, so it gets the first number, 0.
  EXPECT_EQ(c.otherInputsNumbered, 1);
  EXPECT_EQ(c.currentInputsNumbered, 0);
  EXPECT_EQ(other->state.inputs[19].inputNumber, 0);
  EXPECT_EQ(c.inputByNumber[0].slot, 255) << "the current machine's number table is left alone";
  EXPECT_TRUE(window.events.empty());

  // The current machine's set completes at input E (20): numbered and posted once.
  input("10.0.0.1", 20, 255);
  EXPECT_EQ(c.currentInputsNumbered, 1);
  // The numbering is checked in both directions: input 3 carries number 0, and entry 0 of the
  // number table leads back to slot 1, where input 3 was sent.
  EXPECT_EQ(cur->state.inputs[3].inputNumber, 0);
  EXPECT_EQ(c.inputByNumber[0].slot, 1);
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{EVT_INPUT, 0}}));
  // Now each machine gets the closing index it has not had yet, 19 for the current one and 20 for
  // the other. Neither may post again, so the count stays at 1.
  input("10.0.0.1", 19, 255);
  input("10.0.0.2", 20, 255);
  EXPECT_EQ(window.events.size(), 1u);
}

TEST_F(EventTest, BusWindowSetPostsOnlyWhenAWindowMoved) {
  AddMachine("10.0.0.1", 1);
  const std::uint8_t other[6] = {2, 0, 0, 0, 0, 2};
  GetSystemContext().OnMachineFound("10.0.0.2", other, nullptr);
  // Each window is sent with its rectangle repeated in the second group, so
  // the same set sent again compares equal.
  auto sendSet = [](const char* ip, int moved) {
    for (int n = 0; n <= 3; ++n) {
      MvBusWindow w{};
      w.mvNumber = static_cast<std::uint8_t>(n);
      // The moved window is shifted by 7 in the first rectangle only: window 2 is sent with x 207
      // while its second rectangle still says 200. Passing -1 moves no window.
      w.mvX = 100 * n + (n == moved ? 7 : 0), w.mvY = 10, w.mvWidth = 320, w.mvHeight = 180;
      const std::int32_t rect[4] = {100 * n, 10, 320, 180};
      std::memcpy(w.mvSecondRect, rect, sizeof rect);
      Fire(Event(EVT_MV_BUS_WINDOW, &w, sizeof w, ip));
    }
  };
  sendSet("10.0.0.1", -1);  // differs from the empty stored windows
  // All four windows differ from the stored ones, yet the set gives a single post, because changes
  // are gathered in mvBusChanged until window 3 arrives.
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{EVT_MV_BUS_WINDOW, 0}}));
  EXPECT_EQ(EventState().mvBusChanged, 0);
  window.events.clear();
  sendSet("10.0.0.1", -1);
  EXPECT_TRUE(window.events.empty()) << "an unchanged set posts nothing";
  // The moved window belongs to another machine, so it must not post. The flag has to be cleared
  // all the same, or this change would leak into the next set of the current machine.
  sendSet("10.0.0.2", 1);
  EXPECT_TRUE(window.events.empty()) << "another machine posts nothing";
  EXPECT_EQ(EventState().mvBusChanged, 0) << "cleared after window 3, posted or not";
  sendSet("10.0.0.1", 2);
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{EVT_MV_BUS_WINDOW, 0}}));
}

TEST_F(EventTest, StatusOfAnotherGroupMachineReadiesThePanelAtARestEnd) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.1", 1);
  const std::uint8_t other[6] = {2, 0, 0, 0, 0, 2};
  c.OnMachineFound("10.0.0.2", other, nullptr);
  std::uint8_t status[32] = {};
  // Byte 28 is the value the post carries, hence {EVT_STATUS, 9} below.
  status[28] = 9;
  Fire(Event(EVT_STATUS, status, 32, "10.0.0.1"));
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{EVT_STATUS, 9}}));
  EXPECT_EQ(c.panelReady, 0) << "the current machine's status does not ready the panel";
  struct Case {
    int groupMode;
    int member;
    int tbar;
    int ready;
  };
  // The first three cases each fail one condition: group mode off, the machine not a member, the
  // T-bar between its ends. The last two meet all of them, one at each end of the T-bar.
  for (const Case& k : {Case{0, 2, 0, 0}, Case{1, 0, 0, 0}, Case{1, 2, 50, 0}, Case{1, 2, 100, 1}, Case{1, 2, 0, 1}}) {
    // Reset for each case, since a panel readied by the case before would hide a status that
    // failed to ready it.
    c.panelReady = 0;
    c.groupMode = k.groupMode;
    c.currentGroup = 0;
    c.groupMembers[0][0] = static_cast<std::uint8_t>(k.member);
    c.tbarPosition = k.tbar;
    window.events.clear();
    Fire(Event(EVT_STATUS, status, 32, "10.0.0.2"));
    EXPECT_EQ(c.panelReady, k.ready) << "group " << k.groupMode << " member " << k.member << " tbar " << k.tbar;
    EXPECT_TRUE(window.events.empty());
  }
}

TEST_F(EventTest, ControlKeyboardKeys) {
  CSystemContext& c = GetSystemContext();
  c.panelReady = 1;
  // Key 150 starts as pressed and is missing from the map below, so the callback must see it as
  // released.
  c.keys[150].pressed = 1;
  // Key 123 held together with 121 turns 121 into a function call, so neither is reported as a
  // plain key and 121 is not marked as pressed. Keys 124 and 3 in the same map are still handled
  // normally.
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {123, 121, 124, 3}));
  EXPECT_TRUE(window.Called("fn 4 121"));
  EXPECT_TRUE(window.Called("key 124"));
  EXPECT_TRUE(window.Called("key 3"));
  EXPECT_FALSE(window.Called("key 121"));
  EXPECT_FALSE(window.Called("key 123"));
  EXPECT_EQ(c.keys[121].pressed, 0);
  EXPECT_EQ(c.keys[124].pressed, 1);
  EXPECT_EQ(c.keys[3].mode, 4);
  EXPECT_EQ(c.keys[150].pressed, 0);
  EXPECT_TRUE(window.Called("up 150"));
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{6, 0}}));

  // Selection moves within its group.
  window.calls.clear();
  // Keys 3 and 7 share a selection group, so choosing 7 takes mode 4 away from 3.
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {7, 149}));
  EXPECT_EQ(c.keys[3].mode, 0);
  EXPECT_EQ(c.keys[7].mode, 4);
  EXPECT_EQ(c.keys[149].lampB, 1);

  // Source keys select only an input that exists.
  c.inputByNumber[2] = {4, 1};
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {75}));
  EXPECT_EQ(c.keys[75].mode, 0);
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {77}));
  EXPECT_EQ(c.keys[77].mode, 4);
}

TEST_F(EventTest, LockedOrNotReadyKeyboardsIgnoreAllButTheLockKeys) {
  CSystemContext& c = GetSystemContext();
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {3}));
  EXPECT_TRUE(window.calls.empty()) << "panel not ready";
  c.panelReady = 1;
  c.panelLocked = 1;
  c.keys[5].pressed = 1;
  // Each keyboard sends just one of its two lock keys, 137 on the panel and 10 on the USB
  // keyboard. One alone must do nothing.
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {3, 137}));
  FireKeys(EVT_USB_KEYS, KeyMap(10, {10}));
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(window.events.empty());
  EXPECT_EQ(c.keys[5].pressed, 1) << "no pressed update while locked";
  // Both lock keys held together get through the lock: 137 with 142 here, 10 with 75 on the USB
  // keyboard. The calls are cleared in between so that the second match can't come from the first
  // keyboard.
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {137, 142}));
  EXPECT_TRUE(window.Called("fn 0 0"));
  window.calls.clear();
  FireKeys(EVT_USB_KEYS, KeyMap(10, {10, 75}));
  EXPECT_TRUE(window.Called("fn 0 0"));
}

TEST_F(EventTest, KeyboardCallbacksRestoreTheEnabledStateTheyFound) {
  CSystemContext& c = GetSystemContext();
  c.panelReady = 1;
  window.enabled = false;  // a long operation's busy window holds the main window disabled
  FireKeys(EVT_PANEL_KEYS, KeyMap(23, {3}));
  EXPECT_FALSE(window.enabled);
  const std::uint8_t tbar[2] = {0, 0};
  Fire(Event(EVT_TBAR, tbar, 2));
  EXPECT_FALSE(window.enabled);
  window.enabled = true;
  FireKeys(EVT_USB_KEYS, KeyMap(10, {3}));
  // Ending up enabled would also hold if the callbacks never touched the window. The recorded
  // "disable" shows that they do switch it off while they work.
  EXPECT_TRUE(window.enabled);
  EXPECT_TRUE(window.Called("disable"));
}

TEST_F(EventTest, UsbKeyboardKeys) {
  CSystemContext& c = GetSystemContext();
  c.panelReady = 1;
  FireKeys(EVT_USB_KEYS, KeyMap(10, {77, 78, 5, 20}));
  EXPECT_TRUE(window.Called("fn 5 0"));
  EXPECT_TRUE(window.Called("bank 5"));
  EXPECT_TRUE(window.Called("bank 20"));
  EXPECT_TRUE(window.Called("bank 77"));
  // USB keys share the key table with the panel, starting at entry 177, so USB key 5 is entry 182
  // and key 20 is entry 197.
  EXPECT_EQ(c.keys[177 + 5].mode, 4);
  EXPECT_EQ(c.keys[177 + 20].mode, 4);
  EXPECT_TRUE(window.Called("kbrefresh 1202"));
  window.calls.clear();
  FireKeys(EVT_USB_KEYS, KeyMap(10, {77}));
  EXPECT_FALSE(window.Called("kbrefresh 1202")) << "key 77 alone changes no lamp";
}

TEST_F(EventTest, TbarRestEnds) {
  CSystemContext& c = GetSystemContext();
  c.panelReady = 1;
  c.tbarRestEnd = 0;
  auto tbar = [](int position, int reset = 0) {
    const std::uint8_t r[2] = {static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(reset)};
    Fire(Event(EVT_TBAR, r, 2));
  };
  struct Step {
    int position;
    int ready;
    int restEnd;
  };
  // The panel is ready only when the T-bar comes back to the end it last rested at. Reaching 100
  // from rest end 0 makes 100 the new rest end but leaves the panel not ready; going to 50 and
  // back to 100 then readies it.
  for (const Step& s : {Step{0, 1, 0}, Step{50, 0, 0}, Step{100, 0, 100}, Step{50, 0, 100}, Step{100, 1, 100}}) {
    tbar(s.position);
    EXPECT_EQ(c.panelReady, s.ready) << s.position;
    EXPECT_EQ(c.tbarRestEnd, s.restEnd) << s.position;
    EXPECT_EQ(c.tbarPosition, s.position);
  }
  c.selectionChanged = 1;
  tbar(0, 1);
  EXPECT_EQ(c.tbarRestEnd, 0);
  EXPECT_EQ(c.selectionChanged, 0);
  EXPECT_EQ(window.events.back(), std::make_pair(7, 0));
}

TEST_F(EventTest, HeartbeatOfTheCurrentMachine) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& m = AddMachine("10.0.0.1", 1);
  for (InputRecord& in : m.state.inputs) in.IPBOARDSLOT = 255;
  // Input 0 is present with a stored IPBOARDCAPHACTSTD of 0, and input 9 with 1920. The signal
  // bits below contradict both, which is what asks for a re-query.
  m.state.inputs[0].IPBOARDSLOT = 1, m.state.inputs[0].IPBOARDCAPHACTSTD = 0;
  m.state.inputs[9].IPBOARDSLOT = 2, m.state.inputs[9].IPBOARDCAPHACTSTD = 1920;
  c.inputRequery[5] = 1;  // absent input: left alone
  std::uint8_t hb[32] = {};
  // The four bytes are read lowest first, giving the 0x12345678 that is posted with 42.
  hb[7] = 0x78, hb[8] = 0x56, hb[9] = 0x34, hb[10] = 0x12;
  hb[23] = 1, hb[24] = 0, hb[25] = 1;
  hb[27] = 0x01;  // input 0 has a signal; input 9 (byte 28 bit 1) has none
  c.inquiryRunning = 1;
  Fire(Event(EVT_HEARTBEAT, hb, 32, "10.0.0.1"));
  EXPECT_TRUE(window.Called("status 10.0.0.1"));
  EXPECT_TRUE(window.events.empty()) << "during an inquiry only the online marking";
  c.inquiryRunning = 0;
  c.panelReady = 1;
  Fire(Event(EVT_HEARTBEAT, hb, 32, "10.0.0.1"));
  EXPECT_EQ(int(m.state.mainProgramBlock), 1);
  EXPECT_TRUE(window.Called("screen"));
  EXPECT_EQ(c.transitionToggle, 1);
  EXPECT_EQ(c.inputRequery[0], 1);
  EXPECT_EQ(c.inputRequery[9], 1);
  EXPECT_EQ(c.inputRequery[5], 1);
  EXPECT_EQ(window.timers[IDT_INPUT_REQUERY], 1000u);
  EXPECT_EQ(window.events, (std::vector<std::pair<int, int>>{{42, 0x12345678}}));
  // The signal bits are swapped: input i is bit i % 8 of byte 27 + i / 8, so 0x02 in byte 28 is
  // input 9. Both inputs now agree with their stored values, and their flags are cleared.
  hb[27] = 0;
  hb[28] = 0x02;
  Fire(Event(EVT_HEARTBEAT, hb, 32, "10.0.0.1"));
  EXPECT_EQ(c.inputRequery[0], 0);
  EXPECT_EQ(c.inputRequery[9], 0);
  EXPECT_EQ(window.timers[IDT_INPUT_REQUERY], 1000u) << "input 5's flag still asks for a re-query";
  // Nothing flagged: the timer is not armed (its expiry would send nothing).
  c.inputRequery[5] = 0;
  // The entry left by the earlier heartbeats must go first, or the count below would find it even
  // if the timer was not armed again.
  window.timers.clear();
  Fire(Event(EVT_HEARTBEAT, hb, 32, "10.0.0.1"));
  EXPECT_EQ(window.timers.count(IDT_INPUT_REQUERY), 0u);
  EXPECT_EQ(window.events.back(), std::make_pair(42, 0x12345678));
}

// The online list answers from what the UI thread published, rebuilt at most
// once per 550 ms of quiet between requests, and never re-arms a watchdog.
TEST_F(EventTest, OnlineListRebuildIsThrottled) {
  MachineRecord& m = AddMachine("10.0.0.23", 1);
  PublishValueAnswers();
  QElapsedTimer quiet;
  quiet.start();
  // The first request builds the list, whatever the clock reads.
  LinkEvent first = Event(EVT_GET_GROUP_ONLINE, nullptr, 0);
  // The callback is called directly because the test reads the reply out of the event. The first
  // reply byte is 23, the last part of the machine's address.
  DeviceCallback(EVT_GET_GROUP_ONLINE)(first);
  EXPECT_EQ(first.replyLength, 16u);
  EXPECT_EQ(first.reply[0], 23);
  EXPECT_EQ(window.timers.count(m.watchdogTimerId), 0u) << "an online-list answer re-armed the watchdog";
  m.online = 0;
  PublishValueAnswers();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a later tick than the last request
  LinkEvent second = Event(EVT_GET_GROUP_ONLINE, nullptr, 0);
  DeviceCallback(EVT_GET_GROUP_ONLINE)(second);
  // The clock was started before the first request, so it can only overstate the gap between the
  // two. On a slow run that reaches 550 ms a rebuild would be correct, so the check is skipped.
  if (quiet.elapsed() < 550) {
    EXPECT_EQ(second.reply[0], 23) << "right after the last request: unchanged";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  LinkEvent third = Event(EVT_GET_GROUP_ONLINE, nullptr, 0);
  DeviceCallback(EVT_GET_GROUP_ONLINE)(third);
  EXPECT_EQ(third.reply[0], 0) << "600 ms of quiet: rebuilt";
}

// The value requests read what the UI thread published: a change in the
// system context reaches them once the thread has been about to wait.
TEST_F(EventTest, ValueRequestsAnswerWhatTheUiThreadPublished) {
  // QCoreApplication keeps references to argc and argv, so they must outlive it; static storage
  // ensures that.
  static int argc = 1;
  static char name[] = "values";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object per process, so an existing one is reused. It is not deleted
  // here and stays for later tests.
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  CSystemContext& c = GetSystemContext();
  InstallValueAnswerPublisher(nullptr);
  c.panelLocked = 1;
  c.mainTakeFlag = 1;
  c.auxTakeFlag = 0;
  auto ask = [](std::uint16_t id) {
    LinkEvent e = Event(id, nullptr, 0);
    DeviceCallback(id)(e);
    return std::vector<std::uint8_t>(e.reply, e.reply + e.replyLength);
  };
  EXPECT_EQ(ask(EVT_GET_PANEL_LOCK), std::vector<std::uint8_t>{0}) << "not published yet";
  // The timer gives the wait below something to end it; with no event due, WaitForMoreEvents could
  // block.
  QTimer::singleShot(10, [] {});
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the thread waits for the timer: published
  EXPECT_EQ(ask(EVT_GET_PANEL_LOCK), std::vector<std::uint8_t>{1});
  EXPECT_EQ(ask(EVT_GET_TAKE_FLAGS), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(c.takeFlagBytes[0], 1);
  c.panelLocked = 0;
  // Publishing directly makes the change visible without another pass through the event loop.
  PublishValueAnswers();
  EXPECT_EQ(ask(EVT_GET_PANEL_LOCK), std::vector<std::uint8_t>{0});
}

TEST_F(EventTest, FirmwareRetriesStartAgainAfterAGoodAnswer) {
  // The two answers differ only in byte 2, which is 0 for the failure and 1 for the good answer.
  const std::uint8_t stopped[5] = {2, 0, 0, 1, 0}, running[5] = {2, 0, 1, 1, 0};
  // Three failures and a recovery, four times over: no false error.
  for (int round = 0; round < 4; ++round) {
    // The rounds add up to twelve failures but never more than three in a row, so a count that a
    // good answer did not reset would raise the error.
    for (int i = 0; i < 3; ++i) Fire(Event(EVT_FW_VERSION, stopped, 5));
    Fire(Event(EVT_FW_VERSION, running, 5));
  }
  EXPECT_TRUE(window.message.isEmpty());
  EXPECT_EQ(window.timers[IDT_VERSION_QUERY], 5000u);
  // The fourth failure in a row is the one that brings up the message.
  for (int i = 0; i < 4; ++i) Fire(Event(EVT_FW_VERSION, stopped, 5));
  EXPECT_EQ(window.message, QStringLiteral("Keyboard Init Error,Restart Switcher Machine"));
}

TEST_F(EventTest, RegistersEveryIdButTheTwoPostedOnes) {
  // Walks every id below EVT_COUNT, so a new id without a callback fails here, as does a callback
  // registered for either of the two exceptions.
  for (std::uint16_t id = 0; id < EVT_COUNT; ++id)
    EXPECT_EQ(DeviceCallback(id) != nullptr, id != EVT_LOCK_STATE && id != EVT_MACHINE_LIST) << id;
}

}  // namespace
}  // namespace zeb::test
