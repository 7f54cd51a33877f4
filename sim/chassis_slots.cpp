/*
 * Maps board and input numbers to chassis slots and ports by model code. Codes other than 5 and 6
 * get the model 8 layout throughout. Input places build on ChassisInputs and IsLinkInput, so a
 * changed input count also moves the LINK inputs.
 */
#include "sim/chassis_slots.h"

namespace zeb::sim {

namespace {

// Output board places as (slot, first port), in board order.
constexpr SlotPort kBoards5[] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}};
constexpr SlotPort kBoards6[] = {{1, 0}, {1, 2}, {2, 0}, {2, 2}, {5, 0}, {5, 2}};
constexpr SlotPort kBoards8[] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 0}, {3, 2}};

template <std::size_t N>
SlotPort Pick(const SlotPort (&places)[N], int board) {
  // A number outside the table gives the default SlotPort, whose Placed() is false.
  return board >= 0 && board < int(N) ? places[board] : SlotPort{};
}

}  // namespace

int ChassisInputs(uint8_t model) { return model == 5 ? 20 : model == 6 ? 28 : 40; }

int ChassisOutputBoards(uint8_t model) { return model == 5 ? 5 : model == 6 ? 6 : 8; }

SlotPort OutputBoardPlace(uint8_t model, int board) {
  if (model == 5) return Pick(kBoards5, board);
  if (model == 6) return Pick(kBoards6, board);
  return Pick(kBoards8, board);
}

SlotPort VideoBoardPlace(uint8_t model) {
  if (model == 5) return {2, 2};
  if (model == 6) return {3, 0};
  return {5, 0};
}

bool IsLinkInput(uint8_t model, int input) {
  if (model == 5) return false;
  const int n = ChassisInputs(model);
  // The last four records are the LINK inputs: 24..27 of 28, or 36..39 of 40.
  return input >= n - 4 && input < n;
}

SlotPort InputPlace(uint8_t model, int input) {
  if (input < 0 || input >= ChassisInputs(model)) return {};
  const auto port = uint8_t(input % 4);
  if (model == 5) return {uint8_t(3 + input / 4), port};
  // Input 23 lands in slot 6 + 5 = 11, port 3; input 25 is a LINK input and lands in slot 12, port
  // 1.
  if (model == 6) return {uint8_t(IsLinkInput(model, input) ? 12 : 6 + input / 4), port};
  return {uint8_t(IsLinkInput(model, input) ? 6 : 7 + input / 4), port};
}

bool IsOutputSlot(uint8_t model, int slot) { return slot >= 0 && slot < (model == 5 ? 3 : 6); }

}  // namespace zeb::sim
