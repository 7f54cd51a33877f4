#pragma once
// Which layers of a display block may be colour keyed: in each present and
// enabled output area only the topmost layer, and only when no higher layer
// covers it in another output area.
#include <array>

#include "core/records/machine_state.h"

namespace zeb::layers {

// The number of layer positions an output area counts (a fifth ends its scan).
inline constexpr int kLayersPerOutput = 4;

// Per layer number 0..15: keyable. Records whose layer number is above 15
// take no part (they neither count nor cover).
std::array<bool, DisplayBlock::kLayers> KeyableLayers(const MachineState& state, const DisplayBlock& block);

}  // namespace zeb::layers
