// Artwork of the transition effects page: one picture per effect tile. Each
// shows two frames, the outgoing (dark blue) and the incoming (orange), with the
// incoming one half-way in from the side the wipe starts at and an arrow in the
// wipe's direction; the fade blends the two; the user effect shows a picture
// frame with a small landscape. Also the built-in pictures of the service
// download.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "artgen.h"

namespace {

constexpr int kW = 96, kH = 54;

QImage Canvas() {
  QImage img(kW, kH, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

const QColor kOld(0x2A, 0x4A, 0x78), kNew(0xEF, 0x9C, 0x00), kEdge(0xEB, 0xEB, 0xEB);

void Frame(QPainter& p) {
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1, 1, kW - 2, kH - 2), 4, 4);
}

void Arrow(QPainter& p, QPointF from, QPointF to) {
  p.setPen(QPen(kEdge, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::hypot(d.x(), d.y());
  const QPointF u = d / len, n(-u.y(), u.x());
  QPainterPath head;
  head.moveTo(to + u * 4);
  head.lineTo(to - u * 7 + n * 7);
  head.lineTo(to - u * 7 - n * 7);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kEdge);
  p.drawPath(head);
}

// dir: 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top.
QImage Wipe(int dir) {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(2, 2, kW - 4, kH - 4);
  p.fillRect(all, kOld);
  QRectF in = all;
  if (dir == 0) in.setRight(all.left() + all.width() / 2);
  if (dir == 1) in.setLeft(all.left() + all.width() / 2);
  if (dir == 2) in.setBottom(all.top() + all.height() / 2);
  if (dir == 3) in.setTop(all.top() + all.height() / 2);
  p.fillRect(in, kNew);
  // The wipe's edge.
  p.setPen(QPen(kEdge, 2));
  if (dir < 2) {
    const double x = all.left() + all.width() / 2;
    p.drawLine(QPointF(x, all.top()), QPointF(x, all.bottom()));
  } else {
    const double y = all.top() + all.height() / 2;
    p.drawLine(QPointF(all.left(), y), QPointF(all.right(), y));
  }
  const QPointF c = all.center();
  if (dir == 0) Arrow(p, c + QPointF(-30, 0), c + QPointF(-8, 0));
  if (dir == 1) Arrow(p, c + QPointF(30, 0), c + QPointF(8, 0));
  if (dir == 2) Arrow(p, QPointF(c.x() - 22, all.top() + 4), QPointF(c.x() - 22, c.y() - 6));
  if (dir == 3) Arrow(p, QPointF(c.x() - 22, all.bottom() - 4), QPointF(c.x() - 22, c.y() + 6));
  Frame(p);
  return img;
}

QImage Fade() {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(2, 2, kW - 4, kH - 4);
  QLinearGradient g(all.topLeft(), all.topRight());
  g.setColorAt(0, kOld);
  g.setColorAt(1, kNew);
  p.fillRect(all, g);
  // Two overlapping frames: one picture dissolving into the other.
  p.setPen(QPen(kEdge, 1.5));
  p.setBrush(QColor(0x2A, 0x4A, 0x78, 160));
  p.drawRect(QRectF(14, 12, 38, 24));
  p.setBrush(QColor(0xEF, 0x9C, 0x00, 160));
  p.drawRect(QRectF(42, 20, 38, 24));
  Frame(p);
  return img;
}

QImage UserEffect() {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF all(2, 2, kW - 4, kH - 4);
  p.fillRect(all, QColor(0x20, 0x20, 0x20));
  const QRectF pic(24, 8, 48, 38);
  p.fillRect(pic, QColor(0x3A, 0x6E, 0xA8));
  QPainterPath hill;
  hill.moveTo(pic.bottomLeft());
  hill.lineTo(pic.left() + 16, pic.top() + 18);
  hill.lineTo(pic.left() + 26, pic.top() + 26);
  hill.lineTo(pic.left() + 36, pic.top() + 14);
  hill.lineTo(pic.bottomRight());
  hill.closeSubpath();
  p.fillPath(hill, QColor(0x3C, 0x8C, 0x3C));
  p.setPen(Qt::NoPen);
  p.setBrush(kNew);
  p.drawEllipse(QPointF(pic.left() + 10, pic.top() + 9), 4, 4);
  p.setPen(QPen(kEdge, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(pic);
  Frame(p);
  return img;
}

const bool reg270 = art::Register({"PNG", 270, "effect tile: wipe from left to right, 96 x 54",
                                   [] { return art::EncodePng(Wipe(0)); }});
const bool reg274 = art::Register({"PNG", 274, "effect tile: wipe from right to left, 96 x 54",
                                   [] { return art::EncodePng(Wipe(1)); }});
const bool reg277 = art::Register({"PNG", 277, "effect tile: wipe from top to bottom, 96 x 54",
                                   [] { return art::EncodePng(Wipe(2)); }});
const bool reg265 = art::Register({"PNG", 265, "effect tile: wipe from bottom to top, 96 x 54",
                                   [] { return art::EncodePng(Wipe(3)); }});
const bool reg275 = art::Register({"PNG", 275, "effect tile: fade, one picture dissolving into the next, 96 x 54",
                                   [] { return art::EncodePng(Fade()); }});
const bool reg281 = art::Register({"PNG", 281, "effect tile: user effect, a framed picture, 96 x 54",
                                   [] { return art::EncodePng(UserEffect()); }});

// The built-in effect pictures of the service download, slots 1..7: grey-scale
// masks that a wipe follows from black to white (horizontal, vertical, diagonal,
// circle, diamond, clock, blinds), 320 x 180, 24-bit.
QImage EffectMask(int slot) {
  constexpr int w = 320, h = 180;
  QImage img(w, h, QImage::Format_RGB888);
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0;
      const double dx = (x - cx) / cx, dy = (y - cy) / cy;
      switch (slot) {
        case 1: v = double(x) / (w - 1); break;
        case 2: v = double(y) / (h - 1); break;
        case 3: v = (double(x) / (w - 1) + double(y) / (h - 1)) / 2; break;
        case 4: v = std::min(1.0, std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0)); break;
        case 5: v = std::min(1.0, (std::abs(dx) + std::abs(dy)) / 2); break;
        case 6: v = (std::atan2(dx, -dy) + M_PI) / (2 * M_PI); break;
        default: v = double(x % 40) / 39; break;
      }
      const int g = int(v * 255 + 0.5);
      img.setPixelColor(x, y, QColor(g, g, g));
    }
  return img;
}

const bool regMasks = [] {
  for (int slot = 1; slot <= 7; ++slot)
    art::Register({"BMP", 2700 + slot, "built-in effect picture: a grey-scale wipe mask, 320 x 180",
                   [slot] { return art::EncodeBmp(EffectMask(slot)); }});
  return true;
}();

}  // namespace
