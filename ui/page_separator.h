#pragma once
// The vertical line that marks the right column of a page (the LAYER page and
// the OUTPUT page, whose right column holds a panel laid over the page).
#include "core/rect.h"

class QPainter;

namespace zeb {

// The page's inner rectangle for the column rule: the client rectangle less
// 4 px left, 36 px top (title bar), 4 px right and 4 px bottom.
Rect ColumnArea(const Rect& client);
// The width of the right column: a fifth of the inner width, at least 345 px.
int RightColumnWidth(const Rect& client);
// A 1-px solid zeb::theme::kMidGrey line at x = inner right - columnWidth from the inner
// top down to the inner bottom (excluded).
void DrawColumnSeparator(QPainter* p, const Rect& client, int columnWidth);

}  // namespace zeb
