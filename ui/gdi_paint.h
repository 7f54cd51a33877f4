#pragma once
// Drawing with the pixel rules the layouts are measured in, on a QPainter.
//
// Rectangles are zeb::Rect (right and bottom exclusive). The differences to
// QPainter's own rules that matter:
// - a fill covers left..right-1 and top..bottom-1 (FillRectGdi);
// - a one-pixel outline of a rectangle lies on its outermost pixels, so it
//   too stops at right-1 and bottom-1 (RectangleGdi, Draw3dRect); QPainter's
//   drawRect(QRect) would include the pixel column `right` and row `bottom`;
// - a line leaves out its last point (LineGdi);
// - text is placed by a reference point: centred on x (TA_CENTER), its top at
//   y, optionally clipped to a rectangle (ETO_CLIPPED) (TextOutGdi);
// - DrawTextGdi centres a single line in a rectangle (DT_CENTER|DT_VCENTER)
//   or breaks words (DT_WORDBREAK).
// Font heights given as cell heights become pixel sizes by the kit's rule.
// Colours stay ColorRef numbers.
#include <QFont>
#include <QString>
#include <Qt>

#include "core/color.h"
#include "core/rect.h"

class QPainter;

namespace zeb::gdi {

// A font whose cell (ascent + descent) is `cellHeight` pixels, as a LOGFONT height gives it.
// Weight 700 and above is bold.
QFont MakeFont(const QString& face, int cellHeight, int weight);
// Arial bold of a cell height.
QFont ArialBold(int cellHeight);

// Fills r, right and bottom excluded. Nothing for an empty rectangle.
void FillRectGdi(QPainter* p, const Rect& r, ColorRef color);

// One-pixel frame on the outermost pixels of r: top and left in topLeft, right and bottom in
// bottomRight (a 3D rectangle; the same colour twice gives a plain frame).
void Draw3dRect(QPainter* p, const Rect& r, ColorRef topLeft, ColorRef bottomRight);

// Hollow rectangle with a one-pixel cosmetic pen of the given style (Qt::SolidLine, DotLine for
// a dotted pen, DashLine for a dashed one), on the outermost pixels of r.
void RectangleGdi(QPainter* p, const Rect& r, ColorRef color, Qt::PenStyle style = Qt::SolidLine);

// Hollow rectangle with a solid pen `width` pixels wide whose outer edge lies on the outermost
// pixels of r: the band left..left+width-1, right-width..right-1 and likewise vertically.
void FrameGdi(QPainter* p, const Rect& r, ColorRef color, int width);

// A line from (x1, y1) towards (x2, y2), the end point left out. Horizontal or vertical lines
// with a one-pixel cosmetic pen of the given style.
void LineGdi(QPainter* p, int x1, int y1, int x2, int y2, ColorRef color, Qt::PenStyle style = Qt::SolidLine);

// The text's size with the painter's font: cx = advance, cy = cell height.
struct TextExtent {
  int cx = 0, cy = 0;
};
TextExtent GetTextExtent(const QFont& font, const QString& text);

// TA_CENTER | TA_TOP: text centred on refX, its cell starting at top. With a clip rectangle
// (ETO_CLIPPED) nothing is drawn outside it. The painter's font and the colour are used.
void TextOutGdi(QPainter* p, int refX, int top, const QString& text, ColorRef color, const Rect* clip = nullptr);

// TA_LEFT | TA_TOP: text starting at (x, top).
void TextOutLeftGdi(QPainter* p, int x, int top, const QString& text, ColorRef color, const Rect* clip = nullptr);

// DrawText flags that the pages use.
enum DrawTextFlags : unsigned {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
};

// Draws text in r with the painter's font: DT_CENTER / DT_RIGHT align horizontally;
// DT_VCENTER / DT_BOTTOM align vertically (single line); DT_WORDBREAK breaks lines at words.
// Clipped to r unless DT_NOCLIP.
void DrawTextGdi(QPainter* p, const Rect& r, const QString& text, unsigned flags, ColorRef color);

}  // namespace zeb::gdi
