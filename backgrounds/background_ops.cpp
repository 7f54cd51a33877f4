/*
 * Builds the 32-byte background commands and does the slot and thumbnail arithmetic that goes with
 * them. Each command starts as a block of filler bytes with the operation in the last one, and the
 * builders then overwrite the positions their operation uses. The functions share no state and
 * depend on their arguments alone, so they can be called in any order.
 */
#include "backgrounds/background_ops.h"

#include <algorithm>
#include <limits>

#include "core/records/display_records.h"

namespace zeb::backgrounds {

namespace {

constexpr std::uint8_t kFill = 0x55;

Bytes Filled(Op op) {
  Bytes d;
  d.fill(kFill);
  d[31] = static_cast<std::uint8_t>(op);
  return d;
}

}  // namespace

// The eight slot bytes land in 3..10, clear of the operation byte at 31; the block is cut to its
// low byte.
Bytes SlotCommand(Op op, int block, const SlotBytes& slotBytes) {
  Bytes d = Filled(op);
  d[2] = static_cast<std::uint8_t>(block);
  std::copy(slotBytes.begin(), slotBytes.end(), d.begin() + 3);
  return d;
}

Bytes PlainCommand(Op op) { return Filled(op); }

Bytes ColourCommand(int output, int block, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bytes d = Filled(Op::SetColour);
  d[0] = static_cast<std::uint8_t>(output);
  d[1] = kColourSlot;
  d[2] = static_cast<std::uint8_t>(block);
  d[11] = r, d[12] = g, d[13] = b;
  return d;
}

// The lowest column wins: with 2 and 5 selected the result is 2.
std::uint8_t SlotOfRow(const std::array<bool, kColumns>& selected) {
  for (int k = 0; k < kColumns; ++k)
    if (selected[k]) return static_cast<std::uint8_t>(k);
  return kNoSlot;
}

// A negative start counts as 0 and one past 6 finds nothing. Masks 0x04 and 0x20 searched from 3
// give 5.
int NextStoredSlot(const std::array<std::uint8_t, kRows>& masks, int from) {
  for (int s = std::max(from, 0); s < kMemorySlots; ++s)
    for (std::uint8_t m : masks)
      if (m & (1u << s)) return s;
  return -1;
}

Crops ThumbnailCrops(const DisplayBlock& block) {
  Crops out;
  // The box of the enabled outputs, in 64 bits: positions are signed 32-bit.
  long long left = 65535, top = 65535, right = 0, bottom = 0;
  bool any = false;
  for (const OutputRecord& o : block.outputs) {
    if (!o.OUTPUTONOFF) continue;
    any = true;
    left = std::min<long long>(left, o.OUTPUTHS);
    top = std::min<long long>(top, o.OUTPUTVS);
    // Widened before adding, so a position near the 32-bit limit cannot overflow.
    right = std::max<long long>(right, static_cast<long long>(o.OUTPUTHS) + o.OUTPUTHACT);
    bottom = std::max<long long>(bottom, static_cast<long long>(o.OUTPUTVS) + o.OUTPUTVACT);
  }
  const long long w = right - left, h = bottom - top;
  // A wall of no area has no place in the picture: no crop rather than a division by zero.
  if (!any || w <= 0 || h <= 0) return out;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Clamping comes before the cast because converting an out-of-range float to int is undefined.
  auto cut = [](float v, int limit) {
    // Truncated toward zero, kept to the picture's range.
    return static_cast<int>(std::clamp(v, -static_cast<float>(limit), static_cast<float>(limit)));
  };
  for (int i = 0; i < kRows; ++i) {
    const OutputRecord& o = block.outputs[i];
    if (!o.OUTPUTONOFF) continue;
    // Position and size are truncated separately: the last of three 1920-wide outputs in a row
    // gets 234 and 117, ending at 351 rather than 352.
    const int tx = cut(static_cast<float>(o.OUTPUTHS - left) / fw * kSnapshotWidth, kSnapshotWidth);
    const int ty = cut(static_cast<float>(o.OUTPUTVS - top) / fh * kSnapshotHeight, kSnapshotHeight);
    const int tw = cut(static_cast<float>(o.OUTPUTHACT) / fw * kSnapshotWidth, kSnapshotWidth);
    const int th = cut(static_cast<float>(o.OUTPUTVACT) / fh * kSnapshotHeight, kSnapshotHeight);
    out.rect[i] = Rect{tx, ty, tx + tw, ty + th};
    out.valid[i] = true;
  }
  return out;
}

int BackgroundSlotOf(std::int32_t logoInfo) { return logoInfo & 0xFF; }

// Only the low byte changes: 0x10203 with slot 7 becomes 0x10207.
std::int32_t WithBackgroundSlot(std::int32_t logoInfo, int slot) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(logoInfo) & ~0xFFu) | (static_cast<std::uint32_t>(slot) & 0xFFu));
}

}  // namespace zeb::backgrounds
