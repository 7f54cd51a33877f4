// Artwork of the on-screen control keyboard: the six faces of a key (56 x 48),
// unlit grey and lit red, green, blue, yellow and purple, each a rounded key
// cap with a lamp strip along its top edge.
#include <QLinearGradient>
#include <QPainter>

#include "artgen.h"

namespace {

QImage KeyFace(QColor lamp, bool lit) {
  const int w = 56, h = 48;
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cap(1.5, 1.5, w - 3, h - 3);
  QLinearGradient g(cap.topLeft(), cap.bottomLeft());
  if (lit) {
    g.setColorAt(0, lamp.lighter(130));
    g.setColorAt(0.45, lamp);
    g.setColorAt(1, lamp.darker(170));
  } else {
    g.setColorAt(0, QColor(0x70, 0x70, 0x70));
    g.setColorAt(0.45, QColor(0x58, 0x58, 0x58));
    g.setColorAt(1, QColor(0x3A, 0x3A, 0x3A));
  }
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
  p.setBrush(g);
  p.drawRoundedRect(cap, 6, 6);
  // The lamp strip: bright when lit, a dark window when not.
  const QRectF strip(8, 5, w - 16, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(lit ? QColor(0xFF, 0xFF, 0xFF, 200) : QColor(0x2A, 0x2A, 0x2A));
  p.drawRoundedRect(strip, 2, 2);
  // A soft highlight on the upper half of the cap.
  QLinearGradient shine(0, 2, 0, h / 2);
  shine.setColorAt(0, QColor(255, 255, 255, 60));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(shine);
  p.drawRoundedRect(QRectF(3, 3, w - 6, h / 2 - 2), 5, 5);
  return img;
}

const bool reg = [] {
  struct Face { int id; const char* what; QColor lamp; bool lit; };
  static const Face faces[] = {
      {154, "keyboard key unlit (grey), 56 x 48", QColor(0x58, 0x58, 0x58), false},
      {153, "keyboard key lamp A (red), 56 x 48", QColor(0xD0, 0x28, 0x28), true},
      {151, "keyboard key lamp B (green), 56 x 48", QColor(0x22, 0xA8, 0x3C), true},
      {150, "keyboard key blue, 56 x 48", QColor(0x28, 0x60, 0xD0), true},
      {155, "keyboard key highlight (yellow), 56 x 48", QColor(0xE0, 0xC0, 0x20), true},
      {152, "keyboard key purple, 56 x 48", QColor(0x90, 0x38, 0xC0), true},
  };
  for (const Face& f : faces) {
    const Face copy = f;
    art::Register({"PNG", copy.id, copy.what, [copy] { return art::EncodePng(KeyFace(copy.lamp, copy.lit)); }});
  }
  return true;
}();

}  // namespace
