#pragma once
// Where the presets page puts its tiles, buttons, page number and preview
// panel for a client size. Every page of 30 tiles uses the same rectangles.
#include "core/panel/panel_keys.h"
#include "core/rect.h"

namespace zeb::presets {

inline constexpr int kPresetCount = 300;
inline constexpr int kPresetPages = 10;

struct PresetPageLayout {
  Rect frame;            // the page frame: client less the title and the margins
  Rect panel;            // the preview panel
  int dividerX = 0;      // the line between the tiles and the panel
  Rect tiles[kPresetsPerPage];
  int tilesBottom = 0;   // below it no tile is hit
  Rect pageButtons[2];   // page down, page up
  Rect pageNumber;
  Rect actionButtons[6];  // Save, Clear, Rename; Clear All, Main, Aux
};

// The layout of a client area of width x height.
PresetPageLayout ComputePresetPageLayout(int width, int height);

}  // namespace zeb::presets
