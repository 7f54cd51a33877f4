// The main window's own pictures: the collapse button of the page bar.
#include <QPainter>
#include <QPainterPath>

#include "artgen.h"

namespace {

// 20 x 20: a dark rounded square with an orange double chevron, pointing left
// ("<<", collapse the bar) or, checked, right (">>", expand it again).
QImage CollapseButton(bool checked) {
  const int s = 20;
  QImage img(s, s, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
  p.setBrush(checked ? QColor(0x52, 0x38, 0x12) : QColor(0x30, 0x30, 0x30));
  p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 3, 3);
  p.setPen(QPen(QColor(0xEF, 0x9C, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (double x0 : {5.5, 10.5}) {
    QPainterPath chevron;
    if (!checked) {
      chevron.moveTo(x0 + 4, 5);
      chevron.lineTo(x0, 10);
      chevron.lineTo(x0 + 4, 15);
    } else {
      chevron.moveTo(x0, 5);
      chevron.lineTo(x0 + 4, 10);
      chevron.lineTo(x0, 15);
    }
    p.drawPath(chevron);
  }
  return img;
}

const bool registered = [] {
  art::Register({"PNG", 332, "page bar collapse, 20 x 20: <<", [] { return art::EncodePng(CollapseButton(false)); }});
  art::Register({"PNG", 333, "page bar expand, 20 x 20: >>", [] { return art::EncodePng(CollapseButton(true)); }});
  return true;
}();

}  // namespace
