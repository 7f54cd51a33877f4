#pragma once
// Lamp masks of the two hardware keyboards, built from the key table.
#include <array>
#include <cstdint>

#include "core/panel/panel_keys.h"
#include "core/records/key_record.h"

namespace zeb {

using LampMask = std::array<std::uint8_t, 32>;

// The nine masks in the order they are sent, with their codes.
struct LampMasks {
  static constexpr std::uint16_t kCodes[9] = {189, 192, 183, 182, 186, 185, 184, 187, 188};
  LampMask masks[9]{};
};

// Builds the nine masks from the changed keys among keys[0..count) (bit k for
// keys[k]) and clears their changed flags. A key in mode 3 or 4 goes into that
// mode's mask instead of the lamp masks; a key in mode 5 also into mask 192.
LampMasks BuildLampMasks(KeyRecord* keys, int count);

// Sends the control keyboard's (keys 0..176) / the USB keyboard's (records
// 177..255) changed lamps as nine masks.
void PushPanelLamps();
void PushUsbKeyboardLamps();

}  // namespace zeb
