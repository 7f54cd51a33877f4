// The system pages' pictures: the empty logo slot and the default lock-screen logo.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "artgen.h"

namespace {

// 89 x 70: a painter's palette (an empty logo slot waiting for a picture): a
// light wooden palette with a thumb hole and six paint blobs, on the dark page.
QImage Palette() {
  QImage img(89, 70, QImage::Format_ARGB32);
  img.fill(QColor(0x20, 0x20, 0x20));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath board;
  board.addEllipse(QRectF(6, 8, 77, 54));
  QPainterPath notch;
  notch.addEllipse(QRectF(58, 38, 22, 18));
  board = board.subtracted(notch);
  QPainterPath hole;
  hole.addEllipse(QRectF(22, 38, 10, 9));
  board = board.subtracted(hole);
  QLinearGradient wood(0, 8, 0, 62);
  wood.setColorAt(0, QColor(0xD8, 0xB4, 0x82));
  wood.setColorAt(1, QColor(0xA8, 0x80, 0x50));
  p.setPen(QPen(QColor(0x6A, 0x4E, 0x2C), 1.5));
  p.setBrush(wood);
  p.drawPath(board);
  const QColor blobs[] = {QColor(0xE0, 0x30, 0x30), QColor(0xEF, 0x9C, 0x00), QColor(0xF0, 0xD8, 0x20),
                          QColor(0x30, 0xB0, 0x40), QColor(0x30, 0x70, 0xE0), QColor(0x90, 0x40, 0xC0)};
  const QPointF at[] = {{20, 24}, {32, 16}, {46, 14}, {60, 17}, {70, 27}, {42, 30}};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    p.setBrush(blobs[i]);
    p.drawEllipse(at[i], 5.5, 4.5);
  }
  // A brush lying across the palette.
  p.setPen(QPen(QColor(0x50, 0x30, 0x18), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(36, 56), QPointF(60, 40));
  p.setPen(QPen(QColor(0xEF, 0x9C, 0x00), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(60, 40), QPointF(66, 36));
  return img;
}

// 1280 x 720: the default lock-screen logo. A dark blue-grey backdrop, a 3 x 3
// video wall of tiles lit in the program's orange, and a closed padlock in
// front of it: the console is locked, the wall keeps running.
QImage DefaultLockLogo() {
  const int W = 1280, H = 720;
  QImage img(W, H, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient back(QPointF(W / 2.0, H / 2.0), W * 0.7);
  back.setColorAt(0, QColor(0x22, 0x2A, 0x36));
  back.setColorAt(1, QColor(0x08, 0x0A, 0x10));
  p.fillRect(img.rect(), back);
  const QRectF wall(W / 2.0 - 330, 250, 660, 372);  // below the clock
  const double gap = 10, tw = (wall.width() - 2 * gap) / 3, th = (wall.height() - 2 * gap) / 3;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const QRectF t(wall.left() + c * (tw + gap), wall.top() + r * (th + gap), tw, th);
      QLinearGradient g(t.topLeft(), t.bottomRight());
      g.setColorAt(0, QColor(0x3A, 0x2A, 0x10));
      g.setColorAt(1, QColor(0x1A, 0x14, 0x0A));
      p.setPen(QPen(QColor(0xEF, 0x9C, 0x00, 180), 2));
      p.setBrush(g);
      p.drawRoundedRect(t, 6, 6);
    }
  // The padlock: shackle, then body with a keyhole.
  const QPointF mid(W / 2.0, 450);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xD5, 0xD5, 0xD5), 22, Qt::SolidLine, Qt::FlatCap));
  QPainterPath shackle;
  shackle.moveTo(mid.x() - 60, mid.y() - 30);
  shackle.lineTo(mid.x() - 60, mid.y() - 80);
  shackle.arcTo(QRectF(mid.x() - 60, mid.y() - 140, 120, 120), 180, -180);
  shackle.lineTo(mid.x() + 60, mid.y() - 30);
  p.drawPath(shackle);
  QLinearGradient body(0, mid.y() - 40, 0, mid.y() + 110);
  body.setColorAt(0, QColor(0xF6, 0xB0, 0x30));
  body.setColorAt(1, QColor(0xC0, 0x70, 0x00));
  p.setPen(QPen(QColor(0x60, 0x38, 0x00), 3));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(mid.x() - 100, mid.y() - 40, 200, 150), 18, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x1C, 0x00));
  p.drawEllipse(QPointF(mid.x(), mid.y() + 20), 16, 16);
  p.drawRect(QRectF(mid.x() - 6, mid.y() + 28, 12, 40));
  return img;
}

const bool registered = [] {
  art::Register({"PNG", 300, "empty logo slot: a painter's palette, 89 x 70", [] { return art::EncodePng(Palette()); }});
  // Not a resource the program loads: the build copies it next to the program
  // as "LockMachine/Locklogo1.png", so a fresh start shows a logo.
  art::Register({"LOGO", 1, "default lock-screen logo, 1280 x 720: padlock before a video wall",
                 [] { return art::EncodePng(DefaultLockLogo()); }});
  return true;
}();

}  // namespace
