#pragma once
// The arithmetic of the layer pages, free of widgets so that it can be checked
// on its own: the canvas area in wall pixels, the automatic placement of a new
// layer, the overlap rule, the wall rectangle of a box and the fitted zoom.
#include <array>
#include <cstdint>

#include "core/records/display_records.h"
#include "core/records/board_records.h"
#include "core/rect.h"

namespace zeb::layerpages {

// Two rectangles overlap only when their intersection has positive width and height.
bool Overlaps(const Rect& a, const Rect& b);
Rect OutputRectOf(const OutputRecord& o);
Rect LayerRectOf(const LayerRecord& l);

// The canvas client rectangle deflated by (7, 33, 6, 6), each coordinate times the zoom,
// truncated toward zero.
Rect CanvasDeviceRect(const Rect& client, double zoom);

// The wall rectangle of a box's device rectangle: left and top less the view origin, each
// raised to 0 when negative; width and height from the device rectangle.
struct WallRect {
  int x, y, width, height;
};
WallRect WallRectOf(const Rect& device, Point origin);

// An opened layer's sizes where its record has none: 256 x 256, zoom window 3840 x 3840.
void OpenLayerDefaults(LayerRecord& l);

// Placement of a new layer on the Main page.
enum class PlaceResult { Placed, Refused, NoOutput };
struct Placement {
  PlaceResult result = PlaceResult::NoOutput;
  int output = -1;
  int x = 0, y = 0, width = 0, height = 0;
};
// Outputs are considered when their board is present and they are on; counts are the open
// layers of the whole bank lying on each.
Placement PlaceMainLayer(const DisplayBlock& bank, const BoardSlot (&boards)[12]);
// AUX: the first enabled output with no open layer (of slots 0..7) on it, filled whole.
Placement PlaceAuxLayer(const DisplayBlock& bank);

// The fitted AUX zoom: content extent against the canvas area. A denominator of 0 or less,
// a result that is not finite or is 0 or less gives 6.0.
double FitAuxZoom(const DisplayBlock& bank, const Rect& client);
// A zoom that makes `extentW` x `extentH` fit a canvas client area (tools 17/18 and the
// Main page's output fit use it): the same guard.
double SafeZoom(double numerator, double denominator);

}  // namespace zeb::layerpages
