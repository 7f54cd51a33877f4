/*
 * Computes the page's rectangles from the client size in one pass, each group placed from the one
 * before. A change of tile height therefore also moves the page buttons, the page number and the
 * action buttons.
 */
#include "presets/preset_layout.h"

namespace zeb::presets {

PresetPageLayout ComputePresetPageLayout(int width, int height) {
  PresetPageLayout l;
  const Rect P{4, 36, width - 4, height - 4};
  l.frame = P;
  const int W = P.Width(), H = P.Height();
  l.panel = Rect{P.left + (W / 10) * 3 + 4, P.top, P.right, P.bottom};
  l.dividerX = P.left + (W / 10) * 3 + 2;

  // Tall frames: 68-pixel tiles 10 apart; short ones share 5/6 of the height.
  int tileHeight = 68, gap = 10, buttonHeight = 80;
  // Frames less than 1030 high come here. At H = 960 tiles are (800 - 45) / 10 = 75 high and
  // buttons (160 - 30) / 3 = 43.
  if (H - 3 * 80 - 2 * 10 < 770) {
    gap = 5;
    tileHeight = (H * 5 / 6 - 9 * 5) / 10;
    buttonHeight = (H / 6 - 30) / 3;
  }
  Rect t{P.left, P.top, P.left + W / 10 - 8, P.top + tileHeight};
  for (int p = 0; p < kPresetsPerPage; ++p) {
    l.tiles[p] = t;
    if ((p + 1) % 10 != 0) {
      t.Offset(0, t.bottom + gap - t.top);
    } else {
      // After ten tiles the next column starts at the top again.
      t.Offset(t.right + 10 - t.left, P.top - t.top);
    }
  }
  l.tilesBottom = l.tiles[9].bottom + 4;

  for (int j = 0; j < 2; ++j) {
    const int left = P.left + (W / 10) * 2 * j;
    l.pageButtons[j] = Rect{left, l.tilesBottom, left + W / 10 - 2, l.tilesBottom + buttonHeight};
  }
  const Rect& down = l.pageButtons[0];
  const int nl = down.right + down.Width() / 2 - 30, nt = down.top + buttonHeight / 2 - 16;
  l.pageNumber = Rect{nl, nt, nl + 64, nt + 32};

  Rect b{P.left, down.bottom + 10, P.left + W / 10 - 2, down.bottom + 10 + buttonHeight};
  for (int k = 0; k < 6; ++k) {
    l.actionButtons[k] = b;
    if ((k + 1) % 3 != 0) b.Offset(b.right + 2 - b.left, 0);
    else b = Rect{P.left, b.bottom + 10, P.left + W / 10 - 2, b.bottom + 10 + buttonHeight};
  }
  return l;
}

}  // namespace zeb::presets
