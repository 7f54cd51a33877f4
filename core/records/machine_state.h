/*
 * Lays out a machine's whole state as one byte-packed block of 15704 bytes and supplies its copy
 * operations. Plain members are moved with memcpy, while the label records are assigned one at a
 * time because their texts need a deep copy. The copy constructor hands over to the assignment, so
 * the list of copied members exists in one place. A member that is added or resized has to be
 * reflected both in the offset asserts and in that list, since the assignment names its members by
 * hand.
 */
#pragma once
// The complete state of one machine, exchanged whole with the device link.
// Every field lies at a fixed offset; the asserts below pin the layout.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/records/board_records.h"
#include "core/records/display_records.h"

#pragma pack(push, 1)

struct MachineState {
  static constexpr int kBlocks = 2;
  static constexpr int kOutputPositions = 8;
  static constexpr int kBoards = 12;
  static constexpr int kInputs = 40;
  static constexpr int kEthEntries = 18;
  static constexpr int kLabels = 40;

  int32_t mainProgramBlock{};  // SWDISPCHOICE
  DisplayBlock mainBlocks[kBlocks]{};
  OutputTiming mainOutputTimings[kOutputPositions]{};
  EffectRecord effects[kOutputPositions]{};
  uint8_t effectStatus[6]{};
  // Fills the two bytes between effectStatus, which ends at 3514, and boards at 3516. Unlike the
  // three later gaps, this one is carried over by the assignment.
  uint16_t reserved3514{};
  BoardSlot boards[kBoards]{};
  InputRecord inputs[kInputs]{};
  EthEntry ethMap[kEthEntries]{};
  int32_t auxProgramBlock{};  // SWAUXDISPCHOICE
  DisplayBlock auxBlocks[kBlocks]{};
  OutputTiming auxOutputTimings[kOutputPositions]{};
  AuxLoopTable auxLoop{};
  uint8_t reserved13533[3]{};
  MvBusWindow mvBusWindows[5]{};
  MvInputWindow mvInputWindows[10]{};
  uint8_t reserved13836[4]{};
  // The records carry texts, so this array can't go through CopyPlain. Each takes 40 bytes: 13840
  // + 40 * 40 = 15440, where controlBoardInfo begins.
  OsdLabelRecord osdLabels[kLabels];
  BoardInfoRecord controlBoardInfo{};
  BoardInfoRecord outputBoardInfo[6]{};
  BoardInfoRecord inputBoardInfo[10]{};
  BoardStatus boardStatus{};
  uint8_t bkgSlotMasks[12]{};
  uint8_t statusByte28{};
  uint8_t reserved15701[3]{};

  // Every byte starts at 0 and every label text empty.
  MachineState() = default;
  ~MachineState() = default;
  // Copies every member (label texts deeply) except the three reserved gaps
  // between members: a copy starts those at 0, an assignment leaves the
  // target's own bytes there.
  MachineState(const MachineState& other);
  // Declaring the copy operations suppresses the implicit moves, so std::move on a state still
  // makes this full copy.
  MachineState& operator=(const MachineState& other);
};

#pragma pack(pop)

// offsetof is only guaranteed to work for standard-layout types, so the offset asserts below
// depend on this one.
static_assert(std::is_standard_layout_v<MachineState>);
static_assert(sizeof(MachineState) == 15704);
static_assert(offsetof(MachineState, mainProgramBlock) == 0);
static_assert(offsetof(MachineState, mainBlocks) == 4);
static_assert(offsetof(MachineState, mainOutputTimings) == 3220);
static_assert(offsetof(MachineState, effects) == 3396);
static_assert(offsetof(MachineState, effectStatus) == 3508);
static_assert(offsetof(MachineState, reserved3514) == 3514);
static_assert(offsetof(MachineState, boards) == 3516);
static_assert(offsetof(MachineState, inputs) == 3636);
static_assert(offsetof(MachineState, ethMap) == 9876);
static_assert(offsetof(MachineState, auxProgramBlock) == 10128);
static_assert(offsetof(MachineState, auxBlocks) == 10132);
static_assert(offsetof(MachineState, auxOutputTimings) == 13348);
static_assert(offsetof(MachineState, auxLoop) == 13524);
static_assert(offsetof(MachineState, reserved13533) == 13533);
static_assert(offsetof(MachineState, mvBusWindows) == 13536);
static_assert(offsetof(MachineState, mvInputWindows) == 13716);
static_assert(offsetof(MachineState, reserved13836) == 13836);
static_assert(offsetof(MachineState, osdLabels) == 13840);
static_assert(offsetof(MachineState, controlBoardInfo) == 15440);
static_assert(offsetof(MachineState, outputBoardInfo) == 15452);
static_assert(offsetof(MachineState, inputBoardInfo) == 15524);
static_assert(offsetof(MachineState, boardStatus) == 15644);
static_assert(offsetof(MachineState, bkgSlotMasks) == 15688);
static_assert(offsetof(MachineState, statusByte28) == 15700);
static_assert(offsetof(MachineState, reserved15701) == 15701);

namespace zeb::detail {
// Copies one trivially copyable member (array or record) byte for byte.
template <typename T>
inline void CopyPlain(T& to, const T& from) {
  // Stops the build if a member gains a type that owns memory; a byte copy would then leave two
  // owners of the same data.
  static_assert(std::is_trivially_copyable_v<T>);
  // T is deduced as the whole array type, so sizeof covers every element: for mainBlocks that is
  // 3216 bytes, not one block.
  std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(T));
}
}  // namespace zeb::detail

// With no initialiser list, the default member initialisers run first. That zeroes the gaps the
// assignment skips and constructs the labels before they are assigned to.
inline MachineState::MachineState(const MachineState& other) { *this = other; }

inline MachineState& MachineState::operator=(const MachineState& other) {
  // memcpy must not be given overlapping ranges, so self-assignment has to leave before the first
  // copy.
  if (this == &other) return *this;
  mainProgramBlock = other.mainProgramBlock;
  zeb::detail::CopyPlain(mainBlocks, other.mainBlocks);
  zeb::detail::CopyPlain(mainOutputTimings, other.mainOutputTimings);
  zeb::detail::CopyPlain(effects, other.effects);
  zeb::detail::CopyPlain(effectStatus, other.effectStatus);
  reserved3514 = other.reserved3514;
  zeb::detail::CopyPlain(boards, other.boards);
  zeb::detail::CopyPlain(inputs, other.inputs);
  zeb::detail::CopyPlain(ethMap, other.ethMap);
  auxProgramBlock = other.auxProgramBlock;
  zeb::detail::CopyPlain(auxBlocks, other.auxBlocks);
  zeb::detail::CopyPlain(auxOutputTimings, other.auxOutputTimings);
  zeb::detail::CopyPlain(auxLoop, other.auxLoop);
  zeb::detail::CopyPlain(mvBusWindows, other.mvBusWindows);
  zeb::detail::CopyPlain(mvInputWindows, other.mvInputWindows);
  for (int i = 0; i < kLabels; ++i) osdLabels[i] = other.osdLabels[i];
  zeb::detail::CopyPlain(controlBoardInfo, other.controlBoardInfo);
  zeb::detail::CopyPlain(outputBoardInfo, other.outputBoardInfo);
  zeb::detail::CopyPlain(inputBoardInfo, other.inputBoardInfo);
  zeb::detail::CopyPlain(boardStatus, other.boardStatus);
  zeb::detail::CopyPlain(bkgSlotMasks, other.bkgSlotMasks);
  statusByte28 = other.statusByte28;
  return *this;
}
