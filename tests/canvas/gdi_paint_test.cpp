// The GDI drawing rules on a QPainter: fills and one-pixel frames stop before right and
// bottom, lines leave out their end point, text is placed by its reference point and
// clipped, DrawText centres or breaks words.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "canvas_support.h"
#include "ui/font_size.h"
#include "ui/gdi_paint.h"

using zeb::Rect;
namespace gdi = zeb::gdi;

namespace {

constexpr QRgb kBlack = 0xFF000000;

QImage Blank(int w = 100, int h = 60) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  return img;
}

// Bounding box of the non-black pixels.
QRect Ink(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != kBlack) r |= QRect(x, y, 1, 1);
  return r;
}

}  // namespace

TEST(GdiPaint, FillsAndFramesStopBeforeRightAndBottom) {
  struct Case {
    const char* what;
    void (*draw)(QPainter*);
    QRect ink;
  } cases[] = {
      {"fill", [](QPainter* p) { gdi::FillRectGdi(p, {10, 10, 30, 20}, 0xFFFFFF); }, QRect(10, 10, 20, 10)},
      {"3d frame", [](QPainter* p) { gdi::Draw3dRect(p, {10, 10, 30, 20}, 0xFFFFFF, 0x808080); }, QRect(10, 10, 20, 10)},
      {"dotted rectangle", [](QPainter* p) { gdi::RectangleGdi(p, {10, 10, 30, 20}, 0xFFFFFF, Qt::DotLine); },
       QRect(10, 10, 20, 10)},
      {"4-pixel frame", [](QPainter* p) { gdi::FrameGdi(p, {10, 10, 30, 30}, 0xFFFFFF, 4); }, QRect(10, 10, 20, 20)},
      {"line", [](QPainter* p) { gdi::LineGdi(p, 10, 5, 30, 5, 0xFFFFFF); }, QRect(10, 5, 20, 1)},
      {"dashed line up", [](QPainter* p) { gdi::LineGdi(p, 40, 50, 40, 10, 0xFFFFFF, Qt::DashLine); },
       QRect(40, 11, 1, 40)},
      {"empty fill", [](QPainter* p) { gdi::FillRectGdi(p, {10, 10, 10, 20}, 0xFFFFFF); }, QRect()},
  };
  for (const Case& c : cases) {
    QImage img = Blank();
    {
      QPainter p(&img);
      c.draw(&p);
    }
    EXPECT_EQ(Ink(img), c.ink) << c.what;
  }
  // The 3D frame: top and left in one colour, right and bottom in the other; inside untouched.
  QImage img = Blank();
  {
    QPainter p(&img);
    gdi::Draw3dRect(&p, {10, 10, 30, 20}, 0xFFFFFF, 0x0000FF);
  }
  EXPECT_EQ(img.pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(img.pixel(29, 19), 0xFFFF0000u);
  EXPECT_EQ(img.pixel(29, 10), 0xFFFF0000u);
  EXPECT_EQ(img.pixel(20, 15), kBlack);
  // The wide frame: four pixels in from each edge, then nothing.
  QImage f = Blank();
  {
    QPainter p(&f);
    gdi::FrameGdi(&p, {10, 10, 30, 30}, 0xFFFFFF, 4);
  }
  EXPECT_NE(f.pixel(13, 20), kBlack);
  EXPECT_EQ(f.pixel(14, 20), kBlack);
  EXPECT_NE(f.pixel(26, 20), kBlack);
  EXPECT_EQ(f.pixel(25, 20), kBlack);
}

TEST(GdiPaint, TextByReferencePointClippedAndCentred) {
  canvas_test::AppInit app;
  const QFont font = gdi::MakeFont(QStringLiteral("Arial"), 16, 700);
  EXPECT_EQ(font.pixelSize(), zeb::PixelSizeForCellHeight(16));
  EXPECT_TRUE(font.bold());
  const QString text = QStringLiteral("HHHH");
  const gdi::TextExtent ext = gdi::GetTextExtent(font, text);
  ASSERT_GT(ext.cx, 10);

  // TA_CENTER: the ink is centred on the reference x, its cell starting at top.
  QImage img = Blank(200, 60);
  {
    QPainter p(&img);
    p.setFont(font);
    gdi::TextOutGdi(&p, 100, 10, text, 0xFFFFFF);
  }
  QRect ink = Ink(img);
  EXPECT_NEAR(ink.center().x(), 100, 2);
  EXPECT_GE(ink.top(), 10);
  EXPECT_LE(ink.bottom(), 10 + ext.cy);

  // ETO_CLIPPED: nothing outside the clip rectangle.
  img = Blank(200, 60);
  const Rect clip{0, 0, 100, 60};
  {
    QPainter p(&img);
    p.setFont(font);
    gdi::TextOutGdi(&p, 100, 10, text, 0xFFFFFF, &clip);
  }
  ink = Ink(img);
  EXPECT_LE(ink.right(), 99);
  EXPECT_FALSE(ink.isEmpty());

  // DT_CENTER | DT_VCENTER | DT_SINGLELINE: centred both ways in the rectangle.
  img = Blank(200, 60);
  {
    QPainter p(&img);
    p.setFont(font);
    gdi::DrawTextGdi(&p, {0, 0, 200, 60}, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, 0xFFFFFF);
  }
  ink = Ink(img);
  EXPECT_NEAR(ink.center().x(), 100, 2);
  EXPECT_NEAR(ink.center().y(), 30, 3);

  // DT_WORDBREAK: a text wider than the rectangle goes onto more lines, inside it.
  img = Blank(200, 60);
  {
    QPainter p(&img);
    p.setFont(font);
    gdi::DrawTextGdi(&p, {0, 0, 60, 60}, QStringLiteral("HH HH HH"), gdi::DT_WORDBREAK, 0xFFFFFF);
  }
  ink = Ink(img);
  EXPECT_LE(ink.right(), 59);
  EXPECT_GT(ink.height(), ext.cy);
}
