// The simulated chassis: every board and input has a place of its own kind.
// Output slots per model (from the rear panel's slot table): 5 -> 0..2,
// 6 and 8 -> 0..5; every other slot below 16 takes inputs.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "sim/chassis_slots.h"

namespace {

using zeb::sim::SlotPort;

TEST(ChassisSlots, BoardsInOutputSlotsInputsInInputSlotsNoPlaceTwice) {
  struct Model {
    int code, lastOutputSlot, inputs, boards;
  } models[] = {{5, 2, 20, 5}, {6, 5, 28, 6}, {8, 5, 40, 8}};
  for (const Model& m : models) {
    SCOPED_TRACE(m.code);
    const auto model = static_cast<std::uint8_t>(m.code);
    std::set<std::pair<int, int>> taken;  // (slot, port) of every port in use
    auto take = [&](SlotPort at, int ports) {
      for (int p = 0; p < ports; ++p) EXPECT_TRUE(taken.insert({at.slot, at.port + p}).second) << int(at.slot);
    };
    for (int b = 0; b < m.boards; ++b) {
      const SlotPort at = zeb::sim::OutputBoardPlace(model, b);
      ASSERT_TRUE(at.Placed()) << b;
      EXPECT_LE(at.slot, m.lastOutputSlot) << b;
      EXPECT_TRUE(at.port == 0 || at.port == 2) << b;
      take(at, 2);
    }
    EXPECT_FALSE(zeb::sim::OutputBoardPlace(model, m.boards).Placed());
    const SlotPort video = zeb::sim::VideoBoardPlace(model);
    EXPECT_LE(video.slot, m.lastOutputSlot);
    take(video, 2);
    for (int i = 0; i < m.inputs; ++i) {
      const SlotPort at = zeb::sim::InputPlace(model, i);
      ASSERT_TRUE(at.Placed()) << i;
      EXPECT_GT(at.slot, m.lastOutputSlot) << i;
      EXPECT_LT(at.slot, 16) << i;
      EXPECT_LT(at.port, 4) << i;
      take(at, 1);
    }
    EXPECT_FALSE(zeb::sim::InputPlace(model, m.inputs).Placed());
    EXPECT_EQ(zeb::sim::ChassisInputs(model), m.inputs);
  }
}

}  // namespace
