#pragma once
// The geometry of drawing a machine state on the preview panel's canvases:
// which block of a bank is drawn, the extents and the one scale of the drawn
// banks, where the AUX bank sits, which part of an input's 352 x 240 preview
// picture a layer shows, how a live viewer is fitted to its bus window, and
// the slot title. No widgets: the panel does the drawing.
#include <QString>
#include <cstdint>

#include "core/rect.h"
#include "core/records/machine_state.h"

namespace zeb::presets {

// Width and height of a preview picture.
inline constexpr int kPreviewWidth = 352, kPreviewHeight = 240;
// Layers of the AUX bank that are drawn (its outputs: all 8).
inline constexpr int kAuxLayers = 8;

// The block a bank's display choice does not select: choice 0 draws block 1,
// choice 1 block 0; any other choice draws nothing (null).
const DisplayBlock* PreviewBlockOf(int32_t choice, const DisplayBlock (&blocks)[MachineState::kBlocks]);

// The largest right and bottom edges, in device pixels, of the drawn banks.
struct PresetExtents {
  std::uint32_t mainRight = 0, mainBottom = 0, auxRight = 0, auxBottom = 0;
  std::uint32_t MaxX() const { return mainRight > auxRight ? mainRight : auxRight; }
  std::uint32_t MaxY() const { return mainBottom > auxBottom ? mainBottom : auxBottom; }
  friend bool operator==(const PresetExtents&, const PresetExtents&) = default;
};

// Over the enabled outputs and the open layers of each drawn bank's preview
// block (AUX: its 8 outputs and first 8 layers). Edges left of or above the
// wall's origin never count.
PresetExtents CalcExtents(const MachineState& s, bool drawMain, bool drawAux);

// The device pixels per canvas pixel that fit maxX x maxY into one half of a
// canvas of canvasW x canvasH. False, and scale untouched, when there is
// nothing to fit (maxY 0) or no room.
bool FitScale(std::uint32_t maxX, std::uint32_t maxY, int canvasW, int canvasH, float& scale);

// An AUX item's x moved by the AUX offset, (stripWidth/2 + 4) canvas pixels
// at the scale: the AUX bank starts 4 canvas pixels right of the middle.
int ShiftAuxX(int x, int stripWidth, float scale);

// Which part of its input's preview picture a layer's cell shows: the crop,
// given relative to the reference rectangle. `in` is the input record the
// sizes, type, crop and pre-crop windows are read from; `liveCanvas` selects
// the live canvas's factors for a zoomed pre-crop window.
struct LayerCrop {
  bool set = false;
  Rect reference, crop;
  friend bool operator==(const LayerCrop&, const LayerCrop&) = default;
};
LayerCrop LayerSourceCrop(const LayerRecord& l, const InputRecord& in, bool liveCanvas);

// A live viewer fitted, aspect kept, into availW x availH at the area's
// corner (6, 4 in): as wide as available when the bus window is wider, else as
// high. A bus window reported without a size takes the whole available room.
Rect FitLiveViewer(float busW, float busH, float availW, float availH, const Rect& area);

// "Page:p     Preset:k - k" for a preset without a name, else "... - name".
QString SlotTitle(int preset, const QString& name);

}  // namespace zeb::presets
