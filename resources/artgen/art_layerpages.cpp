// The tool buttons of the layer pages: the plain tool face, fill and align
// arrows, the four output layouts, zoom out and in, copy a layer, and the lock.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "artgen.h"

namespace {

const QColor kOrange(0xEF, 0x9C, 0x00);
const QColor kWall(0x2A, 0x4A, 0x6A);
const QColor kLayer(0xE9, 0xE9, 0x68);

QImage Face(int w, int h, bool checked = false) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1, 1, w - 2, h - 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, checked ? QColor(0x6A, 0x4A, 0x1A) : QColor(0x5C, 0x5C, 0x5C));
  g.setColorAt(1, checked ? QColor(0x3A, 0x26, 0x0A) : QColor(0x30, 0x30, 0x30));
  const double rad = std::min(w, h) / 7.0;
  p.setPen(QPen(checked ? kOrange : QColor(0x88, 0x88, 0x88), 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r, rad, rad);
  return img;
}

// A wall of screens (outlined) inside the face, returned as its rectangle.
QRectF Wall(QPainter& p, const QRectF& area, int cols, int rows) {
  p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1.2));
  p.setBrush(kWall);
  const double cw = area.width() / cols, ch = area.height() / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) p.drawRect(QRectF(area.left() + c * cw, area.top() + r * ch, cw, ch));
  return area;
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
  const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
  const double head = width * 2.6;
  QPainterPath tip;
  tip.moveTo(to + u * head * 0.4);
  tip.lineTo(to - u * head + n * head * 0.8);
  tip.lineTo(to - u * head - n * head * 0.8);
  tip.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(tip);
}

// Tools 6..13: a layer box moved to the next edge (a short arrow to a thin edge line) or to
// the outermost output edge (a long arrow to a double edge line). dx, dy give the direction.
QImage AlignIcon(int dx, int dy, bool outermost) {
  const int w = 64, h = 72;
  QImage img = Face(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area(8, 12, w - 16, h - 24);
  const QPointF c = area.center();
  // The edge the layer goes to.
  p.setPen(QPen(kOrange, outermost ? 3.0 : 2.0));
  const double ex = dx < 0 ? area.left() : area.right(), ey = dy < 0 ? area.top() : area.bottom();
  if (dx != 0) {
    p.drawLine(QPointF(ex, area.top()), QPointF(ex, area.bottom()));
    if (outermost) p.drawLine(QPointF(ex - dx * 4, area.top()), QPointF(ex - dx * 4, area.bottom()));
  } else {
    p.drawLine(QPointF(area.left(), ey), QPointF(area.right(), ey));
    if (outermost) p.drawLine(QPointF(area.left(), ey - dy * 4), QPointF(area.right(), ey - dy * 4));
  }
  // The layer box, on the far side when the move is long.
  const double bw = 14, bh = 12;
  const QPointF bc = outermost ? QPointF(c.x() - dx * 12, c.y() - dy * 12) : c;
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kLayer);
  p.drawRect(QRectF(bc.x() - bw / 2, bc.y() - bh / 2, bw, bh));
  const QPointF start(bc.x() + dx * (bw / 2 + 2), bc.y() + dy * (bh / 2 + 2));
  const QPointF end(dx ? ex - dx * (outermost ? 8 : 4) : start.x(), dy ? ey - dy * (outermost ? 8 : 4) : start.y());
  Arrow(p, start, end, QColor(0xF0, 0xF0, 0xF0), 2.2);
  return img;
}

// Tool 4: a layer grown to fill the screens it touches; tool 5: to fill the whole wall.
QImage FillIcon(bool wholeWall) {
  const int w = 64, h = 72;
  QImage img = Face(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area(6, 16, w - 12, h - 32);
  Wall(p, area, 2, 2);
  const QRectF fill = wholeWall ? area : QRectF(area.left(), area.top(), area.width() / 2, area.height() / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE9, 0xE9, 0x68, 170));
  p.drawRect(fill);
  const QPointF c = fill.center();
  for (const QPointF corner : {fill.topLeft(), fill.topRight(), fill.bottomLeft(), fill.bottomRight()})
    Arrow(p, c + (corner - c) * 0.15, c + (corner - c) * 0.8, QColor(0x20, 0x20, 0x20), 1.6);
  return img;
}

// Tools 15..18: the fixed output layouts, drawn as the wall they make.
QImage LayoutIcon(int cols, int rows) {
  const int s = 96;
  QImage img = Face(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double cell = std::min(72.0 / cols, 56.0 / rows);
  const double ww = cell * cols, wh = cell * rows * 9.0 / 16.0 * 1.6;
  Wall(p, QRectF((s - ww) / 2, 30 + (56 - wh) / 2, ww, wh), cols, rows);
  return img;
}

// Tools 19 and 20: a magnifier with minus or plus.
QImage ZoomIcon(bool plus) {
  const int w = 40, h = 56;
  QImage img = Face(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(17, 24);
  p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 10, 10);
  p.drawLine(QPointF(25, 32), QPointF(33, 42));
  p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 24), QPointF(22, 24));
  if (plus) p.drawLine(QPointF(17, 19), QPointF(17, 29));
  return img;
}

// Tool 21: a layer box with its copy beside it.
QImage CopyIcon() {
  const int w = 40, h = 56;
  QImage img = Face(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
  p.setBrush(QColor(0xA0, 0xA0, 0xA0));
  p.drawRect(QRectF(7, 14, 18, 14));
  p.setBrush(kLayer);
  p.drawRect(QRectF(15, 24, 18, 14));
  Arrow(p, QPointF(16, 44), QPointF(28, 44), kOrange, 2.0);
  return img;
}

// Tool 22: a padlock, open (unlocked) or closed on an orange face (locked).
QImage LockIcon(bool locked) {
  const int w = 40, h = 56;
  QImage img = Face(w, h, locked);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(locked ? kOrange : QColor(0xD0, 0xD0, 0xD0), 3));
  p.setBrush(Qt::NoBrush);
  const QRectF shackle(12, 12, 16, 18);
  if (locked) {
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(12, 21), QPointF(12, 27));
    p.drawLine(QPointF(28, 21), QPointF(28, 27));
  } else {
    p.drawArc(shackle.translated(6, -4), 0, 180 * 16);
    p.drawLine(QPointF(34, 17), QPointF(34, 22));
    p.drawLine(QPointF(18, 17), QPointF(18, 27));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(locked ? kOrange : QColor(0xD0, 0xD0, 0xD0));
  p.drawRoundedRect(QRectF(8, 27, 24, 18), 3, 3);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawEllipse(QPointF(20, 35), 2.5, 2.5);
  return img;
}

const bool registered = [] {
  art::Register({"PNG", 212, "layer tool face, 112 x 72", [] { return art::EncodePng(Face(112, 72)); }});
  art::Register({"PNG", 235, "fill the screens the layer touches", [] { return art::EncodePng(FillIcon(false)); }});
  art::Register({"PNG", 236, "fill the whole wall", [] { return art::EncodePng(FillIcon(true)); }});
  art::Register({"PNG", 238, "move left to the next edge", [] { return art::EncodePng(AlignIcon(-1, 0, false)); }});
  art::Register({"PNG", 240, "move up to the next edge", [] { return art::EncodePng(AlignIcon(0, -1, false)); }});
  art::Register({"PNG", 241, "move right to the next edge", [] { return art::EncodePng(AlignIcon(1, 0, false)); }});
  art::Register({"PNG", 237, "move down to the next edge", [] { return art::EncodePng(AlignIcon(0, 1, false)); }});
  art::Register({"PNG", 239, "to the outermost left edge", [] { return art::EncodePng(AlignIcon(-1, 0, true)); }});
  art::Register({"PNG", 243, "to the outermost top edge", [] { return art::EncodePng(AlignIcon(0, -1, true)); }});
  art::Register({"PNG", 242, "to the outermost right edge", [] { return art::EncodePng(AlignIcon(1, 0, true)); }});
  art::Register({"PNG", 234, "to the outermost bottom edge", [] { return art::EncodePng(AlignIcon(0, 1, true)); }});
  art::Register({"PNG", 231, "layout: 4 screens per row, 2 rows", [] { return art::EncodePng(LayoutIcon(4, 2)); }});
  art::Register({"PNG", 230, "layout: 2 screens per row", [] { return art::EncodePng(LayoutIcon(2, 4)); }});
  art::Register({"PNG", 232, "layout: screens in one row", [] { return art::EncodePng(LayoutIcon(8, 1)); }});
  art::Register({"PNG", 233, "layout: screens in one column", [] { return art::EncodePng(LayoutIcon(1, 8)); }});
  // Tool 19 lowers the wall pixels per canvas pixel: the boxes grow (zoom in); tool 20 the reverse.
  art::Register({"PNG", 263, "zoom in", [] { return art::EncodePng(ZoomIcon(true)); }});
  art::Register({"PNG", 264, "zoom out", [] { return art::EncodePng(ZoomIcon(false)); }});
  art::Register({"PNG", 297, "copy the selected layer", [] { return art::EncodePng(CopyIcon()); }});
  art::Register({"PNG", 298, "layers locked", [] { return art::EncodePng(LockIcon(true)); }});
  art::Register({"PNG", 299, "layers unlocked", [] { return art::EncodePng(LockIcon(false)); }});
  return true;
}();

}  // namespace
