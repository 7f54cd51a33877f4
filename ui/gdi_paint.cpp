/*
 * Translates half-open rectangles and ColorRef colours into QPainter calls that hit exact pixels.
 * Solid upright and level edges are painted as filled strips, which no pen rule can shift; dotted,
 * dashed and slanted lines go through PenScope instead. The text functions turn a cell top into
 * the baseline Qt wants and use the font already set on the painter. Painter state changed on the
 * way is saved and restored, so callers find it as they left it.
 */
#include "ui/gdi_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/font_size.h"

namespace zeb::gdi {

namespace {

// Aliased, one-pixel cosmetic drawing for the duration of a call.
class PenScope {
 public:
  PenScope(QPainter* p, ColorRef color, Qt::PenStyle style, int width = 1) : p_(p) {
    p_->save();
    p_->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(color));
    pen.setStyle(style);
    pen.setWidth(width);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);  // a cosmetic line then covers both of its end points
    p_->setPen(pen);
    p_->setBrush(Qt::NoBrush);
  }
  ~PenScope() { p_->restore(); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  QPainter* p_;
};

}  // namespace

QFont MakeFont(const QString& face, int cellHeight, int weight) {
  QFont f(face);
  f.setStyleHint(QFont::SansSerif);
  // A cell of 16 gives int(16 / 1.117 + 0.5) = 14 pixels; heights below 1 count as 1.
  f.setPixelSize(PixelSizeForCellHeight(std::max(1, cellHeight)));
  f.setWeight(weight >= 700 ? QFont::Bold : weight >= 500 ? QFont::Medium : QFont::Normal);
  return f;
}

QFont ArialBold(int cellHeight) { return MakeFont(QStringLiteral("Arial"), cellHeight, 700); }

void FillRectGdi(QPainter* p, const Rect& r, ColorRef color) {
  if (r.IsEmpty()) return;
  p->fillRect(r.ToQRect(), ToQColor(color));
}

void Draw3dRect(QPainter* p, const Rect& r, ColorRef topLeft, ColorRef bottomRight) {
  const int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return;
  const QColor tl = ToQColor(topLeft), br = ToQColor(bottomRight);
  // The top and left strips stop one pixel short, so the top right and bottom left corners take
  // the bottomRight colour. On a rectangle one pixel wide the top strip is empty and the right
  // column covers it.
  p->fillRect(QRect(r.left, r.top, std::max(w - 1, 0), 1), tl);
  p->fillRect(QRect(r.left, r.top, 1, std::max(h - 1, 0)), tl);
  p->fillRect(QRect(r.right - 1, r.top, 1, h), br);
  p->fillRect(QRect(r.left, r.bottom - 1, w, 1), br);
}

void RectangleGdi(QPainter* p, const Rect& r0, ColorRef color, Qt::PenStyle style) {
  Rect r = r0;
  r.Normalize();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (style == Qt::SolidLine) {
    Draw3dRect(p, r, color, color);
    return;
  }
  PenScope scope(p, color, style);
  if (r.Width() == 1 || r.Height() == 1) {
    p->drawLine(r.left, r.top, r.right - 1, r.bottom - 1);
    return;
  }
  // drawRect outlines one pixel beyond the given width: a Rect from 0 to 10 passes width 9 and
  // paints columns 0 to 9.
  p->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void FrameGdi(QPainter* p, const Rect& r0, ColorRef color, int width) {
  Rect r = r0;
  r.Normalize();
  if (r.IsEmpty() || width <= 0) return;
  const QColor c = ToQColor(color);
  // The band is cut to the rectangle, so width 5 on a height of 3 fills those three rows and
  // nothing outside.
  const int wx = std::min(width, r.Width()), wy = std::min(width, r.Height());
  p->fillRect(QRect(r.left, r.top, r.Width(), wy), c);
  p->fillRect(QRect(r.left, r.bottom - wy, r.Width(), wy), c);
  p->fillRect(QRect(r.left, r.top, wx, r.Height()), c);
  p->fillRect(QRect(r.right - wx, r.top, wx, r.Height()), c);
}

void LineGdi(QPainter* p, int x1, int y1, int x2, int y2, ColorRef color, Qt::PenStyle style) {
  // Without this test a line of no length would be stepped to a neighbouring pixel below and
  // painted.
  if (x1 == x2 && y1 == y2) return;
  // Leave out the end point: step back one pixel along the major axis.
  const int dx = x2 - x1, dy = y2 - y1;
  // From x 2 to 10 the end becomes 9, from 10 to 2 it becomes 3. An exact diagonal steps in x.
  if (std::abs(dx) >= std::abs(dy))
    x2 -= dx > 0 ? 1 : -1;
  else
    y2 -= dy > 0 ? 1 : -1;
  if (style == Qt::SolidLine && (x1 == x2 || y1 == y2)) {
    const QRect line = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    p->fillRect(line, ToQColor(color));
    return;
  }
  PenScope scope(p, color, style);
  p->drawLine(x1, y1, x2, y2);
}

TextExtent GetTextExtent(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  return {fm.horizontalAdvance(text), fm.height()};
}

void TextOutLeftGdi(QPainter* p, int x, int top, const QString& text, ColorRef color, const Rect* clip) {
  if (text.isEmpty()) return;
  if (clip && clip->IsEmpty()) return;
  p->save();
  // A clip the caller has set is only narrowed here, never widened.
  if (clip) p->setClipRect(clip->ToQRect(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p->setPen(ToQColor(color));
  const QFontMetrics fm(p->font());
  p->drawText(x, top + fm.ascent(), text);
  p->restore();
}

void TextOutGdi(QPainter* p, int refX, int top, const QString& text, ColorRef color, const Rect* clip) {
  if (text.isEmpty()) return;
  const int cx = QFontMetrics(p->font()).horizontalAdvance(text);
  // The half is rounded down: an advance of 25 starts 12 pixels left of refX.
  TextOutLeftGdi(p, refX - cx / 2, top, text, color, clip);
}

void DrawTextGdi(QPainter* p, const Rect& r, const QString& text, unsigned flags, ColorRef color) {
  if (text.isEmpty() || r.IsEmpty()) return;
  int align = 0;
  // DT_CENTER wins over DT_RIGHT. DT_WORDBREAK sets the vertical flags aside and starts at the
  // top; without it the text is a single line, whether or not DT_SINGLELINE is given.
  align |= (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (flags & DT_WORDBREAK) {
    align |= Qt::AlignTop | Qt::TextWordWrap;
  } else {
    align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    align |= Qt::TextSingleLine;
  }
  p->save();
  if (!(flags & DT_NOCLIP)) p->setClipRect(r.ToQRect(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p->setPen(ToQColor(color));
  p->drawText(r.ToQRect(), align, text);
  p->restore();
}

}  // namespace zeb::gdi
