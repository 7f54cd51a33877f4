// The second half of the kit gallery: keys, drop-down buttons, report list,
// framed and numeric edits, sliders, the scroll helper's bars and the colour dialog.
#include <QEnterEvent>
#include <gtest/gtest.h>

#include "tests/ui/gallery.h"
#include "tests/ui/kitctl_support.h"
#include "ui/bitmap_slider.h"
#include "ui/drop_button.h"
#include "ui/font_size.h"
#include "ui/framed_edit.h"
#include "ui/num_edit.h"
#include "ui/report_list.h"
#include "ui/scroll_helper.h"
#include "ui/six_image_button.h"

using namespace kitctl_test;

namespace {

// The page serves as parent and is painted in the same 0x404040 that gallery::Render fills its
// pictures with. It is declared after the application object, so it is built later and destroyed
// earlier, as Qt requires of widgets.
class GalleryControls : public ::testing::Test {
 protected:
  void SetUp() override {
    page.resize(600, 400);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    page.setPalette(pal);
    page.setAutoFillBackground(true);
  }
  // The event goes straight to the widget, so the hover look does not depend on where the real
  // pointer is.
  static void Enter(QWidget* w) {
    QEnterEvent e(QPointF(3, 3), QPointF(3, 3), QPointF(w->mapToGlobal(QPoint(3, 3))));
    QApplication::sendEvent(w, &e);
  }
  static void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
  AppInit app;
  Recorder page;
};

TEST_F(GalleryControls, SixImageKey) {
  CGdipButtonEx key(&page);
  key.resize(120, 40);
  // Button faces stand in for the keyboard's lamp faces: 0 and 2 dark, 1 and 3 lit.
  ASSERT_TRUE(key.LoadImages(169, 170, 171, 172, 169, 170, "PNG"));
  key.SetCaption("TAKE");
  gallery::Shoot(&key, "key_normal");
  Enter(&key);
  gallery::Shoot(&key, "key_hover");
  Leave(&key);
  key.setDown(true);
  gallery::Shoot(&key, "key_pressed");
  key.setDown(false);
  key.SetImageIndex(0);
  key.SetBlinkState(2, 1);
  gallery::Shoot(&key, "key_blink_face");
  key.SetBlinkState(1, 6);
  // Keys have no disabled look: a disabled key paints exactly as an enabled one.
  const QImage enabled = gallery::Render(&key, "key_normal");
  // Rendering the enabled key above also saved it again, replacing the earlier key_normal.png. The
  // disabled key is drawn by hand on the same ground and in the same format, so that the exact
  // image comparison is fair and no further file is written.
  key.setEnabled(false);
  QImage disabled(key.size(), QImage::Format_ARGB32);
  disabled.fill(QColor(0x40, 0x40, 0x40));
  key.render(&disabled, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(disabled, enabled);
}

TEST_F(GalleryControls, DropButton) {
  page.show();
  // Declared after the page, its parent, so it is destroyed first and takes itself off the page's
  // child list; otherwise the page would try to delete an object on the stack.
  CDropButton b;
  QFont f("Arial");
  f.setPixelSize(zeb::PixelSizeForCellHeight(15));  // the dialog's child font
  ASSERT_TRUE(b.CreateButton("Output 1", QRect(10, 10, 180, 26), &page, 1, 0x303030, 0x484848, 0xEBEBEB, 0, &f,
                             0x303030));
  for (const char* s : {"1920 x 1080", "1280 x 720", "3840 x 2160 (greyed)", "1024 x 768"}) b.AddString(s);
  // Entries count from 0, so 2 is the third string, the one whose text says it is greyed.
  b.SetItemFlags(DROP_ENTRY_GREYED, 2);
  b.SetListSelColor(0x505050);
  b.SetCurSel(1);
  gallery::Shoot(&b, "drop_normal");
  Enter(&b);
  gallery::Shoot(&b, "drop_hover");
  b.ShowDropList();
  // The open list is a widget of its own and would not appear in a render of the button, so the
  // popup is what gets drawn.
  gallery::Shoot(b.Popup(), "drop_popup_open");
  b.Popup()->hide();
  b.setEnabled(false);
  gallery::Shoot(&b, "drop_disabled");
}

TEST_F(GalleryControls, ReportList) {
  CListCtrlCl list(&page);
  list.resize(420, 160);
  QPalette pal = list.palette();
  pal.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
  list.setPalette(pal);
  list.SetHeaderBkColor(64, 64, 64, 0);
  list.SetHeaderTextColor(0xEBEBEB);
  list.SetTextColor(0x009CEF);
  list.SetFontHW(23, 0);
  list.SetRowHeight(30);
  list.InsertColumn(0, "Project", LVCFMT_LEFT, 180);
  list.InsertColumn(1, "Machines", LVCFMT_CENTER, 110);
  list.InsertColumn(2, "Size", LVCFMT_RIGHT, 110);
  const char* rows[][3] = {{"Studio A", "2", "14 KB"}, {"Hall", "5", "61 KB"}, {"Stage", "1", "9 KB"}};
  for (int r = 0; r < 3; ++r) {
    list.InsertItem(r, rows[r][0]);
    list.SetItemText(r, 1, rows[r][1]);
    list.SetItemText(r, 2, rows[r][2]);
  }
  list.SetItemTextColor(1, 2, 0x0000FF);
  list.SelectItem(1);
  gallery::Shoot(&list, "report_list_selected");
  // This list gets no header colours, row height or font, so its picture shows what a list looks
  // like when nothing is set.
  CListCtrlCl plain(&page);
  plain.resize(300, 100);
  plain.InsertColumn(0, "Default header", LVCFMT_LEFT, 200);
  plain.InsertItem(0, "row");
  gallery::Shoot(&plain, "report_list_gradient_header");
}

TEST_F(GalleryControls, Edits) {
  CMyEdit edit(&page);
  edit.resize(200, 28);
  edit.setText("Project 1");
  gallery::Shoot(&edit, "framed_edit_normal");
  edit.setEnabled(false);
  gallery::Shoot(&edit, "framed_edit_disabled");

  oRealEdit real(&page);
  real.resize(90, 28);
  // With "%0.1f" the value 2.5 reads as "2.5".
  real.Setup(1, 2.5f, 0, 10, 2, 0x009CEF, 0x303030, "%0.1f");
  gallery::Shoot(&real, "real_edit_normal");
  real.EnableEdit(0);
  gallery::Shoot(&real, "real_edit_disabled");
}

TEST_F(GalleryControls, Sliders) {
  oSliderEdit edit(&page);
  edit.resize(80, 26);
  oBitmapSlider slider(&page);
  edit.Setup(1, 60, 0, 100, 2, 0x009CEF, 0x303030, "%d");
  edit.AttachSlider(&slider);
  ASSERT_TRUE(slider.SetChannelImages(331, 330, "PNG"));
  ASSERT_TRUE(slider.SetThumbImages(329, 0, "PNG"));
  slider.SetBkColor(0x101010);
  slider.SetDragNotify(false);
  gallery::Shoot(&slider, "slider_normal");
  // The edit was set up with 60 in the range 0 to 100 before the slider was attached, so a press
  // at the pixel for 60 is meant to land on the thumb.
  Mouse(&slider, QEvent::MouseButtonPress, {slider.PosToPixel(60), 13});
  gallery::Shoot(&slider, "slider_pressed");
  // Qt reports the buttons still held after a release, hence NoButton here.
  Mouse(&slider, QEvent::MouseButtonRelease, {slider.PosToPixel(60), 13}, Qt::LeftButton, Qt::NoButton);
  gallery::Shoot(&edit, "slider_edit_normal");
  // Nothing disables the slider directly; its disabled picture depends on the attached edit
  // passing the state on.
  edit.EnableEdit(0);
  gallery::Shoot(&slider, "slider_disabled");
  gallery::Shoot(&edit, "slider_edit_disabled");

  // No edit is attached to this one, so it needs its range and position set on itself.
  oBitmapSlider tbar(&page);
  ASSERT_TRUE(tbar.SetChannelImages(156, 157, "PNG"));
  ASSERT_TRUE(tbar.SetThumbImages(159, 0, "PNG"));
  tbar.SetBkColor(0x484848);
  tbar.SetVertical(true);
  tbar.SetRange(0, 100);
  tbar.SetPos(35);
  gallery::Shoot(&tbar, "tbar_normal");
  tbar.EnableSlider(false);
  gallery::Shoot(&tbar, "tbar_disabled");
}

TEST_F(GalleryControls, ScrollBarsAndColourDialog) {
  QWidget grid(&page);
  grid.resize(300, 200);
  grid.setAutoFillBackground(true);
  for (int i = 0; i < 6; ++i) {
    auto* cell = new QWidget(&grid);
    // Two columns 150 apart and three rows 120 apart. The last cell, i = 5, sits at x 160, y 250
    // and ends at y 350, well below the 200 high grid, so there is something to scroll to.
    cell->setGeometry(10 + (i % 2) * 150, 10 + (i / 2) * 120, 130, 100);
    cell->setAutoFillBackground(true);
    QPalette pal = cell->palette();
    // Each cell gets its own red part, from 0x20 for the first to 0x98 for the last, so it can be
    // told in the picture which cells have moved.
    pal.setColor(QPalette::Window, QColor(0x20 + i * 0x18, 0x60, 0x90));
    cell->setPalette(pal);
  }
  ScrollHelper helper;
  helper.AttachWnd(&grid);
  // The content is 370 high, 20 more than the lowest cell's end. Against the 200 high grid that
  // leaves 170 to scroll, so the 60 below stays within range.
  helper.SetDisplaySize(300, 370);
  helper.ScrollVertBy(60);
  gallery::Shoot(&grid, "scroll_helper_scrolled");

  CTopColorDialog dlg(0x009CEF, 0, nullptr);
  dlg.m_cc.Flags |= CTopColorDialog::CC_RGBINIT | CTopColorDialog::CC_FULLOPEN;
  dlg.m_cc.rgbResult = 0x009CEF;
  dlg.setCurrentColor(zeb::ToQColor(0x009CEF));
  // The dialog is never shown, so its size must be settled here: Render makes its image from the
  // widget's current size.
  dlg.adjustSize();
  gallery::Shoot(&dlg, "color_dialog");
}

}  // namespace
