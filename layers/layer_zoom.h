#pragma once
// The zoom window of a layer: which part of its source a layer shows, in
// source pixels, and how the layer panel checks, rescales, draws and edits it.
// Pure functions on the records, so the panel and the tests run the same rules.
#include "core/records/machine_state.h"
#include "core/rect.h"

namespace zeb::layers {

// The size the zoom window starts from after a bad stored window.
inline constexpr int kDefaultSourceWidth = 1920;
inline constexpr int kDefaultSourceHeight = 1080;
// The smallest zoom width and height the edits take.
inline constexpr int kMinZoomSize = 64;

// The present size of the layer's source on that input: a pre-crop window of a
// 4K board input, the classed resolution of a DisplayPort input, else the
// input's resolution. False for a part of an input of another type (the window
// is then not rescaled) and for a signal of 0 x something.
bool PresentSourceSize(const LayerRecord& layer, const InputRecord& input, int& width, int& height);

// Whether the stored window is unusable on that input: an empty source or
// window, or one that does not fit its source. A source size of 0 is bad for
// every input type (everything below divides by it).
bool IsZoomWindowBad(const LayerRecord& layer, const InputRecord& input);
// Source 1920 x 1080, window 0, 0, 1920, 1080; the zoom flag is kept.
void ResetZoomWindow(LayerRecord& layer);

// Brings the window from the source size (sourceWidth x sourceHeight) to the
// input's present size and makes that the layer's and the caller's source
// size. False (nothing changed) without a signal, for a part that is not
// rescaled, or with a source size of 0.
bool SyncZoomToSource(LayerRecord& layer, const InputRecord& input, int& sourceWidth, int& sourceHeight);

// The source picture fitted into the area with its aspect ratio kept; an
// empty rectangle for an empty source size.
Rect FitSource(const Rect& area, int sourceWidth, int sourceHeight);
// The zoom window as drawn over the fitted source; empty when nothing can be drawn.
Rect ZoomRectOnScreen(const Rect& sourceRect, int hStart, int vStart, int hSize, int vSize, int sourceWidth,
                      int sourceHeight);

// One axis of the zoom window after a typed value (S the source size of the
// axis). `other` is what the edit of the other field of the axis shows.
struct AxisValues {
  int start = 0, size = 0;
  bool sizeWritten = false, startWritten = false;
};
// A typed start: with centring the size follows (at least 64); the start then
// keeps the window inside the source.
AxisValues EditStart(int S, bool center, int value, int sizeShown);
// A typed size: with centring the start follows; the size then keeps the
// window inside the source.
AxisValues EditSize(int S, bool center, int value, int startShown);

// A zoom template captured as `zoom` on a source of `reference` scaled onto a
// source of sourceWidth x sourceHeight: start x, start y, width, height, each
// limited to 0..65535 (the zoom window's fields). False for a reference without width or height.
bool ScaleZoomTemplate(const Rect& zoom, const Rect& reference, int sourceWidth, int sourceHeight, int out[4]);

}  // namespace zeb::layers
