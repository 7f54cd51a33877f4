// The media-server page: the setup dialog's checks and its Enter rule, adding
// a device at the first free index (it inherits the commands left there),
// removing the selected device and all devices, loading a device file into
// tiles, and a port the link cannot take leaving the device not connected.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QDate>
#include <QLabel>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <unistd.h>

#include <map>

#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "devices/command_text.h"
#include "devices/device_cmd_cell.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_config_dlg.h"
#include "devices/device_ids.h"
#include "devices/protocol/media_frames.h"
#include "devices/device_set_dlg.h"
#include "devices/media_server_dlg.h"
#include "link/link.h"
#include "link/link_config.h"
#include "tests/devices/device_bytes_to.h"
#include "tests/support/box_answers.h"
#include "tests/support/widget_app.h"
#include "ui/font_size.h"
#include "ui/gdi_paint.h"
#include "ui/gdip_button.h"

namespace zeb::test {
namespace {

DeviceRecord Active(const char* ip, const char* name) {
  DeviceRecord r;
  r.active = true;
  SetDeviceIpText(r.ip, QString::fromLatin1(ip));
  r.name = QString::fromLatin1(name);
  return r;
}

TEST(DeviceSetup, AddressAndNameChecks) {
  DeviceTable t{};
  t[1] = Active("10.0.0.1", "Stage");
  t[4] = Active("10.0.0.2", "Desk");
  struct Case {
    const char* ip;
    const char* name;
    int report;
  } cases[] = {
      {"0.0.0.0", "New", 0},
      {"a.b.c.d", "New", 0},        // pieces of 1..3 characters, digits or not
      {"1.2.3.4.", "New", 0},       // a final dot passes
      {"192.168.1", "New", 271},    // "Device Ip is illegal"
      {"1234.1.1.1", "New", 271},
      {"10.0.0.1", "New", 293},     // the IP of an active device
      {"010.0.0.1", "New", 0},      // compared as text
      {"10.0.0.9", "Stage", 294},   // the name of an active device
      {"10.0.0.9", "stage", 0},     // case counts
      {"10.0.0.2", "Stage", 294},   // slot 1's name is met before slot 4's IP
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckNewDevice(t, QString::fromLatin1(c.ip), QString::fromLatin1(c.name)), c.report) << c.ip << " " << c.name;
  t[1].active = false;
  EXPECT_EQ(CheckNewDevice(t, QStringLiteral("10.0.0.1"), QStringLiteral("Stage")), 0) << "a free slot is not checked";

  EXPECT_EQ(IpTextAfterEnter(QStringLiteral("192")), QStringLiteral("192."));
  EXPECT_EQ(IpTextAfterEnter(QStringLiteral("10.0.0.1")), QStringLiteral("10.0.0.1"));
}

class DevicePage : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWidgetApp("test_devices");
    // The page opens its configuration file in the program folder.
    qputenv("ZEB_PROGRAM_DIR", folder_.path().toUtf8() + "/");
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
    page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
    ASSERT_TRUE(page_->Create());
  }
  void TearDown() override {
    page_.reset();
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
    qunsetenv("ZEB_PROGRAM_DIR");
    qunsetenv("ZEB_DRIVES_DIR");
  }
  // The configuration folder of a removable drive, made, with a trailing '/'.
  QString DriveConfigFolder() {
    const QString onDrive = drives_.path() + QStringLiteral("/USB1/DEVConfigFile/");
    QDir().mkpath(onDrive);
    qputenv("ZEB_DRIVES_DIR", drives_.path().toUtf8());
    return onDrive;
  }
  // Fills the setup dialog as a user would and presses OK.
  void AddThroughDialog(const char* ip, const char* name, int type = DEVICE_CUSTOM, int protocol = DEVICE_UDP,
                        const char* port = "18813") {
    ZEB_DeviceSetDlg* d = page_->SetupDialog();
    page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_DEVICE);
    ASSERT_TRUE(d->isVisible());
    d->OnTypeChosen(type);
    d->OnProtocolChosen(protocol);
    d->IpEdit()->setText(QString::fromLatin1(ip));
    d->NameEdit()->setText(QString::fromLatin1(name));
    d->PortEdit()->setText(QString::fromLatin1(port));
    d->OkButton()->click();
  }
  int TileCount() const {
    int n = 0;
    for (int i = 0; i < kDeviceCount; ++i) n += page_->Tile(i) != nullptr;
    return n;
  }
  QTemporaryDir folder_;
  QTemporaryDir drives_;
  std::unique_ptr<ZEB_MediaServerDlg> page_;
};

TEST_F(DevicePage, AddsAtTheFirstFreeIndexAndRemoves) {
  EXPECT_GE(page_->minimumWidth(), 1400);
  EXPECT_GE(page_->minimumHeight(), 850);
  EXPECT_EQ(page_->SetupDialog()->PortEdit()->text(), QStringLiteral("18813"));
  // Enter in the IP edit adds a dot to a partial address only, and the dialog stays.
  QLineEdit* ipEdit = page_->SetupDialog()->IpEdit();
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_DEVICE);
  ipEdit->setText(QStringLiteral("192"));
  QTest::keyClick(ipEdit, Qt::Key_Return);
  EXPECT_EQ(ipEdit->text(), QStringLiteral("192."));
  ipEdit->setText(QStringLiteral("10.0.0.1"));
  QTest::keyClick(ipEdit, Qt::Key_Return);
  EXPECT_EQ(ipEdit->text(), QStringLiteral("10.0.0.1"));
  EXPECT_TRUE(page_->SetupDialog()->isVisible());

  BoxAnswers boxes;
  AddThroughDialog("127.0.0.2", "Dev A");
  AddThroughDialog("127.0.0.3", "Dev B");
  AddThroughDialog("127.0.0.4", "Dev C");
  ASSERT_EQ(TileCount(), 3);
  EXPECT_STREQ(GetDeviceTable()[1].ip, "127.0.0.3");
  EXPECT_EQ(GetDeviceTable()[1].port, 18813);
  EXPECT_EQ(GetDeviceTable()[1].protocol, DEVICE_UDP);

  // The same IP again: reported, the IP edit reset, nothing added.
  AddThroughDialog("127.0.0.3", "Dev D");
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 2000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Have The Same IP Address As The External Device"));
  EXPECT_EQ(page_->SetupDialog()->IpEdit()->text(), QStringLiteral("0.0.0.0"));
  EXPECT_EQ(TileCount(), 3);

  // "Del Device" without a selection does nothing; with one it frees that slot,
  // whose commands the next device takes over.
  GetDeviceTable()[1].commands.emplace(7, DeviceCommand{QStringLiteral("ab"), QStringLiteral("Go")});
  page_->OnButton(ZEB_MediaServerDlg::IDC_DEL_DEVICE);
  EXPECT_EQ(TileCount(), 3);
  page_->SelectDevice(1);
  page_->Button(ZEB_MediaServerDlg::IDC_DEL_DEVICE)->click();
  EXPECT_EQ(page_->Tile(1), nullptr);
  EXPECT_FALSE(GetDeviceTable()[1].active);
  AddThroughDialog("127.0.0.9", "Dev E");
  ASSERT_NE(page_->Tile(1), nullptr);
  EXPECT_STREQ(GetDeviceTable()[1].ip, "127.0.0.9");
  EXPECT_EQ(GetDeviceTable()[1].commands.count(7), 1u);

  page_->Button(ZEB_MediaServerDlg::IDC_DEL_ALL_DEVICES)->click();
  EXPECT_EQ(TileCount(), 0);
  for (const DeviceRecord& r : GetDeviceTable()) EXPECT_FALSE(r.active);
}

TEST_F(DevicePage, LoadingAFileRebuildsTheTiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cfgA.ini"));
  DeviceTable t{};
  t[0] = Active("127.0.0.2", "A");
  t[5] = Active("127.0.0.5", "B");
  CommandCellSlots cells;
  cells.fill(-1);
  ASSERT_TRUE(SaveDeviceFile(path, t, cells));
  EXPECT_EQ(SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_LOAD, LPARAM(&path)), 1);
  EXPECT_NE(page_->Tile(0), nullptr);
  EXPECT_NE(page_->Tile(5), nullptr);
  EXPECT_EQ(TileCount(), 2);
  EXPECT_EQ(GetDeviceTable()[5].name, QStringLiteral("B"));
  const QString bad = dir.filePath(QStringLiteral("nowhere/x.ini"));
  EXPECT_EQ(SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_SAVE, LPARAM(&bad)), 0) << "a failed save is reported";
  SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_CLEAR, 0);
  EXPECT_EQ(TileCount(), 0);
}

// A port the link would cut to 16 bits leaves the device not connected; the
// same device on a port it can take connects (UDP connects at once).
TEST_F(DevicePage, APortAbove65535IsNeverOpened) {
  link::SetBasePort(std::uint16_t(20000 + getpid() % 20000));
  LinkStart();
  AddThroughDialog("127.0.0.2", "Big", DEVICE_CUSTOM, DEVICE_UDP, "99999");
  AddThroughDialog("127.0.0.3", "Fine", DEVICE_CUSTOM, DEVICE_UDP, "18813");
  page_->Core().AdoptTable();  // connect both now (the open timer connects only the last one added)
  const bool fine = WaitFor([] { return GetDeviceTable()[1].connected; }, 3000);
  EXPECT_TRUE(fine);
  EXPECT_FALSE(GetDeviceTable()[0].connected);
  EXPECT_EQ(GetDeviceTable()[0].port, 99999);
  page_->Button(ZEB_MediaServerDlg::IDC_DEL_ALL_DEVICES)->click();
  LinkClose();
  link::SetBasePort(0);
}

// The command editor and the command pane as a user drives them: a media
// server's request built from a command and a value, read back for editing,
// Enter in the data, paging by key (which sends), and deleting in Edit Mode.
TEST_F(DevicePage, CommandsAreMadeEditedPagedAndDeleted) {
  std::vector<std::string> sent;
  DeviceBytesTo to([&](const std::uint8_t* d, std::uint32_t n, const char*) { sent.emplace_back(d, d + n); });
  AddThroughDialog("127.0.0.2", "Stage", DEVICE_MEDIA_SERVER, DEVICE_TCP);
  AddThroughDialog("127.0.0.3", "Desk", DEVICE_CUSTOM, DEVICE_UDP);
  ZEB_DeviceCMDDlg* ed = page_->CommandEditor();
  ASSERT_EQ(ed->DeviceList()->count(), 2);
  EXPECT_EQ(ed->NameEdit()->text(), QStringLiteral("PLAYING"));
  EXPECT_EQ(ed->CmdEdit()->toPlainText(), CommandDataText(0, 1));

  // Stage: "Layer Stop" of layer 2, preset 12 and TAKE.
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_DEVICE_LIST, 0);
  EXPECT_TRUE(ed->CommandList()->isVisibleTo(ed));
  ed->ValueEdit()->setText(QStringLiteral("2"));
  ed->OnNumEditCommit(ZEB_DeviceCMDDlg::IDC_VALUE);
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_COMMAND_LIST, 5);
  ed->PresetEdit()->setText(QStringLiteral("12"));
  QTest::mouseClick(ed->LoadPresetToggle(), Qt::LeftButton);
  QTest::mouseClick(ed->TakeToggle(), Qt::LeftButton);
  EXPECT_EQ(ed->NameEdit()->text(), QStringLiteral("Layer 2  STOP + LD  12  +  Take"));
  ed->OkButton()->click();
  ASSERT_NE(page_->CommandCell(0), nullptr);
  const DeviceCommand& stop = GetDeviceTable()[0].commands.at(0);
  EXPECT_EQ(stop.data, CommandDataText(5, 2));
  EXPECT_EQ(stop.flags, 3);
  EXPECT_EQ(stop.preset, 12);

  // Desk: a custom TEXT command; Enter in the data puts CR LF at the caret.
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_DEVICE_LIST, 1);
  EXPECT_FALSE(ed->CommandList()->isVisibleTo(ed)) << "custom devices have no command list";
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_COMMAND_LIST, 7);
  EXPECT_TRUE(ed->CmdEdit()->toPlainText().isEmpty());
  ed->CmdEdit()->setPlainText(QStringLiteral("ab"));
  QTextCursor cur = ed->CmdEdit()->textCursor();
  cur.setPosition(1);
  ed->CmdEdit()->setTextCursor(cur);
  QTest::keyClick(ed->CmdEdit(), Qt::Key_Return);
  EXPECT_EQ(ed->CmdEdit()->blockCount(), 2) << "one line break in the edit";
  EXPECT_EQ(ed->CmdText(), QStringLiteral("a\r\nb"));
  ed->OkButton()->click();
  ASSERT_NE(page_->CommandCell(1), nullptr);
  EXPECT_EQ(GetDeviceTable()[1].commands.at(1).data, QStringLiteral("a\r\nb"));
  GetDeviceTable()[1].commands.at(1).data = QStringLiteral("ab");

  // Editing command 0 reads its request back into the lists.
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_COMMAND_LIST, 0);
  ed->ValueEdit()->setText(QStringLiteral("9"));
  const Rect cell0 = page_->Grid().At(0).rect;
  QTest::mouseClick(page_.get(), Qt::LeftButton, {}, QPoint(cell0.left + 4, cell0.top + 4));
  EXPECT_EQ(page_->Grid().FirstSelected(), 0);
  page_->OnButton(ZEB_MediaServerDlg::IDC_EDIT_COMMAND);
  EXPECT_EQ(ed->Slot(), 0);
  EXPECT_EQ(ed->CommandList()->currentData().toInt(), 5);
  EXPECT_EQ(ed->ValueEdit()->text(), QStringLiteral("2"));
  EXPECT_EQ(ed->NameEdit()->text(), stop.name);

  // Page Down from command 0 selects and sends command 1 (the custom device's "ab" CR LF).
  sent.clear();
  QTest::keyClick(page_.get(), Qt::Key_PageDown);
  EXPECT_EQ(page_->Grid().FirstSelected(), 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"ab\r\n"}));
  // At the end of page 1, with nothing on page 2: no page change, nothing sent.
  sent.clear();
  QTest::keyClick(page_.get(), Qt::Key_PageDown);
  EXPECT_EQ(page_->Grid().CurrentPage(), 0);
  EXPECT_TRUE(sent.empty());

  // Edit Mode shows the delete buttons; deleting removes the command from every map.
  QTest::mouseClick(page_->Button(ZEB_MediaServerDlg::IDC_EDIT_MODE), Qt::LeftButton);
  EXPECT_TRUE(page_->EditMode());
  EXPECT_TRUE(page_->CommandCell(0)->DeleteButton()->isVisibleTo(page_.get()));
  EXPECT_FALSE(page_->CommandCell(0)->SendButton()->isVisibleTo(page_.get()));
  GetDeviceTable()[1].commands[0] = DeviceCommand{};
  page_->Button(ZEB_MediaServerDlg::IDC_DELETE_FIRST + 0)->click();
  EXPECT_EQ(page_->CommandCell(0), nullptr);
  EXPECT_EQ(GetDeviceTable()[0].commands.count(0), 0u);
  EXPECT_EQ(GetDeviceTable()[1].commands.count(0), 0u);
}

// Export copies the configuration folder to the first removable drive; import
// copies a drive's folder back and lists what it holds, links left out.
TEST_F(DevicePage, ConfigurationsGoToAndComeFromTheFirstDrive) {
  QTemporaryDir drives;
  QDir(drives.path()).mkpath(QStringLiteral("USB1"));
  qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  ASSERT_EQ(cfg->Names().size(), 1);
  const QString dated = cfg->Names().front();
  BoxAnswers boxes;
  cfg->Button(ZEB_DeviceConfigDlg::IDC_EXPORT)->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Export Configure Files Completion"));
  const QString onDrive = drives.path() + QStringLiteral("/USB1/DEVConfigFile/");
  EXPECT_TRUE(QFileInfo::exists(onDrive + dated + QStringLiteral(".ini")));

  QDir().mkpath(onDrive + QStringLiteral("sub"));
  auto put = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
  };
  put(onDrive + QStringLiteral("x.ini.bak"));
  put(onDrive + QStringLiteral("sub/y.ini"));
  put(folder_.path() + QStringLiteral("/secret.txt"));
  ASSERT_TRUE(QFile::link(folder_.path() + QStringLiteral("/secret.txt"), onDrive + QStringLiteral("link.ini")));
  boxes.texts.clear();
  cfg->Button(ZEB_DeviceConfigDlg::IDC_IMPORT)->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Import Configure Files Completion"));
  QStringList names = cfg->Names();
  names.sort();
  QStringList want{dated, QStringLiteral("x"), QStringLiteral("y")};
  want.sort();
  EXPECT_EQ(names, want);
  EXPECT_FALSE(QFileInfo(ZEB_DeviceConfigDlg::Folder() + QStringLiteral("link.ini")).exists());
  EXPECT_EQ(cfg->FileList()->count(), 3);

  // A drive without the folder: the box says so in the panel's own words.
  QDir(onDrive).removeRecursively();
  boxes.texts.clear();
  cfg->Button(ZEB_DeviceConfigDlg::IDC_IMPORT)->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("No Configure Files"));
  qunsetenv("ZEB_DRIVES_DIR");
}

// The command editor's data: HEX or DEC that is not bytes is refused by OK
// with its first bad piece and the editor stays; a change of type converts
// without loss or says why and keeps the data; a new command and another
// device start afresh, in TEXT.
TEST_F(DevicePage, TheCommandEditorRefusesWhatItCannotSendAsShown) {
  AddThroughDialog("127.0.0.2", "Lights", DEVICE_CUSTOM, DEVICE_UDP);
  AddThroughDialog("127.0.0.3", "Stage", DEVICE_MEDIA_SERVER, DEVICE_TCP);
  ZEB_DeviceCMDDlg* ed = page_->CommandEditor();
  BoxAnswers boxes;
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  ASSERT_EQ(ed->DeviceList()->currentText(), QStringLiteral("Lights"));
  struct Refused {
    int type;
    const char* data;
    const char* message;
  } refused[] = {
      {1, "P", "HEX data: piece 1, \"P\", is not a byte (00 to FF)."},
      // A space too many names the text before it; the sender would make it a 00 byte.
      {1, "41  42", "HEX data: two spaces in a row after \"41\" leave piece 2 empty. Remove one, or write 00 for a zero byte."},
      {2, "65 66   67", "DEC data: two spaces in a row after \"66\" leave piece 3 empty. Remove one, or write 0 for a zero byte."},
      {1, " 41", "HEX data begins with a space. Remove it, or write 00 for a zero byte."},
      {1, "41\r\n1FF", "HEX data: piece 2, \"1FF\", is not a byte (00 to FF)."},
      {2, "65 256", "DEC data: piece 2, \"256\", is not a byte (0 to 255)."},
      {2, "-1", "DEC data: piece 1, \"-1\", is not a byte (0 to 255)."},
  };
  for (const Refused& r : refused) {
    ed->CmdEdit()->clear();
    ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, r.type);
    ed->CmdEdit()->setPlainText(QString::fromLatin1(r.data));
    boxes.texts.clear();
    ed->ShowPanel(true);
    ed->OkButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 2000)) << r.data;
    EXPECT_EQ(boxes.texts.back(), QString::fromLatin1(r.message));
    EXPECT_TRUE(ed->isVisible());
    EXPECT_TRUE(GetDeviceTable()[0].commands.empty());
  }

  // Type changes: each way, and the refusals that keep the data and its type.
  struct Change {
    int from;
    const char* data;
    int to;
    const char* result;   // null: refused
    const char* message;  // the refusal
  } changes[] = {
      {1, "4C 0D 0A 41", 0, "L\r\nA", nullptr},
      {0, "L\r\nA", 2, "76 13 10 65 ", nullptr},
      {2, "76 13\r\n10 65", 1, "4C 0D 0A 41 ", nullptr},
      {0, "\xC3\xA9", 1, "C3 A9 ", nullptr},  // the UTF-8 bytes a TEXT sends
      {1, "C3 A9", 0, "\xC3\xA9", nullptr},
      {1, "41 00", 0, nullptr, "The data cannot be shown as TEXT: byte 2 (00 in HEX) is not part of a text."},
      {1, "41 0A", 0, nullptr, "The data cannot be shown as TEXT: byte 2 (0A in HEX) is not part of a text."},
      {2, "13", 0, nullptr, "The data cannot be shown as TEXT: byte 1 (0D in HEX) is not part of a text."},
      {1, "E9", 0, nullptr, "The data cannot be shown as TEXT: byte 1 (E9 in HEX) is not part of a text."},
      {1, "0G", 2, nullptr, "HEX data: piece 1, \"0G\", is not a byte (00 to FF)."},
  };
  for (const Change& c : changes) {
    ed->CmdEdit()->clear();
    ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, c.from);
    const QString data = QString::fromUtf8(c.data);
    ed->CmdEdit()->setPlainText(data);
    boxes.texts.clear();
    ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, c.to);
    if (c.result) {
      EXPECT_EQ(ed->CmdText(), QString::fromUtf8(c.result)) << c.data;
      EXPECT_EQ(ed->CurrentDataType(), c.to);
      EXPECT_TRUE(boxes.texts.empty());
    } else {
      ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 2000)) << c.data;
      EXPECT_EQ(boxes.texts.back(), QString::fromLatin1(c.message));
      EXPECT_EQ(ed->CmdText(), data);
      EXPECT_EQ(ed->CurrentDataType(), c.from);
      EXPECT_EQ(ed->TypeList()->currentIndex(), c.from);
    }
  }

  // Good HEX over lines is stored as typed.
  ed->CmdEdit()->clear();
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, 1);
  ed->CmdEdit()->setPlainText(QStringLiteral("01 ff\r\n7"));
  ed->NameEdit()->setText(QStringLiteral("Hex"));
  ed->OkButton()->click();
  ASSERT_EQ(GetDeviceTable()[0].commands.count(0), 1u);
  EXPECT_EQ(GetDeviceTable()[0].commands.at(0).data, QStringLiteral("01 ff\r\n7"));
  EXPECT_EQ(GetDeviceTable()[0].commands.at(0).dataType, 1);

  // A new command: TEXT, no name, no data, no TAKE.
  QTest::mouseClick(ed->TakeToggle(), Qt::LeftButton);
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  EXPECT_EQ(ed->TypeList()->currentIndex(), 0);
  EXPECT_EQ(ed->CurrentDataType(), 0);
  EXPECT_EQ(ed->NameEdit()->text(), QString());
  EXPECT_EQ(ed->CmdText(), QString());
  EXPECT_FALSE(ed->TakeToggle()->IsChecked());
  // Another device: the media server's request; back: nothing of it stays.
  ed->CmdEdit()->setPlainText(QStringLiteral("custom data"));
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, 1);
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_DEVICE_LIST, 1);
  EXPECT_EQ(ed->CmdText(), CommandDataText(0, 1));
  EXPECT_EQ(ed->NameEdit()->text(), QStringLiteral("PLAYING"));
  EXPECT_EQ(ed->TypeList()->currentIndex(), 0);
  ed->ValueEdit()->setText(QStringLiteral("4"));
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_COMMAND_LIST, 6);
  ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_DEVICE_LIST, 0);
  EXPECT_EQ(ed->CmdText(), QString());
  EXPECT_EQ(ed->NameEdit()->text(), QString());
  EXPECT_EQ(ed->ValueEdit()->text(), QStringLiteral("1"));
  EXPECT_EQ(ed->CommandList()->currentIndex(), 0);
}

// A device name longer than the Device list's field ends in "..." before the
// arrow: no letter runs into the columns next to it.
TEST_F(DevicePage, TheDeviceListShowsItsNameClearOfTheArrow) {
  AddThroughDialog("127.0.0.2", "Hall HHHHHHHHHHHHHHHHHHHH");
  QComboBox* list = page_->CommandEditor()->DeviceList();
  ASSERT_EQ(list->currentText(), QStringLiteral("Hall HHHHHHHHHHHHHHHHHHHH"));
  const QImage img = list->grab().toImage();
  // The list's text field, as the style lays it out for a list like it.
  struct Probe : QComboBox {
    using QComboBox::QComboBox;
    using QComboBox::initStyleOption;
  } probe(list->parentWidget());
  probe.setGeometry(list->geometry());
  probe.addItem(list->currentText());
  QStyleOptionComboBox opt;
  probe.initStyleOption(&opt);
  const QRect field = probe.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &probe);
  auto letterPixels = [&](int x0, int x1) {
    int n = 0;
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = std::max(0, x0); x <= x1 && x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 90 && c.green() > 90 && c.blue() > 90;
      }
    return n;
  };
  EXPECT_GT(letterPixels(field.left(), field.right()), 30) << "the name shows";
  EXPECT_EQ(letterPixels(field.right() - 5, field.right()), 0) << "a letter runs up to the arrow";
}

// The device setup, the command editor and the configuration files share one
// dark style: an entry field is dark inside its amber frame in each of them.
TEST_F(DevicePage, TheDeviceDialogsShowOneDarkStyle) {
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_DEVICE);
  page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  page_->OnButton(ZEB_MediaServerDlg::IDC_CONFIG_FILES);
  const struct {
    const char* dialog;
    QWidget* window;
    QLineEdit* field;
  } shown[] = {{"device setup", page_->SetupDialog(), page_->SetupDialog()->IpEdit()},
               {"command editor", page_->CommandEditor(), page_->CommandEditor()->NameEdit()},
               {"configuration files", page_->ConfigDialog(), page_->ConfigDialog()->NameEdit()}};
  auto near = [](QColor c, QRgb want) {
    return std::abs(c.red() - qRed(want)) < 24 && std::abs(c.green() - qGreen(want)) < 24 &&
           std::abs(c.blue() - qBlue(want)) < 24;
  };
  for (const auto& d : shown) {
    SCOPED_TRACE(d.dialog);
    ASSERT_TRUE(d.window->isVisible());
    const QImage img = d.field->grab().toImage();
    ASSERT_GT(img.height(), 8);
    const int y = img.height() / 2;
    EXPECT_TRUE(near(img.pixelColor(0, y), 0xEF9C00)) << "frame " << img.pixelColor(0, y).name().toStdString();
    EXPECT_TRUE(near(img.pixelColor(3, 3), 0x101010)) << "inside " << img.pixelColor(3, 3).name().toStdString();
  }
}

// Opening another device file remakes every tile as adding its device makes
// it: a media server's tile has the auto-inquire toggle and "Scenes", a custom
// device's has neither; the toggles start off and so does the polling.
TEST_F(DevicePage, ADeviceFileMakesEveryTileAfresh) {
  QTemporaryDir dir;
  const QString server = dir.filePath(QStringLiteral("server.ini")), custom = dir.filePath(QStringLiteral("custom.ini"));
  DeviceTable t{};
  t[0] = Active("127.0.0.2", "Stage");
  t[0].type = DEVICE_MEDIA_SERVER;
  CommandCellSlots cells;
  cells.fill(-1);
  ASSERT_TRUE(SaveDeviceFile(server, t, cells));
  t[0] = Active("127.0.0.3", "Lights");
  t[0].type = DEVICE_CUSTOM;
  t[0].protocol = DEVICE_UDP;
  ASSERT_TRUE(SaveDeviceFile(custom, t, cells));

  std::vector<std::string> sent;
  DeviceBytesTo to([&](const std::uint8_t* d, std::uint32_t n, const char*) { sent.emplace_back(d, d + n); });
  const unsigned period = MediaServerCore::PollPeriodMs();
  MediaServerCore::PollPeriodMs() = 100;
  auto polls = [&] {
    int n = 0;
    for (const std::string& f : sent) n += f.find("GetCurrentInfo") != std::string::npos;
    return n;
  };

  ASSERT_EQ(SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_LOAD, LPARAM(&server)), 1);
  CGdipButton* toggle = page_->TileInquireToggle(0);
  ASSERT_NE(toggle, nullptr);
  EXPECT_NE(page_->TileScenesButton(0), nullptr);
  GetDeviceTable()[0].connected = true;
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(page_->Core().Polling(0));
  EXPECT_TRUE(WaitFor([&] { return polls() >= 2; }, 3000)) << "the switched-on toggle polls";

  ASSERT_EQ(SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_LOAD, LPARAM(&custom)), 1);
  ASSERT_NE(page_->Tile(0), nullptr);
  EXPECT_EQ(page_->TileInquireToggle(0), nullptr) << "a custom device has no auto-inquire toggle";
  EXPECT_EQ(page_->TileScenesButton(0), nullptr);
  EXPECT_FALSE(page_->Core().Polling(0));

  ASSERT_EQ(SendMessage(page_.get(), UM_DEVICE_FILE, DEVFILE_LOAD, LPARAM(&server)), 1);
  ASSERT_NE(page_->TileInquireToggle(0), nullptr);
  EXPECT_FALSE(page_->TileInquireToggle(0)->IsChecked());
  EXPECT_NE(page_->TileScenesButton(0), nullptr);
  EXPECT_FALSE(page_->Core().Polling(0));
  GetDeviceTable()[0].connected = true;
  const int before = polls();
  WaitFor([] { return false; }, 500);
  EXPECT_EQ(polls(), before) << "a toggle that shows off does not poll";

  MediaServerCore::PollPeriodMs() = period;
}

// What a user reads on the page: the buttons' captions in the dialog's child
// font (as large as the tiles' texts, not the toolkit's small default), a long
// device name ending inside its header band, and "Auto Inquire Data:" ending
// before its toggle.
TEST_F(DevicePage, CaptionsAndTileTextsAreReadableAndStayInTheirPlaces) {
  // The page as a 1920-pixel screen shows it (its fonts follow the first monitor).
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  page_.reset();
  page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
  ASSERT_TRUE(page_->Create());
  qunsetenv("ZEB_MONITORS");
  AddThroughDialog("10.0.0.7", "Main Stage Media Server Left Wing", DEVICE_MEDIA_SERVER, DEVICE_TCP);
  QWidget* tile = page_->Tile(0);
  ASSERT_NE(tile, nullptr);
  page_->resize(ZEB_MediaServerDlg::kMinWidth, ZEB_MediaServerDlg::kMinHeight);
  page_->show();
  QCoreApplication::processEvents();
  const QImage pageShot = page_->grab().toImage();
  pageShot.save(QStringLiteral(ZEB_BIN_DIR "/../gallery/devices_media_server_page.png"));
  // Caption ink height: rows with light or orange pixels in the middle of the button.
  auto inkRows = [](const QImage& img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = img.width() / 5; x < img.width() * 4 / 5; ++x) {
        const QRgb c = img.pixel(x, y);
        if (qRed(c) > 180 && qGreen(c) > 120 && qRed(c) - qBlue(c) > 100) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    return top < 0 ? 0 : bottom - top + 1;
  };
  for (int id : {int(ZEB_MediaServerDlg::IDC_ADD_COMMAND), int(ZEB_MediaServerDlg::IDC_EDIT_MODE),
                 int(ZEB_MediaServerDlg::IDC_PAGE_FIRST)}) {
    CGdipButton* b = page_->Button(id);
    ASSERT_NE(b, nullptr) << id;
    // "A", "d", "E", "P" reach the cap height: 20-pixel cells draw them 13 or more rows high.
    EXPECT_GE(inkRows(b->grab().toImage()), 13) << b->text().toStdString();
  }
  const QImage img = tile->grab().toImage();
  const DeviceTileGeometry g = ComputeDeviceTileGeometry(Rect{0, 0, tile->width(), tile->height()});
  auto lightColumns = [&](const Rect& r, int* first, int* last) {
    *first = -1, *last = -1;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y)
        if (qGray(img.pixel(x, y)) > 150) {
          if (*first < 0) *first = x;
          *last = x;
          break;
        }
  };
  int first = 0, last = 0;
  lightColumns(g.header, &first, &last);
  ASSERT_GE(first, 0);
  EXPECT_GT(first, g.header.left + 1) << "the name runs past its header band";
  EXPECT_LT(last, g.header.right - 2) << "the name runs past its header band";
  // The orange line texts: the last line is "Auto Inquire Data:".
  const Rect lineBox = g.lines[4];
  int inkRight = -1;
  const QList<CGdipButton*> buttons = tile->findChildren<CGdipButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  int toggleLeft = tile->width();
  for (CGdipButton* b : buttons) toggleLeft = std::min(toggleLeft, b->x());
  inkRight = -1;  // the buttons' own captions are not the line's text
  for (int x = lineBox.left; x < toggleLeft; ++x)
    for (int y = lineBox.top; y < std::min(lineBox.bottom, tile->height()); ++y) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 180 && qBlue(c) < 60 && qGreen(c) > 100 && qGreen(c) < 200) inkRight = std::max(inkRight, x);
    }
  ASSERT_GE(inkRight, 0) << "no line text";
  EXPECT_LT(inkRight, toggleLeft - 2) << "the line text runs into the toggle";
  // "Auto Inquire Data:" is too wide for the room left of the toggle: it is not
  // cut but wraps into the empty line above, whose band then carries ink.
  const int room = toggleLeft - 6 - lineBox.left;
  ASSERT_GT(QFontMetrics(gdi::ArialBold(16)).horizontalAdvance(QStringLiteral("Auto Inquire Data:")), room)
      << "the tile is wide enough: this check shows nothing";
  bool upperInk = false;
  for (int x = lineBox.left; x < toggleLeft && !upperInk; ++x)
    for (int y = g.lines[3].top + 2; y < g.lines[3].bottom - 2 && !upperInk; ++y) {
      const QRgb c = img.pixel(x, y);
      upperInk = qRed(c) > 180 && qBlue(c) < 60 && qGreen(c) > 100 && qGreen(c) < 200;
    }
  EXPECT_TRUE(upperInk) << "the toggle's label is cut to one line";
}

// The device dialogs draw every label in the dialog's child font: a 20-pixel
// cell on a 1920-pixel screen, its capitals 13 or more rows high.
TEST_F(DevicePage, TheDeviceDialogsDrawTheirLabelsInTheChildFont) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  page_.reset();
  page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
  ASSERT_TRUE(page_->Create());
  ZEB_DeviceSetDlg* setup = page_->SetupDialog();
  ZEB_DeviceCMDDlg* editor = page_->CommandEditor();
  qunsetenv("ZEB_MONITORS");
  auto inkRows = [](const QImage& img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) > 150) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    return top < 0 ? 0 : bottom - top + 1;
  };
  for (MBaseDialog* d : std::initializer_list<MBaseDialog*>{setup, editor}) {
    d->show();
    QCoreApplication::processEvents();
    const QList<QLabel*> labels = d->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* l : labels) {
      EXPECT_EQ(l->font().pixelSize(), PixelSizeForCellHeight(20)) << l->text().toStdString();
      if (l->text() == QStringLiteral("Device:")) {
        EXPECT_GE(inkRows(l->grab().toImage()), 13);
      }
    }
    d->grab().save(QStringLiteral(ZEB_BIN_DIR "/../gallery/devices_%1.png").arg(d == setup ? "setup" : "command_editor"));
    d->hide();
  }
}

// A name Info.ini refuses (a line break in a file name on the drive) is neither
// listed nor counted, so the next start shows no empty row; the names around
// it keep their rows.
TEST_F(DevicePage, ANameInfoIniRefusesIsNotCounted) {
  QTemporaryDir drives;
  const QString onDrive = drives.path() + QStringLiteral("/USB1/DEVConfigFile/");
  QDir().mkpath(onDrive);
  for (const char* name : {"alpha.ini", "bad\nname.ini", "omega.ini"}) {
    QFile f(onDrive + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    f.write("\xFF\xFE", 2);
  }
  qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  BoxAnswers boxes;
  cfg->RunImport();
  qunsetenv("ZEB_DRIVES_DIR");
  QStringList names = cfg->Names();
  names.sort();
  const QString dated = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  QStringList want{QStringLiteral("alpha"), QStringLiteral("omega"), dated};
  want.sort();
  EXPECT_EQ(names, want);
  const QString info = folder_.path() + QStringLiteral("/Info.ini");
  EXPECT_EQ(IniRead(info, QStringLiteral("ConfigFileNum"), QStringLiteral("FileNum")), QStringLiteral("3"));

  // The next start: as many rows as names, none empty.
  page_.reset();
  page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
  ASSERT_TRUE(page_->Create());
  ZEB_DeviceConfigDlg* again = page_->ConfigDialog();
  ASSERT_EQ(again->FileList()->count(), 3);
  for (int r = 0; r < again->FileList()->count(); ++r) EXPECT_FALSE(again->FileList()->item(r)->text().isEmpty()) << r;

  // A count written by an older program above its names: the empty rows go.
  IniWrite(info, QStringLiteral("ConfigFileNum"), QStringLiteral("FileNum"), QStringLiteral("5"));
  page_.reset();
  page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
  ASSERT_TRUE(page_->Create());
  EXPECT_EQ(page_->ConfigDialog()->FileList()->count(), 3);
  EXPECT_EQ(IniRead(info, QStringLiteral("ConfigFileNum"), QStringLiteral("FileNum")), QStringLiteral("3"));
}

// The command editor's labels but "Device:", by control id, as a language file gives them.
const std::pair<int, QString> kEditorLabels[] = {
    {1390, QStringLiteral("Commande:")},    {1389, QStringLiteral("Nom de la commande:")},
    {1391, QStringLiteral("Valeur:")},      {1404, QStringLiteral("Type de donn\u00E9es:")},
    {1393, QStringLiteral("Donn\u00E9es:")}, {1406, QStringLiteral("Ajouter la commande TAKE")},
    {1408, QStringLiteral("D\u00E9lai")},   {1409, QStringLiteral("sec")},
    {1412, QStringLiteral("Charger le preset:")},
};
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A device file the reader refuses (beyond its bound, narrow or UTF-16) is
// never written over: Open leaves the current file and its devices, New
// refuses its name, the close writes only the current file; at start it does
// not become current, the page starts empty and the close writes nothing.
// Each time the panel says which file was not read and why.
TEST_F(DevicePage, ADeviceFileNotReadWholeIsNeverWrittenOver) {
  struct Case {
    const char* name;
    QByteArray head;
    std::int64_t size;
  } const cases[] = {
      {"narrow", "[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICENAME=Big\r\n", kDeviceFileBound + 1024},
      {"UTF-16", QByteArray("\xFF\xFE[\0D\0", 6), kDeviceFileUtf16Bound + 1024},
  };
  const QString notRead = QStringLiteral(
      "The device file \"big.ini\" was not read: it holds more than a device file can hold (16777216 bytes as the "
      "program writes it).\n");
  const QString info = folder_.path() + QStringLiteral("/Info.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
    const QString dated = cfg->CurrentPath();
    const QString big = ZEB_DeviceConfigDlg::PathOf(QStringLiteral("big"));
    {
      QFile f(big);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.head);
      f.write(QByteArray(int(c.size - c.head.size()), 'x'));
    }
    const QByteArray before = FileBytes(big);
    BoxAnswers boxes;
    AddThroughDialog("127.0.0.2", "Mine");

    // Open: the box says why; the current file and the device stay.
    cfg->Button(ZEB_DeviceConfigDlg::IDC_OPEN)->click();
    cfg->NameEdit()->setText(QStringLiteral("big"));
    cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
    EXPECT_EQ(boxes.texts.back(),
              notRead + QStringLiteral("The file is kept as it is; the current file and its devices stay."));
    EXPECT_EQ(cfg->CurrentPath(), dated);
    EXPECT_EQ(IniRead(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile")), dated);
    EXPECT_EQ(GetDeviceTable()[0].name, QStringLiteral("Mine"));
    // New with its name: it exists, nothing is made over it.
    boxes.texts.clear();
    cfg->Button(ZEB_DeviceConfigDlg::IDC_NEW)->click();
    cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("The Configure File is Exist"));
    // The close writes the current file, and only it.
    page_->SaveDeviceFileOnClose();
    EXPECT_TRUE(FileBytes(dated).contains("DEVICENAME=Mine")) << "the current file has the device";
    EXPECT_TRUE(FileBytes(big) == before) << "written over by Open, New or the close";

    // The next start with it as the current file: not read, not current, said once the windows are up.
    IniWrite(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile"), big);
    boxes.texts.clear();
    page_.reset();
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
    page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
    ASSERT_TRUE(page_->Create());
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
    EXPECT_EQ(boxes.texts, std::vector<QString>{notRead + QStringLiteral(
                                                    "The file is kept as it is. No device file is current and the "
                                                    "devices start empty; Save File keeps new devices under another "
                                                    "name.")});
    cfg = page_->ConfigDialog();
    EXPECT_EQ(cfg->CurrentPath(), QString());
    EXPECT_EQ(TileCount(), 0);
    AddThroughDialog("127.0.0.3", "Later");
    page_->SaveDeviceFileOnClose();
    EXPECT_TRUE(FileBytes(big) == before) << "written over at the close";
    EXPECT_EQ(IniRead(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile")), big) << "tried again next time";
    // Back to the dated file for the next case.
    IniWrite(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile"), dated);
    page_.reset();
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
    page_ = std::make_unique<ZEB_MediaServerDlg>(nullptr, nullptr);
    ASSERT_TRUE(page_->Create());
    QFile::remove(big);
  }
}

// The current file refused when it is opened again (it grew on the disk): it
// is current no more, so the close does not write the devices shown over it.
TEST_F(DevicePage, TheCurrentFileRefusedOnReopenIsCurrentNoMore) {
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  const QString dated = cfg->CurrentPath();
  BoxAnswers boxes;
  AddThroughDialog("127.0.0.2", "Mine");
  ASSERT_TRUE(QFile::resize(dated, kDeviceFileUtf16Bound + 1));  // FF FE and zeros
  const QByteArray before = FileBytes(dated);
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OPEN)->click();
  cfg->NameEdit()->setText(ConfigTitle(dated));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_TRUE(boxes.texts.back().endsWith(
      QStringLiteral("The file is kept as it is and is no longer the current file; the devices shown stay until "
                     "they are saved under a name.")))
      << boxes.texts.back().toStdString();
  EXPECT_EQ(cfg->CurrentPath(), QString());
  EXPECT_EQ(GetDeviceTable()[0].name, QStringLiteral("Mine"));
  page_->SaveDeviceFileOnClose();
  EXPECT_TRUE(FileBytes(dated) == before);
}

// The command editor keeps a command within its share of a device file and
// says so; a table beyond the bound (grown from a file near it) is not saved:
// the box says why and no file is made or listed.
TEST_F(DevicePage, TheEditorLimitsACommandAndASaveBeyondTheBoundMakesNoFile) {
  BoxAnswers boxes;
  AddThroughDialog("127.0.0.2", "Lights");
  ZEB_DeviceCMDDlg* ed = page_->CommandEditor();
  struct Case {
    int chars;
    bool kept;
  } const cases[] = {{3800, true}, {4096, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    boxes.texts.clear();
    page_->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
    ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, 0);
    ed->NameEdit()->setText(QString(200, QLatin1Char('n')));
    EXPECT_EQ(ed->NameEdit()->text().size(), kCommandNameLimit);
    ed->CmdEdit()->setPlainText(QString(c.chars, QLatin1Char('x')));
    ed->OkButton()->click();
    if (c.kept) {
      EXPECT_TRUE(boxes.texts.empty());
      ASSERT_EQ(GetDeviceTable()[0].commands.size(), 1u);
      EXPECT_EQ(GetDeviceTable()[0].commands.begin()->second.data.size(), c.chars);
    } else {
      ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
      EXPECT_EQ(boxes.texts.back(),
                QStringLiteral("The command takes 4350 bytes in a device file, at most 4096 can be kept: shorten its "
                               "data or its name."));
      EXPECT_EQ(GetDeviceTable()[0].commands.size(), 1u) << "not stored";
      EXPECT_TRUE(ed->isVisible()) << "the editor stays";
    }
  }
  ed->ShowPanel(false);
  EXPECT_EQ(page_->SetupDialog()->NameEdit()->maxLength(), kDeviceNameLimit);

  // A table beyond the bound: Save makes no file.
  GetDeviceTable()[0].commands.begin()->second.data = QString(int(kDeviceFileBound), QLatin1Char('x'));
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  boxes.texts.clear();
  cfg->Button(ZEB_DeviceConfigDlg::IDC_SAVE)->click();
  cfg->NameEdit()->setText(QStringLiteral("huge"));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Save Configure File Failed\nThe devices hold more than a device file "
                                               "can hold (16777216 bytes); the file is kept as it was."));
  EXPECT_FALSE(QFileInfo::exists(ZEB_DeviceConfigDlg::PathOf(QStringLiteral("huge"))));
  EXPECT_FALSE(cfg->Names().contains(QStringLiteral("huge")));
  // At the close the same: the current file keeps what it held, and the box says so.
  const QByteArray current = FileBytes(cfg->CurrentPath());
  boxes.texts.clear();
  page_->SaveDeviceFileOnClose();
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_TRUE(boxes.texts.back().startsWith(QStringLiteral("Save Configure File Failed\n")));
  EXPECT_TRUE(FileBytes(cfg->CurrentPath()) == current);
  GetDeviceTable()[0].commands.clear();
}

// An export or import that left files out is a failure naming the first of
// them, inside its folder; the files that could be copied were.
TEST_F(DevicePage, ACopyThatLeftFilesOutIsAFailureNamingTheFirst) {
  const QString onDrive = DriveConfigFolder();
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  const QString dated = cfg->Names().front();
  auto put = [](const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
  };
  // Export: the drive holds a file where the program's folder has a folder "sub".
  put(ZEB_DeviceConfigDlg::Folder() + QStringLiteral("sub/y.ini"));
  put(onDrive + QStringLiteral("sub"));
  BoxAnswers boxes;
  cfg->RunExport();
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Export Configure Files Failed\n1: sub"));
  EXPECT_TRUE(QFileInfo::exists(onDrive + dated + QStringLiteral(".ini"))) << "the rest is copied";

  // Import: the program's folder holds a file where the drive has a folder "deep".
  put(onDrive + QStringLiteral("deep/z.ini"));
  put(onDrive + QStringLiteral("x.ini"));
  put(ZEB_DeviceConfigDlg::Folder() + QStringLiteral("deep"));
  boxes.texts.clear();
  cfg->RunImport();
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Import Configure Files Failed\n1: deep"));
  EXPECT_TRUE(cfg->Names().contains(QStringLiteral("x")));
}

// An import that puts another file in the place of the current one: the page
// shows that file's devices, so the close writes them and not the old ones
// over it; a file put there that is not read whole is current no more.
TEST_F(DevicePage, AnImportThatReplacesTheCurrentFileNeverGetsTheOldDevicesWrittenOverIt) {
  const QString onDrive = DriveConfigFolder();
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  const QString current = cfg->CurrentPath();
  const QString onDriveCurrent = onDrive + QFileInfo(current).fileName();
  BoxAnswers boxes;
  AddThroughDialog("127.0.0.2", "Mine");

  DeviceTable t{};
  t[2] = Active("127.0.0.7", "Imported");
  CommandCellSlots cells;
  cells.fill(-1);
  ASSERT_TRUE(SaveDeviceFile(onDriveCurrent, t, cells));
  cfg->RunImport();
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Import Configure Files Completion"));
  EXPECT_EQ(cfg->CurrentPath(), current);
  EXPECT_FALSE(GetDeviceTable()[0].active);
  EXPECT_EQ(GetDeviceTable()[2].name, QStringLiteral("Imported"));
  page_->SaveDeviceFileOnClose();
  EXPECT_TRUE(FileBytes(current).contains("DEVICENAME=Imported\r\n"));

  // The drive's file is beyond the bound.
  {
    QFile f(onDriveCurrent);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(int(kDeviceFileBound + 1), '#'));
  }
  boxes.texts.clear();
  cfg->RunImport();
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts.back(),
            QStringLiteral("The device file \"%1\" was not read: it holds more than a device file can hold (16777216 "
                           "bytes as the program writes it).\nThe file is kept as it is and is no longer the current "
                           "file; the devices shown stay until they are saved under a name.")
                .arg(QFileInfo(current).fileName()));
  EXPECT_EQ(cfg->CurrentPath(), QString());
  EXPECT_EQ(GetDeviceTable()[2].name, QStringLiteral("Imported")) << "the devices shown stay";
  const QByteArray imported = FileBytes(current);
  EXPECT_EQ(imported.size(), kDeviceFileBound + 1);
  page_->SaveDeviceFileOnClose();
  EXPECT_TRUE(FileBytes(current) == imported);
}

// The panels' words come from the language: the labels by their control ids,
// the list's heading and the boxes from the text table.
TEST_F(DevicePage, PanelsTakeTheirTextsFromTheLanguage) {
  QDir().mkpath(folder_.path() + QStringLiteral("/Language"));
  const QString file = folder_.path() + QStringLiteral("/Language/Test.ini");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Setting]\r\nLanguage=Test\r\n[String]\r\nIDS_1385=Nom:\r\nIDS_1382=Port local:\r\n"
            "IDS_1396=Fichier:\r\nIDS_1401=Importer\r\n");
    for (const auto& [id, text] : kEditorLabels) f.write(QStringLiteral("IDS_%1=%2\r\n").arg(id).arg(text).toUtf8());
  }
  // The panels exist in English; then the language changes.
  ZEB_DeviceSetDlg* setup = page_->SetupDialog();
  ZEB_DeviceConfigDlg* cfg = page_->ConfigDialog();
  ZEB_DeviceCMDDlg* editor = page_->CommandEditor();
  ASSERT_EQ(cfg->ListHeading()->text(), QStringLiteral("File List"));
  const QString savedFile = g_strLanguageFile;
  const QString savedTexts[] = {g_uiTexts[280], g_uiTexts[304]};
  g_strLanguageFile = file;
  g_uiTexts[280] = QStringLiteral("Fichiers");
  g_uiTexts[304] = QStringLiteral("Nom refus\u00E9");
  page_->ApplyLanguage();
  EXPECT_EQ(setup->Label(2)->text(), QStringLiteral("Nom:"));
  EXPECT_EQ(setup->Label(6)->text(), QStringLiteral("Port local:"));
  EXPECT_EQ(setup->Label(0)->text(), QStringLiteral("Device:")) << "a text the file lacks stays";
  EXPECT_EQ(cfg->Button(ZEB_DeviceConfigDlg::IDC_IMPORT)->text(), QStringLiteral("Importer"));
  EXPECT_EQ(cfg->ListHeading()->text(), QStringLiteral("Fichiers"));
  // The command editor's labels, each by its control id.
  std::map<int, QString> editorLabels;
  for (const QLabel* l : editor->findChildren<QLabel*>())
    editorLabels[l->property(kControlIdProperty).toInt()] = l->text();
  for (const auto& [id, text] : kEditorLabels) EXPECT_EQ(editorLabels[id], text) << id;
  EXPECT_EQ(editorLabels[1407], QStringLiteral("Device:")) << "a text the file lacks stays";
  EXPECT_EQ(editorLabels.size(), 10u) << "a label without its control id";
  BoxAnswers boxes;
  cfg->NameEdit()->setText(QStringLiteral("a/b"));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  ASSERT_FALSE(boxes.texts.empty());
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Nom refus\u00E9"));
  g_strLanguageFile = savedFile;
  g_uiTexts[280] = savedTexts[0];
  g_uiTexts[304] = savedTexts[1];
}

}  // namespace
}  // namespace zeb::test
