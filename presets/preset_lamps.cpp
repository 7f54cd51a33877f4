/*
 * Turns a preset's state and selection into a key's two lamps and mode, then writes them to the
 * key record.
 */
#include "presets/preset_lamps.h"

#include "core/records/key_record.h"

namespace zeb::presets {

// Any state other than 1 or 2 gets the lamps of an empty preset.
PresetLamps PresetKeyLamps(int state, bool selected) {
  switch (state) {
    case 1: return selected ? PresetLamps{0, 2, 0} : PresetLamps{0, 1, 0};
    case 2: return selected ? PresetLamps{0, 0, 3} : PresetLamps{1, 1, 0};
    default: return selected ? PresetLamps{2, 0, 0} : PresetLamps{1, 0, 0};
  }
}

void SetPresetKeyLamps(KeyRecord& key, int state, bool selected) {
  const PresetLamps l = PresetKeyLamps(state, selected);
  key.lampA = l.lampA;
  key.lampB = l.lampB;
  key.mode = l.mode;
  key.changed = 1;
}

}  // namespace zeb::presets
