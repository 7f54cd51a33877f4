#pragma once
// The lamps of one preset key on either keyboard, from its tile's state and
// whether it is the selected preset.
#include <cstdint>

struct KeyRecord;

namespace zeb::presets {

struct PresetLamps {
  std::uint8_t lampA = 0, lampB = 0, mode = 0;
  friend bool operator==(const PresetLamps&, const PresetLamps&) = default;
};

// state: 0 empty, 1 stored and matching, 2 stored but differing.
PresetLamps PresetKeyLamps(int state, bool selected);
// Writes the lamps into the key and marks it changed.
void SetPresetKeyLamps(KeyRecord& key, int state, bool selected);

}  // namespace zeb::presets
