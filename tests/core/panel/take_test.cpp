// The TAKE every caller sends: for each mode, the 32 bytes that reach the
// link, written out from the command's layout (P0 mode, P1 time or toggle,
// P2 Main, P3 AUX, P10 T-bar, P16.. the machines, 0x55 elsewhere); and the
// panel's wait for a TAKE's answer, which only a TAKE that went out starts
// and which always ends.
#include <QCoreApplication>

#include "core/device/command_codes.h"
#include "core/panel/key_interpreter.h"
#include "core/panel/panel_keys.h"
#include "core/panel/take.h"
#include "core/seams.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

using TakeTest = DeviceTest;

TEST_F(TakeTest, EachModeLaysOutItsBytes) {
  struct Case {
    const char* name;
    TakeMode mode;
    std::uint8_t value;
    TakeFlags flags;
    int tbar, mainFlag, auxFlag;
    std::map<int, int> expected;  // every other byte is filler
  };
  const TakeFlags ctx = TakeFlags::FromContext;
  const Case cases[] = {
      {"T-bar position carries the T-bar, not the value", TakeMode::TbarPosition, 9, ctx, 40, 1, 2,
       {{0, 0}, {2, 1}, {3, 1}, {10, 40}, {16, 7}}},
      {"take with the T-bar at rest at 0", TakeMode::TakeOrCut, 23, ctx, 0, 1, 2,
       {{0, 1}, {1, 23}, {2, 1}, {3, 1}, {16, 7}}},
      {"take with the T-bar at rest at 100", TakeMode::TakeOrCut, 23, ctx, 100, 1, 2,
       {{0, 1}, {1, 23}, {2, 1}, {3, 1}, {16, 7}}},
      {"take with the T-bar halfway: no time", TakeMode::TakeOrCut, 23, ctx, 50, 1, 2,
       {{0, 1}, {2, 1}, {3, 1}, {16, 7}}},
      {"cut", TakeMode::TakeOrCut, 0, ctx, 0, 1, 2, {{0, 1}, {1, 0}, {2, 1}, {3, 1}, {16, 7}}},
      {"transition toggle carries the toggle and the T-bar", TakeMode::TransitionToggle, 1, ctx, 100, 1, 2,
       {{0, 3}, {1, 1}, {2, 1}, {3, 1}, {10, 100}, {16, 7}}},
      {"transition toggle without take flags", TakeMode::TransitionToggle, 0, TakeFlags::None, 30, 1, 2,
       {{0, 3}, {1, 0}, {2, 0}, {3, 0}, {10, 30}, {16, 7}}},
      {"group pre-take carries neither time nor T-bar", TakeMode::GroupPreTake, 0, ctx, 0, 1, 2,
       {{0, 4}, {2, 1}, {3, 1}, {16, 7}}},
      {"Main only", TakeMode::TakeOrCut, 5, ctx, 0, 1, 0, {{0, 1}, {1, 5}, {2, 1}, {3, 0}, {16, 7}}},
      {"AUX only: its flag is set by the value 2", TakeMode::TakeOrCut, 5, ctx, 0, 0, 2,
       {{0, 1}, {1, 5}, {2, 0}, {3, 1}, {16, 7}}},
      {"neither: an AUX flag of 1 is not AUX", TakeMode::TakeOrCut, 5, ctx, 0, 0, 1,
       {{0, 1}, {1, 5}, {2, 0}, {3, 0}, {16, 7}}},
  };
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.7", 7);
  c.connected = 1;
  for (const Case& k : cases) {
    c.tbarPosition = k.tbar;
    c.mainTakeFlag = k.mainFlag;
    c.auxTakeFlag = k.auxFlag;
    RecordingLink::Clear();
    EXPECT_EQ(SendTake(k.mode, k.value, k.flags), SendResult::Sent) << k.name;
    const auto sent = RecordingLink::Commands();
    ASSERT_EQ(sent.size(), 1u) << k.name;
    EXPECT_EQ(sent[0].code, CMD_TAKE) << k.name;
    EXPECT_EQ(sent[0].target, "10.0.0.7") << k.name;
    EXPECT_EQ(sent[0].bytes, Filler(k.expected)) << k.name;
  }
}

// In an active group the take goes to the group's members; without a
// connection it does not leave at all.
TEST_F(TakeTest, GroupMembersAndNoConnection) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.7", 7);
  EXPECT_EQ(SendTake(TakeMode::TakeOrCut, 10), SendResult::NotConnected);
  EXPECT_TRUE(RecordingLink::Commands().empty());

  c.connected = 1;
  c.groupMode = 1;
  c.currentGroup = 2;
  c.groupMembers[2][0] = 7;
  c.groupMembers[2][3] = 21;
  ASSERT_EQ(SendTake(TakeMode::GroupPreTake), SendResult::Sent);
  std::map<int, int> expected = {{0, 4}, {2, 1}, {3, 1}};
  for (int i = 16; i < 32; ++i) expected[i] = 0;
  expected[16] = 7;
  expected[19] = 21;
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_EQ(RecordingLink::Commands()[0].bytes, Filler(expected));
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

// The group step of the keyboard's TAKE, as the main window's timer would run it.
class DeferringActions : public KeyActions {
 public:
  void DeferTake(bool cut) override { deferred.push_back(cut); }
  void NotWired(const char*) const override {}
  std::vector<bool> deferred;
};

void ProcessPosted() {
  static int argc = 1;
  static char name[] = "take";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  QCoreApplication::processEvents();
}

// A ready panel, no box said and nothing sent yet; connected or not, in group 0
// of the machine .7 or alone.
void ReadyPanel(FakeMainWindow& window, bool connected, bool group) {
  ProcessPosted();
  window.message.clear();
  RecordingLink::Clear();
  CSystemContext& c = GetSystemContext();
  c.connected = connected ? 1 : 0;
  c.groupMode = group ? 1 : 0;
  c.currentGroup = 0;
  c.groupMembers[0][0] = group ? 7 : 0;
  c.panelReady = 0;
  c.SetPanelReady(true);
}

// The keyboard's TAKE from a ready panel: only a take that went out makes the
// panel wait, and the wait is armed for the answer's time plus the transition's;
// one that did not go out leaves the panel ready and tells the user.
TEST_F(TakeTest, OnlyATakeThatWentOutMakesThePanelWait) {
  struct Case {
    const char* name;
    bool connected, group;
    bool sent;
  } const cases[] = {
      {"not connected", false, false, false},
      {"connected", true, false, true},
      {"group, not connected: no deferred take either", false, true, false},
      {"group, connected: the pre-take, then the deferred take", true, true, true},
  };
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.7", 7);
  Seams seams = CurrentSeams();
  seams.takeAnswerTimeoutMs = 4000;
  ScopedSeams scoped(seams);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    window.timers.clear();
    ReadyPanel(window, k.connected, k.group);
    c.transitionTime = 2.5f;
    DeferringActions actions;
    KeyInterpreter keys(actions);
    keys.Take();
    ProcessPosted();
    EXPECT_EQ(RecordingLink::Commands().size(), k.sent ? 1u : 0u);
    EXPECT_EQ(c.panelReady, k.sent ? 0 : 1);
    EXPECT_EQ(window.timers.count(IDT_TAKE_ANSWER), k.sent ? 1u : 0u);
    EXPECT_EQ(window.timers[IDT_TAKE_ANSWER], k.sent ? 4000u + 2500u : 0u);
    EXPECT_EQ(window.message, k.sent ? QString() : QStringLiteral("Machine Is Offline"));
    EXPECT_EQ(actions.deferred, k.group && k.sent ? std::vector<bool>{false} : std::vector<bool>{});
    // A ready panel's TAKE lamp is lit; a waiting one's is dark.
    EXPECT_EQ(c.keys[kKeyTake].lampB, k.sent ? 0 : 1);
  }
}

// A CUT, a group's second step or a transition toggle that did not go out is
// said in the program's box and changes nothing: no group step after a
// pre-take that stayed home, the toggle and its lamp as they were.
TEST_F(TakeTest, ACutOrToggleThatDidNotGoOutIsSaidAndChangesNothing) {
  enum Press { kCut, kToggle, kSecondStep };
  struct Case {
    const char* name;
    Press press;
    bool connected, group;
  } const cases[] = {
      {"cut, not connected", kCut, false, false},
      {"cut", kCut, true, false},
      {"group cut, not connected: no second step", kCut, false, true},
      {"group cut: the pre-take, then the second step", kCut, true, true},
      {"the group's second step, the link gone since the pre-take", kSecondStep, false, true},
      {"transition toggle, not connected: toggle and lamp stay", kToggle, false, false},
      {"transition toggle", kToggle, true, false},
  };
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.7", 7);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ReadyPanel(window, k.connected, k.group);
    c.transitionToggle = 0;
    KeyRecord& lamp = c.keys[kKeyTransitionToggle];
    lamp.lampB = 0, lamp.mode = 0;
    DeferringActions actions;
    KeyInterpreter keys(actions);
    if (k.press == kCut) keys.Cut();
    else if (k.press == kToggle) keys.RunPanelFunction(kFnTransitionToggle, 0);
    else keys.DeferredTake(true);
    ProcessPosted();
    EXPECT_EQ(RecordingLink::Commands().size(), k.connected ? 1u : 0u);
    EXPECT_EQ(window.message, k.connected ? QString() : QStringLiteral("Machine Is Offline"));
    EXPECT_EQ(actions.deferred, k.press == kCut && k.group && k.connected ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(c.transitionToggle, k.press == kToggle && k.connected ? 1 : 0);
    EXPECT_EQ(lamp.lampB, k.press == kToggle && k.connected ? 1 : 0);
    EXPECT_EQ(c.panelReady, 1) << "a cut or toggle makes the panel wait for nothing";
  }
  c.transitionToggle = 0;
}

// The wait for a TAKE's answer ends by itself: the status report (or any other
// road to a ready panel) stops it; when it runs out the panel is ready again,
// unless an inquiry or a T-bar away from its ends holds the panel.
TEST_F(TakeTest, TheWaitForATakesAnswerEnds) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.7", 7);
  c.connected = 1;
  auto take = [&] {
    c.panelReady = 0;
    c.SetPanelReady(true);
    ASSERT_EQ(SendAwaitedTake(TakeMode::TakeOrCut, 10), SendResult::Sent);
    ASSERT_EQ(c.panelReady, 0);
    ASSERT_EQ(window.timers.count(IDT_TAKE_ANSWER), 1u);
  };

  take();
  const std::uint8_t rest[2] = {0, 0};
  Fire(Event(EVT_TBAR, rest, 2));
  EXPECT_EQ(c.panelReady, 1);
  EXPECT_EQ(window.timers.count(IDT_TAKE_ANSWER), 0u) << "the ready panel waits for nothing";

  struct Case {
    const char* name;
    int tbar;
    bool inquiry;
    bool ready;
  } const overdue[] = {
      {"no answer: ready again", 0, false, true},
      {"no answer, the T-bar at its other end: ready again", 100, false, true},
      {"the T-bar moved by hand keeps it", 40, false, false},
      {"a running inquiry keeps it", 0, true, false},
  };
  for (const Case& k : overdue) {
    SCOPED_TRACE(k.name);
    c.tbarPosition = 0;
    take();
    c.tbarPosition = k.tbar;
    c.inquiryRunning = k.inquiry ? 1 : 0;
    OnTakeAnswerOverdue();
    EXPECT_EQ(c.panelReady, k.ready ? 1 : 0);
    EXPECT_EQ(window.timers.count(IDT_TAKE_ANSWER), 0u);
    c.inquiryRunning = 0;
  }
}

}  // namespace
}  // namespace zeb::test
