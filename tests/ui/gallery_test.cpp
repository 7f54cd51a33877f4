// The kit gallery (first half): the dialog base, PNG buttons in every state,
// the group box, the message box with and without CANCEL, the busy window and
// the animations, each written to <build>/gallery/ and checked for content.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPainter>

#include "tests/ui/gallery.h"
#include "tests/ui/kitbase_support.h"
#include "ui/animated_picture.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/mbase_dialog.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"
#include "ui/drop_button.h"
#include "ui/framed_edit.h"
#include "ui/input_block.h"
#include "ui/num_edit.h"
#include "ui/report_list.h"

namespace {

using kitbase_test::AppInit;

class KitGallery : public testing::Test {
 protected:
  AppInit app;
};

// A page the way pages paint: background, title, inner panel, border.
class SamplePage : public MBaseDialog {
 public:
  // 158 and 259/260 are the faces that the button test below calls title_close and title_maximize.
  SamplePage(int align) : MBaseDialog(300, nullptr, 0, 158, false, 0, true, true, 259, 260), align_(align) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // Each step paints over the one before, so the border has to come last to stay whole.
    QPainter p(this);
    DrawClientBackground(&p);
    DrawTitleBar(&p, QStringLiteral("Output Setting"), align_);
    FillBackground(&p, true);
    DrawBorder(&p);
  }

 private:
  int align_;
};

TEST_F(KitGallery, PngButtonInEveryState) {
  const struct {
    const char* name;
    unsigned normal, checked;
    QString caption;
  } faces[] = {{"button_small", 171, 172, QStringLiteral("OK")},
               {"button_tab", 169, 170, QStringLiteral("PROJECT")},
               {"check_box", 261, 262, QString()},
               {"title_close", 158, 0, QString()},
               {"title_maximize", 259, 260, QString()}};
  const struct {
    const char* name;
    bool toggle, checked, hover, down, disabled;
  } states[] = {{"normal", true, false, false, false, false},   {"hover", true, false, true, false, false},
                {"pressed", true, false, false, true, false},   {"checked", true, true, false, false, false},
                {"checked_hover", true, true, true, false, false}, {"checked_pressed", true, true, false, true, false},
                {"disabled", true, false, false, false, true},  {"disabled_checked", true, true, false, false, true}};
  for (const auto& f : faces) {
    QSize size;
    // The button takes the size of its normal face, so that face is drawn unscaled. The maximize
    // face is 128 x 128 and is brought down to 32 x 32 on the next line.
    GetResourceImageSize(f.normal, "PNG", &size.rwidth(), &size.rheight());
    if (f.normal == 259) size = {32, 32};
    for (const auto& s : states) {
      // The close cross has no checked face, so its four checked states are left out. That gives
      // four faces with eight pictures and one with four, 36 in all.
      if (f.checked == 0 && s.checked) continue;
      CGdipButton b;
      b.resize(size);
      b.LoadNormalImage(f.normal);
      if (f.checked) b.LoadCheckedImage(f.checked);
      b.SetToggleMode(s.toggle);
      b.SetChecked(s.checked ? 1 : 0);
      b.SetTextColor(0x009CEF);
      b.SetCaption(f.caption);
      // A held button keeps the face of the check it last painted. Painting once here, after
      // SetChecked and before setDown, lets "checked_pressed" show the checked face and not the
      // one from before.
      b.grab();
      if (s.hover) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&b, &e);
      }
      b.setDown(s.down);
      if (s.disabled) b.SetEnabled(false);
      gallery::Shoot(&b, QStringLiteral("gdip_%1_%2").arg(f.name, s.name));
    }
  }
}

TEST_F(KitGallery, DialogBaseWithTitleButtonsAndGroupBoxes) {
  for (int align : {0, 1, 2}) {
    SamplePage page(align);
    page.resize(520, 260);
    page.Create();
    page.CreateTitleButtons();
    // The boxes are children of the page but live on the stack. They are declared after it and so
    // go first, which keeps the page from deleting them.
    CSxGroupBox box(QStringLiteral("Brightness"), &page);
    box.setGeometry(20, 60, 220, 120);
    page.StyleGroupBox(&box, 2);
    CSxGroupBox off(QStringLiteral("Contrast"), &page);
    off.setGeometry(270, 60, 220, 120);
    page.StyleGroupBox(&off, 1);
    off.setEnabled(false);
    gallery::Shoot(&page, QStringLiteral("dialog_base_align%1").arg(align));
  }
}

TEST_F(KitGallery, MessageBoxWithAndWithoutCancel) {
  // The flags combine: 1 adds CANCEL, 0x30 adds the icon, and 0x31 is both.
  const struct {
    const char* name;
    int flags;
  } boxes[] = {{"ok", 0}, {"ok_cancel", 1}, {"ok_icon", 0x30}, {"ok_cancel_icon", 0x31}};
  for (const auto& b : boxes) {
    ZEB_MessageDlg dlg;
    dlg.SetMessage(QStringLiteral("Factory Reset? "), nullptr, b.flags);
    // The box is created but not run, so no modal loop waits for an answer.
    dlg.Create();
    gallery::Shoot(&dlg, QStringLiteral("message_box_%1").arg(b.name));
  }
}

// The main window while busy: its input blocked, the busy window on top, the
// controls inside looking exactly as they did before.
TEST_F(KitGallery, BlockedWindowUnderTheBusyWindow) {
  SamplePage page(0);
  page.resize(720, 420);
  page.Create();
  page.CreateTitleButtons();
  CSxGroupBox box(QStringLiteral("Output"), &page);
  box.setGeometry(20, 50, 330, 350);
  page.StyleGroupBox(&box, 2);
  CMyEdit name(&page);
  name.setGeometry(40, 90, 200, 28);
  name.setText(QStringLiteral("Studio A"));
  oRealEdit level(&page);
  level.setGeometry(40, 140, 90, 28);
  level.Setup(1, 2.5f, 0, 10, 2, 0x009CEF, 0x303030, "%0.1f");
  CDropButton drop;
  drop.CreateButton(QStringLiteral("1920 x 1080"), QRect(40, 190, 200, 26), &page, 1, 0x303030, 0x484848, 0xEBEBEB,
                    0, &page.ChildFont(), 0x303030);
  drop.AddString(QStringLiteral("1920 x 1080"));
  drop.AddString(QStringLiteral("1280 x 720"));
  CGdipButton take;
  // zeb::Rect holds edges, not a size: 40 to 140 by 240 to 280 is a key 100 wide and 40 high. The
  // QRect given to the drop-down above holds x, y, width and height.
  take.Create(QStringLiteral("TAKE"), zeb::Rect{40, 240, 140, 280}, &page, 2);
  take.LoadNormalImage(171);
  take.SetTextColor(0x009CEF);
  CListCtrlCl list(&page);
  list.setGeometry(370, 60, 330, 200);
  QPalette pal = list.palette();
  pal.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
  list.setPalette(pal);
  list.SetHeaderBkColor(64, 64, 64, 0);
  list.SetHeaderTextColor(0xEBEBEB);
  list.SetTextColor(0x009CEF);
  list.SetFontHW(23, 0);
  list.SetRowHeight(30);
  list.InsertColumn(0, QStringLiteral("Project List"), LVCFMT_LEFT, 310);
  // Inserting at the current count appends, which keeps the rows in the order written.
  for (const char* p : {"Studio A", "Hall (greyed)", "Stage"}) list.InsertItem(list.GetItemCount(), p);
  list.SelectItem(1);
  // Called once the controls are all in place, since it hands the dialog's font to the children
  // the page has.
  page.ApplyChildFont();
  page.show();
  name.setFocus();
  // Fonts, selection and focus are settled before this picture, because the blocked one must match
  // it pixel for pixel.
  const QImage before = gallery::Render(&page, QStringLiteral("main_window_before_busy"));

  ZEB_PrograssDlg busy(&page);
  busy.Create();
  busy.SetMessageText(QStringLiteral("Searching Machine..."));
  // The frames are stepped by hand, so the picture does not depend on how much time a timer was
  // given.
  for (int i = 0; i < 4; ++i) busy.Animation().AdvanceFrame();
  // The centred place in page coordinates. It is used twice: mapped to the screen to move the real
  // window, and as it stands to paint that window into the picture below.
  const QPoint at((page.width() - busy.width()) / 2, (page.height() - busy.height()) / 2);
  busy.move(page.mapToGlobal(at));
  busy.show();
  zeb::BlockWindowInput(&page, true);
  const QImage blocked = gallery::Render(&page, QStringLiteral("main_window_blocked"));
  EXPECT_EQ(blocked, before);

  // The busy window is a window of its own, so rendering the page leaves it out and it is painted
  // on top here. QImage shares its data until written to, so painting on the copy leaves "blocked"
  // unchanged. The inner block ends the painter before the image is saved.
  QImage shot = blocked;
  {
    QPainter p(&shot);
    busy.render(&p, at, QRegion(), QWidget::DrawChildren);
  }
  shot.save(gallery::Folder() + "/main_window_blocked_busy.png");
  // Takes the block off while the page still exists.
  zeb::BlockWindowInput(&page, false);
}

TEST_F(KitGallery, BusyWindowAndAnimations) {
  ZEB_PrograssDlg busy;
  busy.Create();
  busy.SetMessageText(QStringLiteral("Searching Machine..."));
  for (int i = 0; i < 4; ++i) busy.Animation().AdvanceFrame();
  gallery::Shoot(&busy, QStringLiteral("busy_window"));

  CPictureEx ring;
  // The ring is never resized here, so the picture has whatever size the widget has after loading.
  ASSERT_TRUE(ring.LoadFromResource(247, "GIF"));
  ring.Draw();
  for (int i = 0; i < 5; ++i) ring.AdvanceFrame();
  gallery::Shoot(&ring, QStringLiteral("animated_picture_247"));
}

}  // namespace
