#pragma once
// Which rectangle of its input's preview picture a layer box shows: a zoom
// window, a 4K pre-crop window, a half or a quarter of a wide DP input, or the
// input's own crop, which the inputs panel knows and sends back.
#include "core/rect.h"
#include "core/records/board_records.h"
#include "core/records/display_records.h"

namespace zeb::layerpages {

struct LayerCrop {
  enum Kind { kNothing, kSet, kAsk } kind = kNothing;
  Rect reference, crop;  // kSet: the crop inside the reference rectangle
  int part = 0;          // kAsk: the input part whose crop the inputs panel sends
  friend bool operator==(const LayerCrop&, const LayerCrop&) = default;
};

// The crop of layer `l` on `input` (null: not among the machine's inputs). A
// zoomed layer on a 4K quarter has its zoom window rescaled to the pre-crop
// window in `l` (once: a second run changes nothing).
LayerCrop ComputeLayerCrop(LayerRecord& l, const InputRecord* input);

}  // namespace zeb::layerpages
