// Artwork of the live input tiles: the selection frame stretched over a
// selected tile.
#include <QLinearGradient>
#include <QPainter>

#include "artgen.h"

namespace {

// A frame band of `band` opaque pixels around a fully transparent inside,
// running from warm amber at the top left to deep orange at the bottom right,
// with a lighter inner edge so the frame reads as raised once stretched.
QImage SelectionFrame(int w, int h, int band) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QLinearGradient g(QPointF(0, 0), QPointF(w, h));
  g.setColorAt(0.0, QColor(0xFF, 0xD0, 0x50));
  g.setColorAt(0.5, QColor(0xEF, 0x9C, 0x00));
  g.setColorAt(1.0, QColor(0xC0, 0x58, 0x00));
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(0, 0, w, band, g);
  p.fillRect(0, h - band, w, band, g);
  p.fillRect(0, band, band, h - 2 * band, g);
  p.fillRect(w - band, band, band, h - 2 * band, g);
  // Dark outer line and light inner line, both inside the band.
  p.setPen(QColor(0x5A, 0x30, 0x00));
  p.drawRect(0, 0, w - 1, h - 1);
  p.setPen(QColor(0xFF, 0xE8, 0xA8));
  p.drawRect(band - 1, band - 1, w - 2 * band + 1, h - 2 * band + 1);
  return img;
}

const bool registered = [] {
  art::Register({"PNG", 211, "input tile selection frame, 720 x 270, 8-pixel band, clear inside",
                 [] { return art::EncodePng(SelectionFrame(720, 270, 8)); }});
  return true;
}();

}  // namespace
