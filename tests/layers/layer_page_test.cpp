// The LAYER page's right column: a fifth of the inner width, at least 345 px,
// and the line that marks it from below the title bar to 4 px above the bottom.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/page_separator.h"

namespace {

TEST(LayerPageColumn, WidthAndLine) {
  struct Case {
    int width, column;
  } cases[] = {{1600, 345}, {2000, 398}, {400, 345}};
  for (const Case& c : cases) EXPECT_EQ(zeb::RightColumnWidth({0, 0, c.width, 900}), c.column) << c.width;

  QImage img(2000, 300, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    zeb::DrawColumnSeparator(&p, {0, 0, 2000, 300}, 398);
  }
  const int x = 1996 - 398;  // inner right less the column
  const QRgb line = qRgb(0x80, 0x80, 0x80);
  EXPECT_EQ(img.pixel(x, 36), line);
  EXPECT_EQ(img.pixel(x, 295), line);
  EXPECT_NE(img.pixel(x, 35), line);
  EXPECT_NE(img.pixel(x, 296), line);
  EXPECT_NE(img.pixel(x + 1, 100), line);
  EXPECT_NE(img.pixel(x - 1, 100), line);
}

}  // namespace
