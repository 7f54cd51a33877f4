// A message box that opens while the busy window goes away stays in front of
// the main window on the real X server (no window manager): the busy window's
// end lifts the main window and its own windows, and a box left behind them
// would hold every click with nothing on screen to click. The box is closed
// with the real pointer on its OK button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "mainwindow/zeb_t1dlg.h"
#include "platform/messages.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

using zeb::test::StackIndex;

class BoxOrderE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{"127.0.0.9", 8, "02:00:00:00:00:09", 4, 2}}; }
};

// What a time-out does: the busy window's end is posted, then the box opens
// at once; the posted end runs inside the box's own event loop.
TEST_F(BoxOrderE2E, ABoxOpenedAsTheBusyWindowEndsStaysInFront) {
#ifndef ZEB_HAVE_XTEST
  GTEST_SKIP() << "needs Xlib to read the window order";
#endif
  Open();
  if (HasFatalFailure()) return;
  const QString text = QStringLiteral("Working...");
  zeb::SendMessage(main.get(), UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&text));
  ASSERT_TRUE(Pump([&] { return main->BusyWindow().isVisible(); }, 5000));
  Settle(300);

  // While the box is open: once the busy window is gone and the box is on
  // screen, where the box stands against the main window.
  // The pointer answers the box only after that.
  closer.stop();
  int boxAt = -1, mainAt = -1;
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ZEB_MessageDlg*>(w);
          box && box->isVisible() && !seen && !main->BusyWindow().isVisible()) {
        seen = true;
        Settle(300);  // the lifts reach the server
        boxAt = StackIndex(box->winId());
        mainAt = StackIndex(main->winId());
        // A box behind the window takes no pointer: end it here, so the test ends.
        if (boxAt < mainAt) QTimer::singleShot(3000, box, [box] { box->EndDialog(IDOK); });
        closer.start(100);
      }
  });
  watch.start(50);
  int answer = -1;
  QTimer::singleShot(0, [&] {
    zeb::PostMessage(main.get(), UM_BUSY, 0, 0);
    answer = ShowMessage(QStringLiteral("Save Background TimeOut"), nullptr, 0);
  });
  ASSERT_TRUE(Pump([&] { return answer >= 0; }, 30000));
  watch.stop();
  ASSERT_GE(boxAt, 0);
  ASSERT_GE(mainAt, 0);
  EXPECT_GT(boxAt, mainAt) << "the box is behind the main window";
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Save Background TimeOut")});
  EXPECT_TRUE(Pump([&] { return !main->BusyWindow().isVisible() && main->isEnabled(); }, 5000));
}

}  // namespace
