/*
 * Works out rectangles and zoom factors for the layer pages from bank records and client sizes,
 * with no state kept between calls. Records are first turned into left, top, right, bottom
 * rectangles, and the overlap test on these gives the number of open layers on an output. The two
 * placement functions use that number to choose an output and a starting rectangle, which they
 * return without changing the bank. The zoom functions turn the extent of the content into a
 * factor and fall back to 6.0 where no usable factor comes out.
 */
#include "layerpages/layer_geometry.h"

#include <algorithm>
#include <cmath>

namespace zeb::layerpages {

// Rectangles that merely touch do not overlap: one ending at 1920 and one starting at 1920 give r
// - l = 0.
bool Overlaps(const Rect& a, const Rect& b) {
  const int l = std::max(a.left, b.left), r = std::min(a.right, b.right);
  const int t = std::max(a.top, b.top), btm = std::min(a.bottom, b.bottom);
  return r > l && btm > t;
}

Rect OutputRectOf(const OutputRecord& o) {
  return {o.OUTPUTHS, o.OUTPUTVS, o.OUTPUTHS + o.OUTPUTHACT, o.OUTPUTVS + o.OUTPUTVACT};
}

Rect LayerRectOf(const LayerRecord& l) { return {l.VSHS, l.VSVS, l.VSHS + l.VSHACT, l.VSVS + l.VSVACT}; }

// With a client of 0, 0, 1000, 800 and zoom 2 the deflated area is 7, 33, 994, 794 and the result
// 14, 66, 1988, 1588.
Rect CanvasDeviceRect(const Rect& client, double zoom) {
  const Rect a{client.left + 7, client.top + 33, client.right - 6, client.bottom - 6};
  return {static_cast<int>(a.left * zoom), static_cast<int>(a.top * zoom), static_cast<int>(a.right * zoom),
          static_cast<int>(a.bottom * zoom)};
}

// Raising a negative left or top to 0 does not reduce the size, so such a box is shifted whole,
// not cut.
WallRect WallRectOf(const Rect& device, Point origin) {
  return {std::max(0, device.left - origin.x), std::max(0, device.top - origin.y), device.Width(), device.Height()};
}

void OpenLayerDefaults(LayerRecord& l) {
  if (l.VSHACT == 0) l.VSHACT = 256;
  if (l.VSVACT == 0) l.VSVACT = 256;
  if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
  if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;  // the height too: 3840
}

namespace {
// A layer lying across two outputs is counted on both.
int CountOpenOn(const DisplayBlock& bank, int layers, const Rect& screen) {
  int n = 0;
  for (int s = 0; s < layers; ++s)
    if (bank.layers[s].VSONOFF && Overlaps(LayerRectOf(bank.layers[s]), screen)) ++n;
  return n;
}
}  // namespace

// Pass 0 takes the first output holding 0 or 1 layers, pass 1 the first holding 2 or 3; with 4 or
// more on every candidate the result is Refused. Order beats emptiness within a pass: output 0
// with one layer is chosen before an empty output 1.
Placement PlaceMainLayer(const DisplayBlock& bank, const BoardSlot (&boards)[12]) {
  Placement p;
  int counts[DisplayBlock::kOutputs];
  bool any = false;
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    const OutputRecord& o = bank.outputs[i];
    // -1 marks an output that is off or has no board, and both passes skip it.
    counts[i] = -1;
    if (!boards[i].OPBOARDACKED || !o.OUTPUTONOFF) continue;
    any = true;
    counts[i] = CountOpenOn(bank, DisplayBlock::kLayers, OutputRectOf(o));
  }
  if (!any) return p;
  // Integer divisions drop the remainder; the sizes shrink and the offsets grow as a screen fills.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
      const int c = counts[i];
      if (c < 0 || c < 2 * pass || c > 2 * pass + 1) continue;
      const OutputRecord& o = bank.outputs[i];
      const int w = o.OUTPUTHACT, h = o.OUTPUTVACT, x0 = o.OUTPUTHS, y0 = o.OUTPUTVS;
      p.result = PlaceResult::Placed;
      p.output = i;
      switch (c) {
        // On a 1920 x 1080 output at 0, 0 the second layer gets 480, 270 with 1280 x 720, the
        // third 640, 360 with 960 x 540 and the fourth 960, 540 with 768 x 432.
        case 0: p.x = x0, p.y = y0, p.width = w / 2, p.height = h / 2; break;
        case 1: p.x = x0 + w / 4, p.y = y0 + h / 4, p.width = (2 * w) / 3, p.height = (2 * h) / 3; break;
        case 2: p.x = x0 + w / 3, p.y = y0 + h / 3, p.width = w / 2, p.height = h / 2; break;
        default: p.x = x0 + w / 2, p.y = y0 + h / 2, p.width = (2 * w) / 5, p.height = (2 * h) / 5; break;
      }
      return p;
    }
  }
  p.result = PlaceResult::Refused;
  return p;
}

Placement PlaceAuxLayer(const DisplayBlock& bank) {
  Placement p;
  bool any = false;
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    const OutputRecord& o = bank.outputs[i];
    if (!o.OUTPUTONOFF) continue;
    any = true;
    if (CountOpenOn(bank, 8, OutputRectOf(o)) > 0) continue;
    p.result = PlaceResult::Placed;
    p.output = i;
    p.x = o.OUTPUTHS, p.y = o.OUTPUTVS, p.width = o.OUTPUTHACT, p.height = o.OUTPUTVACT;
    return p;
  }
  // Refused means that outputs are on but all are occupied; NoOutput means that none is on.
  p.result = any ? PlaceResult::Refused : PlaceResult::NoOutput;
  return p;
}

double SafeZoom(double numerator, double denominator) {
  if (denominator <= 0) return 6.0;
  const double z = numerator / denominator;
  // A NaN denominator passes the first test, so the quotient is checked as well.
  if (!std::isfinite(z) || z <= 0) return 6.0;
  return z;
}

// The extent runs from the wall's 0, 0 to the farthest right and bottom edge of enabled outputs
// and open layers, so a layer reaching past the outputs raises the zoom. Open layers without an
// enabled output still give 6.0.
double FitAuxZoom(const DisplayBlock& bank, const Rect& client) {
  int maxRight = 0, maxBottom = 0;
  bool enabled = false;
  for (int i = 0; i < 8; ++i) {
    const OutputRecord& o = bank.outputs[i];
    if (o.OUTPUTONOFF) {
      enabled = true;
      maxRight = std::max(maxRight, o.OUTPUTHS + o.OUTPUTHACT);
      maxBottom = std::max(maxBottom, o.OUTPUTVS + o.OUTPUTVACT);
    }
    const LayerRecord& l = bank.layers[i];
    if (l.VSONOFF) {
      maxRight = std::max(maxRight, l.VSHS + l.VSHACT);
      maxBottom = std::max(maxBottom, l.VSVS + l.VSVACT);
    }
  }
  if (!enabled) return 6.0;
  const Rect a{client.left + 7, client.top + 33, client.right - 6, client.bottom - 6};
  // The comparison takes 72 off the height, the division 96: both as the layout has them.
  const float content = maxBottom > 0 ? float(maxRight) / float(maxBottom) : 0.0f;
  const float canvas = a.Height() - 72 > 0 ? float(a.Width()) / float(a.Height() - 72) : 0.0f;
  float z;
  // The tighter direction sets the zoom. For a 960 x 696 area, an extent of 3840 x 1080 has ratio
  // 3.56 against 960 / 624 = 1.54, so the width decides: 3840 / 960 = 4. An extent of 1920 x 2160
  // is decided by the height: 2160 / 600 = 3.6.
  if (content > canvas) {
    if (a.Width() <= 0) return 6.0;
    z = float(maxRight) / float(a.Width());
  } else {
    if (a.Height() - 96 <= 0) return 6.0;
    z = float(maxBottom) / float(a.Height() - 96);
  }
  return SafeZoom(z, 1.0);
}

}  // namespace zeb::layerpages
