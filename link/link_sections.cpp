/*
 * Maps a section code to byte ranges of a MachineState and packs those ranges into one payload.
 * SectionSpans picks the ranges from the layout constants, and BuildSectionPayload copies them in
 * that order, each behind its own offset and length. The bytes are copied by offset alone, so the
 * constants must follow any change to the structure's layout.
 */
#include "link/link_sections.h"

#include "link/link.h"

#include <algorithm>

namespace zeb::link {

namespace {

// MachineState layout.
constexpr uint32_t kMainBlock0 = 4;
// Block 0 ends at 4 + 1608 = 1612, where this one starts; this one ends at 3220, where the output
// timings begin.
constexpr uint32_t kMainBlock1 = 1612;
constexpr uint32_t kAuxBlock0 = 10132;
constexpr uint32_t kAuxBlock1 = 11740;
constexpr uint32_t kBlockSize = 1608;
constexpr uint32_t kOutputsInBlock = 8;     // 8 OutputRecords of 44 bytes
constexpr uint32_t kOutputsSize = 8 * 44;
constexpr uint32_t kLayersInBlock = 360;    // 16 LayerRecords of 52 bytes
constexpr uint32_t kLayerSize = 52;
constexpr uint32_t kLayersSize = 16 * kLayerSize;
constexpr uint32_t kKeyBytesAt = 35;        // colour-key bytes 35..49 of a layer
constexpr uint32_t kKeyBytes = 15;
constexpr uint32_t kTimingsToStatus = 3220; // mainOutputTimings .. reserved3514
constexpr uint32_t kTimingsToStatusSize = 3516 - 3220;
constexpr uint32_t kEffects = 3396;
constexpr uint32_t kEffectsSize = 8 * 14;
constexpr uint32_t kAuxTimings = 13348;     // auxOutputTimings, AUX loop table
constexpr uint32_t kAuxTimingsSize = 13533 - 13348;
constexpr uint32_t kMvBus = 13536;          // bus windows, input windows, reserved
constexpr uint32_t kLabels = 13840;
constexpr uint32_t kLabelSize = 40;
constexpr uint32_t kLabelTextAt = 24;       // the text object, never sent
constexpr uint32_t kLabelTextSize = 8;
constexpr uint32_t kLabelsEnd = kLabels + 40 * kLabelSize;
constexpr uint32_t kLabelsSplit = kLabels + 20 * kLabelSize;

// One span for each of the 16 layers, so the rest of a layer stays out. Layer 2 of main block 0
// gives offset 4 + 360 + 2 * 52 + 35 = 503, length 15.
std::vector<SectionSpan> Keys(uint32_t block) {
  std::vector<SectionSpan> p;
  for (uint32_t i = 0; i < 16; ++i) p.push_back({block + kLayersInBlock + i * kLayerSize + kKeyBytesAt, kKeyBytes});
  return p;
}

}  // namespace

std::vector<SectionSpan> SectionSpans(uint8_t section) {
  switch (section) {
    case 0: return {{kMainBlock0, kBlockSize}};                          // SEC_MAIN_BLOCK_0
    case 1: return Keys(kMainBlock0);                                    // SEC_MAIN_KEYS_0
    case 2: return {{kMainBlock1, kBlockSize}};                          // SEC_MAIN_BLOCK_1
    case 3: return Keys(kMainBlock1);                                    // SEC_MAIN_KEYS_1
    case 4: return {{kAuxBlock0, kBlockSize}};                           // SEC_AUX_BLOCK_0
    case 6: return {{kAuxBlock1, kBlockSize}};                           // SEC_AUX_BLOCK_1
    case 8: return {{kMainBlock0 + kOutputsInBlock, kOutputsSize}};      // SEC_MAIN_OUTPUTS_0
    case 9: return {{kMainBlock1 + kOutputsInBlock, kOutputsSize}};      // SEC_MAIN_OUTPUTS_1
    case 10: return {{kAuxBlock0 + kOutputsInBlock, kOutputsSize}};      // SEC_AUX_OUTPUTS_0
    case 11: return {{kAuxBlock1 + kOutputsInBlock, kOutputsSize}};      // SEC_AUX_OUTPUTS_1
    case 13: return {{kMvBus, kLabelsSplit - kMvBus}};                   // SEC_MULTIVIEW_A: windows, labels 0..19
    case 14: return {{kEffects, kEffectsSize}};                          // SEC_EFFECTS
    // The effects at 3396..3507 lie inside the first span, so this section carries them as well as
    // section 14 does.
    case 15: return {{kTimingsToStatus, kTimingsToStatusSize}, {kAuxTimings, kAuxTimingsSize}};  // SEC_PROJECT_COMMON
    case 16: return {{kMainBlock0 + kLayersInBlock, kLayersSize}};       // SEC_MAIN_LAYERS_0
    case 17: return {{kMainBlock1 + kLayersInBlock, kLayersSize}};       // SEC_MAIN_LAYERS_1
    case 20: return {{kLabelsSplit, kLabelsEnd - kLabelsSplit}};         // SEC_MULTIVIEW_B: labels 20..39
    default: return {};
  }
}

std::vector<uint8_t> BuildSectionPayload(uint8_t section, const uint8_t* state) {
  std::vector<uint8_t> out;
  if (!state) return out;
  for (const SectionSpan& p : SectionSpans(section)) {
    // Offset and length go out as 16 bits each, low byte first: 1612 is sent as 4C 06. The state
    // ends its last section at 15440, so no value is cut.
    out.push_back(uint8_t(p.offset));
    out.push_back(uint8_t(p.offset >> 8));
    out.push_back(uint8_t(p.length));
    out.push_back(uint8_t(p.length >> 8));
    const size_t at = out.size();
    out.insert(out.end(), state + p.offset, state + p.offset + p.length);
    // Blank the label text objects that fall into this span.
    for (uint32_t l = kLabels; l < kLabelsEnd; l += kLabelSize) {
      // Intersects the label's pointer bytes with the span; without overlap lo is not below hi and
      // nothing is cleared. In section 20 the first pointer is at 14640 + 24 = 14664, so bytes
      // 24..31 of the span become zero. The copy is changed, not the state.
      const uint32_t lo = std::max(l + kLabelTextAt, p.offset);
      const uint32_t hi = std::min(l + kLabelTextAt + kLabelTextSize, p.offset + p.length);
      for (uint32_t b = lo; b < hi; ++b) out[at + (b - p.offset)] = 0;
    }
  }
  return out;
}

}  // namespace zeb::link
