#pragma once
// The two colour keyers of one layer as they travel between the colour keyer
// page and the layer template page: a byte-for-byte copy of LayerRecord bytes
// 35..49, 15 bytes, packed (entry k of an array starts at byte 15 k).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/records/display_records.h"

#pragma pack(push, 1)
struct ColorKeyEntry {
  uint8_t keyer1On{};
  uint8_t keyer1RMin{}, keyer1RMax{}, keyer1GMin{}, keyer1GMax{}, keyer1BMin{}, keyer1BMax{};
  uint8_t keyer2On{};
  uint8_t keyer2RMin{}, keyer2RMax{}, keyer2GMin{}, keyer2GMax{}, keyer2BMin{}, keyer2BMax{};
  uint8_t reserved{};  // a capture copies LayerRecord byte 49 here; an apply ignores it
};
#pragma pack(pop)

static_assert(sizeof(ColorKeyEntry) == 15);
static_assert(offsetof(ColorKeyEntry, keyer2On) == 7);
static_assert(offsetof(LayerRecord, keyLayerIndex) - offsetof(LayerRecord, VSCOLORKEYONOFF) == 14);

namespace zeb::layers {

inline ColorKeyEntry KeyEntryOf(const LayerRecord& l) {
  ColorKeyEntry e;
  std::memcpy(&e, &l.VSCOLORKEYONOFF, sizeof e);
  return e;
}

}  // namespace zeb::layers
