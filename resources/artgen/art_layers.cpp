// Artwork of the layer settings: the on/off switch of the zoom window and of
// the colour keyers, and the button that opens the colour picker.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QConicalGradient>

#include "artgen.h"

namespace {

QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// A slide switch: a dark track with "OFF" and a grey knob on the left, or a
// lit orange track with "ON" and the knob on the right.
QImage Switch(int w, int h, bool on) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(1.5, 1.5, w - 3, h - 3);
  const double r = track.height() / 2;
  QLinearGradient g(track.topLeft(), track.bottomLeft());
  if (on) {
    g.setColorAt(0, QColor(0xF5, 0xB0, 0x30));
    g.setColorAt(1, QColor(0xC0, 0x78, 0x00));
  } else {
    g.setColorAt(0, QColor(0x28, 0x28, 0x28));
    g.setColorAt(1, QColor(0x3C, 0x3C, 0x3C));
  }
  p.setPen(QPen(on ? QColor(0xEF, 0x9C, 0x00) : QColor(0x90, 0x90, 0x90), 1.2));
  p.setBrush(g);
  p.drawRoundedRect(track, r, r);
  const double d = track.height() - 4;
  const QRectF knob(on ? track.right() - d - 2 : track.left() + 2, track.top() + 2, d, d);
  QRadialGradient kg(knob.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
  kg.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
  kg.setColorAt(1, QColor(0xA8, 0xA8, 0xA8));
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  p.setBrush(kg);
  p.drawEllipse(knob);
  QFont f(QStringLiteral("Liberation Sans"));
  f.setBold(true);
  f.setPixelSize(int(h * 0.42));
  p.setFont(f);
  p.setPen(on ? QColor(0x20, 0x14, 0x00) : QColor(0xB0, 0xB0, 0xB0));
  const QRectF label(on ? track.left() + r * 0.6 : knob.right() + 2, track.top(),
                     track.width() - d - r * 0.6 - 4, track.height());
  p.drawText(label, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
  return img;
}

// The colour picker button: a round colour wheel in a dark rounded square
// with a small pipette over it.
QImage ColorPicker(int s) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.2));
  p.setBrush(QColor(0x38, 0x38, 0x38));
  p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s / 7.0, s / 7.0);
  const QRectF wheel(s * 0.14, s * 0.14, s * 0.72, s * 0.72);
  QConicalGradient cg(wheel.center(), 0);
  const QColor hues[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
  for (int i = 0; i < 7; ++i) cg.setColorAt(i / 6.0, hues[i]);
  p.setPen(Qt::NoPen);
  p.setBrush(cg);
  p.drawEllipse(wheel);
  QRadialGradient white(wheel.center(), wheel.width() / 2);
  white.setColorAt(0, QColor(255, 255, 255, 230));
  white.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(white);
  p.drawEllipse(wheel);
  // The pipette, from the lower left towards the centre.
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), s * 0.13, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.52, s * 0.48));
  p.setPen(QPen(QColor(0xEB, 0xEB, 0xEB), s * 0.07, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.52, s * 0.48));
  p.setPen(QPen(QColor(0xEF, 0x9C, 0x00), s * 0.16, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.56, s * 0.44), QPointF(s * 0.66, s * 0.34));
  return img;
}

const bool reg196 = art::Register({"PNG", 196, "on/off switch, off: grey knob left, OFF, 75 x 32",
                                   [] { return art::EncodePng(Switch(75, 32, false)); }});
const bool reg197 = art::Register({"PNG", 197, "on/off switch, on: orange track, knob right, ON, 75 x 32",
                                   [] { return art::EncodePng(Switch(75, 32, true)); }});
const bool reg257 = art::Register({"PNG", 257, "colour picker button: colour wheel and pipette, 48 x 48",
                                   [] { return art::EncodePng(ColorPicker(48)); }});

}  // namespace
