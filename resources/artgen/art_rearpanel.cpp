// Artwork of the rear panel: the five socket pictures, 192 x 72 each, drawn
// as the connector a user finds on the back of the machine (the inputs pages
// show the same pictures as input-type icons).
#include <QPainter>
#include <QPainterPath>

#include "artgen.h"

namespace {

constexpr int kW = 192, kH = 72;

const QColor kShell(0xB8, 0xBC, 0xC2);   // metal shell
const QColor kShellEdge(0x5A, 0x5E, 0x64);
const QColor kCavity(0x18, 0x18, 0x1A);  // the opening
const QColor kInsulator(0x30, 0x30, 0x34);
const QColor kPin(0xE0, 0xB8, 0x50);     // gold contacts

QImage Canvas() {
  QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

void Begin(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
}

// A row of gold pins across a rectangle.
void Pins(QPainter& p, QRectF r, int n, double pinW, double pinH) {
  p.setPen(Qt::NoPen);
  p.setBrush(kPin);
  const double step = r.width() / n;
  for (int i = 0; i < n; ++i)
    p.drawRect(QRectF(r.left() + step * i + (step - pinW) / 2, r.center().y() - pinH / 2, pinW, pinH));
}

void Screw(QPainter& p, QPointF c, double r) {
  p.setPen(QPen(kShellEdge, 1.5));
  p.setBrush(kShell);
  p.drawEllipse(c, r, r);
  p.setPen(QPen(kShellEdge, 2));
  p.drawLine(QPointF(c.x() - r * 0.6, c.y()), QPointF(c.x() + r * 0.6, c.y()));
}

// DisplayPort: a rectangle with one corner cut off, a tongue of pins inside.
QByteArray DisplayPort() {
  QImage img = Canvas();
  QPainter p(&img);
  Begin(p);
  QPainterPath shell;
  const QRectF r(30, 10, 132, 52);
  shell.moveTo(r.left(), r.top());
  shell.lineTo(r.right(), r.top());
  shell.lineTo(r.right(), r.bottom() - 16);
  shell.lineTo(r.right() - 16, r.bottom());
  shell.lineTo(r.left(), r.bottom());
  shell.closeSubpath();
  p.setPen(QPen(kShellEdge, 2));
  p.setBrush(kShell);
  p.drawPath(shell);
  p.setPen(Qt::NoPen);
  p.setBrush(kCavity);
  p.drawPath(QTransform::fromTranslate(-r.center().x(), -r.center().y())
                 .scale(0.86, 0.76)
                 .map(shell)
                 .translated(r.center()));
  p.setBrush(kInsulator);
  p.drawRect(QRectF(48, 30, 96, 12));
  Pins(p, QRectF(50, 30, 92, 12), 10, 4, 9);
  return art::EncodePng(img);
}

// The D-shaped shell of a DVI or VGA socket between its two screws.
QPainterPath DShell(QPainter& p, double top, double bottom, double topInset, double bottomInset, QColor face) {
  QPainterPath shell;
  shell.moveTo(topInset, top);
  shell.lineTo(kW - topInset, top);
  shell.lineTo(kW - bottomInset, bottom);
  shell.lineTo(bottomInset, bottom);
  shell.closeSubpath();
  p.setPen(QPen(kShellEdge, 2));
  p.setBrush(face);
  p.drawPath(shell);
  Screw(p, QPointF(17, kH / 2.0), 9);
  Screw(p, QPointF(kW - 17, kH / 2.0), 9);
  return shell;
}

// DVI: a wide white trapezoid with a field of pins and the flat blade at one side.
QByteArray Dvi() {
  QImage img = Canvas();
  QPainter p(&img);
  Begin(p);
  DShell(p, 12, 60, 34, 42, QColor(0xF2, 0xF2, 0xF2));
  for (int row = 0; row < 3; ++row) Pins(p, QRectF(48, 20 + row * 12, 72, 10), 8, 4, 4);
  p.setBrush(kCavity);
  p.drawRect(QRectF(128, 30, 18, 4));
  return art::EncodePng(img);
}

// HDMI: the flat shell with its two bevelled lower corners and a pin tongue.
QByteArray Hdmi() {
  QImage img = Canvas();
  QPainter p(&img);
  Begin(p);
  QPainterPath shell;
  shell.moveTo(26, 14);
  shell.lineTo(166, 14);
  shell.lineTo(166, 40);
  shell.lineTo(150, 58);
  shell.lineTo(42, 58);
  shell.lineTo(26, 40);
  shell.closeSubpath();
  p.setPen(QPen(kShellEdge, 2));
  p.setBrush(kShell);
  p.drawPath(shell);
  p.setPen(Qt::NoPen);
  p.setBrush(kCavity);
  QPainterPath inner;
  inner.moveTo(34, 20);
  inner.lineTo(158, 20);
  inner.lineTo(158, 38);
  inner.lineTo(146, 52);
  inner.lineTo(46, 52);
  inner.lineTo(34, 38);
  inner.closeSubpath();
  p.drawPath(inner);
  p.setBrush(kInsulator);
  p.drawRect(QRectF(46, 28, 100, 10));
  Pins(p, QRectF(48, 28, 96, 10), 10, 4, 8);
  return art::EncodePng(img);
}

// VGA: the metal D-shell with its blue insert and three rows of holes.
QByteArray Vga() {
  QImage img = Canvas();
  QPainter p(&img);
  Begin(p);
  const QPainterPath shell = DShell(p, 12, 60, 40, 50, kShell);
  p.setPen(QPen(QColor(0x10, 0x30, 0x70), 2));
  p.setBrush(QColor(0x2A, 0x5C, 0xC8));
  p.drawPath(QTransform::fromTranslate(-96, -36).scale(0.84, 0.72).map(shell).translated(96, 36));
  p.setPen(Qt::NoPen);
  p.setBrush(kCavity);
  for (int row = 0; row < 3; ++row) {
    const double w = 72 - row * 6;
    for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(96 - w / 2 + w / 4 * i, 24 + row * 12), 3, 3);
  }
  return art::EncodePng(img);
}

// BNC: the round bayonet socket seen from the front, with its two lugs and the centre pin.
QByteArray Bnc() {
  QImage img = Canvas();
  QPainter p(&img);
  Begin(p);
  const QPointF c(96, 36);
  p.setPen(QPen(kShellEdge, 2));
  p.setBrush(QColor(0x90, 0x94, 0x9A));
  p.drawPolygon(QPolygonF({QPointF(62, 6), QPointF(130, 6), QPointF(130, 66), QPointF(62, 66)}));
  p.setBrush(kShell);
  p.drawEllipse(c, 28, 28);
  p.drawRect(QRectF(c.x() - 34, c.y() - 3, 8, 6));
  p.drawRect(QRectF(c.x() + 26, c.y() - 3, 8, 6));
  p.setBrush(QColor(0xF0, 0xF0, 0xE8));
  p.drawEllipse(c, 18, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(kPin);
  p.drawEllipse(c, 5, 5);
  return art::EncodePng(img);
}

const bool registered = [] {
  art::Register({"PNG", 213, "DisplayPort socket, 192 x 72", [] { return DisplayPort(); }});
  art::Register({"PNG", 214, "DVI socket with its screws, 192 x 72", [] { return Dvi(); }});
  art::Register({"PNG", 215, "HDMI socket, 192 x 72", [] { return Hdmi(); }});
  art::Register({"PNG", 216, "VGA socket with its screws, 192 x 72", [] { return Vga(); }});
  art::Register({"PNG", 217, "BNC (SDI) socket, 192 x 72", [] { return Bnc(); }});
  return true;
}();

}  // namespace
