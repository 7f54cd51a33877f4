// The main window as the device-event hub: the inquiry with its busy window and
// its time-out (shown once), the keyboard port steps with their pauses, the
// USB keyboard and disks coming and going, the close that saves the project
// without ever losing it, and the preset load and full-screen windows.
#include <gtest/gtest.h>

#include "tests/support/permission_checks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <unistd.h>

#include "core/device/command_codes.h"
#include "core/device/link_port.h"
#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/panel/panel_keys.h"
#include "core/preview/preview_sdl_hook.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "machines/machine_ids.h"
#include "mainwindow/status_strip.h"
#include "platform/messages.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/core/device_fixture.h"
#include "ui/message_dlg.h"
#include "tests/support/widget_app.h"

namespace zeb::test {
namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_mainwindow"); }

bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (done()) return true;
    QThread::msleep(2);
  }
  return done();
}
void Pump(int ms) { PumpUntil([] { return false; }, ms); }

// Codes of the commands sent so far, in order.
std::vector<int> Codes() {
  std::vector<int> out;
  for (const Sent& s : RecordingLink::Commands()) out.push_back(s.code);
  return out;
}
std::vector<int> Sections() {
  std::vector<int> out;
  for (const Sent& s : RecordingLink::Of(Sent::Section)) out.push_back(s.code);
  return out;
}

// The main window in a private program folder, one machine current and connected.
class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    qputenv("ZEB_MONITORS", "0,0,1920,1080");
    QDir().mkpath(dir.path() + "/Language");
    QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), dir.path() + "/Language/English.ini");
    qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
    g_strInfoIni = dir.path() + "/Info.ini";
    SelectLanguage(QStringLiteral("English"));
    ResetContext();
    main = std::make_unique<CZEB_T1Dlg>();
    main->Create();
    g_pMainDlg = main.get();
    main->KillTimer(IDT_AUTO_SEARCH);
    main->KillTimer(IDT_VERSION_QUERY);
    AddMachine("10.0.0.7", 7);
    GetSystemContext().connected = 1;
    GetSystemContext().hostAdapterIp = QStringLiteral("10.0.0.1");
    RecordingLink::Clear();
  }
  void TearDown() override {
    if (main) main->OnClose();
    g_pMainDlg = nullptr;
    main.reset();
    ResetContext();
    qunsetenv("ZEB_MONITORS");
    qunsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni.clear();
  }
  // Closes every message box that opens and keeps its text.
  void WatchMessages() {
    auto* t = new QTimer(main.get());
    QObject::connect(t, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
          messages.push_back(box->Text());
          box->EndDialog(IDOK);
        }
    });
    t->start(10);
  }
  QString ProjectPath() const { return dir.path() + "/Project/P1/P1.Prj"; }
  void MakeProject(const QByteArray& bytes) {
    QDir().mkpath(dir.path() + "/Project/P1");
    QFile f(ProjectPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    IniWrite(dir.path() + "/Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"), ProjectPath());
  }
  QByteArray ProjectBytes() const {
    QFile f(ProjectPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir;
  RecordingLink link;
  std::unique_ptr<CZEB_T1Dlg> main;
  std::vector<QString> messages;
};

TEST_F(HubTest, InquiryShowsBusyAndEndsOnBoardVersions) {
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  EXPECT_TRUE(main->BusyWindow().isVisible());
  EXPECT_EQ(main->BusyWindow().MessageText(), QStringLiteral("Inquire Machine Information"));
  {
    // For a person to look at: the busy window of the inquiry.
    const QString folder = QStringLiteral(ZEB_BIN_DIR "/../gallery");
    QDir().mkpath(folder);
    main->BusyWindow().grab().save(folder + "/hub_inquiry_busy.png");
  }
  EXPECT_TRUE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  EXPECT_EQ(Codes(), (std::vector<int>{CMD_CONNECT, CMD_SELECTION_CHANGED, CMD_QUERY_STATE}));
  EXPECT_FALSE(main->IsWindowEnabled());
  main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
  EXPECT_FALSE(main->BusyWindow().isVisible());
  EXPECT_FALSE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  EXPECT_TRUE(main->IsTimerSet(IDT_QUERY_OTHERS));
  EXPECT_EQ(GetSystemContext().inquiryRunning, 0);
  EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(HubTest, InquiryWithVideoBoardWaitsForThePreview) {
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  GetSystemContext().ethBoardSeen = 1;
  main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
  EXPECT_TRUE(main->BusyWindow().isVisible());
  EXPECT_TRUE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  RecordingLink::Clear();
  main->OnDeviceEvent(EVT_PREVIEW_STATE, 1);
  EXPECT_FALSE(main->BusyWindow().isVisible());
  EXPECT_FALSE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  EXPECT_EQ(Codes(), std::vector<int>{CMD_ETH_MAP});
}

// When the board reports the preview streaming, the pages take it first (the
// inputs panel switches off the map entry of an input without a signal) and
// only then is the machine told the map, as the pages left it.
TEST_F(HubTest, ThePagesTakeThePreviewBeforeTheMachineIsToldTheMap) {
  MachineState& s = *GetSystemContext().GetCurrentState();
  s.inputs[0].IPBOARDSLOT = 1, s.inputs[0].IPBOARDINDEX = 0;  // no signal
  EthEntry& e = s.ethMap[0];
  e.ETHSLOT = 1, e.ETHINDEX = 0, e.ETHAREA = 0, e.ETHONOFF = 1, e.ETHID = 0;
  main->InputsPanel().RebuildCells();
  static std::vector<int> onWhenSent;
  static int (*forward)(std::uint16_t, const std::uint8_t*, const char*);
  onWhenSent.clear();
  LinkPort& port = ActiveLinkPort();
  forward = port.sendCommand;
  port.sendCommand = [](std::uint16_t code, const std::uint8_t* payload, const char* target) {
    if (code == CMD_ETH_MAP) onWhenSent.push_back(GetSystemContext().GetCurrentState()->ethMap[0].ETHONOFF);
    return forward(code, payload, target);
  };
  main->OnDeviceEvent(EVT_PREVIEW_STATE, 1);
  port.sendCommand = forward;
  EXPECT_EQ(onWhenSent, std::vector<int>{0});
  main->OnDeviceEvent(EVT_PREVIEW_STATE, 0);
}

// The time-out (shortened through the seams) is reported once, not every period.
TEST_F(HubTest, InquiryTimeoutIsShownOnce) {
  Seams s = CurrentSeams();
  s.inquiryTimeoutMs = 150;
  ScopedSeams seams(s);
  WatchMessages();
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  ASSERT_TRUE(PumpUntil([this] { return !messages.empty(); }, 5000));
  Pump(600);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("Inquire Machine Data Timeout"));
  EXPECT_FALSE(main->BusyWindow().isVisible());
  EXPECT_EQ(GetSystemContext().panelLocked, 0);
  EXPECT_EQ(GetSystemContext().inquiryRunning, 0);
}

// The machine answers a second time before the panel locks: the running
// inquiry goes on (nothing sent twice, its answers kept) and its own last answer
// ends it, waiting for the preview of the video board those answers reported.
TEST_F(HubTest, SecondAnswerDuringAnInquiryDoesNotRestartIt) {
  CSystemContext& c = GetSystemContext();
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  c.ethBoardSeen = 1;
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{CMD_CONNECT, CMD_SELECTION_CHANGED, CMD_QUERY_STATE}));
  EXPECT_EQ(c.ethBoardSeen, 1);
  main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
  EXPECT_EQ(c.inquiryRunning, 0);
  EXPECT_TRUE(main->BusyWindow().isVisible());
  EXPECT_TRUE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
  EXPECT_FALSE(main->LastEventId() == EVT_PREVIEW_STATE && main->LastEventValue() == 0);
}

// A re-inquiry while the preview streams (the control keyboard's steps, the
// machine chosen again): the board does not report the preview again, and the
// layer page still shows the layers the inquiry brought.
TEST_F(HubTest, AReinquiryWhileThePreviewStreamsShowsTheInquiredLayers) {
  CSystemContext& c = GetSystemContext();
  c.previewOn = 1;
  main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  c.ethBoardSeen = 1;
  DisplayBlock& b = c.GetCurrentState()->mainBlocks[c.GetMainPreviewBlock()];
  LayerRecord& l = b.layers[2];
  l.VSONOFF = 1, l.VSHS = 100, l.VSVS = 100, l.VSHACT = 800, l.VSVACT = 450;
  main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
  EXPECT_FALSE(main->BusyWindow().isVisible());
  EXPECT_NE(main->MainLayer().LayerBox(2), nullptr);
  c.previewOn = 0;
}

// A render reset asks the main window for one full refresh; the refresh, once
// handled, lets the next reset ask again.
TEST_F(HubTest, AHandledFullRefreshLetsTheNextRenderResetAskAgain) {
  struct Posted : QObject {
    int refreshes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == zeb::MessageEvent::EventType() && static_cast<zeb::MessageEvent*>(e)->msg == UM_FULL_REFRESH)
        ++refreshes;
      return false;
    }
  } posted;
  main->installEventFilter(&posted);
  GetSystemContext().ArmSdlRefresh();
  for (int round = 1; round <= 2; ++round) {
    OnSdlCallback(nullptr);
    OnSdlCallback(nullptr);  // asked again before the refresh ran: no second one
    QElapsedTimer t;
    t.start();
    while (posted.refreshes < round && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.refreshes, round);
  }
  main->removeEventFilter(&posted);
  GetSystemContext().ArmSdlRefresh();
}

// An inquiry that ends without a video board tells the pages to drop their
// previews, unless a preview streams: then "off" would leave it on with no page
// showing it.
TEST_F(HubTest, InquiryWithoutVideoBoardDropsPreviewsOnlyWhenNoneStreams) {
  for (const bool streaming : {true, false}) {
    SCOPED_TRACE(streaming ? "streaming" : "not streaming");
    CSystemContext& c = GetSystemContext();
    c.previewOn = streaming ? 1 : 0;
    main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
    main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
    EXPECT_FALSE(main->BusyWindow().isVisible());
    EXPECT_FALSE(main->IsTimerSet(IDT_INQUIRY_TIMEOUT));
    const bool offPosted = main->LastEventId() == EVT_PREVIEW_STATE && main->LastEventValue() == 0;
    EXPECT_EQ(offPosted, !streaming);
    Pump(50);
    c.previewOn = 0;
  }
}

// Every way that clears the panel's lock flag takes the lock screen down with
// it, and the next lock combination locks again.
TEST_F(HubTest, LockScreenFollowsTheLockFlag) {
  CSystemContext& c = GetSystemContext();
  main->show();
  WatchMessages();
  struct Way {
    const char* name;
    std::function<void()> unlock;
  };
  const Way ways[] = {
      {"inquiry end",
       [&] {
         main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
         main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
       }},
      {"preview start",
       [&] {
         const std::uint8_t on = 1;
         Fire(Event(EVT_PREVIEW_STATE, &on, 1, "10.0.0.7"));  // from the current machine
       }},
      {"machine offline", [&] { zeb::SendMessage(main.get(), UM_MACHINE_OFFLINE, 0, 0); }},
      {"inquiry time-out",
       [&] {
         Seams s = CurrentSeams();
         s.inquiryTimeoutMs = 100;
         ScopedSeams seams(s);
         main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
         PumpUntil([&] { return c.panelLocked == 0; }, 3000);
       }},
      {"machine silent",
       [&] {
         Seams s = CurrentSeams();
         s.watchdogPeriodMs = 80;
         ScopedSeams seams(s);
         main->OnMachineStatus("10.0.0.7");
         PumpUntil([&] { return c.machines[0].online == 0; }, 3000);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    c.connected = 1;
    main->Keys().RunPanelFunction(kFnLock, 0);
    ASSERT_TRUE(PumpUntil([&] { return main->LockScreen().isVisible(); }, 3000));
    way.unlock();
    EXPECT_EQ(c.panelLocked, 0);
    EXPECT_TRUE(PumpUntil([&] { return !main->LockScreen().isVisible(); }, 3000));
    main->Keys().RunPanelFunction(kFnLock, 0);
    EXPECT_EQ(c.panelLocked, 1);
    EXPECT_TRUE(PumpUntil([&] { return main->LockScreen().isVisible(); }, 3000));
    main->Keys().RunPanelFunction(kFnLock, 0);
    EXPECT_TRUE(PumpUntil([&] { return !main->LockScreen().isVisible(); }, 3000));
    c.SetPreviewEnabled(false);
    main->KillTimer(IDT_QUERY_OTHERS);
    Pump(50);
  }
}

// The T-bar's report reaches the on-screen keyboard's T-bar field, and the
// board status report the status strip's hardware lamp (on while no board
// reports an error: slot and index 255 in both error pairs, bytes 23..26).
TEST_F(HubTest, TbarAndBoardStatusReachTheirWidgets) {
  const std::uint8_t tbar[2] = {37, 0};
  Fire(Event(EVT_TBAR, tbar, sizeof tbar));
  std::uint8_t status[44] = {};
  status[23] = status[24] = status[25] = status[26] = 255;
  Fire(Event(EVT_BOARD_STATUS, status, sizeof status, "10.0.0.7"));
  ASSERT_TRUE(PumpUntil([&] { return main->StatusStrip().HardwareLamp(); }, 3000));
  EXPECT_EQ(main->Keyboard().TbarEdit().GetValue(), 37.0f);
  status[23] = 2, status[24] = 0;  // board 2, port 0 reports an error
  Fire(Event(EVT_BOARD_STATUS, status, sizeof status, "10.0.0.7"));
  EXPECT_TRUE(PumpUntil([&] { return !main->StatusStrip().HardwareLamp(); }, 3000));
}

// The window keeps no road of its own to its pages: the keyboard, the status
// strip and the Main page follow their events only through the page host.
TEST_F(HubTest, PagesTakeTheirDeviceEventsThroughTheHost) {
  CSystemContext& c = GetSystemContext();
  ZEB_KeyBoardDlg& kb = main->Keyboard();
  ZEB_MStateDlg& strip = main->StatusStrip();
  c.tbarPosition = 37;
  main->OnDeviceEvent(EVT_TBAR, 0);
  main->OnDeviceEvent(EVT_BOARD_STATUS, 1);
  EXPECT_EQ(kb.TbarEdit().GetValue(), 37.0f);
  EXPECT_TRUE(strip.HardwareLamp());

  main->Host().Unregister(&kb);
  main->Host().Unregister(&strip);
  c.tbarPosition = 80;
  main->OnDeviceEvent(EVT_TBAR, 0);
  main->OnDeviceEvent(EVT_BOARD_STATUS, 0);
  EXPECT_EQ(kb.TbarEdit().GetValue(), 37.0f) << "the T-bar reached the keyboard around the host";
  EXPECT_TRUE(strip.HardwareLamp()) << "the board status reached the strip around the host";
}

// Keyboard port (value 5): mode command, after 100 ms the lamps, after 2 s the
// re-inquiry; the window takes no input in between. Value 1: only the OLED mode.
TEST_F(HubTest, KeyboardPortStepsInOrderWithTheirPauses) {
  main->OnDeviceEvent(EVT_PANEL_PORT, 5);
  EXPECT_EQ(main->StatusStrip().PanelMask(), 0x04) << "the keyboard (port 2) is linked";
  EXPECT_EQ(Codes(), std::vector<int>{CMD_KEYBOARD_MODE});
  EXPECT_EQ(RecordingLink::Commands()[0].bytes[0], 1);
  EXPECT_FALSE(main->IsWindowEnabled());
  ASSERT_TRUE(PumpUntil([] { return !RecordingLink::Of(Sent::Panel).empty(); }, 2000)) << "lamps after the short pause";
  EXPECT_EQ(Codes(), std::vector<int>{CMD_KEYBOARD_MODE});
  ASSERT_TRUE(PumpUntil([] { return Codes().size() > 1; }, 5000)) << "re-inquiry after the long pause";
  EXPECT_EQ(Codes(), (std::vector<int>{CMD_KEYBOARD_MODE, CMD_CONNECT, CMD_SELECTION_CHANGED, CMD_QUERY_STATE}));
  EXPECT_TRUE(main->BusyWindow().isVisible());
  main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
  EXPECT_TRUE(main->IsWindowEnabled());

  RecordingLink::Clear();
  main->OnDeviceEvent(EVT_PANEL_PORT, 1);
  main->OnDeviceEvent(EVT_PANEL_PORT, 4);
  EXPECT_EQ(Codes(), std::vector<int>{CMD_OLED1_MODE});
  EXPECT_FALSE(main->PauseRunning());
}

TEST_F(HubTest, KeyboardPortInUpdateModeSendsNothing) {
  GetSystemContext().updateMode = 1;
  main->OnDeviceEvent(EVT_PANEL_PORT, 5);
  Pump(2400);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(RecordingLink::Of(Sent::Panel).empty());
  EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(HubTest, DeviceChanges) {
  DeviceChange kb;
  kb.vendorId = 0xFA0A;
  kb.productId = 0x4F79;
  kb.arrived = true;
  main->Notifier().Inject(kb);
  EXPECT_TRUE(main->IsTimerSet(IDT_USB_KEYBOARD)) << "opened when the 500 ms timer expires";
  main->StatusStrip().SetUsbKeyboardLamp(true);
  kb.arrived = false;
  main->Notifier().Inject(kb);
  EXPECT_FALSE(main->StatusStrip().UsbKeyboardLamp());

  DeviceChange other = kb;
  other.productId = 0x4F78;
  other.arrived = true;
  main->KillTimer(IDT_USB_KEYBOARD);
  main->Notifier().Inject(other);
  EXPECT_FALSE(main->IsTimerSet(IDT_USB_KEYBOARD));

  DeviceChange disk;
  disk.kind = DeviceChange::Kind::Volume;
  disk.root = QStringLiteral("/media/stick/");
  main->Notifier().Inject(disk);
  EXPECT_TRUE(GetSystemContext().updateDrive.isEmpty()) << "outside update mode a disk does nothing";
  GetSystemContext().updateMode = 1;
  main->Notifier().Inject(disk);
  EXPECT_EQ(GetSystemContext().updateDrive, QStringLiteral("/media/stick/"));
}

TEST_F(HubTest, CloseWithoutMachineLeavesProjectUntouched) {
  const QByteArray old("\xFF\xFE[Project]\r\n", 14);
  MakeProject(old);
  GetSystemContext().machines.clear();
  main->OnClose();
  main.reset();
  EXPECT_EQ(ProjectBytes(), old);
}

// The closing sections as a project file holds them for presets 3 (Main) and 5
// (AUX), input 2 named "Cam", input 3 unnamed ("Rename") and the machine in
// place 0 of group 1.
const QByteArray kClosingSections =
    "[PRESETMAINLOAD]\r\nPreset-3=1\r\n[PRESETAUXLOAD]\r\nPreset-5=2\r\n[IPBOARDREMARKENAME]\r\nIPREMARKNAME2=Cam\r\n"
    "[GROUP0]\r\nMAC0=\r\n";

// The preset flags and input names as the pages keep them, in the current
// machine's files; the old project file says otherwise. The inputs panel
// shows cells for inputs 2 and 3 with the names the file gives them; input 39
// has a name in the file but no cell, so no saved file carries it.
void PutPagesData(const QString& projectPath, CZEB_T1Dlg& main) {
  QFile old(projectPath);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
  old.write("[PRESETMAINLOAD]\r\nPreset-4=1\r\n[IPBOARDREMARKENAME]\r\nIPREMARKNAME9=Stale\r\n");
  old.close();
  CSystemContext& c = GetSystemContext();
  const QString mac = c.GetCurrentMacText();
  IniWrite(GetPresetFilePath(3, mac), QStringLiteral("PRESETMAINLOAD"), QStringLiteral("Preset-3"), QStringLiteral("1"));
  IniWrite(GetPresetFilePath(5, mac), QStringLiteral("PRESETAUXLOAD"), QStringLiteral("Preset-5"), QStringLiteral("2"));
  IniWrite(GetInputNamesFilePath(mac), QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("IPREMARKNAME2"), QStringLiteral("Cam"));
  IniWrite(GetInputNamesFilePath(mac), QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("IPREMARKNAME3"), QStringLiteral("Rename"));
  IniWrite(GetInputNamesFilePath(mac), QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("IPREMARKNAME39"), QStringLiteral("Gone"));
  for (int i : {2, 3}) {
    InputRecord& in = c.GetCurrentState()->inputs[size_t(i)];
    in.IPBOARDSLOT = std::uint8_t(i), in.IPBOARDINDEX = 0, in.IPBOARDTYPE = 3;  // HDMI
  }
  main.InputsPanel().RebuildCells();
  ASSERT_TRUE(main.InputsPanel().Tile(2) && main.InputsPanel().Tile(3));
  ASSERT_FALSE(main.InputsPanel().Tile(39));
  c.groupMembers[1][0] = 7;
  // The presets page shows what those files hold.
  main.PresetsPage().MarkStored(3, 1, 0);
  main.PresetsPage().MarkStored(5, 0, 2);
}

TEST_F(HubTest, CloseWithMachineWritesTheWholeProject) {
  MakeProject("");
  PutPagesData(ProjectPath(), *main);
  main->OnClose();
  main.reset();
  const QByteArray now = ProjectBytes();
  EXPECT_GT(now.size(), 1000) << "the whole state is written";
  // The flags and names the pages keep reach the file; the old file's do not.
  EXPECT_TRUE(now.contains(kClosingSections)) << now.right(400).constData();
  EXPECT_TRUE(now.contains("[GROUP1]\r\nMAC0=" + GetSystemContext().GetCurrentMacText().toLatin1() + "\r\nMAC1=\r\n"));
  EXPECT_FALSE(now.contains("Preset-4") || now.contains("Stale") || now.contains("Rename") || now.contains("Gone"));
}

// The status strip's save, the project page's PRJOP_SAVE_AS and the close are
// one save: the same state gives the same bytes.
TEST_F(HubTest, EverySaveRoadWritesTheSameBytes) {
  MakeProject("");
  WatchMessages();
  PutPagesData(ProjectPath(), *main);
  CurrentProjectPath = ProjectPath();
  EXPECT_EQ(main->StatusStrip().OnSave(), ZEB_MStateDlg::SaveOutcome::Saved);
  const QByteArray strip = ProjectBytes();

  PutPagesData(ProjectPath(), *main);
  const QString path = ProjectPath();
  EXPECT_EQ(main->OnProjectCommand(PRJOP_SAVE_AS, reinterpret_cast<zeb::LPARAM>(&path)), kProjectOpDone);
  const QByteArray saveAs = ProjectBytes();

  PutPagesData(ProjectPath(), *main);
  main->OnClose();
  main.reset();
  CurrentProjectPath.clear();
  EXPECT_TRUE(strip.contains(kClosingSections));
  EXPECT_EQ(saveAs, strip);
  EXPECT_EQ(ProjectBytes(), strip);
}

// The presets page's group save: each member's preset file from its own state.
TEST_F(HubTest, SaveProjectWritesTheGivenState) {
  MakeProject("");
  MachineState member = *GetSystemContext().GetCurrentState();
  member.mainProgramBlock = 1;
  GetSystemContext().GetCurrentState()->mainProgramBlock = 0;
  const QString file = dir.path() + "/Project/P1/member.prt";
  EXPECT_EQ(ProjectOpResultOf(SaveProject(GetSystemContext(), file, &member)), kProjectOpDone);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("[SWDISPCHOICE]\r\nSWDISPCHOICE=1\r\n"));
  const QString nowhere = dir.path() + "/none/member.prt";
  EXPECT_EQ(ProjectOpResultOf(SaveProject(GetSystemContext(), nowhere, &member)), kProjectOpFailed);
}

TEST_F(HubTest, CloseIntoReadOnlyFolderKeepsTheOldFile) {
  const QByteArray old("\xFF\xFE[Old]\r\n", 10);
  MakeProject(old);
  QFile::setPermissions(dir.path() + "/Project/P1", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  {
    zeb::test::ScopedPermissionChecks checked;
    if (!checked.Binding()) GTEST_SKIP() << "file permissions cannot be made to bind this process";
    main->OnClose();
  }
  main.reset();
  QFile::setPermissions(dir.path() + "/Project/P1",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ProjectBytes(), old);
}

TEST_F(HubTest, CloseInUpdateModeResetsTheFlagOnly) {
  const QByteArray old("\xFF\xFE[Old]\r\n", 10);
  MakeProject(old);
  GetSystemContext().updateMode = 1;
  main->OnClose();
  main.reset();
  EXPECT_EQ(IniRead(dir.path() + "/Info.ini", QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode")), QStringLiteral("0"));
  EXPECT_EQ(ProjectBytes(), old);
}

// Windows per output on boards 0, 1 and 5: tiles at (0,0), (1920,0), (1920,1080).
TEST_F(HubTest, WindowPerOutputTiles) {
  CSystemContext& c = GetSystemContext();
  MachineState* st = c.GetCurrentState();
  ASSERT_NE(st, nullptr);
  for (BoardSlot& b : st->boards) b.OPBOARDACKED = 0;
  for (int o : {0, 1, 5}) st->boards[o].OPBOARDACKED = 1;
  main->OnProjectCommand(PRJOP_WINDOW_PER_OUTPUT, 0x0102);
  struct Want { int layer, x, y; };
  const Want want[] = {{0, 0, 0}, {1, 1920, 0}, {5, 1920, 1080}};
  for (int b = 0; b < 2; ++b) {
    const DisplayBlock& blk = c.defaultState.mainBlocks[b];
    for (const Want& w : want) {
      const LayerRecord& l = blk.layers[w.layer];
      EXPECT_EQ(l.VSONOFF, 1);
      EXPECT_EQ(l.VSHS, w.x);
      EXPECT_EQ(l.VSVS, w.y);
      EXPECT_EQ(l.VSHACT, 1920);
      EXPECT_EQ(l.VSVACT, 1080);
      EXPECT_EQ(l.VSBOARDSLOT, 2);
      EXPECT_EQ(l.VSBOARDINDEX, 1);
    }
    int open = 0;
    for (const LayerRecord& l : blk.layers) open += l.VSONOFF;
    EXPECT_EQ(open, 3);
  }
  EXPECT_EQ(Codes().front(), CMD_MAIN_CLEAR_0);
  EXPECT_EQ(Sections(), std::vector<int>{SEC_MAIN_BLOCK_0});
  EXPECT_FALSE(main->IsWindowEnabled()) << "the capture waits for the machine";
}

TEST_F(HubTest, WindowSpanWithoutOutputBoardSendsNothing) {
  MachineState* st = GetSystemContext().GetCurrentState();
  for (BoardSlot& b : st->boards) b.OPBOARDACKED = 0;
  main->OnProjectCommand(PRJOP_WINDOW_SPAN, 0x0102);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(Sections().empty());
}

TEST_F(HubTest, WindowSpanCoversTheOutputs) {
  CSystemContext& c = GetSystemContext();
  MachineState* st = c.GetCurrentState();
  for (BoardSlot& b : st->boards) b.OPBOARDACKED = 0;
  st->boards[0].OPBOARDACKED = st->boards[1].OPBOARDACKED = 1;
  for (DisplayBlock& b : st->mainBlocks) {
    b.outputs[0].OUTPUTHS = 0, b.outputs[0].OUTPUTVS = 0, b.outputs[0].OUTPUTHACT = 1920, b.outputs[0].OUTPUTVACT = 1080;
    b.outputs[1].OUTPUTHS = 1920, b.outputs[1].OUTPUTVS = 0, b.outputs[1].OUTPUTHACT = 1920, b.outputs[1].OUTPUTVACT = 1080;
  }
  main->OnProjectCommand(PRJOP_WINDOW_SPAN, 0x0003);
  const LayerRecord& l = c.defaultState.mainBlocks[0].layers[0];
  EXPECT_EQ(std::tuple(l.VSONOFF, l.VSHS, l.VSVS, l.VSHACT, l.VSVACT), std::tuple(uint8_t(1), 0, 0, 3840, 1080));
  EXPECT_EQ(Codes().front(), CMD_MAIN_CLEAR_0);
}

// A preset whose display choice is neither 0 nor 1 has no edited block: nothing goes out for it.
TEST_F(HubTest, PresetLoadSkipsAnUndeterminedBlock) {
  CSystemContext& c = GetSystemContext();
  c.SetPanelReady(true);
  ASSERT_TRUE(c.StorePresetSnapshot(3));
  MachineState* pre = c.GetCurrentPresetState(3);
  ASSERT_NE(pre, nullptr);
  pre->mainProgramBlock = 7;
  pre->auxProgramBlock = 7;
  main->PresetsPage().MarkStored(3, 1, 2);
  main->OnProjectCommand(PRJOP_LOAD_PRESET, 3);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(Sections().empty());
}

TEST_F(HubTest, OpeningARefusedProjectKeepsTheCurrentOne) {
  MakeProject(QByteArray("\xFF\xFE", 2));
  const QString other = dir.path() + "/Other.Prj";
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QString("[Slot0]\r\nOPBOARDACKED=1\r\nOPBOARDSLOT=9\r\n").toUtf8());
  f.close();
  WatchMessages();
  main->OnProjectCommand(PRJOP_OPEN, reinterpret_cast<zeb::LPARAM>(&other));
  Pump(100);
  EXPECT_EQ(IniRead(dir.path() + "/Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath")), ProjectPath());
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

// Which parts of a preset go out, in order, when its Main part is loaded on one
// machine (the edited block is 1 while block 0 is on program).
TEST_F(HubTest, PresetLoadSendsOnlyWhatDiffersInOrder) {
  struct Case {
    const char* name;
    bool keys, outputs, background;
    std::vector<int> commands;
    std::vector<int> sections;
  };
  const Case cases[] = {
      {"all equal", false, false, false, {}, {SEC_MAIN_LAYERS_1}},
      {"keys differ", true, false, false, {}, {SEC_MAIN_KEYS_1, SEC_MAIN_LAYERS_1}},
      {"outputs differ", false, true, false, {}, {SEC_MAIN_BLOCK_1}},
      {"keys and outputs differ", true, true, false, {}, {SEC_MAIN_KEYS_1, SEC_MAIN_BLOCK_1}},
      {"background differs", false, false, true, {CMD_OUTPUT_BACKGROUNDS}, {SEC_MAIN_LAYERS_1}},
  };
  CSystemContext& c = GetSystemContext();
  for (const Case& k : cases) {
    c.SetPanelReady(true);
    MachineState* cur = c.GetCurrentState();
    cur->mainProgramBlock = 0;
    cur->mainBlocks[1].EDGEBLENDONOFF = 1;
    cur->mainBlocks[1].blends[2].curveHeader[0] = 9;
    ASSERT_TRUE(c.StorePresetSnapshot(5)) << k.name;
    MachineState* pre = c.GetCurrentPresetState(5);
    ASSERT_NE(pre, nullptr);
    pre->mainBlocks[1].EDGEBLENDONOFF = 0;
    pre->mainBlocks[1].blends[2].curveHeader[0] = 0;
    if (k.keys) pre->mainBlocks[1].layers[4].VSCOLORKEYONOFF ^= 1;
    if (k.outputs) pre->mainBlocks[1].outputs[2].OUTPUTHACT += 8;
    if (k.background) pre->mainBlocks[1].outputs[0].OPLOGOINFO += 1;
    main->PresetsPage().MarkStored(5, 1, 0);
    RecordingLink::Clear();
    main->OnProjectCommand(PRJOP_LOAD_PRESET, 5);
    EXPECT_EQ(Codes(), k.commands) << k.name;
    EXPECT_EQ(Sections(), k.sections) << k.name;
    EXPECT_EQ(cur->mainBlocks[1].EDGEBLENDONOFF, 1) << k.name << ": the machine keeps its edge blending";
    EXPECT_EQ(cur->mainBlocks[1].blends[2].curveHeader[0], 9) << k.name;
  }
  // Not ready: nothing at all.
  c.SetPanelReady(false);
  RecordingLink::Clear();
  main->OnProjectCommand(PRJOP_LOAD_PRESET, 5);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(Sections().empty());
}

// In a group every online member gets its own sections, addressed to it, and
// only those whose parts differ.
TEST_F(HubTest, GroupPresetLoadGoesToEachMember) {
  CSystemContext& c = GetSystemContext();
  MachineRecord& b = AddMachine("10.0.0.8", 8);
  for (MachineRecord& m : c.machines) m.online = 1;
  c.groupMode = 1;
  c.currentGroup = 0;
  c.groupMembers[0][0] = 7;
  c.groupMembers[0][1] = 8;
  c.SetPanelReady(true);
  for (MachineRecord& m : c.machines) m.state.mainProgramBlock = 1;  // edited block 0
  ASSERT_TRUE(c.StoreGroupPresetSnapshots(2, 0));
  MachineState* pb = c.GetPresetStateByLastOctet(2, 8);
  ASSERT_NE(pb, nullptr);
  pb->mainBlocks[0].outputs[1].OUTPUTVACT += 4;  // only the second member's outputs differ
  main->PresetsPage().MarkStored(2, 1, 0);
  RecordingLink::Clear();
  main->OnProjectCommand(PRJOP_LOAD_PRESET, 2);
  std::vector<std::pair<int, std::string>> got;
  for (const Sent& s : RecordingLink::Of(Sent::Section)) got.emplace_back(s.code, s.target);
  const std::vector<std::pair<int, std::string>> want = {{SEC_MAIN_LAYERS_0, "10.0.0.7"}, {SEC_MAIN_BLOCK_0, "10.0.0.8"}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(b.state.mainBlocks[0].outputs[1].OUTPUTVACT, pb->mainBlocks[0].outputs[1].OUTPUTVACT);
}

}  // namespace
}  // namespace zeb::test

namespace zeb::test {
namespace {

// Counts the video-board link walks the main window asks of the Destination page.
class LinkAdapterRequests : public QObject {
 public:
  explicit LinkAdapterRequests(QObject* page) { page->installEventFilter(this); }
  std::vector<zeb::LPARAM> kinds;
  std::vector<zeb::WPARAM> results;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == MessageEvent::EventType()) {
      auto* m = static_cast<MessageEvent*>(e);
      if (m->msg == zeb::machines::UM_LINK_ADAPTER) kinds.push_back(m->lParam), results.push_back(m->wParam);
    }
    return false;
  }
};

// A heartbeat above 60 from a machine whose video board was seen, while no link
// is asked for and no preview streams, restarts the board's link walk; 60 and
// below wait, and so do the other conditions.
TEST_F(HubTest, HeartbeatRestartsTheVideoBoardLinkOnlyAboveSixty) {
  struct Case {
    int value;
    int boardSeen, linkRequested, previewOn;
    bool walk;
  } cases[] = {
      {60, 1, 0, 0, false}, {61, 1, 0, 0, true}, {200, 1, 0, 0, true},
      {61, 0, 0, 0, false}, {61, 1, 1, 0, false}, {61, 1, 0, 1, false},
  };
  CSystemContext& c = GetSystemContext();
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "heartbeat " << k.value << " board " << k.boardSeen << " asked "
                                      << k.linkRequested << " preview " << k.previewOn);
    LinkAdapterRequests seen(&main->Destination());
    c.ethBoardSeen = static_cast<uint8_t>(k.boardSeen);
    c.videoLinkRequested = static_cast<uint8_t>(k.linkRequested);
    c.previewOn = static_cast<uint8_t>(k.previewOn);
    main->OnDeviceEvent(EVT_HEARTBEAT, k.value);
    Pump(20);
    EXPECT_EQ(seen.kinds, k.walk ? std::vector<zeb::LPARAM>{0} : std::vector<zeb::LPARAM>{});
  }
  c.ethBoardSeen = c.videoLinkRequested = c.previewOn = 0;
}

// The board's answer to a link attempt takes the walk on (kind 2: go on, not
// restart) with the attempt's result, failed or linked.
TEST_F(HubTest, TheVideoBoardsLinkResultTakesTheWalkOn) {
  for (const int result : {0, 1}) {
    SCOPED_TRACE(result ? "linked" : "failed");
    LinkAdapterRequests seen(&main->Destination());
    main->OnDeviceEvent(EVT_VIDEO_LINK_RESULT, result);
    Pump(20);
    EXPECT_EQ(seen.kinds, std::vector<zeb::LPARAM>{2});
    EXPECT_EQ(seen.results, std::vector<zeb::WPARAM>{zeb::WPARAM(result)});
  }
}

// The inquiry's end leaves the group lamps as the group mode says (the group
// key lit in group mode, dark outside it) and clears the selection-changed flag
// the keyboard's value poll reports.
TEST_F(HubTest, InquiryEndKeepsTheGroupLampsAndClearsTheSelectionFlag) {
  CSystemContext& c = GetSystemContext();
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode == 1 ? "group mode" : "single mode");
    c.groupMode = mode;
    c.keys[kKeyGroupAll].lampB = static_cast<uint8_t>(mode == 1 ? 0 : 1);
    c.selectionChanged = 1;
    main->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
    main->OnDeviceEvent(EVT_BOARD_VERSIONS, 0);
    EXPECT_EQ(c.keys[kKeyGroupAll].lampB, mode == 1 ? 1 : 0);
    EXPECT_EQ(c.selectionChanged, 0);
  }
  c.groupMode = 0;
}

// A status report makes the panel ready once the T-bar stands at either end.
TEST_F(HubTest, StatusReportReadiesThePanelAtEitherEndOfTheTBar) {
  CSystemContext& c = GetSystemContext();
  for (const auto& [tbar, ready] : std::vector<std::pair<int, bool>>{{0, true}, {100, true}, {50, false}}) {
    SCOPED_TRACE(::testing::Message() << "T-bar at " << tbar);
    c.SetPanelReady(false);
    c.tbarPosition = tbar;
    main->OnDeviceEvent(EVT_STATUS, 0);
    EXPECT_EQ(c.panelReady != 0, ready);
  }
}

// Heartbeats stop: two watchdog periods later the machine is offline and the
// status lamp goes out; the next heartbeat brings both back at once.
TEST_F(HubTest, WatchdogMarksASilentMachineOffline) {
  Seams s = CurrentSeams();
  s.watchdogPeriodMs = 80;
  ScopedSeams seams(s);
  CSystemContext& c = GetSystemContext();
  main->OnMachineStatus("10.0.0.7");
  EXPECT_TRUE(main->StatusStrip().MachineLamp());
  ASSERT_TRUE(PumpUntil([&] { return c.machines[0].online == 0; }, 3000));
  EXPECT_FALSE(main->StatusStrip().MachineLamp());
  EXPECT_EQ(c.connected, 0);
  main->OnMachineStatus("10.0.0.7");
  EXPECT_EQ(c.machines[0].online, 1);
  EXPECT_TRUE(main->StatusStrip().MachineLamp());
  EXPECT_EQ(c.connected, 1);
}

}  // namespace
}  // namespace zeb::test
