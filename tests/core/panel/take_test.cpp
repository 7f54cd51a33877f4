// The TAKE every caller sends: for each mode, the 32 bytes that reach the
// link, written out from the command's layout (P0 mode, P1 time or toggle,
// P2 Main, P3 AUX, P10 T-bar, P16.. the machines, 0x55 elsewhere).
#include "core/device/command_codes.h"
#include "core/panel/take.h"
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
