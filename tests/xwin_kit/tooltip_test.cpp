// A PNG button's tooltip, with the pointer really moved onto the button on an
// X server: it shows at the first hover and stays up as a system tip does
// (about five seconds), then goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QToolTip>
#include <QWindow>
#include <functional>

#include "ui/gdip_button.h"
#include "tests/support/widget_app.h"

namespace {

bool EnsureApp() { return zeb::test::EnsureXWidgetApp("test_xwin_kit"); }

using zeb::test::WaitFor;

void Spin(int ms) { WaitFor([] { return false; }, ms); }

TEST(XWindowTooltip, ShowsAtTheFirstHoverAndStaysUpAboutFiveSeconds) {
  if (!EnsureApp()) GTEST_SKIP() << "no X display";
  QCursor::setPos(5, 5);
  QWidget page;
  page.setGeometry(200, 200, 300, 200);
  CGdipButton button(&page);
  button.setGeometry(50, 50, 120, 40);
  ASSERT_TRUE(button.LoadNormalImage(169));
  button.SetTooltip("Take the preset", true);
  page.show();
  ASSERT_TRUE(WaitFor([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }, 3000));
  Spin(100);

  QCursor::setPos(button.mapToGlobal(QPoint(60, 20)));
  ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); }, 3000)) << "no tip at the hover";
  EXPECT_EQ(QToolTip::text(), "Take the preset");
  EXPECT_TRUE(button.IsHovering());

  Spin(1000);
  EXPECT_TRUE(QToolTip::isVisible()) << "the tip went within a second";
  EXPECT_EQ(QToolTip::text(), "Take the preset");

  // It does not stay for ever (bounded wait).
  EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }, 8000));
  QCursor::setPos(5, 5);
  Spin(50);
}

}  // namespace
