// The program icon: a 2 x 2 video wall with a highlighted layer on it.
#include <QPainter>

#include "artgen.h"

namespace {

// Draws a square icon at the requested size and registers an ICO entry whose lambda renders it at
// 32 pixels and encodes it when called. Lengths derive from the size, most through m, one
// sixteenth of it, so the picture scales as a whole.
QImage DrawProgramIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double m = size / 16.0;
  p.setBrush(QColor(0x40, 0x40, 0x40));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), m * 0.5));
  p.drawRoundedRect(QRectF(m, m * 2, size - 2 * m, size - 5 * m), m, m);
  // At size 32, m is 2 and the cells repeat every 12 by 8; each is drawn 0.8 smaller, which leaves
  // the gap between the screens.
  const double cw = (size - 4 * m) / 2, ch = (size - 8 * m) / 2;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      p.setBrush(QColor(0x10, 0x30 + 0x20 * (r + c), 0x60));
      p.setPen(Qt::NoPen);
      p.drawRect(QRectF(2 * m + c * cw, 3 * m + r * ch, cw - m * 0.4, ch - m * 0.4));
    }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xEF, 0x9C, 0x00), m * 0.8));
  p.drawRect(QRectF(4 * m, 5 * m, size - 8 * m, size - 11 * m));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), m));
  p.drawLine(QPointF(size / 2.0, size - 3 * m), QPointF(size / 2.0, size - m));
  p.drawLine(QPointF(size / 3.0, size - m), QPointF(2 * size / 3.0, size - m));
  return img;
}

const bool registered = art::Register({"ICO", 128, "program icon: a video wall with a layer", [] {
  return art::EncodeIco(DrawProgramIcon(32));
}});

}  // namespace
