/*
 * Exercises a Qt list control that offers Win32-style report-list calls, checking it through
 * getters, synthetic mouse events and the pixels it renders. The fixture builds the same three
 * columns and three rows before each test, and the sampled x positions follow from the column
 * widths of 150, 100 and 100. Colour lookup, row handling with selection and clicks, and header
 * painting are tested separately. Pixel checks render the list into an image, so the tests do not
 * have to show a window.
 */
#include "ui/report_list.h"

#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"

using namespace kitctl_test;

namespace {

class ReportList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The columns add up to 350 pixels, so a width of 400 leaves a strip right of the last column
    // for the header test to sample at x = 380.
    list.resize(400, 200);
    list.SetTextColor(0x009CEF);
    list.SetFontHW(23, 0);
    list.SetRowHeight(30);
    // -1 names no column, so a selected row is filled in column 2 as well until a test sets
    // another value.
    list.SetUnselectedColumn(-1);
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 150), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 100), 1);
    EXPECT_EQ(list.InsertColumn(2, "Date", LVCFMT_CENTER, 100), 2);
    for (int r = 0; r < 3; ++r) {
      list.InsertItem(r, QString("row %1").arg(r));
      list.SetItemText(r, 1, "1");
      list.SetItemText(r, 2, "x");
    }
  }
  QImage Shot() {
    // The image has the list's own size, so widget coordinates, header included, can be used
    // directly as pixel coordinates.
    QImage img(list.size(), QImage::Format_ARGB32);
    list.render(&img);
    return img;
  }
  // Members are built in order of declaration, and a QWidget needs a running QApplication, so this
  // has to stay ahead of the list.
  AppInit app;
  CListCtrlCl list;
};

TEST_F(ReportList, TextColourPrecedence) {
  list.SetColTextColor(1, 0x111111);
  list.SetColTextColor(1, 0x222222);  // the first entry of a column stays in effect
  // The colour calls take the column first and the row second, the reverse of SetItemText(r, 1,
  // ...).
  list.SetItemTextColor(1, 2, 0x333333);
  list.SetItemTextColor(1, 2, 0x444444);  // a cell's second colour replaces its first
  list.SetItemTextColor(2, 0, 0x555555);
  struct Case {
    int column, row;
    bool colFound;
    zeb::ColorRef col;
    bool cellFound;
    zeb::ColorRef cell;
  };
  // Cell (1, 2) has both colours, and the two lookups report them separately: 0x111111 for the
  // column and 0x444444 for the cell.
  const Case cases[] = {
      {1, 0, true, 0x111111, false, 0},
      {1, 2, true, 0x111111, true, 0x444444},
      {2, 0, false, 0, true, 0x555555},
      {0, 0, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    zeb::ColorRef got = 0;
    EXPECT_EQ(list.GetColTextColor(c.column, &got), c.colFound);
    if (c.colFound) {
      EXPECT_EQ(got, c.col);
    }
    EXPECT_EQ(list.GetItemTextColor(c.column, c.row, &got), c.cellFound);
    // got is shared by both lookups, so it is compared only after a lookup that reported a hit.
    if (c.cellFound) {
      EXPECT_EQ(got, c.cell);
    }
  }
  list.ClearColours();
  zeb::ColorRef got;
  EXPECT_FALSE(list.GetColTextColor(1, &got));
  EXPECT_FALSE(list.GetItemTextColor(1, 2, &got));
}

TEST_F(ReportList, RowsAndSelection) {
  EXPECT_EQ(list.rowHeight(0), 30);
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(1, 0), "row 1");
  EXPECT_EQ(list.GetSelectedItem(), -1);
  list.SelectItem(1);
  EXPECT_EQ(list.GetSelectedItem(), 1);

  // A selected row is filled 0x505050 across its cells; the others keep the list's background.
  const QImage img = Shot();
  // The header's height is read rather than assumed, because the row positions in the image start
  // below it.
  const int headerH = list.horizontalHeader()->height();
  const int rowMid = headerH + 30 + 2;  // near the top of row 1, above its text
  // x = 300 lies in the Date column, which spans about 250 to 350; x = 200 further down lies in
  // Size.
  EXPECT_EQ(zeb::FromQColor(img.pixelColor(300, rowMid)), CListCtrlCl::kSelBack);
  EXPECT_NE(zeb::FromQColor(img.pixelColor(300, headerH + 2)), CListCtrlCl::kSelBack);

  list.SetUnselectedColumn(2);
  const QImage img2 = Shot();
  EXPECT_NE(zeb::FromQColor(img2.pixelColor(300, rowMid)), CListCtrlCl::kSelBack);
  EXPECT_EQ(zeb::FromQColor(img2.pixelColor(200, rowMid)), CListCtrlCl::kSelBack);

  // Clicks tell the page the row and column hit; the header selects no column.
  std::vector<std::pair<int, int>> clicks;
  QObject::connect(&list, &CListCtrlCl::ListClick, [&](int r, int c) { clicks.emplace_back(r, c); });
  list.SetItemData(2, 4242);
  const QRect cell = list.visualRect(list.model()->index(2, 1));
  Mouse(list.viewport(), QEvent::MouseButtonPress, cell.center());
  Mouse(list.viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::LeftButton, Qt::NoButton);
  // Three rows of 30 pixels end well above this point, so the click hits no row and is reported as
  // -1, -1.
  Mouse(list.viewport(), QEvent::MouseButtonPress, {20, list.viewport()->height() - 3});
  Mouse(list.viewport(), QEvent::MouseButtonRelease, {20, list.viewport()->height() - 3}, Qt::LeftButton,
        Qt::NoButton);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 1}, {-1, -1}}));
  EXPECT_EQ(list.GetItemData(2), 4242u);
  // Row 2 is selected beforehand so that a header click which changed the selection would show.
  list.SelectItem(2);
  Mouse(list.horizontalHeader()->viewport(), QEvent::MouseButtonPress, {200, 5});
  Mouse(list.horizontalHeader()->viewport(), QEvent::MouseButtonRelease, {200, 5}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(list.GetSelectedItem(), 2);
  EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);

  list.DeleteItem(0);
  EXPECT_EQ(list.GetItemText(0, 0), "row 1");
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ReportList, HeaderGradientAndTitles) {
  // The step times the row is taken from each channel: 171 - 8 * 1 = 163, and for row 9 it is 171
  // - 72 = 99.
  EXPECT_EQ(CHeaderCtrlCl::GradientRow(171, 199, 235, 8, 1), zeb::Rgb(163, 191, 227));
  EXPECT_EQ(CHeaderCtrlCl::GradientRow(171, 199, 235, 8, 9), zeb::Rgb(99, 127, 163));
  EXPECT_EQ(CHeaderCtrlCl::GradientRow(171, 199, 235, 8, 30), zeb::Rgb(0, 0, 0));  // never below 0

  QImage img = Shot();
  const QPoint o = list.horizontalHeader()->mapTo(&list, QPoint(0, 0));
  // img is captured by reference, so after the second Shot() the same helper reads the new
  // picture.
  auto at = [&](int x, int y) { return zeb::FromQColor(img.pixelColor(o + QPoint(x, y))); };
  // Column 0 is filled from its second pixel; its first stays unpainted.
  EXPECT_EQ(at(1, 1), zeb::Rgb(163, 191, 227));
  EXPECT_EQ(at(1, 9), zeb::Rgb(99, 127, 163));
  EXPECT_EQ(at(380, 1), zeb::Rgb(163, 191, 227));  // right of the last column

  // With a step of 0 the rows do not darken, so the top and the bottom of the header must match.
  list.SetHeaderBkColor(64, 64, 64, 0);  // as the pages set it: one flat colour
  list.SetHeaderTextColor(0xEBEBEB);
  list.SetHeaderText(1, "Bytes");
  EXPECT_EQ(list.Header()->m_titles, (QStringList{"Name", "Bytes", "Date"}));
  // One digit per column in insertion order: left gives 0, right gives 2 and centre gives 1.
  EXPECT_EQ(list.Header()->m_align, "021");
  img = Shot();
  EXPECT_EQ(at(1, 1), zeb::Rgb(64, 64, 64));
  EXPECT_EQ(at(1, list.horizontalHeader()->height() - 2), zeb::Rgb(64, 64, 64));
}

}  // namespace
