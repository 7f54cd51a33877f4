// Artwork of the sliders: the horizontal value slider of the settings pages
// (channel 170 x 26 plain and lit, thumb 26 x 26) and the on-screen keyboard's
// vertical T-bar (channel 13 x 200 plain and lit, handle 160 x 45).
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artgen.h"

namespace {

const QColor kGroove(0x20, 0x20, 0x20);
const QColor kGrooveEdge(0x60, 0x60, 0x60);
const QColor kLit(0xEF, 0x9C, 0x00);  // the theme's orange

// A rounded groove along the middle of the image, plain or lit.
QImage Channel(int w, int h, bool vertical, bool lit) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double thick = vertical ? w * 0.62 : h * 0.31;
  QRectF groove = vertical ? QRectF((w - thick) / 2, 1, thick, h - 2) : QRectF(1, (h - thick) / 2, w - 2, thick);
  QLinearGradient g(groove.topLeft(), vertical ? groove.topRight() : groove.bottomLeft());
  if (lit) {
    g.setColorAt(0, kLit.lighter(130));
    g.setColorAt(1, kLit.darker(140));
  } else {
    g.setColorAt(0, kGroove.darker(150));
    g.setColorAt(1, kGroove.lighter(160));
  }
  p.setPen(QPen(lit ? kLit.darker(170) : kGrooveEdge, 1));
  p.setBrush(g);
  p.drawRoundedRect(groove, thick / 2, thick / 2);
  // Tick marks along the plain groove help read the travel.
  if (!lit) {
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    const int ticks = 10;
    for (int i = 0; i <= ticks; ++i) {
      if (vertical) {
        const double y = 4 + (h - 8) * i / double(ticks);
        p.drawLine(QPointF(0, y), QPointF((w - thick) / 2 - 1, y));
      } else {
        const double x = 4 + (w - 8) * i / double(ticks);
        p.drawLine(QPointF(x, h - 1), QPointF(x, (h + thick) / 2 + 1));
      }
    }
  }
  return img;
}

// The round thumb of the horizontal slider: a light knob with an orange core.
QImage Thumb(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(size * 0.4, size * 0.35), size * 0.6);
  g.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
  g.setColorAt(1, QColor(0x90, 0x90, 0x90));
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
  p.setBrush(g);
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  p.setPen(Qt::NoPen);
  p.setBrush(kLit);
  p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.14, size * 0.14);
  return img;
}

// The T-bar handle: a wide grip bar with ridges, seen from above.
QImage TbarHandle(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0xD8, 0xD8, 0xD8));
  g.setColorAt(0.5, QColor(0x9A, 0x9A, 0x9A));
  g.setColorAt(1, QColor(0x5A, 0x5A, 0x5A));
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 4, w - 4, h - 8), 6, 6);
  // Grip ridges.
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
  for (int i = -3; i <= 3; ++i) {
    const double x = w / 2.0 + i * 8;
    p.drawLine(QPointF(x, h * 0.3), QPointF(x, h * 0.7));
  }
  // The centre line the operator aligns with the programme edge.
  p.setPen(QPen(kLit, 2));
  p.drawLine(QPointF(8, h / 2.0), QPointF(w / 2.0 - 30, h / 2.0));
  p.drawLine(QPointF(w / 2.0 + 30, h / 2.0), QPointF(w - 8, h / 2.0));
  return img;
}

const bool r329 = art::Register({"PNG", 329, "slider thumb: round knob with an orange core", [] {
  return art::EncodePng(Thumb(26));
}});
const bool r330 = art::Register({"PNG", 330, "slider channel, lit part: orange groove", [] {
  return art::EncodePng(Channel(170, 26, false, true));
}});
const bool r331 = art::Register({"PNG", 331, "slider channel: dark groove with ticks", [] {
  return art::EncodePng(Channel(170, 26, false, false));
}});
const bool r156 = art::Register({"PNG", 156, "T-bar channel: dark vertical groove with ticks", [] {
  return art::EncodePng(Channel(13, 200, true, false));
}});
const bool r157 = art::Register({"PNG", 157, "T-bar channel, lit part: orange vertical groove", [] {
  return art::EncodePng(Channel(13, 200, true, true));
}});
const bool r159 = art::Register({"PNG", 159, "T-bar handle: ridged grip bar", [] {
  return art::EncodePng(TbarHandle(160, 45));
}});

}  // namespace
