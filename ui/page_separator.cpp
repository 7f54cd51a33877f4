/*
 * Computes the right column of a page from its client rectangle and draws the line at its left
 * edge.
 */
#include "ui/page_separator.h"

#include <algorithm>

#include "ui/gdi_paint.h"

namespace zeb {

Rect ColumnArea(const Rect& client) {
  return {client.left + 4, client.top + 36, client.right - 4, client.bottom - 4};
}

// A client 1920 wide has 1912 inside and gives 382; one 1000 wide gives 198, so 345 is used.
int RightColumnWidth(const Rect& client) { return std::max(345, ColumnArea(client).Width() / 5); }

void DrawColumnSeparator(QPainter* p, const Rect& client, int columnWidth) {
  const Rect r = ColumnArea(client);
  const int x = r.right - columnWidth;
  gdi::LineGdi(p, x, r.top, x, r.bottom, zeb::theme::kMidGrey);
}

}  // namespace zeb
