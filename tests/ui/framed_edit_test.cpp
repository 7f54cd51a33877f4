/*
 * Checks that a framed edit tells its page about typing and leaving through messages, and that its
 * frame colour follows the enabled state. The message tests activate the page, focus the edit and
 * drive it with made-up key and focus events. They then take the recorded messages in one go and
 * compare the whole sequence, so an extra or misplaced message fails just as a lost one does.
 */
#include "ui/framed_edit.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/color.h"
#include "tests/ui/kitctl_support.h"

using namespace kitctl_test;

namespace {

// The finish messages carry this id as their last value, while the character messages carry 0
// there.
constexpr int kId = 1042;

// A dialog page with a default button, as the pages have.
class Page : public RecorderOf<QDialog> {
 public:
  Page() {
    resize(300, 120);
    ok = new QPushButton("OK", this);
    ok->setDefault(true);
    ok->setGeometry(200, 80, 80, 30);
    edit = new CMyEdit(this);
    edit->setGeometry(10, 10, 200, 28);
    zeb::SetKitCtrlId(edit, kId);
    other = new QLineEdit(this);
    other->setGeometry(10, 50, 100, 24);
    QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
  }

  QPushButton* ok;
  CMyEdit* edit;
  QLineEdit* other;
  int clicks = 0;
};

class FramedEdit : public ::testing::Test {
 protected:
  AppInit app;
  Page page;
};

TEST_F(FramedEdit, EnterAndEscapeFinishWithoutReachingTheDialog) {
  Activate(&page);
  page.edit->setFocus();
  Key(page.edit, Qt::Key_Return, "\r");
  Key(page.edit, Qt::Key_Escape, "\x1b");
  EXPECT_EQ(page.Take(), (std::vector<Msg>{{UM_EDIT_FINISH, 13, kId}, {UM_EDIT_FINISH, 27, kId}}));
  EXPECT_EQ(page.clicks, 0);
  EXPECT_TRUE(page.isVisible());  // Escape did not close the dialog
}

TEST_F(FramedEdit, CharactersAndFocusLoss) {
  Activate(&page);
  page.edit->setFocus();
  Type(page.edit, "ab");
  Key(page.edit, Qt::Key_Backspace, "\b");
  EXPECT_EQ(page.edit->text(), "a");
  // Backspace has left "a" with the cursor behind it, where Delete would find nothing to remove;
  // Home puts the cursor in front of it.
  Key(page.edit, Qt::Key_Home);
  Key(page.edit, Qt::Key_Delete, "\x7f");  // edits, but is no character
  EXPECT_EQ(page.edit->text(), "");
  Key(page.edit, Qt::Key_Return, "\r");
  QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);  // its context menu opening is no leave
  QApplication::sendEvent(page.edit, &menu);
  page.other->setFocus();  // leaving sends 512 even with the text unchanged
  EXPECT_EQ(page.Take(), (std::vector<Msg>{{UM_EDIT_CHAR, 'a', 0},
                                           {UM_EDIT_CHAR, 'b', 0},
                                           {UM_EDIT_CHAR, 8, 0},
                                           {UM_EDIT_FINISH, 13, kId},
                                           {UM_EDIT_FINISH, 512, kId}}));
}

TEST_F(FramedEdit, FrameColour) {
  // Samples the middle of the top row, clear of the corners. A new image is filled on each call,
  // so the second colour cannot be left over from the first.
  auto framePixel = [&] {
    QImage img(page.edit->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    page.edit->render(&img);
    return zeb::FromQColor(img.pixelColor(page.edit->width() / 2, 0));
  };
  EXPECT_EQ(framePixel(), 0x009CEFu);
  page.edit->setEnabled(false);
  EXPECT_EQ(framePixel(), 0x303030u);  // the colour of its interior
}

}  // namespace
