#pragma once
// The machine's background memory as the Background page speaks to it: the
// caller's bytes of the background command for each operation, the slot bytes
// of a selection, the thumbnail crops of a wall's outputs and the search for
// the next stored slot. Plain functions over plain data, so each can be
// checked on a small table.
#include <array>
#include <cstdint>

#include "core/rect.h"

struct DisplayBlock;

namespace zeb::backgrounds {

inline constexpr int kRows = 8;        // outputs 0..7
inline constexpr int kColumns = 8;     // memory slots 0..6 and the colour slot
inline constexpr int kMemorySlots = 7;
inline constexpr int kColourSlot = 7;
inline constexpr std::uint8_t kNoSlot = 0xFF;
// The snapshot picture the thumbnails are cut from (the preview frame size).
inline constexpr int kSnapshotWidth = 352, kSnapshotHeight = 240;

// The operation byte (byte 31) of the background command.
enum class Op : std::uint8_t {
  ReloadAll = 0xF7,
  ClearAll = 0xF9,
  Load = 0xFA,
  Save = 0xFB,
  SetColour = 0xFC,
};

using Bytes = std::array<std::uint8_t, 32>;
using SlotBytes = std::array<std::uint8_t, kRows>;

// The caller's 32 bytes: 0x55 where the operation names nothing.
// Load and Save: byte 2 the Main block, bytes 3..10 the slot of each output.
Bytes SlotCommand(Op op, int block, const SlotBytes& slotBytes);
// Reload all, clear all: only the operation byte.
Bytes PlainCommand(Op op);
// Set colour: output, slot 7, the block, then R, G, B in bytes 11..13.
Bytes ColourCommand(int output, int block, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The slot byte of one row: its first selected column, kNoSlot when none.
std::uint8_t SlotOfRow(const std::array<bool, kColumns>& selected);

// The first memory slot from `from` up to 6 that some mask holds; -1 when none.
int NextStoredSlot(const std::array<std::uint8_t, kRows>& masks, int from);

// Where each enabled output of the block lies in the snapshot of the whole
// wall: crops[o] for the enabled outputs (valid[o] set); the others are left
// alone. Nothing is valid when the enabled outputs span no area.
struct Crops {
  std::array<Rect, kRows> rect{};
  std::array<bool, kRows> valid{};
};
Crops ThumbnailCrops(const DisplayBlock& block);

// The output's background slot (the low byte of its logo word).
int BackgroundSlotOf(std::int32_t logoInfo);
std::int32_t WithBackgroundSlot(std::int32_t logoInfo, int slot);

}  // namespace zeb::backgrounds
