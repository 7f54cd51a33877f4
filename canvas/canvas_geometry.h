#pragma once
// Device (wall) pixels <-> canvas (window) pixels. A scale is the number of device
// pixels per canvas pixel.
#include "core/rect.h"

namespace zeb::canvas {

// In single precision, as the layouts were measured: each scale is first made a
// float; a value is rounded by widening it to double, adding 0.5 and truncating.
// A device left or top of 0 or 1 maps to 0; a right or bottom edge within one pixel
// of the client's width or height sticks to it, and none passes it.
Rect DeviceToCanvasRect(const Rect& device, double sx, double sy, int clientWidth, int clientHeight);

// In double precision; a canvas left or top of 0 or 1 gives device 0, and the width
// and height are converted on their own (a box keeps its device size when its left
// edge snaps to 0).
Rect CanvasToDeviceRect(const Rect& canvas, double sx, double sy);

// A crop of an input (in the input's reference rectangle) as the part of the
// 352 x 240 preview picture it shows; false for an empty reference.
bool CropToPreviewRect(const Rect& reference, const Rect& crop, Rect& preview);

}  // namespace zeb::canvas
