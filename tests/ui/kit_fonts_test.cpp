// The heights the pages give their fonts are cell heights (ascent + descent):
// what the drop-down and the report list draw is measured on the rendered
// glyphs. A parenthesis of Arial spans 0.83 of the font's cell (1897 of 2288
// font units), so a cell of 15 gives a glyph 12 pixels high, 18 gives 15 and
// 23 gives 19.
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"
#include "ui/drop_button.h"
#include "ui/report_list.h"

using namespace kitctl_test;

namespace {

struct Ink {
  int top = -1, bottom = -1;
  int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};

// The rows of area in img holding pixels closer to ink than to ground.
Ink InkRows(const QImage& img, const QRect& area, QColor ink, QColor ground) {
  auto dist = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  Ink r;
  const QRect a = area.intersected(img.rect());
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (dist(c, ink) < dist(c, ground)) {
        if (r.top < 0) r.top = y;
        r.bottom = y;
        break;
      }
    }
  return r;
}

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

class KitFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    page.resize(500, 300);
    page.show();
  }
  AppInit app;
  Recorder page;
};

TEST_F(KitFonts, DropDownDrawsItsHeight15AsACell) {
  CDropButton b;
  ASSERT_TRUE(b.CreateButton("((((", QRect(10, 10, 200, 26), &page, 1, 0xFFFFFFFFu, 0, 0x000000, 0, nullptr, 0xFFFFFF));
  b.AddString("((((");
  b.AddString("(greyed)");
  b.SetItemFlags(DROP_ENTRY_GREYED, 1);
  EXPECT_EQ(b.GetDropList()->GetItemHeight(), 15);

  const QImage face = Grab(&b);
  const Ink caption = InkRows(face, QRect(5, 1, 100, 24), Qt::black, zeb::ToQColor(0xCDD9DD));
  EXPECT_NEAR(caption.Height(), 12, 1);

  b.ShowDropList();
  ASSERT_TRUE(WaitFor([&] { return b.Popup()->isVisible(); }));
  const QImage list = Grab(b.GetDropList()->viewport());
  const Ink entry = InkRows(list, QRect(4, 0, 100, 15), zeb::ToQColor(0xD5D5D5), Qt::white);
  EXPECT_NEAR(entry.Height(), 12, 1);

  // "(greyed)" fits its 15-pixel entry whole: the ink inside the entry is the
  // whole ink of the text drawn freely in the same font. (It is the last entry:
  // each entry's outline covers the last row of the entry above it.)
  const Ink greyed = InkRows(list, QRect(4, 15, 100, 15), zeb::ToQColor(0x808080), Qt::white);
  QImage free(200, 60, QImage::Format_RGB32);
  free.fill(Qt::white);
  {
    QPainter p(&free);
    p.setFont(b.GetDropList()->font());
    p.setPen(zeb::ToQColor(0x808080));
    p.drawText(10, 40, "(greyed)");
  }
  const Ink whole = InkRows(free, free.rect(), zeb::ToQColor(0x808080), Qt::white);
  EXPECT_GE(greyed.top, 15);
  EXPECT_LE(greyed.bottom, 29);
  EXPECT_EQ(greyed.Height(), whole.Height());
  b.Popup()->hide();
}

TEST_F(KitFonts, ReportListRowsAndHeaderDrawTheirHeightsAsCells) {
  CListCtrlCl list(&page);
  list.resize(400, 200);
  QPalette pal = list.palette();
  pal.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
  list.setPalette(pal);
  list.SetHeaderBkColor(64, 64, 64, 0);
  list.SetHeaderTextColor(0xEBEBEB);
  list.SetTextColor(0xFFFFFF);
  list.SetFontHW(23, 0);
  list.SetRowHeight(30);
  list.InsertColumn(0, "((((", LVCFMT_LEFT, 200);
  list.InsertItem(0, "((((");
  list.show();
  QCoreApplication::processEvents();

  CHeaderCtrlCl* header = list.Header();
  EXPECT_EQ(header->height(), 18 + 2 * 3);  // the title font's cell and 3 pixels above and below
  const QImage head = Grab(header);
  const Ink title = InkRows(head, QRect(2, 0, 150, head.height()), zeb::ToQColor(0xEBEBEB), QColor(64, 64, 64));
  EXPECT_NEAR(title.Height(), 15, 1);
  EXPECT_GT(title.top, 0);  // held inside the header
  EXPECT_LT(title.bottom, head.height() - 1);

  const QImage rows = Grab(list.viewport());
  const Ink row = InkRows(rows, QRect(2, 0, 150, 30), Qt::white, QColor(0x10, 0x10, 0x10));
  EXPECT_NEAR(row.Height(), 19, 1);
}

}  // namespace
