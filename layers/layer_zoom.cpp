/*
 * Keeps a layer's zoom window in step with its source by arithmetic on the records and numbers
 * passed in, with no state kept between calls. PresentSourceSize finds the size the source has
 * now, and SyncZoomToSource scales the window to it; IsZoomWindowBad and ResetZoomWindow catch and
 * replace a window that cannot be scaled or drawn. FitSource gives the rectangle that
 * ZoomRectOnScreen places the window in.
 */
#include "layers/layer_zoom.h"

#include <algorithm>

#include "core/system_context.h"

namespace zeb::layers {

namespace {

// Parts count from 1, so part 1 is preCrop[0]. On null PresentSourceSize fails, while
// IsZoomWindowBad goes on to check against the stored source size.
const PreCropWindow* PartWindow(const LayerRecord& layer, const InputRecord& input) {
  const int part = layer.VSAREA;
  if (part < 1 || part > 4) return nullptr;
  return &input.preCrop[part - 1];
}

}  // namespace

// The outputs may already be overwritten when this returns false, so use them only on true.
bool PresentSourceSize(const LayerRecord& layer, const InputRecord& input, int& width, int& height) {
  const int w = input.IPBOARDCAPHACTSTD, h = input.IPBOARDCAPVACTSTD;
  if (w == 0 || h == 0) return false;
  const int part = layer.VSAREA;
  if (input.IPBOARDTYPE == kInputType4K && part != 0) {
    const PreCropWindow* pc = PartWindow(layer, input);
    if (!pc) return false;
    width = pc->IPBOARD4KHACT, height = pc->IPBOARD4KVACT;
  } else if (input.IPBOARDTYPE == kInputTypeDisplayPort) {
    switch (CSystemContext::GetResolutionClass(uint16_t(w), uint16_t(h))) {
      case 2: width = 1920, height = 1080; break;
      case 1: width = w / 2, height = h; break;
      default: width = w, height = h; break;
    }
  } else if (part == 0) {
    width = w, height = h;
  } else {
    return false;
  }
  return width > 0 && height > 0;
}

bool IsZoomWindowBad(const LayerRecord& l, const InputRecord& input) {
  const int sw = l.VSZOOMHORG, sh = l.VSZOOMVORG;
  if (sw == 0 || sh == 0 || l.VSZOOMHACT == 0 || l.VSZOOMVACT == 0) return true;
  const int right = l.VSZOOMHS + l.VSZOOMHACT, bottom = l.VSZOOMVS + l.VSZOOMVACT;
  if (l.VSAREA != 0 && input.IPBOARDTYPE == kInputType4K) {
    const PreCropWindow* pc = PartWindow(l, input);
    // A 4K part is held against its live pre-crop window, not the stored source size.
    if (pc) return pc->IPBOARD4KHACT < right || pc->IPBOARD4KVACT < bottom;
  } else if (l.VSAREA != 0 && input.IPBOARDTYPE != kInputTypeDisplayPort) {
    return false;  // a part of another input: its window is taken as it is
  }
  // A window may end exactly on the edge: start 960 plus width 960 fits a source of 1920.
  return sw < right || sh < bottom;
}

void ResetZoomWindow(LayerRecord& l) {
  l.VSZOOMHORG = kDefaultSourceWidth, l.VSZOOMVORG = kDefaultSourceHeight;
  l.VSZOOMHS = 0, l.VSZOOMVS = 0;
  l.VSZOOMHACT = kDefaultSourceWidth, l.VSZOOMVACT = kDefaultSourceHeight;
}

bool SyncZoomToSource(LayerRecord& l, const InputRecord& input, int& sourceWidth, int& sourceHeight) {
  int w = 0, h = 0;
  if (!PresentSourceSize(l, input, w, h)) return false;
  if (sourceWidth <= 0 || sourceHeight <= 0) return false;
  // Start and size each round down, so a window that fitted still fits: start 480 of 1920 becomes
  // 960 of 3840.
  l.VSZOOMHS = uint16_t(int32_t(l.VSZOOMHS) * w / sourceWidth);
  l.VSZOOMVS = uint16_t(int32_t(l.VSZOOMVS) * h / sourceHeight);
  l.VSZOOMHACT = uint16_t(int32_t(l.VSZOOMHACT) * w / sourceWidth);
  l.VSZOOMVACT = uint16_t(int32_t(l.VSZOOMVACT) * h / sourceHeight);
  l.VSZOOMHORG = uint16_t(w), l.VSZOOMVORG = uint16_t(h);
  // The next call scales from this size; left at the old one, it would apply the same factor
  // again.
  sourceWidth = w, sourceHeight = h;
  return true;
}

Rect FitSource(const Rect& a, int sw, int sh) {
  const int W = a.Width(), H = a.Height();
  if (sw <= 0 || sh <= 0 || W <= 0 || H <= 0) return {};
  // A source wider than the area takes its full width: 1920 x 1080 in 800 x 600 gives height 450,
  // 75 below the top.
  if (float(sw) / float(sh) > float(W) / float(H)) {
    const int h = W * sh / sw;
    const int top = a.top + (H - h) / 2;
    return {a.left, top, a.right, top + h};
  }
  const int w = H * sw / sh;
  const int left = a.left + (W - w) / 2;
  return {left, a.top, left + w, a.bottom};
}

Rect ZoomRectOnScreen(const Rect& sr, int hStart, int vStart, int hSize, int vSize, int sw, int sh) {
  if (sr.IsEmpty() || sw <= 0 || sh <= 0) return {};
  const int w = int(float(sr.Width()) * float(hSize) / float(sw));
  const int h = int(float(sr.Height()) * float(vSize) / float(sh));
  // The start is placed as a share of the free travel, so a window at the source's far edge
  // touches the picture's edge despite rounding. A full-width window has no travel, and would
  // divide by zero.
  const int x = sw == hSize ? sr.left : int(float((sr.Width() - w) * hStart) / float(sw - hSize) + float(sr.left));
  const int y = sh == vSize ? sr.top : int(float((sr.Height() - h) * vStart) / float(sh - vSize) + float(sr.top));
  return {x, y, x + w, y + h};
}

AxisValues EditStart(int S, bool center, int v, int sizeShown) {
  AxisValues out;
  if (center) {
    int size = S - 2 * v;
    // With S 1920, a start of 950 would leave size 20, so it becomes size 64 at start 928.
    if (size < kMinZoomSize) size = kMinZoomSize, v = (S - kMinZoomSize) / 2;
    out.size = size, out.sizeWritten = true;
    sizeShown = size;
  }
  if (v + sizeShown > S) v = S - sizeShown;
  out.start = v < 0 ? 0 : v;  // a start never goes below the source's edge
  out.startWritten = true;
  return out;
}

AxisValues EditSize(int S, bool center, int v, int startShown) {
  AxisValues out;
  if (center) {
    int start = (S - v) / 2;
    // A size beyond the source becomes the whole source.
    if (start < 0) start = 0, v = S;
    out.start = start, out.startWritten = true;
    startShown = start;
  }
  if (v + startShown > S) v = S - startShown;
  out.size = v < 0 ? 0 : v;
  out.sizeWritten = true;
  return out;
}

bool ScaleZoomTemplate(const Rect& z, const Rect& r, int sw, int sh, int out[4]) {
  // Only the reference's size counts, not its position; on false, out is left untouched.
  if (r.Width() <= 0 || r.Height() <= 0) return false;
  const float fx = float(sw) / float(r.Width());
  const float fy = float(sh) / float(r.Height());
  // Each value goes to a 16-bit field: limited to it before the conversion.
  const auto field = [](float v) { return int(std::clamp(v, 0.0f, 65535.0f)); };
  out[0] = field(fx * float(z.left));
  out[1] = field(fy * float(z.top));
  out[2] = field(fx * float(z.Width()));
  out[3] = field(fy * float(z.Height()));
  return true;
}

}  // namespace zeb::layers
