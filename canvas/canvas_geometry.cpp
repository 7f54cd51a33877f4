/*
 * Converts rectangles between device and canvas pixels by dividing or multiplying by a scale, and
 * maps an input crop onto the preview picture. Both canvas conversions round through Truncate, so
 * extreme values end at the int limits, and both normalise their result.
 */
#include "canvas/canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zeb::canvas {

namespace {
// Truncates toward zero; a value past the int range (a zero scale gives infinity) is held at
// the range's end instead of being converted undefined.
int Truncate(double v) {
  // Both range tests below are false for NaN, so without this line it would reach the cast, which
  // is undefined. A zero width over a zero scale gives one.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
int RoundSingle(float v) { return Truncate(static_cast<double>(v) + 0.5); }
int RoundDouble(double v) { return Truncate(v + 0.5); }
}  // namespace

Rect DeviceToCanvasRect(const Rect& d, double sx, double sy, int W, int H) {
  const float fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
  Rect c;
  float fx = 0.0f, fy = 0.0f;
  if (d.left > 1) {
    // fx stays unrounded for the right edge. At scale 2, 101..204 gives 50.5 + 51.5 = 102;
    // starting from the rounded left of 51 would give 103.
    fx = static_cast<float>(d.left) / fsx;
    c.left = RoundSingle(fx);
  }
  c.left = std::max(c.left, 0);
  if (d.top > 1) {
    fy = static_cast<float>(d.top) / fsy;
    c.top = RoundSingle(fy);
  }
  c.top = std::max(c.top, 0);
  int r = RoundSingle(fx + static_cast<float>(d.right - d.left) / fsx);
  // Widened because r may sit at an int limit, where subtracting W would overflow.
  if (std::llabs(static_cast<long long>(r) - W) <= 1) r = W;
  c.right = std::min(r, W);
  int b = RoundSingle(fy + static_cast<float>(d.bottom - d.top) / fsy);
  if (std::llabs(static_cast<long long>(b) - H) <= 1) b = H;
  c.bottom = std::min(b, H);
  c.Normalize();
  return c;
}

Rect CanvasToDeviceRect(const Rect& c, double sx, double sy) {
  Rect d;
  d.left = std::max(c.left > 1 ? RoundDouble(c.left * sx) : 0, 0);
  d.top = std::max(c.top > 1 ? RoundDouble(c.top * sy) : 0, 0);
  d.right = d.left + RoundDouble((c.right - c.left) * sx);
  d.bottom = d.top + RoundDouble((c.bottom - c.top) * sy);
  d.Normalize();
  return d;
}

bool CropToPreviewRect(const Rect& reference, const Rect& crop, Rect& preview) {
  const int rw = reference.Width(), rh = reference.Height();
  if (rw == 0 || rh == 0) return false;
  // Multiplying first keeps the fraction: 960 * 352 / 1920 is 176, while dividing first would give
  // 0.
  const int x = crop.left * 352 / rw;
  const int y = crop.top * 240 / rh;
  const int right = static_cast<int>(x + 352.0f * (float(crop.Width()) / float(rw)));
  const int bottom = static_cast<int>(y + 240.0f * (float(crop.Height()) / float(rh)));
  preview = {x, y, right, bottom};
  return true;
}

}  // namespace zeb::canvas
