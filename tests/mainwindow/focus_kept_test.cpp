// A keyboard report or T-bar step blocks the main window's input while it is
// handled; the edit the user is typing in keeps its focus and its half-typed
// text, and nothing is committed behind the user's back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdint>

#include "core/device/device_events.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "mainwindow/main_device_services.h"
#include "ui/input_block.h"
#include "ui/num_edit.h"

namespace {

struct PointerRestore {
  CMainWindowServices* saved = g_pMainDlg;
  ~PointerRestore() { g_pMainDlg = saved; }
};

TEST(FocusKept, TbarStepsAndKeyReportsLeaveTheTypedEditAlone) {
  static int argc = 1;
  static char name[] = "focus_kept";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  PointerRestore restore;

  QWidget window;
  window.resize(300, 100);
  oRealEdit edit(&window);
  edit.setGeometry(10, 10, 120, 24);
  edit.Setup(1, 5.0f, 0.0f, 999.0f, 1, 0x0000FF, 0x808080, "%.1f");
  CMainDeviceServices services(&window);
  g_pMainDlg = &services;
  window.show();
  QApplication::setActiveWindow(&window);
  edit.setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), &edit);

  edit.selectAll();
  QTest::keyClicks(&edit, "12");
  ASSERT_EQ(edit.text(), "12");

  for (std::uint8_t position : {10, 40, 70, 100, 60}) {
    const std::uint8_t step[2] = {position, 0};
    LinkEvent e{};
    e.id = EVT_TBAR;
    e.data = step;
    e.length = 2;
    ASSERT_NE(zeb::DeviceCallback(EVT_TBAR), nullptr);
    zeb::DeviceCallback(EVT_TBAR)(e);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &edit) << "T-bar at " << int(position);
  }
  const std::uint8_t keys[32] = {0x01};  // a key report with one key down
  LinkEvent k{};
  k.id = EVT_PANEL_KEYS;
  k.data = keys;
  k.length = sizeof keys;
  zeb::DeviceCallback(EVT_PANEL_KEYS)(k);
  QApplication::processEvents();

  EXPECT_EQ(QApplication::focusWidget(), &edit);
  EXPECT_EQ(edit.text(), "12");
  EXPECT_FLOAT_EQ(edit.GetValue(), 5.0f) << "a half-typed value was committed";
  EXPECT_FALSE(zeb::IsWindowInputBlocked(&window)) << "the report left the window blocked";
  EXPECT_TRUE(edit.isEnabled());
}

}  // namespace
