// The device configuration panel of the media-server page, opened and used
// with the real pointer on the X server (no window manager): after the box of
// an import or an export is answered, the panel the user works in is still in
// front of the main window and of the media-server page (the end of the busy
// window lifts those), and the boxes name configuration files, not projects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <string>
#include <vector>

#include "devices/device_config_dlg.h"
#include "devices/media_server_dlg.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "ui/gdip_button.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

using zeb::test::StackIndex;

class DeviceConfigE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{"127.0.0.9", 8, "02:00:00:00:00:09", 4, 2}}; }
  void TearDown() override {
    qunsetenv("ZEB_DRIVES_DIR");
    ProgramByPointer::TearDown();
  }
};

TEST_F(DeviceConfigE2E, ThePanelStaysInFrontAfterItsImportAndExportBoxes) {
#ifndef ZEB_HAVE_XTEST
  GTEST_SKIP() << "needs Xlib to read the window order";
#endif
  QTemporaryDir drives;
  ASSERT_TRUE(QDir().mkpath(drives.path() + QStringLiteral("/USB1/DEVConfigFile")));
  {
    QFile f(drives.path() + QStringLiteral("/USB1/DEVConfigFile/stage.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
  }
  qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
  Open();
  if (HasFatalFailure()) return;

  ShowPage(PAGE_MISC);
  ZEB_MiscDlg& misc = main->Misc();
  Click(&misc.Tab(MISC_TAB_MEDIA_SERVER));
  ZEB_MediaServerDlg* media = misc.GetMediaServerPage();
  ASSERT_NE(media, nullptr);
  ASSERT_TRUE(Pump([&] { return media->isVisible(); }, 10000));
  Click(media->Button(ZEB_MediaServerDlg::IDC_CONFIG_FILES));
  ZEB_DeviceConfigDlg* panel = media->ConfigDialogIfMade();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Pump([&] { return panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed(); },
                   10000));
  Settle(300);
  ASSERT_GT(StackIndex(panel->winId()), StackIndex(main->winId())) << "the panel opens in front";

  struct Step {
    int button;
    const char* box;
  } steps[] = {{ZEB_DeviceConfigDlg::IDC_IMPORT, "Import Configure Files Completion"},
               {ZEB_DeviceConfigDlg::IDC_EXPORT, "Export Configure Files Completion"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.box);
    messages.clear();
    Click(panel->Button(s.button));
    // The box is answered by the pointer; then the busy window goes.
    ASSERT_TRUE(Pump([&] { return !messages.empty(); }, 20000));
    ASSERT_TRUE(Pump(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ZEB_MessageDlg*>(w) && w->isVisible()) return false;
          return !main->BusyWindow().isVisible() && main->isEnabled();
        },
        20000));
    Settle(500);  // the lifts reach the server
    EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(s.box)});
    EXPECT_TRUE(panel->isVisible());
    const int panelAt = StackIndex(panel->winId());
    EXPECT_GT(panelAt, StackIndex(main->winId())) << "the panel fell behind the main window";
    if (media->isWindow()) {
      EXPECT_GT(panelAt, StackIndex(media->winId())) << "the panel fell behind its page";
    }
  }
  EXPECT_TRUE(panel->Names().contains(QStringLiteral("stage")));
}

}  // namespace
