// Device commands as a user makes them: the main window in this process on the
// real X server, modal as the program runs it, the real link, a zeb-sim
// machine and a simulated custom device (UDP); the MISC page's media-server
// tab, the device setup dialog and the command editor driven with the X
// pointer and keyboard. What the device receives is read at the device.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/ini.h"
#include "core/system_context.h"
#include "devices/device_config_dlg.h"
#include "devices/device_ids.h"
#include "devices/device_cmd_cell.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_set_dlg.h"
#include "devices/media_server_dlg.h"
#include "devices/protocol/media_server_info.h"
#include "sim/device_endpoint.h"
#include "sim/media_server.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/x_pointer.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.21";

int StackIndex(const QWidget& w) { return zeb::test::StackIndex(w.winId()); }

class DeviceCommandsE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:21", 4, 4}}; }
  bool RunsModal() const override { return true; }

  void SetUp() override {
    ProgramByPointer::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    std::string err;
    ASSERT_TRUE(device.Start(&err)) << err;
    for (zeb::DeviceRecord& r : zeb::GetDeviceTable()) r = zeb::DeviceRecord{};
  }
  void TearDown() override {
    ProgramByPointer::TearDown();
    device.Stop();
    for (zeb::DeviceRecord& r : zeb::GetDeviceTable()) r = zeb::DeviceRecord{};
  }

  ZEB_MediaServerDlg& OpenMediaPage() {
    ShowPage(PAGE_MISC);
    ZEB_MiscDlg& misc = main->Misc();
    Click(&misc.Tab(MISC_TAB_MEDIA_SERVER));
    auto* page = dynamic_cast<ZEB_MediaServerDlg*>(misc.EmbeddedPage(MISC_TAB_MEDIA_SERVER));
    EXPECT_TRUE(page && Pump([&] { return page->isVisible(); }, 5000));
    Settle(300);
    return *page;
  }
  // Entry `row` of a drop list, opened and clicked with the pointer.
  void Choose(QComboBox* list, int row) {
    Click(list);
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(Pump([&] { return view->isVisible(); }, 5000));
    Settle(200);
    Click(view->viewport(), view->visualRect(list->model()->index(row, 0)).center());
    ASSERT_TRUE(Pump([&] { return !view->isVisible(); }, 5000));
    Settle(150);
  }
  // An edit clicked, emptied and typed into.
  void TypeInto(QWidget* edit, const QString& text) {
    Click(edit);
    ASSERT_TRUE(zeb::test::XKey(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(zeb::test::XKey(QStringLiteral("BackSpace")));
    if (!text.isEmpty()) {
      ASSERT_TRUE(zeb::test::XType(text));
    }
    Settle(150);
  }
  // The custom device added through the setup dialog; UDP connects at once.
  void AddCustomDevice(ZEB_MediaServerDlg& page) {
    Click(page.Button(ZEB_MediaServerDlg::IDC_ADD_DEVICE));
    ZEB_DeviceSetDlg* setup = page.SetupDialogIfMade();
    ASSERT_TRUE(setup && Pump([&] { return setup->isVisible(); }, 5000));
    Settle(300);
    Choose(setup->TypeList(), 1);
    Choose(setup->ProtocolList(), 1);
    TypeInto(setup->IpEdit(), QStringLiteral("127.0.0.2"));
    TypeInto(setup->NameEdit(), QStringLiteral("Lights"));
    TypeInto(setup->PortEdit(), QString::number(device.Port()));
    Click(setup->OkButton());
    ASSERT_TRUE(Pump([] { return zeb::GetDeviceTable()[0].active && zeb::GetDeviceTable()[0].connected; }, 5000));
    ASSERT_TRUE(Pump([&] { return !setup->isVisible(); }, 5000));
  }
  ZEB_DeviceCMDDlg* OpenAddCommand(ZEB_MediaServerDlg& page) {
    Click(page.Button(ZEB_MediaServerDlg::IDC_ADD_COMMAND));
    ZEB_DeviceCMDDlg* ed = page.CommandEditorIfMade();
    EXPECT_TRUE(ed && Pump([&] { return ed->isVisible(); }, 5000));
    Settle(300);
    return ed && ed->isVisible() ? ed : nullptr;
  }
  // What the device received since `from`, as the hex of each chunk.
  std::vector<std::string> DeviceLines(std::size_t from = 0) const {
    const auto all = device.LogLines();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
  }
  bool MessageShown(const QString& text) {
    return Pump([&] { return std::find(messages.begin(), messages.end(), text) != messages.end(); }, 5000);
  }

  zeb::sim::DeviceEndpoint device{zeb::sim::DeviceConfig{"127.0.0.2", 0, true}};
};

// Two lines typed with Enter between them go to the device as line 1, CR LF,
// line 2, CR LF; the program's close keeps the command in the device file and
// after a restart the same button sends the same bytes.
TEST_F(DeviceCommandsE2E, ATwoLineTextCommandIsSentWithCrLfAndTheSameAfterARestart) {
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg* page = &OpenMediaPage();
  AddCustomDevice(*page);
  if (HasFatalFailure()) return;
  ZEB_DeviceCMDDlg* edp = OpenAddCommand(*page);
  ASSERT_NE(edp, nullptr);
  ZEB_DeviceCMDDlg& ed = *edp;
  TypeInto(ed.NameEdit(), QStringLiteral("Scene"));
  Click(ed.CmdEdit());
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("LIGHT ON")));
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("Return")));
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("DIM 50")));
  Settle(200);
  Click(ed.OkButton());
  ASSERT_TRUE(Pump([&] { return page->CommandCell(0) != nullptr && !ed.isVisible(); }, 5000));
  const std::string want = "DEV 127.0.0.2 " "4C49474854204F4E" "0D0A" "44494D203530" "0D0A";
  Click(page->CommandCell(0)->SendButton());
  ASSERT_TRUE(Pump([&] { return !DeviceLines().empty(); }, 5000));
  EXPECT_EQ(DeviceLines(), std::vector<std::string>{want});

  // The close saves the device file; the restart opens it.
  const QString current = IniRead(run->Path() + QStringLiteral("/Info.ini"), QStringLiteral("DevCfgFile"),
                                   QStringLiteral("CfgFile"));
  ASSERT_FALSE(current.isEmpty());
  Close();
  QFile saved(current);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << current.toStdString();
  EXPECT_TRUE(saved.readAll().contains("DEVICECOMMAND0=LIGHT ON\r\nDEVICECOMMANDLINES0=LIGHT ON\\r\\nDIM 50\r\n"));
  saved.close();
  for (zeb::DeviceRecord& r : zeb::GetDeviceTable()) r = zeb::DeviceRecord{};
  Open();
  if (HasFatalFailure()) return;
  page = &OpenMediaPage();
  ASSERT_TRUE(Pump([&] { return page->CommandCell(0) != nullptr && zeb::GetDeviceTable()[0].connected; }, 5000));
  EXPECT_EQ(page->CommandCell(0)->CommandName(), QStringLiteral("Scene"));
  const std::size_t mark = device.LogLines().size();
  Click(page->CommandCell(0)->SendButton());
  ASSERT_TRUE(Pump([&] { return DeviceLines(mark).size() == 1; }, 5000));
  EXPECT_EQ(DeviceLines(mark), std::vector<std::string>{want});
}

// HEX data typed as text is refused by OK with the piece it cannot read; a
// change of type converts only what it can convert whole; a new command
// starts empty in TEXT.
TEST_F(DeviceCommandsE2E, HexThatIsNoHexIsRefusedAndTypeChangesLoseNothing) {
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg& page = OpenMediaPage();
  AddCustomDevice(page);
  if (HasFatalFailure()) return;
  ZEB_DeviceCMDDlg* edp = OpenAddCommand(page);
  ASSERT_NE(edp, nullptr);
  ZEB_DeviceCMDDlg& ed = *edp;
  Choose(ed.TypeList(), 1);
  Click(ed.CmdEdit());
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("41 P")));
  Click(ed.OkButton());
  EXPECT_TRUE(MessageShown(QStringLiteral("HEX data: piece 2, \"P\", is not a byte (00 to FF).")));
  Settle(300);
  EXPECT_TRUE(ed.isVisible()) << "the editor stays for the data to be mended";
  EXPECT_EQ(page.CommandCell(0), nullptr);
  // A space too many: the box names the text before it.
  TypeInto(ed.CmdEdit(), QStringLiteral("41  42"));
  Click(ed.OkButton());
  EXPECT_TRUE(MessageShown(QStringLiteral(
      "HEX data: two spaces in a row after \"41\" leave piece 2 empty. Remove one, or write 00 for a zero byte.")));
  Settle(300);
  EXPECT_EQ(page.CommandCell(0), nullptr);

  // Bytes that are a text with a line break show as TEXT and come back as they were.
  TypeInto(ed.CmdEdit(), QStringLiteral("4C 0D 0A 41"));
  Choose(ed.TypeList(), 0);
  EXPECT_EQ(ed.CmdText(), QStringLiteral("L\r\nA"));
  Choose(ed.TypeList(), 2);
  EXPECT_EQ(ed.CmdText(), QStringLiteral("76 13 10 65 "));
  Choose(ed.TypeList(), 1);
  EXPECT_EQ(ed.CmdText(), QStringLiteral("4C 0D 0A 41 "));
  // A zero byte has no place in a text: refused, the HEX stays.
  Click(ed.CmdEdit());
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("ctrl+End")));
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("00")));
  Choose(ed.TypeList(), 0);
  EXPECT_TRUE(MessageShown(QStringLiteral("The data cannot be shown as TEXT: byte 5 (00 in HEX) is not part of a text.")));
  Settle(300);
  EXPECT_EQ(ed.TypeList()->currentIndex(), 1);
  EXPECT_EQ(ed.CmdText(), QStringLiteral("4C 0D 0A 41 00"));
  Click(ed.OkButton());
  ASSERT_TRUE(Pump([&] { return page.CommandCell(0) != nullptr; }, 5000));
  Click(page.CommandCell(0)->SendButton());
  ASSERT_TRUE(Pump([&] { return !DeviceLines().empty(); }, 5000));
  EXPECT_EQ(DeviceLines(), std::vector<std::string>{"DEV 127.0.0.2 4C0D0A4100"});

  // Add Command again: TEXT, no name, no data.
  ZEB_DeviceCMDDlg* againp = OpenAddCommand(page);
  ASSERT_NE(againp, nullptr);
  ZEB_DeviceCMDDlg& again = *againp;
  EXPECT_EQ(again.TypeList()->currentIndex(), 0);
  EXPECT_EQ(again.CmdText(), QString());
  EXPECT_EQ(again.NameEdit()->text(), QString());
  Click(again.CloseButton());
}

// A media server's reply brings the page forward when it has fallen behind
// the main window, and the page's own pop-up the user worked in last comes in
// front of it again.
TEST_F(DeviceCommandsE2E, AServerReplyBringsThePageForward) {
#ifndef ZEB_HAVE_XTEST
  GTEST_SKIP() << "needs Xlib to read the window order";
#endif
  zeb::sim::MediaServer server{zeb::sim::MediaConfig{"127.0.0.4", 0, 3, 5, 2}};
  std::string err;
  ASSERT_TRUE(server.Start(&err)) << err;
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg& page = OpenMediaPage();
  zeb::DeviceRecord r;
  r.type = zeb::DEVICE_MEDIA_SERVER;
  r.protocol = zeb::DEVICE_TCP;
  r.name = QStringLiteral("Stage");
  zeb::SetDeviceIpText(r.ip, QStringLiteral("127.0.0.4"));
  r.port = server.Port();
  zeb::SendMessage(&page, UM_ADD_DEVICE, zeb::WPARAM(&r));
  ASSERT_TRUE(Pump([&] { return page.Core().Cache().Get(QStringLiteral("127.0.0.4")).has_value(); }, 8000));
  Settle(500);
  auto ask = [&] {
    const QString text = zeb::BuildMediaServerRequest(zeb::MSREQ_GET_ALL_INFO);
    const QString ip = QStringLiteral("127.0.0.4");
    zeb::SendMessage(&page, UM_SEND_SERVER_REQUEST, zeb::WPARAM(&text), zeb::LPARAM(&ip));
  };

  page.lower();
  ASSERT_TRUE(Pump([&] { return StackIndex(page) >= 0 && StackIndex(page) < StackIndex(*main); }, 5000));
  ask();
  ASSERT_TRUE(Pump([&] { return StackIndex(page) > StackIndex(*main); }, 5000)) << "the page stays behind";

  // The command editor was the last window the user worked in.
  ZEB_DeviceCMDDlg* edp = OpenAddCommand(page);
  ASSERT_NE(edp, nullptr);
  ZEB_DeviceCMDDlg& ed = *edp;
  Click(ed.NameEdit());
  ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == &ed; }, 5000));
  page.lower();
  ed.lower();
  ASSERT_TRUE(Pump([&] { return StackIndex(ed) < StackIndex(*main); }, 5000));
  ask();
  EXPECT_TRUE(Pump([&] { return StackIndex(ed) > StackIndex(page) && StackIndex(page) > StackIndex(*main); }, 5000));
  Click(ed.CloseButton());
  server.Stop();
}

// The media-server page stays open but only over its MISC page: a page chosen
// in the page bar is what the user then sees where the page was, and back on
// MISC the page and the editor left open on it show again, in front of the
// main window.
TEST_F(DeviceCommandsE2E, TheMediaServerPageGivesWayToThePageChosen) {
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg& page = OpenMediaPage();
  ZEB_DeviceCMDDlg* ed = OpenAddCommand(page);
  ASSERT_NE(ed, nullptr);
  // A spot of the page's body, clear of its buttons and of the editor.
  const QPoint spot = page.mapToGlobal(QPoint(page.width() * 3 / 4, page.height() - 20));
  QScreen* screen = QGuiApplication::primaryScreen();
  auto screenPatch = [&] { return screen->grabWindow(0, spot.x() - 20, spot.y() - 5, 40, 10).toImage(); };
  const QImage mediaPatch = screenPatch();
  ASSERT_EQ(zeb::test::TopWindowAt(spot), page.winId());

  for (int other : {PAGE_PRESETS, PAGE_LAYER, PAGE_PROJECT}) {
    SCOPED_TRACE(other);
    ShowPage(other);
    ASSERT_TRUE(Pump([&] { return !page.isVisible() && !ed->isVisible(); }, 5000)) << "the page still covers it";
    Settle(300);
    EXPECT_EQ(zeb::test::TopWindowAt(spot), main->winId()) << "the user does not see the page chosen";
    EXPECT_NE(screenPatch(), mediaPatch) << "the screen still shows the media-server page";
    zeb::test::SaveScreen(QStringLiteral("media_server_gives_way_%1.png").arg(other));
  }

  ShowPage(PAGE_MISC);
  ASSERT_TRUE(Pump([&] { return page.isVisible() && ed->isVisible(); }, 5000)) << "the page left open is gone";
  ASSERT_TRUE(Pump([&] { return StackIndex(page) > StackIndex(*main) && StackIndex(*ed) > StackIndex(*main); }, 5000));
  Settle(300);
  EXPECT_EQ(zeb::test::TopWindowAt(spot), page.winId());
  EXPECT_EQ(screenPatch(), mediaPatch);
  // Closed by its own close button, it stays closed across page changes.
  Click(ed->CloseButton());
  Click(page.CloseButton());
  ASSERT_TRUE(Pump([&] { return !page.isVisible(); }, 5000));
  ShowPage(PAGE_PRESETS);
  ShowPage(PAGE_MISC);
  Settle(300);
  EXPECT_FALSE(page.isVisible());
}

// A configuration saved under a name the folder cannot take as a file: the
// overwrite question, then "Save Configure File Failed"; nothing else changes.
TEST_F(DeviceCommandsE2E, ASaveThatCannotBeWrittenSaysSo) {
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg& page = OpenMediaPage();
  AddCustomDevice(page);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QDir().mkpath(ZEB_DeviceConfigDlg::Folder() + QStringLiteral("cfgB.ini")));
  Click(page.Button(ZEB_MediaServerDlg::IDC_CONFIG_FILES));
  ZEB_DeviceConfigDlg* cfg = page.ConfigDialogIfMade();
  ASSERT_TRUE(cfg && Pump([&] { return cfg->isVisible(); }, 5000));
  Settle(300);
  Click(cfg->Button(ZEB_DeviceConfigDlg::IDC_SAVE));
  TypeInto(cfg->NameEdit(), QStringLiteral("cfgB"));
  Click(cfg->Button(ZEB_DeviceConfigDlg::IDC_OK));
  EXPECT_TRUE(MessageShown(QStringLiteral("Save Configure File Failed")));
  EXPECT_NE(std::find(messages.begin(), messages.end(), QStringLiteral("The Configure File is Exist,Overwrite this file?")),
            messages.end());
  EXPECT_EQ(std::find(messages.begin(), messages.end(), QStringLiteral("Save Configure File Ok")), messages.end());
  EXPECT_TRUE(QFileInfo(ZEB_DeviceConfigDlg::Folder() + QStringLiteral("cfgB.ini")).isDir());
  Click(cfg->CloseButton());
}

}  // namespace
