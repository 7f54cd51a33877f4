#include "ui/drop_button.h"

#include <QCursor>
#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"

using namespace kitctl_test;

namespace {

constexpr unsigned kId = 3101;
constexpr zeb::ColorRef kDefault = 0xFFFFFFFFu;

class DropButton : public ::testing::Test {
 protected:
  void SetUp() override {
    page.move(100, 100);
    page.show();
    ASSERT_TRUE(button.CreateButton("first", QRect(20, 20, 150, 24), &page, kId, kDefault, 0x112233, 0xEBEBEB, 0,
                                    nullptr, 0x303030));
  }
  void Fill(int n) {
    button.ResetContent();
    for (int i = 0; i < n; ++i) {
      button.AddString(QString("entry %1").arg(i));
      button.SetItemData(i, 100 + i);
    }
  }
  // The pointer over the open popup (a click) or elsewhere (a key with the mouse away).
  void PointerOnPopup(bool on) {
    const QRect g = button.Popup()->geometry();
    QCursor::setPos(on ? g.center() : g.bottomRight() + QPoint(50, 50));
  }
  // The user moves the list's selection to index (by click or key).
  void UserSelects(int index) { button.GetDropList()->setCurrentRow(index); }

  AppInit app;
  Recorder page;
  CDropButton button;
};

TEST_F(DropButton, PopupHeight) {
  struct Case {
    int entries;
    int height;
  };
  // The default font makes 15-pixel entries; at most 100 pixels are shown.
  const Case cases[] = {{0, 100}, {1, 15}, {6, 90}, {7, 100}, {20, 100}};
  for (const Case& c : cases) {
    Fill(c.entries);
    button.ShowDropList();
    EXPECT_EQ(button.GetDropList()->height(), c.height) << c.entries;
    // Inside its one-pixel border the list starts at the button's bottom edge.
    EXPECT_EQ(button.GetDropList()->mapToGlobal(QPoint(0, 0)).y(), button.mapToGlobal(QPoint(0, button.height())).y());
    // Across, the popup lies exactly under the button: same left edge, same width.
    EXPECT_EQ(button.Popup()->geometry(),
              QRect(button.mapToGlobal(QPoint(0, button.height() - 1)), QSize(button.width(), c.height + 2)))
        << c.entries;
    button.Popup()->hide();
  }
}

TEST_F(DropButton, SelectionAfterFilling) {
  button.SetCurSel(-1);
  Fill(3);
  button.SetCurSel(2);
  EXPECT_EQ(button.text(), "entry 2");
  Fill(2);
  EXPECT_EQ(button.GetCurSel(), 0);  // a list of two gets the last choice selected
  EXPECT_EQ(button.text(), "entry 2");  // clearing leaves the caption
  EXPECT_EQ(button.GetCount(), 2);
  Fill(1);
  EXPECT_EQ(button.GetCurSel(), -1);  // a list of one has none
}

TEST_F(DropButton, ChoosingPostsToTheParent) {
  Fill(4);
  button.ShowDropList();
  PointerOnPopup(true);
  UserSelects(2);
  EXPECT_FALSE(button.Popup()->isVisible());
  EXPECT_EQ(button.text(), "entry 2");
  EXPECT_EQ(button.GetDropList()->GetLastChoice(), 2);
  EXPECT_EQ(page.Take(), (std::vector<Msg>{{UM_DROP_SELECT, kId, 2}}));
}

TEST_F(DropButton, GreyedEntryCannotBeChosen) {
  Fill(4);
  button.SetItemFlags(DROP_ENTRY_GREYED, 1);
  button.ShowDropList();
  PointerOnPopup(true);
  UserSelects(1);
  EXPECT_TRUE(button.Popup()->isVisible());
  EXPECT_EQ(button.GetCurSel(), 1);
  EXPECT_TRUE(page.Take().empty());
}

TEST_F(DropButton, KeyWithThePointerAwayReturnsToTheLastChoice) {
  Fill(5);
  button.ShowDropList();
  PointerOnPopup(true);
  UserSelects(1);  // the user's choice
  page.Take();
  button.SetCurSel(3);  // set by the page: not a choice
  EXPECT_EQ(button.GetDropList()->GetLastChoice(), 1);
  button.ShowDropList();
  PointerOnPopup(false);
  UserSelects(4);
  EXPECT_FALSE(button.Popup()->isVisible());
  EXPECT_EQ(button.GetCurSel(), 1);
  EXPECT_EQ(button.text(), "entry 3");
  EXPECT_TRUE(page.Take().empty());
}

TEST_F(DropButton, ClicksOpenAndCloseKeysDoNot) {
  Fill(3);
  Mouse(&button, QEvent::MouseButtonPress, {10, 10});
  EXPECT_TRUE(button.Popup()->isVisible());
  Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  Mouse(&button, QEvent::MouseButtonPress, {10, 10});
  EXPECT_FALSE(button.Popup()->isVisible());
  Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  // Open, the popup stays when the pointer wanders off; dragging off with the button held closes it.
  Mouse(&button, QEvent::MouseButtonPress, {10, 10});
  Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  Mouse(&button, QEvent::MouseMove, {-40, 10}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(button.Popup()->isVisible());
  Mouse(&button, QEvent::MouseMove, {-40, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_FALSE(button.Popup()->isVisible());
  Key(&button, Qt::Key_Space, " ");
  Key(&button, Qt::Key_Down);
  Key(&button, Qt::Key_Return);
  EXPECT_FALSE(button.Popup()->isVisible());
}

TEST_F(DropButton, LookUpByItemData) {
  Fill(4);
  EXPECT_EQ(FindDropItemByData(&button, 102), 2);
  EXPECT_EQ(FindDropItemByData(&button, 999), -1);
  EXPECT_EQ(FindDropItemByData(nullptr, 102), -1);
  CDropButton never;  // no window
  EXPECT_EQ(FindDropItemByData(&never, 102), -1);
  SelectDropItemByData(&never, 102);
  SelectDropItemByData(nullptr, 102);

  SelectDropItemByData(&button, 103);
  EXPECT_EQ(button.GetCurSel(), 3);
  EXPECT_EQ(button.text(), "entry 3");
  SelectDropItemByData(&button, 999);  // none: entry 0
  EXPECT_EQ(button.GetCurSel(), 0);
  EXPECT_EQ(button.GetItemData(1), 101u);

  Fill(0);
  SelectDropItemByData(&button, 999);  // an empty button shows no change
  EXPECT_EQ(button.text(), "entry 0");
}

TEST_F(DropButton, Faces) {
  auto at = [&](QPoint p) {
    QImage img(button.size(), QImage::Format_ARGB32);
    button.render(&img);
    return zeb::FromQColor(img.pixelColor(p));
  };
  EXPECT_EQ(at({3, 3}), 0xCDD9DDu);  // face -1: the default faces; the hover argument is ignored
  EXPECT_EQ(at({0, 0}), 0x1E1E1Eu);  // the frame
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(button.mapToGlobal(QPoint(3, 3))));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(at({3, 3}), 0xD9E5E9u);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(at({3, 3}), 0xCDD9DDu);
  button.SetFrameColor(0x0000FF);
  EXPECT_EQ(at({0, 0}), 0x0000FFu);
  button.setEnabled(false);
  EXPECT_EQ(at({3, 3}), 0x2E2E2Eu);

  CDropButton own;
  ASSERT_TRUE(own.CreateButton("x", QRect(0, 60, 100, 24), &page, 1, 0x445566, 0x778899, 0, 0, nullptr, 0));
  QImage img(own.size(), QImage::Format_ARGB32);
  own.render(&img);
  EXPECT_EQ(zeb::FromQColor(img.pixelColor(3, 3)), 0x445566u);
}

}  // namespace
