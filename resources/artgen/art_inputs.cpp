// Artwork of the inputs panel and the Input Setting page: the scroll arrows,
// the crop switch, the quick-split pictures and the picture that follows the
// pointer while an input is dragged.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artgen.h"

namespace {

const QColor kOrange(0xEF, 0x9C, 0x00);
const QColor kLight(0xEB, 0xEB, 0xEB);
const QColor kDark(0x30, 0x30, 0x30);
const QColor kGrey(0xAC, 0xAC, 0xAC);

// A round dark button with a light arrow pointing up or down.
QImage ScrollArrow(int size, bool up) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size);
  g.setColorAt(0, QColor(0x4A, 0x4A, 0x4A));
  g.setColorAt(1, QColor(0x1C, 0x1C, 0x1C));
  p.setBrush(g);
  p.setPen(QPen(kGrey, 2));
  p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
  const double c = size / 2.0, h = size * 0.22;
  QPainterPath arrow;
  if (up) {
    arrow.moveTo(c, c - h);
    arrow.lineTo(c + h * 1.2, c + h * 0.7);
    arrow.lineTo(c - h * 1.2, c + h * 0.7);
  } else {
    arrow.moveTo(c, c + h);
    arrow.lineTo(c + h * 1.2, c - h * 0.7);
    arrow.lineTo(c - h * 1.2, c - h * 0.7);
  }
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  p.drawPath(arrow);
  return img;
}

// A 16:9 picture divided into the windows A..D of a quick split.
QImage SplitPicture(int size, int kind) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1A, 0x1A, 0x1A));
  p.setPen(QPen(kGrey, 2));
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 8, 8);
  const QRectF area(size * 0.08, size * 0.24, size * 0.84, size * 0.84 * 9 / 16);
  QVector<QRectF> parts;
  if (kind == 0) {
    parts = {QRectF(area.left(), area.top(), area.width() / 2, area.height()),
             QRectF(area.center().x(), area.top(), area.width() / 2, area.height())};
  } else if (kind == 1) {
    for (int i = 0; i < 4; ++i) parts.push_back(QRectF(area.left() + i * area.width() / 4, area.top(), area.width() / 4, area.height()));
  } else {
    for (int i = 0; i < 4; ++i)
      parts.push_back(QRectF(area.left() + (i % 2) * area.width() / 2, area.top() + (i / 2) * area.height() / 2,
                             area.width() / 2, area.height() / 2));
  }
  const QColor fills[4] = {QColor(0x8A, 0x5A, 0x00), QColor(0x6A, 0x46, 0x00), QColor(0x7A, 0x50, 0x00), QColor(0x5A, 0x3C, 0x00)};
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(std::max(8, int(size * 0.14)));
  f.setBold(true);
  p.setFont(f);
  for (int i = 0; i < parts.size(); ++i) {
    p.setBrush(fills[i]);
    p.setPen(QPen(kOrange, 1.5, Qt::DashLine));
    p.drawRect(parts[i]);
    p.setPen(kLight);
    p.drawText(parts[i], Qt::AlignCenter, QString(QChar('A' + i)));
  }
  return img;
}

// The picture under the pointer while an input is dragged: a small input tile
// with a socket and a source arrow (its left 128 x 69 pixels are shown).
QImage DragTile(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(QColor(0x10, 0x10, 0x10));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(kDark);
  p.setPen(QPen(kOrange, 2));
  p.drawRoundedRect(QRectF(2, 2, 124, h - 4), 6, 6);
  // A video picture in the tile: a small landscape.
  const QRectF pic(10, 10, 64, 36);
  QLinearGradient sky(pic.topLeft(), pic.bottomLeft());
  sky.setColorAt(0, QColor(0x30, 0x60, 0xA0));
  sky.setColorAt(1, QColor(0x90, 0xB8, 0xE0));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(pic);
  QPainterPath hill;
  hill.moveTo(pic.bottomLeft());
  hill.lineTo(pic.left() + 22, pic.top() + 18);
  hill.lineTo(pic.left() + 38, pic.top() + 28);
  hill.lineTo(pic.left() + 50, pic.top() + 14);
  hill.lineTo(pic.bottomRight());
  hill.closeSubpath();
  p.setBrush(QColor(0x30, 0x70, 0x30));
  p.drawPath(hill);
  // An arrow out of the tile: it is being carried somewhere.
  p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(84, 28), QPointF(112, 28));
  p.setBrush(kOrange);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({QPointF(118, 28), QPointF(108, 21), QPointF(108, 35)}));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(kLight);
  p.drawText(QRectF(10, 50, 110, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("INPUT"));
  // The rest of the strip: a lighter copy for the drop hint.
  p.setBrush(QColor(0x24, 0x24, 0x24));
  p.setPen(QPen(kGrey, 1, Qt::DashLine));
  p.drawRoundedRect(QRectF(130, 2, w - 132, h - 4), 6, 6);
  return img;
}

const bool registered = [] {
  art::Register({"PNG", 228, "scroll down: orange arrow on a round dark button, 64 x 64",
                 [] { return art::EncodePng(ScrollArrow(64, false)); }});
  art::Register({"PNG", 229, "scroll up: orange arrow on a round dark button, 64 x 64",
                 [] { return art::EncodePng(ScrollArrow(64, true)); }});
  art::Register({"PNG", 305, "quick split: the picture in two halves A and B, 96 x 96",
                 [] { return art::EncodePng(SplitPicture(96, 0)); }});
  art::Register({"PNG", 307, "quick split: the picture in four strips A to D, 96 x 96",
                 [] { return art::EncodePng(SplitPicture(96, 1)); }});
  art::Register({"PNG", 308, "quick split: the picture two by two, A to D, 96 x 96",
                 [] { return art::EncodePng(SplitPicture(96, 2)); }});
  art::Register({"BMP", 191, "dragged input: a tile with a picture and an arrow, 242 x 69",
                 [] { return art::EncodeBmp(DragTile(242, 69)); }});
  return true;
}();

}  // namespace
