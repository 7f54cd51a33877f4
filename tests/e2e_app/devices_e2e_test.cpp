// External devices end to end: the main window of this process on the real
// link, a simulated machine and a simulated custom device (UDP, 127.0.0.2).
// A command made in the command editor reaches the device as its exact bytes
// and the machine gets the TAKE after the command's delay; the device's
// Preset_operate text loads a preset and takes; the configuration files are
// written and opened again after a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

#include "core/files/ini.h"
#include "core/system_context.h"
#include "devices/device_cmd_cell.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_config_dlg.h"
#include "devices/device_ids.h"
#include "devices/media_server_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "presets/presets_dlg.h"
#include "sim/device_endpoint.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/box_answers.h"
#include "tests/support/main_window_run.h"
#include "ui/gdip_button.h"

namespace zeb::test {
namespace {

void EnsureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "devices_e2e";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

class DevicesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
    std::string err;
    ASSERT_TRUE(device.Start(&err)) << err;
    ASSERT_TRUE(sim.Start());
    run = std::make_unique<E2eMainWindow>(sim);
    ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected; }));
    page = run->main.Misc().GetMediaServerPage();
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const std::string& line : sim.LogLines()) std::printf("sim: %s\n", line.c_str());
      for (const std::string& line : device.LogLines()) std::printf("device: %s\n", line.c_str());
    }
    run.reset();
    device.Stop();
    for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
  }
  // The custom device as the setup dialog adds it; connected (UDP) half a second later.
  void AddDevice() {
    DeviceRecord r;
    r.type = DEVICE_CUSTOM;
    r.protocol = DEVICE_UDP;
    r.name = QStringLiteral("Lights");
    SetDeviceIpText(r.ip, QStringLiteral("127.0.0.2"));
    r.port = device.Port();
    SendMessage(page, UM_ADD_DEVICE, WPARAM(&r));
    ASSERT_TRUE(Pump([] { return GetDeviceTable()[0].connected; }, 5000));
  }
  // A command made in the editor as a user makes it: type, data, TAKE with its delay.
  void MakeCommand(int type, const QString& data, bool take, const QString& delay) {
    page->OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
    ZEB_DeviceCMDDlg* ed = page->CommandEditor();
    ASSERT_TRUE(ed->isVisible());
    ed->OnDropSelect(ZEB_DeviceCMDDlg::IDC_TYPE_LIST, type);
    ed->CmdEdit()->setPlainText(data);
    if (take) QTest::mouseClick(ed->TakeToggle(), Qt::LeftButton);
    ed->DelayEdit()->setText(delay);
    ed->OnNumEditCommit(ZEB_DeviceCMDDlg::IDC_DELAY);
    ed->OkButton()->click();
  }
  std::vector<LoggedCommand> Commands() const { return LoggedCommandsOf(sim.LogLines(), "127.0.0.3"); }
  int Count(int code) const {
    int n = 0;
    for (const LoggedCommand& l : Commands()) n += l.code == code;
    return n;
  }

  E2eProgramFolder folder;
  SimRunner sim{{SimMachine{"127.0.0.3", 8, "02:00:00:00:00:03", 12, 4}}};
  sim::DeviceEndpoint device{sim::DeviceConfig{"127.0.0.2", 0, true}};
  std::unique_ptr<E2eMainWindow> run;
  ZEB_MediaServerDlg* page = nullptr;
  CSystemContext& c = GetSystemContext();
};

TEST_F(DevicesE2E, AHexCommandWithTakeReachesTheDeviceExactlyAndTheTakeFollowsItsDelay) {
  AddDevice();
  MakeCommand(1, QStringLiteral("01 FF 07"), true, QStringLiteral("2.5"));
  DeviceCmdCell* cell = page->CommandCell(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->DeviceName(), QStringLiteral("Lights"));
  const DeviceCommand& stored = GetDeviceTable()[0].commands.at(0);
  EXPECT_EQ(stored.data, QStringLiteral("01 FF 07"));
  EXPECT_EQ(stored.flags, 1);
  EXPECT_FLOAT_EQ(stored.delay, 2.5f);
  EXPECT_TRUE(cell->CommandName().endsWith(QStringLiteral("  +  Take"))) << cell->CommandName().toStdString();
  c.SetPanelReady(true);
  const int takesBefore = Count(10);
  // Timed from before the click: the delay starts inside it, and a loaded
  // machine may return from the click late.
  QElapsedTimer sent;
  sent.start();
  cell->SendButton()->click();
  ASSERT_TRUE(Pump([&] { return !device.LogLines().empty(); }, 5000));
  EXPECT_EQ(device.LogLines(), (std::vector<std::string>{"DEV 127.0.0.2 01FF07"}));
  ASSERT_TRUE(Pump([&] { return Count(10) > takesBefore; }, 8000)) << "no TAKE";
  const qint64 ms = sent.elapsed();
  EXPECT_GE(ms, 2400);
}

TEST_F(DevicesE2E, PresetOperateFromTheDeviceLoadsThePresetAndTakes) {
  AddDevice();
  // The device answers whoever spoke to it: a TEXT command first.
  MakeCommand(0, QStringLiteral("hello"), false, QStringLiteral("0"));
  page->CommandCell(0)->SendButton()->click();
  ASSERT_TRUE(Pump([&] { return !device.LogLines().empty(); }, 5000));
  EXPECT_EQ(device.LogLines().front(), "DEV 127.0.0.2 68656C6C6F0D0A") << "one CR LF after a TEXT command";

  // Preset 8 (index 7) stored with its Main part: a load takes the preset's own flags.
  ASSERT_TRUE(c.StorePresetSnapshot(7));
  run->main.PresetsPage().MarkStored(7, 1, 0);
  auto sections = [&] {
    int n = 0;
    for (const std::string& l : sim.LogLines()) n += l.find(" 127.0.0.3 SEC ") != std::string::npos;
    return n;
  };
  // From an address that is no device: nothing.
  c.SetPanelReady(true);
  int secBefore = sections(), takesBefore = Count(10);
  ASSERT_EQ(device.Control("sendfrom 127.0.0.9 <Preset_operate/><LoadPreset>8</LoadPreset><Take/>"), "ok");
  Pump([] { return false; }, 800);
  EXPECT_EQ(sections(), secBefore);
  EXPECT_EQ(Count(10), takesBefore);
  // A preset beyond 300: nothing is loaded (the TAKE still follows).
  ASSERT_EQ(device.Control("send <Preset_operate/><LoadPreset>301</LoadPreset>"), "ok");
  Pump([] { return false; }, 800);
  EXPECT_EQ(sections(), secBefore);
  // Preset 8 (index 7): its sections, then the TAKE.
  c.SetPanelReady(true);
  ASSERT_EQ(device.Control("send <Preset_operate/><LoadPreset>8</LoadPreset><Take/>"), "ok");
  ASSERT_TRUE(Pump([&] { return sections() > secBefore && Count(10) > takesBefore; }, 8000));
  const auto lines = sim.LogLines();
  int lastSection = -1, take = -1;
  for (int i = 0; i < int(lines.size()); ++i) {
    if (lines[std::size_t(i)].find(" 127.0.0.3 SEC ") != std::string::npos) lastSection = i;
    if (lines[std::size_t(i)].find(" 127.0.0.3 CMD 10 ") != std::string::npos) take = i;
  }
  EXPECT_LT(lastSection, take) << "the preset's sections come before the TAKE";
}

TEST_F(DevicesE2E, ConfigurationFilesAreWrittenAndOpenedAfterARestart) {
  const QString dated = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QString datedPath = folder.Path() + QStringLiteral("DEVConfigFile/") + dated + QStringLiteral(".ini");
  QFile f(datedPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << datedPath.toStdString();
  EXPECT_EQ(f.readAll(), QByteArray("\xFF\xFE", 2));
  f.close();
  const QString info = folder.Path() + QStringLiteral("Info.ini");
  EXPECT_EQ(IniRead(info, QStringLiteral("ConfigFileNum"), QStringLiteral("FileNum")), QStringLiteral("1"));
  EXPECT_EQ(IniRead(info, QStringLiteral("COnfigFilePath"), QStringLiteral("FilePath0")), dated);
  EXPECT_EQ(IniRead(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile")), datedPath);

  AddDevice();
  MakeCommand(0, QStringLiteral("ab"), false, QStringLiteral("0"));
  ZEB_DeviceConfigDlg* cfg = page->ConfigDialog();
  BoxAnswers boxes;
  cfg->Button(ZEB_DeviceConfigDlg::IDC_SAVE)->click();
  cfg->NameEdit()->setText(QStringLiteral("cfgA"));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  ASSERT_TRUE(Pump([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Save Configure File Ok"));
  const QString cfgA = folder.Path() + QStringLiteral("DEVConfigFile/cfgA.ini");
  auto key = [&](const char* section, const char* k) {
    return IniRead(cfgA, QString::fromLatin1(section), QString::fromLatin1(k));
  };
  EXPECT_EQ(key("DEVICE0", "DEVICEACTIVE"), QStringLiteral("1"));
  EXPECT_EQ(key("DEVICE0", "DEVICEIP"), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(key("DEVICE0", "DEVICENAME"), QStringLiteral("Lights"));
  EXPECT_EQ(key("DEVICE0", "DEVICETYPE"), QStringLiteral("1"));
  EXPECT_EQ(key("DEVICE0", "DEVICEPROTOCOL"), QStringLiteral("1"));
  EXPECT_EQ(key("DEVICE0", "DEVICECOMMANDNUM"), QStringLiteral("1"));
  EXPECT_EQ(key("DEVICE0", "DEVICECOMMANDID0"), QStringLiteral("0"));
  EXPECT_EQ(key("DEVICE0", "DEVICECOMMAND0"), QStringLiteral("ab"));
  EXPECT_EQ(key("DEVICE0", "DEVICECOMMANDDATATYPE0"), QStringLiteral("0"));
  for (int n = 1; n < kDeviceCount; ++n)
    EXPECT_EQ(IniRead(cfgA, QStringLiteral("DEVICE%1").arg(n), QStringLiteral("DEVICEACTIVE")), QStringLiteral("0")) << n;
  EXPECT_EQ(key("DEVICECMD0", "DEVICECMDPOSID"), QStringLiteral("0"));

  // A name that is not a plain file name is refused and changes nothing.
  const QByteArray infoBefore = [&] {
    QFile i(info);
    return i.open(QIODevice::ReadOnly) ? i.readAll() : QByteArray();
  }();
  boxes.texts.clear();
  cfg->NameEdit()->setText(QStringLiteral("../Info"));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  ASSERT_TRUE(Pump([&] { return !boxes.texts.empty(); }, 3000));
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("The Configure File Name is illegal"));
  QFile i(info);
  ASSERT_TRUE(i.open(QIODevice::ReadOnly));
  EXPECT_EQ(i.readAll(), infoBefore);
  i.close();

  // cfgA made current, then a restart: the page opens it with its tile and command.
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OPEN)->click();
  cfg->NameEdit()->setText(QStringLiteral("cfgA"));
  cfg->Button(ZEB_DeviceConfigDlg::IDC_OK)->click();
  EXPECT_EQ(IniRead(info, QStringLiteral("DevCfgFile"), QStringLiteral("CfgFile")), cfgA);
  run.reset();
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
  run = std::make_unique<E2eMainWindow>(sim);
  page = run->main.Misc().GetMediaServerPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->Tile(0), nullptr);
  EXPECT_EQ(GetDeviceTable()[0].name, QStringLiteral("Lights"));
  ASSERT_NE(page->CommandCell(0), nullptr);
  EXPECT_EQ(GetDeviceTable()[0].commands.at(0).data, QStringLiteral("ab"));
}

}  // namespace
}  // namespace zeb::test
