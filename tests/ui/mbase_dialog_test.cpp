// The dialog base: hit test, fonts by screen width, title text placement,
// the strips a resize repaints, the title buttons and the key filter.
#include "ui/mbase_dialog.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "tests/ui/kitbase_support.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"

namespace {

using kitbase_test::AppInit;

// Exercises MBaseDialog in three ways: its calculations are run over tables of numbers, its title
// bar is painted into an image whose text rectangle and pixels are read back, and hand-built mouse
// and key events are sent to live widgets. Where title buttons matter, a dialog goes through
// Create() and then CreateTitleButtons() before they are used. Messages meant for a parent are
// collected by a recording host. The fixture's one member sets up the application object, which
// must exist before a test body builds its first widget.
class BaseDialogTest : public testing::Test {
 protected:
  AppInit app;
};

// Points are in screen coordinates, and the order of precedence settles the places where zones
// overlap. Measured from the window's top left, x 103 is still the left edge while x 104 is client
// area, and the title strip runs through y 231, 31 below the top, with y 232 already client area.
TEST_F(BaseDialogTest, HitTestCornersWinOverEdgesAndEdgesOverTitle) {
  MBaseDialog dlg(300, nullptr);
  dlg.setGeometry(100, 200, 400, 300);  // window (100,200)-(500,500)
  const struct {
    int x, y, hit;
  } cases[] = {
      {120, 220, HTTOPLEFT},      // 20 inside both the left and the top edge
      {121, 203, HTTOP},          // 21 inside the left edge, 3 inside the top
      {300, 202, HTTOP},          // in the title strip's row, but on the top edge strip
      {480, 220, HTTOPRIGHT},     {120, 480, HTBOTTOMLEFT}, {480, 480, HTBOTTOMRIGHT},
      {103, 300, HTLEFT},         {104, 300, HTCLIENT},     {497, 300, HTRIGHT},
      {300, 497, HTBOTTOM},       {300, 220, HTCAPTION},    {300, 231, HTCAPTION},
      {300, 232, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(dlg.OnNcHitTest({c.x, c.y}), c.hit) << c.x << "," << c.y;
}

// The larger set starts exactly at a width of 1920, so the table holds both 1919 and 1920 to pin
// the boundary.
TEST_F(BaseDialogTest, FontsFollowThePrimaryScreenWidth) {
  const struct {
    int width, title, child, group;
  } cases[] = {{1024, 18, 15, 100}, {1919, 18, 15, 100}, {1920, 25, 20, 150}, {3840, 25, 20, 150}};
  for (const auto& c : cases) {
    const auto h = MBaseDialog::FontHeightsForScreenWidth(c.width);
    EXPECT_EQ(h.title, c.title) << c.width;
    EXPECT_EQ(h.child, c.child) << c.width;
    EXPECT_EQ(h.groupTenthsPt, c.group) << c.width;
  }
  // Set before CreateFonts(), because that call is where the monitor width takes effect.
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  MBaseDialog dlg(300, nullptr);
  dlg.CreateFonts();
  EXPECT_EQ(dlg.GroupBoxFont().height, 150);
  EXPECT_EQ(dlg.GroupBoxFont().weight, 500);
  EXPECT_EQ(dlg.GroupBoxFont().face, "Arial");
  const int big = dlg.TitleFont().pixelSize();
  // The same dialog is asked again with a width one pixel below the boundary, so CreateFonts() has
  // to replace the fonts it made before rather than keep them.
  qputenv("ZEB_MONITORS", "0,0,1919,1080");
  dlg.CreateFonts();
  EXPECT_LT(dlg.TitleFont().pixelSize(), big);
  EXPECT_EQ(dlg.GroupBoxFont().height, 100);
  // The environment belongs to the whole process, so a value left here would reach later tests.
  // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
  qunsetenv("ZEB_MONITORS");
}

TEST_F(BaseDialogTest, TitleTextPlacementByAlignmentAndButtons) {
  const QString title = QStringLiteral("Output Setting");
  struct Case {
    unsigned closeId;
    bool maximize;
    int align;
    int rightEdgeFromClientRight;  // where a right-aligned title ends; -1 for other alignments
  };
  // A right-aligned title ends where the leftmost title button begins. On a client 600 wide that
  // is 600 - 56 = 544 with the maximize button, 600 - 24 = 576 with the close button alone, and
  // 600 - 30 = 570 with neither.
  const Case cases[] = {{158, true, 2, 56}, {158, false, 2, 24}, {0, false, 2, 2 + 28}};
  for (const Case& c : cases) {
    MBaseDialog dlg(300, nullptr, 0, c.closeId, false, 0, true, c.maximize, 259, 260);
    dlg.resize(600, 300);
    dlg.Create();
    dlg.CreateTitleButtons();
    // Left unfilled because only the text rectangle is read here; the image further down is filled
    // since its pixels are compared.
    QImage img(600, 300, QImage::Format_ARGB32);
    QPainter p(&img);
    dlg.DrawTitleBar(&p, title, c.align);
    EXPECT_EQ(dlg.TitleTextRect().right, 600 - c.rightEdgeFromClientRight) << c.closeId << c.maximize;
  }
  MBaseDialog dlg(300, nullptr);
  dlg.resize(600, 300);
  dlg.Create();
  QImage img(600, 300, QImage::Format_ARGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  dlg.DrawTitleBar(&p, title, 0);
  EXPECT_EQ(dlg.TitleTextRect().left, 2 + 28);
  dlg.DrawTitleBar(&p, title, 1);
  const zeb::Rect centred = dlg.TitleTextRect();
  // The middle of a 600 wide client is 300; the tolerance of 1 allows for rounding when the text's
  // width is odd.
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 300, 1);
  // Align 3: the bar and its underline, no text.
  img.fill(Qt::black);
  dlg.DrawTitleBar(&p, title, 3);
  p.end();
  EXPECT_TRUE(dlg.TitleTextRect().IsEmpty());
  // Row 10 lies in the bar, row 33 is the underline and row 34 must be untouched. Column 1 stays
  // black too, so the bar does not reach the left border.
  EXPECT_EQ(img.pixel(300, 10), QColor(0x48, 0x48, 0x48).rgb());
  EXPECT_EQ(img.pixel(300, 33), QColor(0x80, 0x80, 0x80).rgb());
  EXPECT_EQ(img.pixel(300, 34), QColor(Qt::black).rgb());
  EXPECT_EQ(img.pixel(1, 10), QColor(Qt::black).rgb());
}

// The previous and current window rectangles tell which edges moved, while the strips are given in
// client coordinates. Moving the bottom from 400 to 410 yields rows 286 to 300 of the 300 high
// client. A moved left edge yields a strip on both sides, and the vectors are compared in order,
// so the left one must come first.
TEST_F(BaseDialogTest, ResizeRepaintsOnlyTheStripsThatMoved) {
  const zeb::Rect prev{100, 100, 500, 400};
  const zeb::Rect client{0, 0, 400, 300};
  struct Case {
    const char* what;
    zeb::Rect now;
    std::vector<zeb::Rect> strips;
  };
  const Case cases[] = {
      {"bottom +10", {100, 100, 500, 410}, {{0, 300 - 14, 400, 300}}},
      {"right +10", {100, 100, 510, 400}, {{400 - 12, 0, 400, 300}}},
      {"left -10", {90, 100, 500, 400}, {{0, 0, 13, 300}, {400 - 13, 0, 400, 300}}},
      {"nothing moved", prev, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MBaseDialog::SizeInvalidRects(prev, c.now, client), c.strips) << c.what;
}

TEST_F(BaseDialogTest, CloseButtonHidesThePageAndPostsOnePanelClosed) {
  kitbase_test::Host host;
  MBaseDialog page(164, &host, 0, 158, false, 0, true, false, 0, 0);
  page.resize(500, 300);
  page.Create();
  page.CreateTitleButtons();
  page.CreateTitleButtons();  // a second call creates nothing more
  page.show();
  ASSERT_NE(page.CloseButton(), nullptr);
  // One button in total also shows that no maximize button was made, as this page was built
  // without one.
  EXPECT_EQ(page.findChildren<CGdipButton*>().size(), 1);
  EXPECT_EQ(page.CloseButton()->geometry(), QRect(500 - 24, 1, 24, 24));
  page.CloseButton()->click();
  EXPECT_FALSE(page.isVisible());
  const std::vector<kitbase_test::Posted> want = {{UM_PANEL_CLOSED, 164, 0}};
  // The whole list is compared, so a second closing message would fail as surely as a missing one.
  EXPECT_EQ(host.Take(), want);

  // Without the notify-parent flag the page only hides.
  MBaseDialog quiet(165, &host, 0, 158, false, 0, false, false, 0, 0);
  quiet.Create();
  quiet.CreateTitleButtons();
  quiet.show();
  quiet.CloseButton()->click();
  EXPECT_FALSE(quiet.isVisible());
  EXPECT_TRUE(host.Take().empty());
}

TEST_F(BaseDialogTest, MaximizeButtonTogglesBetweenMaximizedAndNormal) {
  MBaseDialog kb(134, nullptr, 130, 158, false, 0, true, true, 259, 260);
  kb.setGeometry(10, 10, 400, 200);
  kb.Create();
  kb.CreateTitleButtons();
  kb.show();
  ASSERT_NE(kb.MaximizeButton(), nullptr);
  EXPECT_EQ(kb.MaximizeButton()->geometry(), QRect(400 - 56, 1, 24, 24));
  kb.MaximizeButton()->click();
  EXPECT_EQ(kb.MaximizeButton()->IsChecked(), 0);  // click() is no press: state is the page's
  // OnTitleMaximize() takes its direction from the button's checked state, so the state has to be
  // set before the call: 1 maximizes and 0 restores.
  kb.MaximizeButton()->SetChecked(1);
  kb.OnTitleMaximize();
  EXPECT_TRUE(kb.windowState() & Qt::WindowMaximized);
  kb.MaximizeButton()->SetChecked(0);
  kb.OnTitleMaximize();
  EXPECT_FALSE(kb.windowState() & Qt::WindowMaximized);
}

TEST_F(BaseDialogTest, EnterEscapeAndAltKeysNeverEndTheRun) {
  MBaseDialog dlg(300, nullptr);
  dlg.resize(300, 200);
  // Stays -1 if the keys end the run before the inner timer fires, which the last check would
  // catch.
  int result = -1;
  // Queued before DoModal() because that call blocks; the timer fires inside its event loop.
  QTimer::singleShot(0, &dlg, [&] {
    for (auto [key, mods] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier},
                             std::pair{Qt::Key_Enter, Qt::KeypadModifier}, std::pair{Qt::Key_F4, Qt::AltModifier}}) {
      QKeyEvent press(QEvent::KeyPress, key, mods);
      QApplication::sendEvent(&dlg, &press);
    }
    // A second trip through the event loop gives a close queued by one of the keys time to act
    // before visibility is read.
    QTimer::singleShot(0, &dlg, [&] {
      result = dlg.isVisible() ? 1 : 0;
      // 7 is passed nowhere else, so getting it back from DoModal() shows that this call ended the
      // run and not a key.
      dlg.EndDialog(7);
    });
  });
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_EQ(result, 1);
}

TEST_F(BaseDialogTest, EnterLeftByAControlNeverReachesTheDialogsDefaultButton) {
  MBaseDialog page(300, nullptr);
  // The button and the edit live on the stack but have the page as parent. Being declared after it
  // they are destroyed first and detach themselves, so the page never tries to delete them.
  QPushButton ok(QStringLiteral("OK"), &page);
  ok.setDefault(true);
  QLineEdit edit(&page);
  int clicks = 0;
  QObject::connect(&ok, &QPushButton::clicked, [&] { ++clicks; });
  // The edit leaves these keys unaccepted, and Qt then offers them to its parent, which is how
  // they reach the page.
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&edit, &e);
  }
  // An ordinary letter must still get through, or a filter that swallowed every key would pass.
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(&edit, &a);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit.text(), "a");
}

TEST_F(BaseDialogTest, TitleStripMovesTheWindowWhenNoWindowManagerDoes) {
  MBaseDialog box(282, nullptr);
  box.SetNcHitTestEnabled(true);
  box.setGeometry(100, 100, 300, 200);
  box.Create();
  box.show();
  // The local position is worked out anew for each event, because the window may have moved since
  // the last one.
  auto send = [&](QEvent::Type t, QPoint global, Qt::MouseButtons buttons) {
    QMouseEvent e(t, box.mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&box, &e);
  };
  // The press is 15 below the window's top, in the title strip. The pointer then travels by (60,
  // 40), taking the corner from (100, 100) to (160, 140) with the size unchanged.
  send(QEvent::MouseButtonPress, {200, 115}, Qt::LeftButton);
  send(QEvent::MouseMove, {260, 155}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {260, 155}, Qt::NoButton);
  EXPECT_EQ(box.geometry(), QRect(160, 140, 300, 200));
  // The bottom-right corner resizes.
  send(QEvent::MouseButtonPress, {458, 338}, Qt::LeftButton);
  // The window now ends at (460, 340), so the press was 2 inside both edges. Moving by (20, 10)
  // grows 300 x 200 to 320 x 210 while the top left stays put.
  send(QEvent::MouseMove, {478, 348}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {478, 348}, Qt::NoButton);
  EXPECT_EQ(box.geometry(), QRect(160, 140, 320, 210));
  // A title drag whose release went to the window manager: a later press in the client area
  // and a drag from there leave the window where it is.
  send(QEvent::MouseButtonPress, {260, 155}, Qt::LeftButton);
  // This press is 110 below the top, in the client area, and has to cancel the drag still pending
  // from the title press. If it did not, the next move would carry the window along.
  send(QEvent::MouseButtonPress, {300, 250}, Qt::LeftButton);
  send(QEvent::MouseMove, {340, 300}, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {340, 300}, Qt::NoButton);
  EXPECT_EQ(box.geometry(), QRect(160, 140, 320, 210));
}

}  // namespace
