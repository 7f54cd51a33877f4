// While the busy window is up the page under it takes no input but looks as
// before: the kit's controls paint their disabled look from their own enabled
// state only, never from a disabled ancestor.
#include <QLineEdit>
#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"
#include "ui/drop_button.h"
#include "ui/font_size.h"
#include "ui/framed_edit.h"
#include "ui/group_box.h"
#include "ui/input_block.h"
#include "ui/num_edit.h"
#include "ui/progress_dlg.h"

using namespace kitctl_test;

namespace {

class Page : public Recorder {
 public:
  Page() {
    setGeometry(40, 40, 420, 260);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    setPalette(pal);
    setAutoFillBackground(true);
    panel = new QWidget(this);  // an inner panel, as pages nest their controls
    panel->setGeometry(0, 0, 420, 260);
    box = new CSxGroupBox("Output", panel);
    box->setGeometry(10, 10, 400, 230);
    box->SetBorderColors(0x009CEF, 0xFFFFFF, false);  // as the dialog base styles it
    box->SetTextColor(0xEBEBEB, false);
    edit = new CMyEdit(panel);
    edit->setGeometry(30, 40, 160, 28);
    edit->setText("Studio A");
    number = new oRealEdit(panel);
    number->setGeometry(30, 90, 80, 26);
    number->Setup(1, 2.5f, 0, 10, 2, 0x009CEF, 0x303030, "%0.1f");
    QFont f("Arial");
    f.setPixelSize(zeb::PixelSizeForCellHeight(15));
    drop = new CDropButton;
    drop->CreateButton("1920 x 1080", QRect(220, 40, 170, 26), panel, 7, 0x303030, 0x484848, 0xEBEBEB, 0, &f,
                       0x303030);
    drop->AddString("1920 x 1080");
    drop->AddString("1280 x 720");
    other = new QLineEdit(this);  // a plain Qt edit outside the panel
    other->setGeometry(30, 140, 120, 24);
  }
  QImage Shot() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QWidget* panel;
  CSxGroupBox* box;
  CMyEdit* edit;
  oRealEdit* number;
  CDropButton* drop;
  QLineEdit* other;
};

class BusyLook : public ::testing::Test {
 protected:
  void TearDown() override { zeb::BlockWindowInput(&page, false); }
  AppInit app;
  Page page;
};

TEST_F(BusyLook, PageUnderTheBusyWindowLooksAsBeforeAndTakesNoClicks) {
  Activate(&page);
  page.drop->setFocus();  // a control without a blinking caret, so two grabs can match
  WaitFor([&] { return page.drop->hasFocus(); });
  const QImage before = page.Shot();

  ZEB_PrograssDlg busy(&page);
  busy.Create();
  busy.SetMessageText("Searching");
  busy.move(page.geometry().center() - QPoint(ZEB_PrograssDlg::kWidth / 2, ZEB_PrograssDlg::kHeight / 2));
  busy.show();
  zeb::BlockWindowInput(&page, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(page.Shot(), before);

  SysClick(page.drop, {20, 13});
  EXPECT_FALSE(page.drop->Popup()->isVisible());
  SysClick(page.number, {10, 13});
  SysClick(page.other, {10, 12});
  SysClick(page.edit, {10, 13});
  SysKey(&page, Qt::Key_X, "x");
  EXPECT_EQ(page.focusWidget(), page.drop);  // the page's focus stays where it was
  EXPECT_EQ(page.edit->text(), "Studio A");
  EXPECT_EQ(page.number->text(), "2.5");
  EXPECT_TRUE(page.Take().empty());
  EXPECT_EQ(page.Shot(), before);

  busy.hide();
  zeb::BlockWindowInput(&page, false);
  SysClick(page.drop, {20, 13});
  EXPECT_TRUE(page.drop->Popup()->isVisible());
  page.drop->Popup()->hide();
}

// A disabled ancestor greys nothing; a control disabled itself shows its disabled look.
TEST_F(BusyLook, DisabledLookComesFromTheControlsOwnState) {
  page.show();
  const QImage before = page.Shot();
  page.panel->setEnabled(false);
  EXPECT_EQ(page.Shot(), before);
  page.panel->setEnabled(true);

  struct Case {
    const char* name;
    QWidget* w;
    QPoint at;  // a pixel of the control that its disabled look changes
  };
  const Case cases[] = {
      {"edit frame", page.edit, {80, 0}},
      {"group box line", page.box, {0, 120}},
      {"drop-down face", page.drop, {40, 3}},
  };
  for (const Case& c : cases) {
    const QPoint at = c.w->mapTo(&page, c.at);
    c.w->setEnabled(false);
    EXPECT_NE(page.Shot().pixel(at), before.pixel(at)) << c.name;
    c.w->setEnabled(true);
  }
}

}  // namespace
