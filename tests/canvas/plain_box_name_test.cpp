// Where a plain box's name shows: once per box, in its label lines while it is
// editable, in its bottom-right corner while it is locked (no label lines).
#include <QPainter>
#include <gtest/gtest.h>

#include "canvas/cell.h"
#include "canvas_support.h"
#include "ui/gdi_paint.h"

namespace {

// Pixels in `area` that are neither of the colours the bare scene paints there.
int Marks(const QImage& img, const QRect& area, std::initializer_list<QRgb> ground) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (std::find(ground.begin(), ground.end(), img.pixel(x, y)) == ground.end()) ++n;
  return n;
}

}  // namespace

TEST(PlainBoxName, DrawnInTheLabelLinesOrInTheCornerNeverBoth) {
  canvas_test::AppInit app;
  canvas_test::Host host;
  host.resize(400, 300);
  auto* canvas = new CPictureCtrl(&host);
  canvas->setGeometry(0, 0, 400, 300);
  canvas->SetPlainCellScale(1.0, 1.0);
  canvas->SetLayerCellScale(1.0, 1.0);
  const QString name = QStringLiteral("Output-1:DVI");
  CCell* open = canvas->AddCell(240, 120, name, 10, 10, 0x100);
  CCell* locked = canvas->AddCell(240, 120, name, 10, 160, 0x101);
  locked->SetLocked(true);
  locked->SetFrameOnly(true);
  const QRgb black = 0xFF000000, face = zeb::ToQColor(0x484848).rgb(), blue = zeb::ToQColor(0xA54000).rgb();

  // The corner strip of each box: the bottom 22 rows, the right half, inside the frame.
  const QRect openCorner(130, 108, 118, 20), lockedCorner(130, 258, 118, 20);
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    canvas->SelectCell(selected ? open : nullptr);
    QImage img(400, 300, QImage::Format_RGB32);
    {
      QPainter p(&img);
      canvas->Paint(&p, {0, 0, 400, 300});
    }
    const QRgb openFace = selected ? blue : face;
    EXPECT_GT(Marks(img, QRect(12, 12, 120, 14), {openFace}), 20) << "the name heads the label lines";
    EXPECT_EQ(Marks(img, openCorner, {openFace}), 0) << "a second copy in the corner";
    EXPECT_GT(Marks(img, lockedCorner, {black}), 20) << "a locked box shows its name in the corner";
    EXPECT_EQ(Marks(img, QRect(12, 162, 120, 14), {black}), 0) << "a locked box writes no label lines";
  }
}
