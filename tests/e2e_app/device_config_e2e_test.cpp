// The device configuration panel of the media-server page, opened and used
// with the real pointer on the X server (no window manager): after the box of
// an import or an export is answered, the panel the user works in is still in
// front of the main window and of the media-server page (the end of the busy
// window lifts those), and the boxes name configuration files, not projects.
// A device file the program refuses to read is said on screen at start and
// is the same, byte for byte, after the user opened another file and closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/ini.h"
#include "devices/protocol/device_table.h"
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

QByteArray Sha(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

class DeviceConfigE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{"127.0.0.9", 8, "02:00:00:00:00:09", 4, 2}}; }
  void TearDown() override {
    qunsetenv("ZEB_DRIVES_DIR");
    answer.stop();
    clicking = false;
    ProgramByPointer::TearDown();
    for (zeb::DeviceRecord& r : zeb::GetDeviceTable()) r = zeb::DeviceRecord{};
  }
  // MISC, its Media Server tab and the configuration panel, opened by the
  // pointer; the panel is shown and exposed.
  void ShowPanel() {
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
  }
  // Boxes are answered here, by the pointer, once the screen shows them.
  void AnswerBoxesSeenOnScreen() {
    clicking = true;  // the fixture's own answering waits
    QObject::connect(&answer, &QTimer::timeout, [this] {
      if (ZEB_MessageDlg* box = zeb::test::BoxOnTop(); box && box != lastBox) {
        lastBox = box;
        seen.push_back(box->Text());
        zeb::test::XClick(&box->OkButton());
      }
    });
    answer.start(50);
  }

  QTimer answer;
  std::vector<QString> seen;  // the boxes' texts, as they were seen on screen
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

  ShowPanel();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg* media = main->Misc().GetMediaServerPage();
  ZEB_DeviceConfigDlg* panel = media->ConfigDialogIfMade();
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

// A device file the program refuses to read, as a user meets it: it is the
// current file at start (larger than a device file can be, narrow or
// UTF-16). The program says on screen which file was not read and why; the
// user opens another file from the panel's list; the program closes. The
// refused file is the same, byte for byte, afterwards, and the other file
// holds the devices.
TEST_F(DeviceConfigE2E, ARefusedFileIsSaidOnScreenAndIsTheSameAfterOpenAndClose) {
  const QString folder = run->Path() + QStringLiteral("/DEVConfigFile/");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString big = folder + QStringLiteral("big.ini"), other = folder + QStringLiteral("other.ini");
  const QString info = run->Path() + QStringLiteral("/Info.ini");
  QByteArray otherText =
      "[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICEIP=127.0.0.2\r\nDEVICENAME=Other\r\nDEVICEPORT=18813\r\nDEVICETYPE=1\r\n"
      "DEVICELOCALIP=127.0.0.1\r\nDEVICELOCALPORT=0\r\nDEVICEPROTOCOL=1\r\nDEVICECOMMANDNUM=0\r\n";
  for (int n = 1; n < 24; ++n) otherText += "[DEVICE" + QByteArray::number(n) + "]\r\nDEVICEACTIVE=0\r\n";
  struct Case {
    const char* name;
    QByteArray head;
    qint64 size;  // 4 MiB + 1 KiB past the bound of its kind
  } const cases[] = {
      {"narrow", "[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICENAME=Big\r\n", 16 * 1024 * 1024 + 4 * 1024 * 1024 + 1024},
      {"UTF-16", QByteArray("\xFF\xFE[\0D\0E\0V\0", 10), 32 * 1024 * 1024 + 2 + 4 * 1024 * 1024 + 1024},
  };
  AnswerBoxesSeenOnScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      QFile f(big);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.head);
      // Lines of a command's data, as a long table would hold them.
      QByteArray line(1022, 'A');
      line += "\r\n";
      for (qint64 left = c.size - c.head.size(); left > 0; left -= line.size())
        f.write(line.constData(), std::min<qint64>(left, line.size()));
    }
    {
      QFile f(other);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(otherText);
    }
    IniWrite(info, QStringLiteral("ConfigFileNum"), QStringLiteral("FileNum"), QStringLiteral("2"));
    IniWrite(info, QStringLiteral("COnfigFilePath"), QStringLiteral("FilePath0"), QStringLiteral("big"));
    IniWrite(info, QStringLiteral("COnfigFilePath"), QStringLiteral("FilePath1"), QStringLiteral("other"));
    IniWrite(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile"), big);
    const qint64 sizeBefore = QFileInfo(big).size();
    const QByteArray shaBefore = Sha(big);
    seen.clear();
    lastBox = nullptr;

    Open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump([&] { return !seen.empty(); }, 30000)) << "no box on screen";
    EXPECT_EQ(seen, std::vector<QString>{QStringLiteral(
                        "The device file \"big.ini\" was not read: it holds more than a device file can hold "
                        "(16777216 bytes as the program writes it).\nThe file is kept as it is. No device file is "
                        "current and the devices start empty; Save File keeps new devices under another name.")});

    // The panel, then the other file from its list, as a user opens it.
    ShowPanel();
    if (HasFatalFailure()) return;
    ZEB_MediaServerDlg* media = main->Misc().GetMediaServerPage();
    ZEB_DeviceConfigDlg* panel = media->ConfigDialogIfMade();
    EXPECT_EQ(media->Tile(0), nullptr) << "the page starts empty";
    EXPECT_EQ(panel->CurrentPath(), QString());
    QListWidget* list = panel->FileList();
    const QList<QListWidgetItem*> rows = list->findItems(QStringLiteral("other"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    Click(list->viewport(), list->visualItemRect(rows.front()).center());
    ASSERT_EQ(panel->Mode(), ZEB_DeviceConfigDlg::kOpen);
    Click(panel->Button(ZEB_DeviceConfigDlg::IDC_OK));
    ASSERT_TRUE(Pump([&] { return panel->CurrentPath() == other; }, 10000));
    EXPECT_EQ(zeb::GetDeviceTable()[0].name, QStringLiteral("Other"));
    EXPECT_NE(media->Tile(0), nullptr);
    EXPECT_EQ(seen.size(), 1u) << "no other box";

    Close();
    const qint64 sizeAfter = QFileInfo(big).size();
    std::printf("[ figures ] %s: refused file %lld bytes before start, %lld after start + open + close\n", c.name,
                static_cast<long long>(sizeBefore), static_cast<long long>(sizeAfter));
    EXPECT_EQ(sizeAfter, sizeBefore);
    EXPECT_EQ(Sha(big), shaBefore) << "the refused file was written over";
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("DEVICENAME=Other\r\n")) << "the close saves the file opened";
  }
}

}  // namespace
