#pragma once
// Font heights as the layouts give them: a cell height (ascent + descent) in
// pixels, or a character height (the em), which Qt's pixel size means.
#include <algorithm>

namespace zeb {

// Arial's cell is 1.117 of its em: the pixel size whose cell is `cell` pixels high.
inline int PixelSizeForCellHeight(int cell) { return std::max(1, int(cell / 1.117 + 0.5)); }

// The other way: the cell height of a font of pixel size `px` (the height a
// list box takes for its entries from such a font).
inline int CellHeightForPixelSize(int px) { return std::max(1, int(px * 1.117 + 0.5)); }

}  // namespace zeb
