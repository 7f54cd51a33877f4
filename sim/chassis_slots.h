// Where the boards of a simulated machine sit in its chassis, by model code.
// Each chassis has output slots and input slots; a board never sits in a slot
// of the other kind:
//   model 5: output slots 0..2 (five main output boards and the IP video board),
//            input slots 3..15 (20 inputs in slots 3..7);
//   model 6: output slots 0..5 (1, 2 and 5 hold main output boards, 3 the IP
//            video board), input slots 6..15 (24 inputs in slots 6..11, the
//            four LINK inputs in slot 12);
//   model 8: output slots 0..5 (main output boards in 0..3, the IP video board
//            in 5), input slots 6..15 (36 inputs in slots 7..15, the four LINK
//            inputs in slot 6).
// A slot has four ports; an output board takes two of them (first port 0 or 2).
#pragma once

#include <cstdint>

namespace zeb::sim {

struct SlotPort {
  uint8_t slot = 255;  // 255 = no place
  uint8_t port = 255;
  bool Placed() const { return slot != 255; }
};

// Input records of the model (20, 28 or 40).
int ChassisInputs(uint8_t model);
// Main output boards the chassis takes.
int ChassisOutputBoards(uint8_t model);
// Slot and first port of main output board `board` (0-based); no place past the chassis' boards.
SlotPort OutputBoardPlace(uint8_t model, int board);
// Slot and first port of the IP video board.
SlotPort VideoBoardPlace(uint8_t model);
// Slot and port of input record `input` (0-based); no place past the model's records.
SlotPort InputPlace(uint8_t model, int input);
// Whether input record `input` is one of the model's LINK inputs.
bool IsLinkInput(uint8_t model, int input);
// Whether `slot` is an output slot of the model.
bool IsOutputSlot(uint8_t model, int slot);

}  // namespace zeb::sim
