// Artwork of the dialog base, the message box, the busy window and the common
// button faces: title close / maximize / restore, button faces, check boxes,
// slider channels and thumbs, the T-bar handle, the message icon and the two
// busy animations.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "artgen.h"
#include "gif_encoder.h"

namespace {

// Draws the dialog and control artwork in code: still pictures whose lengths mostly follow from
// the size arguments, and two animations built frame by frame. Each still function returns a
// QImage that a registered lambda encodes as PNG or BMP. BusyStrip and WorkingRing instead define
// a small palette, paint every frame in its colours, convert the frames to indexed images and pass
// them all to gifenc::Encode. Paired states, such as lit and unlit, come from one function with a
// flag, so both keep the same size and frame.
const QColor kOrange(0xEF, 0x9C, 0x00);
const QColor kLight(0xEB, 0xEB, 0xEB);
const QColor kGreen(0x64, 0x9C, 0x00);

QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the fill is needed; whatever the callers leave
  // unpainted stays transparent.
  img.fill(Qt::transparent);
  return img;
}

// A rounded button face with a soft vertical gradient; checked faces are lit in orange.
QImage ButtonFace(int w, int h, bool checked) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1, 1, w - 2, h - 2);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  if (checked) {
    g.setColorAt(0, QColor(0x6A, 0x4A, 0x1A));
    g.setColorAt(0.5, QColor(0x52, 0x38, 0x12));
    g.setColorAt(1, QColor(0x3A, 0x26, 0x0A));
  } else {
    g.setColorAt(0, QColor(0x6C, 0x6C, 0x6C));
    g.setColorAt(0.5, QColor(0x55, 0x55, 0x55));
    g.setColorAt(1, QColor(0x3C, 0x3C, 0x3C));
  }
  const double rad = std::min(w, h) / 6.0;
  p.setPen(QPen(checked ? kOrange : QColor(0x90, 0x90, 0x90), 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r, rad, rad);
  // A highlight along the top edge.
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  // Starts and stops one corner radius in, so the line stays on the straight part of the edge.
  p.drawLine(QPointF(r.left() + rad, r.top() + 1.5), QPointF(r.right() - rad, r.top() + 1.5));
  return img;
}

QImage CloseCross(int s) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x58, 0x58, 0x58));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 3, 3);
  p.setPen(QPen(kLight, s / 10.0, Qt::SolidLine, Qt::RoundCap));
  const double m = s * 0.3;
  p.drawLine(QPointF(m, m), QPointF(s - m, s - m));
  p.drawLine(QPointF(s - m, m), QPointF(m, s - m));
  return img;
}

QImage WindowGlyph(int s, bool restore) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x58, 0x58, 0x58));
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), s / 32.0));
  p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s / 8.0, s / 8.0);
  const double lw = s / 14.0;
  p.setBrush(Qt::NoBrush);
  if (!restore) {
    const QRectF box(s * 0.25, s * 0.25, s * 0.5, s * 0.5);
    p.setPen(QPen(kLight, lw));
    p.drawRect(box);
    // One stroke width below the top edge, this line touches it and doubles its thickness into a
    // title bar; at s = 128 both are about 9.1 wide.
    p.drawLine(QPointF(box.left(), box.top() + lw), QPointF(box.right(), box.top() + lw));
  } else {
    p.setPen(QPen(kLight, lw));
    p.drawRect(QRectF(s * 0.36, s * 0.22, s * 0.4, s * 0.4));
    // Filled with the button's own colour so that the front square hides the part of the back one
    // it overlaps; the back one must be drawn first.
    p.setBrush(QColor(0x58, 0x58, 0x58));
    p.drawRect(QRectF(s * 0.22, s * 0.38, s * 0.4, s * 0.4));
  }
  return img;
}

QImage CheckBox(int s, bool ticked) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.setPen(QPen(ticked ? kOrange : QColor(0xA0, 0xA0, 0xA0), s / 13.0));
  p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s / 9.0, s / 9.0);
  if (ticked) {
    QPainterPath tick;
    tick.moveTo(s * 0.25, s * 0.52);
    tick.lineTo(s * 0.43, s * 0.7);
    tick.lineTo(s * 0.76, s * 0.3);
    p.setPen(QPen(kOrange, s / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  return img;
}

// A slider channel: a recessed groove, lit in orange when active.
QImage Channel(int w, int h, bool active) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The longer side decides the direction, and a square counts as horizontal.
  const bool vertical = h > w;
  const double t = (vertical ? w : h) * 0.36;
  const QRectF groove = vertical ? QRectF((w - t) / 2, 2, t, h - 4) : QRectF(2, (h - t) / 2, w - 4, t);
  p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
  p.setBrush(active ? kOrange : QColor(0x70, 0x70, 0x70));
  p.drawRoundedRect(groove, t / 2, t / 2);
  // Scale ticks beside the groove.
  p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
  const int n = 10;
  // The inclusive bound gives eleven ticks for ten intervals. At h = 200 they run from y 4 to 196,
  // 19.2 apart; they stand on one side only, left of a vertical groove or below a horizontal one.
  for (int i = 0; i <= n; ++i) {
    if (vertical) {
      const double y = 4 + (h - 8) * i / double(n);
      p.drawLine(QPointF(0, y), QPointF(groove.left() - 1, y));
    } else {
      const double x = 4 + (w - 8) * i / double(n);
      p.drawLine(QPointF(x, h - 1), QPointF(x, groove.bottom() + 1));
    }
  }
  return img;
}

QImage RoundThumb(int s) {
  QImage img = Canvas(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(s * 0.4, s * 0.35), s * 0.6);
  g.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
  g.setColorAt(1, QColor(0x80, 0x80, 0x80));
  p.setBrush(g);
  p.setPen(QPen(kOrange, 2));
  p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
  return img;
}

// The T-bar handle: a wide grip with ridges and an orange centre line.
QImage TbarHandle(int w, int h) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0x9A, 0x9A, 0x9A));
  g.setColorAt(0.5, QColor(0x60, 0x60, 0x60));
  g.setColorAt(1, QColor(0x30, 0x30, 0x30));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
  p.drawRoundedRect(QRectF(1, 4, w - 2, h - 8), 8, 8);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
  for (int i = 1; i <= 6; ++i) {
    // Splits the middle 70 % of the width into seven parts and skips both ends: at w = 160 the
    // ridges stand at 40, 56 and so on to 120.
    const double x = w * 0.15 + (w * 0.7) * i / 7.0;
    p.drawLine(QPointF(x, h * 0.25), QPointF(x, h * 0.75));
  }
  p.setPen(QPen(kOrange, 3));
  p.drawLine(QPointF(6, h / 2.0), QPointF(w - 6, h / 2.0));
  return img;
}

// The message box's notice sign: an orange triangle with an exclamation mark on the inner panel's colour.
QImage NoticeIcon(int s) {
  // This format has no alpha, so the background must be filled with a real colour, and the
  // triangle's smoothed edges blend into it.
  QImage img(s, s, QImage::Format_RGB888);
  img.fill(QColor(0x10, 0x10, 0x10));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tri;
  tri.moveTo(s / 2.0, s * 0.08);
  tri.lineTo(s * 0.94, s * 0.88);
  tri.lineTo(s * 0.06, s * 0.88);
  tri.closeSubpath();
  p.setPen(QPen(QColor(0xFF, 0xC0, 0x40), 2));
  p.setBrush(kOrange);
  p.drawPath(tri);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRoundedRect(QRectF(s * 0.455, s * 0.32, s * 0.09, s * 0.34), 2, 2);
  p.drawEllipse(QPointF(s / 2.0, s * 0.76), s * 0.055, s * 0.055);
  return img;
}

// Busy strip: twelve frames of a light running along a row of segments.
QByteArray BusyStrip() {
  const int w = 126, h = 22, frames = 12, segs = 9;
  // Index 0 is the background, 1 the segment's border, 2 an unlit segment, 3 to 5 the glow from
  // dim to bright and 6 the lit segment itself.
  const QVector<QRgb> pal = {qRgb(0x40, 0x40, 0x40), qRgb(0x20, 0x20, 0x20), qRgb(0x58, 0x58, 0x58),
                             qRgb(0x80, 0x60, 0x20), qRgb(0xB8, 0x7C, 0x10), kOrange.rgb(), kLight.rgb()};
  std::vector<gifenc::Frame> out;
  for (int f = 0; f < frames; ++f) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(pal[0]);
    QPainter p(&img);
    const double sw = (w - 4) / double(segs);
    for (int s = 0; s < segs; ++s) {
      // The lit segment travels across and back out over twelve frames.
      const int lit = f - 1;
      // lit goes from -1 in frame 0 to 10 in frame 11 while the segments are 0 to 8, so the glow
      // enters at the left and leaves at the right. In frame 4, segment 3 is the light one, 2 and
      // 4 are orange, and the glow fades out to segments 0 and 6.
      const int dist = s - lit;
      QColor c(pal[2]);
      if (dist == 0) c = QColor(pal[6]);
      else if (dist == -1 || dist == 1) c = QColor(pal[5]);
      else if (dist == -2 || dist == 2) c = QColor(pal[4]);
      else if (dist == -3 || dist == 3) c = QColor(pal[3]);
      const QRect seg(int(2 + s * sw + 1), 5, int(sw - 3), h - 10);
      p.fillRect(seg, pal[1]);
      p.fillRect(seg.adjusted(1, 1, -1, -1), c);
    }
    p.end();
    // The frame holds only palette colours, because nothing is antialiased, so the conversion
    // finds an exact match for each pixel.
    out.push_back({img.convertToFormat(QImage::Format_Indexed8, pal, Qt::ThresholdDither), 0, 0, 0, 1, -1});
  }
  return gifenc::Encode(w, h, pal, out);
}

// Working animation: seventeen frames of a ring of dots with a bright head turning round.
QByteArray WorkingRing() {
  const int s = 168, frames = 17, dots = 17;
  QVector<QRgb> pal;
  pal << qRgb(0x10, 0x10, 0x10);
  // Fills indices 1 to 8: i = 0 gives 0x30, 0x24, 0x10 and i = 7 gives 0xEF, 0x9C, 0, the value of
  // kOrange. Multiplying before dividing by 7 keeps the integer steps from collapsing to zero.
  for (int i = 0; i < 8; ++i)  // orange ramp from dim to full
    pal << qRgb(0x30 + (0xEF - 0x30) * i / 7, 0x24 + (0x9C - 0x24) * i / 7, 0x10 - 0x10 * i / 7);
  pal << qRgb(0x48, 0x48, 0x48) << kLight.rgb();
  std::vector<gifenc::Frame> out;
  for (int f = 0; f < frames; ++f) {
    QImage img(s, s, QImage::Format_RGB32);
    img.fill(pal[0]);
    QPainter p(&img);
    // Smoothed edges would add colours that the palette lacks.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int d = 0; d < dots; ++d) {
      const double a = 2 * M_PI * d / dots - M_PI / 2;
      // Counts how many frames ago the head was on dot d; adding dots keeps the value from going
      // negative, as in f = 0, d = 16, which gives 1. With as many frames as dots, the head steps
      // from dot 16 back to dot 0 and the loop closes without a jump.
      const int age = (f - d + dots) % dots;  // 0 = the head
      // Ages 1 to 7 take indices 7 down to 1, so the tail dims behind the head; older dots are
      // grey, and the next line gives age 0 the light colour.
      QColor c = age < 8 ? QColor(pal[8 - age]) : QColor(pal[9]);
      if (age == 0) c = QColor(pal[10]);
      const double r = age == 0 ? 12 : (age < 8 ? 11 - age * 0.5 : 7);
      p.setBrush(c);
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(s / 2.0 + 62 * std::cos(a), s / 2.0 + 62 * std::sin(a)), r, r);
    }
    p.setBrush(QColor(pal[9]));
    p.drawEllipse(QPointF(s / 2.0, s / 2.0), 22, 22);
    p.end();
    out.push_back({img.convertToFormat(QImage::Format_Indexed8, pal, Qt::ThresholdDither), 0, 0, 4, 1, -1});
  }
  return gifenc::Encode(s, s, pal, out);
}

// Runs once during static initialisation, after the colours above. Sizes quoted in the texts
// repeat the lambdas' arguments, so change both together.
const bool registered = [] {
  art::Register({"PNG", 156, "T-bar channel, 13 x 200", [] { return art::EncodePng(Channel(13, 200, false)); }});
  art::Register({"PNG", 157, "T-bar channel lit, 13 x 200", [] { return art::EncodePng(Channel(13, 200, true)); }});
  art::Register({"PNG", 158, "title close cross, 24 x 24", [] { return art::EncodePng(CloseCross(24)); }});
  art::Register({"PNG", 159, "T-bar handle, 160 x 45", [] { return art::EncodePng(TbarHandle(160, 45)); }});
  art::Register({"PNG", 169, "button face", [] { return art::EncodePng(ButtonFace(120, 40, false)); }});
  art::Register({"PNG", 170, "button face checked", [] { return art::EncodePng(ButtonFace(120, 40, true)); }});
  art::Register({"PNG", 171, "small button face, 84 x 36", [] { return art::EncodePng(ButtonFace(84, 36, false)); }});
  art::Register({"PNG", 172, "small button face checked, 84 x 36", [] { return art::EncodePng(ButtonFace(84, 36, true)); }});
  art::Register({"PNG", 259, "maximize square, 128 x 128", [] { return art::EncodePng(WindowGlyph(128, false)); }});
  art::Register({"PNG", 260, "restore squares, 128 x 128", [] { return art::EncodePng(WindowGlyph(128, true)); }});
  art::Register({"PNG", 261, "check box empty", [] { return art::EncodePng(CheckBox(26, false)); }});
  art::Register({"PNG", 262, "check box ticked", [] { return art::EncodePng(CheckBox(26, true)); }});
  art::Register({"PNG", 329, "slider thumb, 26 x 26", [] { return art::EncodePng(RoundThumb(26)); }});
  art::Register({"PNG", 330, "slider channel lit, 170 x 26", [] { return art::EncodePng(Channel(170, 26, true)); }});
  art::Register({"PNG", 331, "slider channel, 170 x 26", [] { return art::EncodePng(Channel(170, 26, false)); }});
  art::Register({"BMP", 286, "message notice sign, 64 x 64, 24 bits", [] { return art::EncodeBmp(NoticeIcon(64)); }});
  art::Register({"GIF", 254, "busy strip, 126 x 22, 12 frames", [] { return BusyStrip(); }});
  art::Register({"GIF", 247, "working ring, 168 x 168, 17 frames", [] { return WorkingRing(); }});
  return true;
}();

}  // namespace
