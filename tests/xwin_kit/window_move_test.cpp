// On an X server without a window manager the dialog base moves and sizes its
// window itself when dragged by the title strip or an edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

#include "ui/mbase_dialog.h"
#include "tests/support/widget_app.h"

namespace {

bool EnsureApp() { return zeb::test::EnsureXWidgetApp("test_xwin_kit"); }

// Pumps events for about 200 ms (20 rounds of 10 ms), because an X server answers moves and
// resizes asynchronously and the geometry is read right afterwards.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

TEST(XWindow, TitleStripAndCornerDragMoveAndSizeTheWindow) {
  if (!EnsureApp()) GTEST_SKIP() << "no X display";
  MBaseDialog box(282, nullptr);
  box.SetNcHitTestEnabled(true);
  box.setGeometry(100, 100, 300, 200);
  box.Create();
  box.show();
  Settle();
  const QRect start = box.geometry();
  // The local position is worked out at each send, so it follows a window that an earlier event
  // has moved.
  auto send = [&](QEvent::Type t, QPoint global, Qt::MouseButtons held) {
    QMouseEvent e(t, box.mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&box, &e);
  };
  // 15 pixels below the top edge is in the title strip, and 100 from the left keeps clear of the
  // corner.
  const QPoint title = start.topLeft() + QPoint(100, 15);
  send(QEvent::MouseButtonPress, title, Qt::LeftButton);
  send(QEvent::MouseMove, title + QPoint(40, 30), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, title + QPoint(40, 30), Qt::NoButton);
  Settle();
  EXPECT_EQ(box.geometry(), start.translated(40, 30));
  const QPoint corner = box.geometry().bottomRight() - QPoint(2, 2);
  send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
  send(QEvent::MouseMove, corner + QPoint(25, 15), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, corner + QPoint(25, 15), Qt::NoButton);
  Settle();
  // The corner drag of 25 by 15 turns 300 x 200 into 325 x 215.
  EXPECT_EQ(box.size(), QSize(325, 215));
}

}  // namespace
