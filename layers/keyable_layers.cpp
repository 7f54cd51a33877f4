/*
 * Scans the layers of each live output area from position 0 upward, so the last position found is
 * its topmost layer, then replaces a top that another area has under its own top. What remains is
 * returned as flags by layer number.
 */
#include "layers/keyable_layers.h"

#include <algorithm>
#include <vector>

#include "core/rect.h"

namespace zeb::layers {

std::array<bool, DisplayBlock::kLayers> KeyableLayers(const MachineState& s, const DisplayBlock& b) {
  std::array<bool, DisplayBlock::kLayers> keyable{};
  constexpr int kOut = DisplayBlock::kOutputs;
  std::vector<int> lists[kOut];
  int top[kOut];
  for (int i = 0; i < kOut; ++i) {
    top[i] = -1;
    const OutputRecord& o = b.outputs[i];
    if (s.boards[i].OPBOARDACKED == 0 || o.OUTPUTONOFF == 0) continue;
    const Rect out{o.OUTPUTHS, o.OUTPUTVS, o.OUTPUTHS + o.OUTPUTHACT, o.OUTPUTVS + o.OUTPUTVACT};
    for (int p = 0; p < DisplayBlock::kLayers; ++p) {
      const LayerRecord& l = b.layers[p];
      if (l.VSONOFF == 0 || l.VSKEY >= DisplayBlock::kLayers) continue;
      const Rect r{l.VSHS, l.VSVS, l.VSHS + l.VSHACT, l.VSVS + l.VSVACT};
      if (r.Intersect(out).IsEmpty()) continue;
      if (int(lists[i].size()) == kLayersPerOutput) break;
      lists[i].push_back(p);
    }
    if (!lists[i].empty()) top[i] = lists[i].back();
  }
  // For example, lists {2} and {2, 5} give the tops 2 and 5, so M is 5. Position 2 is found in the
  // second list, its top becomes 5, and just that record is keyable.
  const int M = *std::max_element(top, top + kOut);
  // A top covered by a higher layer in another area gives way to the highest top.
  for (int a = 0; a < kOut; ++a) {
    if (top[a] >= M || top[a] < 0) continue;
    for (int o = 0; o < kOut; ++o) {
      if (top[o] == top[a]) continue;
      if (std::find(lists[o].begin(), lists[o].end(), top[a]) != lists[o].end()) {
        top[a] = M;
        break;
      }
    }
  }
  for (int i = 0; i < kOut; ++i) {
    if (top[i] < 0 || top[i] >= DisplayBlock::kLayers) continue;
    const LayerRecord& l = b.layers[top[i]];
    // VSKEY, not the position, is the index of the result.
    if (l.VSONOFF != 0 && l.VSKEY < DisplayBlock::kLayers) keyable[l.VSKEY] = true;
  }
  return keyable;
}

}  // namespace zeb::layers
