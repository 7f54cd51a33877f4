// The scene browser's buttons, 32 x 32 on a round dark face: play and pause,
// stop, loop playback, list play, volume, lock and sync. The checked picture
// of a toggle is lit in the program's orange; the standard one is grey.
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "artgen.h"

namespace {

// Draws small round buttons and lamp marks as vector shapes and registers each as a PNG entry.
// Button gets a 32 x 32 disc from Face, chooses orange ink for a lit button and light ink
// otherwise, lets a glyph function paint over the disc and encodes the result. The glyph functions
// use fixed coordinates laid out around the centre (16, 16), so they don't scale with the picture.
// StateMark works apart from them on its own 16 x 16 canvas. The drawing happens when a registered
// lambda is called.
const QColor kOrange(0xEF, 0x9C, 0x00);
const QColor kLight(0xEB, 0xEB, 0xEB);
const QColor kGrey(0x9A, 0x9A, 0x9A);

// The round face every button shares; lit faces get an orange rim.
QImage Face(bool lit, QPainter** out) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  auto* p = new QPainter(&img);
  p->setRenderHint(QPainter::Antialiasing);
  // The gradient's centre lies up and left of the face's centre at (16, 16), so the disc looks lit
  // from the top left.
  QRadialGradient g(QPointF(13, 11), 20);
  g.setColorAt(0, lit ? QColor(0x5A, 0x40, 0x18) : QColor(0x5C, 0x5C, 0x5C));
  g.setColorAt(1, lit ? QColor(0x2E, 0x20, 0x0A) : QColor(0x2C, 0x2C, 0x2C));
  p->setBrush(g);
  p->setPen(QPen(lit ? kOrange : QColor(0x80, 0x80, 0x80), 1.4));
  p->drawEllipse(QRectF(1.5, 1.5, 29, 29));
  *out = p;
  return img;
}

// Draw can be a glyph function or a lambda, as long as it accepts a painter and an ink colour;
// glyphs with a further argument are wrapped in a lambda that fixes it.
template <class Draw>
QByteArray Button(bool lit, Draw draw) {
  QPainter* p = nullptr;
  QImage img = Face(lit, &p);
  const QColor ink = lit ? kOrange : kLight;
  draw(*p, ink);
  delete p;
  return art::EncodePng(img);
}

void Play(QPainter& p, const QColor& ink) {
  QPainterPath tri;
  tri.moveTo(12, 9);
  tri.lineTo(23, 16);
  tri.lineTo(12, 23);
  tri.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(tri);
}

void Pause(QPainter& p, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(10.5, 9, 4, 14), 1, 1);
  p.drawRoundedRect(QRectF(17.5, 9, 4, 14), 1, 1);
}

void Stop(QPainter& p, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(10, 10, 12, 12), 1.5, 1.5);
}

// Two arrows chasing each other round a loop.
void Loop(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const QRectF r(8, 10, 16, 12);
  // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
  // cover 20 to 170 and 200 to 350 degrees, which leaves 30 degree gaps at the right and left for
  // the arrow heads.
  p.drawArc(r, 20 * 16, 150 * 16);
  p.drawArc(r, 200 * 16, 150 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPainterPath a;
  a.moveTo(23.5, 9);
  a.lineTo(25.5, 15);
  a.lineTo(19.5, 13.5);
  a.closeSubpath();
  // This head is the first one turned half round (16, 16): (23.5, 9) becomes (32 - 23.5, 32 - 9),
  // or (8.5, 23). Move both together to keep the loop symmetric.
  QPainterPath b;
  b.moveTo(8.5, 23);
  b.lineTo(6.5, 17);
  b.lineTo(12.5, 18.5);
  b.closeSubpath();
  p.drawPath(a);
  p.drawPath(b);
}

// A list of three lines with a small play mark before the first.
void List(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  // The rows lie at y 11, 16 and 21; the play mark and the two dots below use the same centres.
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(14, 11 + 5 * i), QPointF(23, 11 + 5 * i));
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPainterPath tri;
  tri.moveTo(8, 8.5);
  tri.lineTo(12, 11);
  tri.lineTo(8, 13.5);
  tri.closeSubpath();
  p.drawPath(tri);
  p.drawEllipse(QPointF(10, 16), 1.2, 1.2);
  p.drawEllipse(QPointF(10, 21), 1.2, 1.2);
}

void Speaker(QPainter& p, const QColor& ink, bool on) {
  QPainterPath s;
  s.moveTo(8, 13);
  s.lineTo(11.5, 13);
  s.lineTo(16, 9);
  s.lineTo(16, 23);
  s.lineTo(11.5, 19);
  s.lineTo(8, 19);
  s.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(s);
  p.setBrush(Qt::NoBrush);
  if (on) {
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    // Both waves sweep from -50 to 50 degrees, centred on three o'clock, so they open away from
    // the speaker.
    p.drawArc(QRectF(13, 12, 8, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(11, 9, 14, 14), -50 * 16, 100 * 16);
  } else {
    // The cross keeps its own red whatever ink is passed, so it stands out on the grey face.
    p.setPen(QPen(QColor(0xD0, 0x40, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 13), QPointF(24, 19));
    p.drawLine(QPointF(24, 13), QPointF(19, 19));
  }
}

void Padlock(QPainter& p, const QColor& ink, bool closed) {
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  if (closed) {
    shackle.moveTo(11.5, 15);
    shackle.lineTo(11.5, 12);
    // The arc starts at 180 degrees, exactly where the left leg ends at (11.5, 12), and the
    // negative sweep takes it clockwise over the top to (20.5, 12).
    shackle.arcTo(QRectF(11.5, 7.5, 9, 9), 180, -180);
    shackle.lineTo(20.5, 15);
  } else {
    shackle.moveTo(11.5, 15);
    shackle.lineTo(11.5, 10);
    // The whole arc sits two pixels higher and no right leg follows, so the shackle ends at y 10,
    // five above the body.
    shackle.arcTo(QRectF(11.5, 5.5, 9, 9), 180, -180);
  }
  p.drawPath(shackle);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(9, 15, 14, 10), 2, 2);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawEllipse(QPointF(16, 19.5), 1.6, 1.6);
}

// Two curved arrows round a circle: read the server's state again.
void Sync(QPainter& p, const QColor& ink) {
  p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const QRectF r(9, 9, 14, 14);
  // Here the gaps are 40 degrees wide, at the top (60 to 100) and the bottom (240 to 280), and the
  // heads sit there.
  p.drawArc(r, 100 * 16, 140 * 16);
  p.drawArc(r, 280 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPainterPath a;
  a.moveTo(17.5, 6.5);
  a.lineTo(17.5, 12.5);
  a.lineTo(13, 9.5);
  a.closeSubpath();
  QPainterPath b;
  b.moveTo(14.5, 25.5);
  b.lineTo(14.5, 19.5);
  b.lineTo(19, 22.5);
  b.closeSubpath();
  p.drawPath(a);
  p.drawPath(b);
}

// A device tile's state mark, 16 x 16: a lit green lamp with a link tick when
// connected, a dark red lamp with a break when not.
QByteArray StateMark(bool connected) {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(6, 5.5), 9);
  g.setColorAt(0, connected ? QColor(0x8C, 0xF0, 0x7A) : QColor(0xE0, 0x5A, 0x4A));
  g.setColorAt(1, connected ? QColor(0x1E, 0x8C, 0x2A) : QColor(0x6E, 0x14, 0x10));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(QPen(QColor(0xF4, 0xF4, 0xF4), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (connected) {
    p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
  } else {
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  }
  // Ends painting before the image is encoded; the painter would otherwise stay active until the
  // function returns.
  p.end();
  return art::EncodePng(img);
}

// The configuration-files button, 32 x 32: a stack of two file sheets with
// folded corners, the front one lined, on the grey round face.
void ConfigFiles(QPainter& p, const QColor& ink) {
  auto sheet = [&](qreal x, qreal y, const QColor& fill) {
    QPainterPath s;
    s.moveTo(x, y);
    s.lineTo(x + 8, y);
    s.lineTo(x + 12, y + 4);
    s.lineTo(x + 12, y + 15);
    s.lineTo(x, y + 15);
    s.closeSubpath();
    p.setBrush(fill);
    p.setPen(QPen(ink, 1.2));
    p.drawPath(s);
    p.drawLine(QPointF(x + 8, y), QPointF(x + 8, y + 4));
    p.drawLine(QPointF(x + 8, y + 4), QPointF(x + 12, y + 4));
  };
  // The back sheet must come first: the front one, offset by 3.5 and 3, is filled and hides the
  // overlap.
  sheet(9, 7, QColor(0x44, 0x44, 0x44));
  sheet(12.5, 10, QColor(0x2A, 0x2A, 0x2A));
  p.setPen(QPen(kOrange, 1.2));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(14.5, 17.5 + 2.5 * i), QPointF(22.5, 17.5 + 2.5 * i));
}

// The lambda runs during static initialisation, and the bool exists only to trigger it. The colour
// constants stand above it in the same file, so they are initialised first.
const bool registered = [] {
  art::Register({"PNG", 313, "device tile state mark: connected, green lamp with a tick, 16 x 16",
                 [] { return StateMark(true); }});
  art::Register({"PNG", 314, "device tile state mark: not connected, red lamp with a cross, 16 x 16",
                 [] { return StateMark(false); }});
  art::Register({"PNG", 339, "device configuration files: two file sheets, 32 x 32", [] { return Button(false, ConfigFiles); }});
  art::Register({"PNG", 317, "pause, lit: the server plays (checked play/pause), 32 x 32",
                 [] { return Button(true, Pause); }});
  art::Register({"PNG", 318, "play triangle: the server is stopped or paused, 32 x 32",
                 [] { return Button(false, Play); }});
  art::Register({"PNG", 346, "loop playback on, lit, 32 x 32", [] { return Button(true, Loop); }});
  art::Register({"PNG", 347, "list play on, lit, 32 x 32", [] { return Button(true, List); }});
  art::Register({"PNG", 348, "list play off, 32 x 32", [] { return Button(false, List); }});
  art::Register({"PNG", 349, "stop square, 32 x 32", [] { return Button(false, Stop); }});
  art::Register({"PNG", 350, "loop playback off, 32 x 32", [] { return Button(false, Loop); }});
  art::Register({"PNG", 351, "volume off: speaker with a red cross, 32 x 32",
                 [] { return Button(false, [](QPainter& p, const QColor& c) { Speaker(p, c, false); }); }});
  art::Register({"PNG", 352, "volume on: speaker with sound waves, lit, 32 x 32",
                 [] { return Button(true, [](QPainter& p, const QColor& c) { Speaker(p, c, true); }); }});
  art::Register({"PNG", 355, "locked: closed padlock, lit, 32 x 32",
                 [] { return Button(true, [](QPainter& p, const QColor& c) { Padlock(p, c, true); }); }});
  art::Register({"PNG", 356, "unlocked: open padlock, 32 x 32",
                 [] { return Button(false, [](QPainter& p, const QColor& c) { Padlock(p, c, false); }); }});
  art::Register({"PNG", 358, "sync data: two arrows round a circle, 32 x 32", [] { return Button(false, Sync); }});
  return true;
}();

}  // namespace
