// Artwork of the machine pages and the status strip: the Destination page's
// group button faces, the status lamps and the save button.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artgen.h"

namespace {

// Paints small button faces and status icons in code and registers each one with the art registry
// as a PNG under a fixed number. Each drawing function takes a cleared image from Canvas, paints
// it back to front with an antialiased QPainter and returns it by value. The initialiser of
// registered ties these functions to their numbers through lambdas that capture nothing, so size
// and variant are fixed in each entry. The drawings share no state that changes, so they can be
// made in any order.
const QColor kOrange(0xEF, 0x9C, 0x00);

QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A QImage of a given size starts with undefined pixels, so without this fill the parts left
  // unpainted would show garbage.
  img.fill(Qt::transparent);
  return img;
}

// A wide pill-shaped button face: grey, or amber-edged and warm when checked;
// the caption is drawn over it.
QImage GroupFace(int w, int h, bool checked) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 1 leaves room for the outer half of the 2-pixel checked outline.
  const QRectF r(1, 1, w - 2, h - 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, checked ? QColor(0x5E, 0x44, 0x18) : QColor(0x5A, 0x5A, 0x5A));
  g.setColorAt(1, checked ? QColor(0x30, 0x22, 0x0A) : QColor(0x34, 0x34, 0x34));
  p.setPen(QPen(checked ? kOrange : QColor(0x80, 0x80, 0x80), checked ? 2.0 : 1.0));
  p.setBrush(g);
  // For 118 x 48 the radius is 24 against a half height of 23, so both ends come out fully round.
  p.drawRoundedRect(r, h / 2.0, h / 2.0);
  return img;
}

// Two monitors; lit: 0 none, 1 rear blue, 2 front blue. mark: 0 none, 1 red cross, 2 orange warning.
QImage Monitors(int s, int lit, int mark) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor frame(0xC8, 0xC8, 0xC8), dark(0x26, 0x26, 0x26), blue(0x2E, 0x9B, 0xFF);
  // Draws one screen and a short stand below it; the pen scales with the icon and is 1.5 pixels
  // wide at s = 28.
  auto monitor = [&](QRectF r, bool on) {
    p.setPen(QPen(frame, s / 28.0 * 1.5));
    p.setBrush(on ? blue : dark);
    p.drawRoundedRect(r, 2, 2);
    p.drawLine(QPointF(r.center().x(), r.bottom()), QPointF(r.center().x(), r.bottom() + s * 0.08));
  };
  // The rear screen must come first, because the front one covers its lower left part.
  monitor(QRectF(s * 0.30, s * 0.10, s * 0.62, s * 0.45), lit == 1);
  monitor(QRectF(s * 0.06, s * 0.34, s * 0.62, s * 0.45), lit == 2);
  if (mark == 1) {
    p.setPen(QPen(QColor(0xE8, 0x20, 0x20), s / 9.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.18, s * 0.18), QPointF(s * 0.82, s * 0.82));
    p.drawLine(QPointF(s * 0.82, s * 0.18), QPointF(s * 0.18, s * 0.82));
  } else if (mark == 2) {
    QPainterPath tri;
    tri.moveTo(s * 0.72, s * 0.42);
    tri.lineTo(s * 0.98, s * 0.94);
    tri.lineTo(s * 0.46, s * 0.94);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0x40, 0x20, 0x00), 1));
    p.setBrush(kOrange);
    p.drawPath(tri);
    p.setPen(QPen(QColor(0x20, 0x10, 0x00), s / 16.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.72, s * 0.58), QPointF(s * 0.72, s * 0.78));
    // With a round cap a single point becomes a dot as wide as the pen, which completes the
    // exclamation mark.
    p.drawPoint(QPointF(s * 0.72, s * 0.87));
  }
  return img;
}

// A keyboard with a coloured glow around it.
QImage Keyboard(int s, QColor glow) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(s / 2.0, s / 2.0), s / 2.0);
  // glow is a by-value copy, so the caller's colour keeps its alpha.
  glow.setAlpha(200);
  // Inside the first stop the colour stays constant: at s = 28 the glow is even out to 7.7 pixels,
  // then fades to nothing at 14.
  g.setColorAt(0.55, glow);
  g.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QRectF(0, 0, s, s));
  const QRectF body(s * 0.12, s * 0.30, s * 0.76, s * 0.40);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
  p.drawRoundedRect(body, 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE0, 0xE0, 0xE0));
  const double k = body.width() / 6.0;
  // The 2-pixel top offset does not scale with s. At s = 28 the second row ends about 7.97 pixels
  // below the body's top and the space bar starts at 8.0, so a smaller icon would make them
  // overlap.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 5; ++i)
      p.drawRect(QRectF(body.left() + k * 0.5 + i * k, body.top() + 2 + row * body.height() / 3.0, k * 0.6,
                        body.height() / 5.0));
  p.drawRect(QRectF(body.left() + k * 1.3, body.bottom() - body.height() / 3.5, k * 3.4, body.height() / 6.0));
  return img;
}

// A floppy disk.
QImage Floppy(int s) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  body.moveTo(s * 0.1, s * 0.1);
  body.lineTo(s * 0.75, s * 0.1);
  body.lineTo(s * 0.9, s * 0.25);
  body.lineTo(s * 0.9, s * 0.9);
  body.lineTo(s * 0.1, s * 0.9);
  body.closeSubpath();
  p.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 1));
  p.setBrush(QColor(0x2C, 0x5A, 0x9A));
  p.drawPath(body);
  p.setBrush(QColor(0xE6, 0xE6, 0xE6));
  p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.40, s * 0.25));
  // Reusing the body colour makes this rectangle look like an opening in the metal shutter.
  p.setBrush(QColor(0x2C, 0x5A, 0x9A));
  p.drawRect(QRectF(s * 0.55, s * 0.15, s * 0.08, s * 0.18));
  p.setBrush(QColor(0xF4, 0xF4, 0xF4));
  p.drawRect(QRectF(s * 0.22, s * 0.52, s * 0.56, s * 0.32));
  return img;
}

// The lambda runs during static initialisation; the constant exists only to trigger it, and its
// value is always true whatever Register returns.
const bool registered = [] {
  art::Register({"PNG", 266, "group button face checked, 118 x 48", [] { return art::EncodePng(GroupFace(118, 48, true)); }});
  art::Register({"PNG", 267, "group button face, 118 x 48", [] { return art::EncodePng(GroupFace(118, 48, false)); }});
  art::Register({"PNG", 289, "two monitors with a red cross, 28 x 28", [] { return art::EncodePng(Monitors(28, 0, 1)); }});
  art::Register({"PNG", 290, "keyboard with a red glow, 28 x 28", [] { return art::EncodePng(Keyboard(28, QColor(0xE8, 0x20, 0x20))); }});
  art::Register({"PNG", 291, "keyboard with a green glow, 28 x 28", [] { return art::EncodePng(Keyboard(28, QColor(0x20, 0xD0, 0x40))); }});
  art::Register({"PNG", 292, "two monitors, the rear one lit blue, 28 x 28", [] { return art::EncodePng(Monitors(28, 1, 0)); }});
  art::Register({"PNG", 293, "two monitors, the front one lit blue, 28 x 28", [] { return art::EncodePng(Monitors(28, 2, 0)); }});
  art::Register({"PNG", 294, "two monitors with an orange warning sign, 28 x 28", [] { return art::EncodePng(Monitors(28, 0, 2)); }});
  art::Register({"PNG", 324, "floppy disk, 28 x 28", [] { return art::EncodePng(Floppy(28)); }});
  return true;
}();

}  // namespace
