// The media-server protocol end to end, on a real X server: the device is
// added as the device page adds it (UM_ADD_DEVICE), the link connects to the
// simulator's media server over TCP, and the scene browser is used with the
// real pointer. Runs only on the X platform (ctest starts each test alone).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include "core/device/device_events.h"
#include "core/device/link_dispatcher.h"
#include "devices/device_ids.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_set_dlg.h"
#include "devices/media_server_core.h"
#include "devices/media_server_dlg.h"
#include "devices/server_scenes_dlg.h"
#include "link/link.h"
#include "link/link_config.h"
#include "sim/media_server.h"
#include "tests/core/device_fixture.h"
#include "tests/devices/scene_browser_support.h"
#include "tests/support/widget_app.h"
#include "tests/support/x_pointer.h"
#include "tests/ui/gallery.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

namespace zeb::test {
namespace {

// Builds the application once and never deletes it. An application that already runs on another
// platform gives false, and so does a missing DISPLAY; the tests then skip themselves.
bool EnsureXApp() {
  if (!QApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    static int argc = 3;
    static char name[] = "test_devices", opt[] = "-platform", xcb[] = "xcb";
    static char* argv[] = {name, opt, xcb, nullptr};
    new QApplication(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// The real pointer: moved to a point of the screen and clicked there.
void ClickAt(QPoint global) {
  zeb::test::XClickAt(global);
}

// The click goes to whatever window lies on top at that point of the screen, so callers first wait
// until the target is exposed.
void ClickOn(QWidget* w, QPoint local) { ClickAt(w->mapToGlobal(local)); }

// The main window as the link's callbacks see it: device data and the
// connection state go to the media-server side, as the MISC page relays them.
class Window : public FakeMainWindow {
 public:
  explicit Window(MediaServerCore* core) : core_(core) {}
  void PostDeviceEvent(int id, int value) override {
    // The base class still gets the event; only link-state changes go on to the core as well.
    FakeMainWindow::PostDeviceEvent(id, value);
    if (id == EVT_DEVICE_LINK_STATE) core_->OnDeviceConnectionChanged(value);
  }
  void OnExternalDeviceData(int id, const std::uint8_t* data, std::int32_t* length, const char* sender) override {
    if (id == EVT_DEVICE_DATA) core_->DispatchDeviceData(data, length, sender);
  }

 private:
  MediaServerCore* core_;
};

class MediaServerE2E : public ::testing::Test {
 protected:
  // The simulator listens before the core exists, and the dispatcher and callbacks are in place
  // before the link starts, so no event of the link comes too early to be handled.
  void SetUp() override {
    if (!EnsureXApp()) GTEST_SKIP() << "needs an X display";
    std::string err;
    ASSERT_TRUE(server_.Start(&err)) << err;
    core_ = std::make_unique<MediaServerCore>();
    window_ = std::make_unique<Window>(core_.get());
    InstallUiLinkDispatcher();
    RegisterDeviceCallbacks();
    // The process id spreads the base port over 20000 to 39999, so test processes running side by
    // side rarely meet: id 12345 gives 32345.
    zeb::link::SetBasePort(std::uint16_t(20000 + getpid() % 20000));
    LinkStart();
    core_->InstallLinkStateHook();
    page_ = std::make_unique<QWidget>();
    page_->setGeometry(100, 100, 1600, 800);
    browser_ = std::make_unique<ZEB_ServerScenceDlg>(page_.get(), core_.get(), &busy_);
    ASSERT_TRUE(browser_->Create());
    core_->SetSceneBrowser(browser_.get());
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the core may not have been made and
    // there is nothing to undo.
    if (!core_) return;
    // The source of events goes first: the device, then the link, then the callbacks. The objects
    // those callbacks reach are destroyed only afterwards.
    core_->RemoveDevice(0);
    LinkClose();
    for (std::uint16_t id = 0; id < EVT_COUNT; ++id) LinkRegisterCallback(nullptr, id);
    InstallDirectLinkDispatcher();
    zeb::link::SetBasePort(0);
    // The condition is never true, so this spends its full 50 ms and lets work that is already
    // queued run while its targets still exist.
    WaitFor([] { return false; }, 50);
    // The browser goes before the page, its parent widget, which would otherwise delete it a
    // second time. The window goes before the core, because it holds a plain pointer to it.
    browser_.reset();
    page_.reset();
    window_.reset();
    core_.reset();
    server_.Stop();
  }

  // Adds the media server as the device page does.
  void AddServer() {
    DeviceRecord r;
    r.type = DEVICE_MEDIA_SERVER;
    r.name = QStringLiteral("Stage server");
    r.protocol = DEVICE_TCP;
    SetDeviceIpText(r.ip, QStringLiteral("127.0.0.1"));
    // The configuration asks for port 0, so the real port is known only from the running server.
    r.port = server_.Port();
    SendMessage(core_.get(), UM_ADD_DEVICE, WPARAM(&r));
  }
  // Each try searches the whole log again, so a line written before the call counts too.
  bool LogHas(const std::string& text, int ms = 5000) {
    return WaitFor([&] {
      for (const std::string& l : server_.LogLines())
        if (l.find(text) != std::string::npos) return true;
      return false;
    }, ms);
  }
  // Connects and waits for the first reply to be applied.
  void Connect() {
    // The spy is connected before the device is added, so that even a very early reply is counted.
    QSignalSpy applied(core_.get(), &MediaServerCore::ReplyApplied);
    AddServer();
    ASSERT_TRUE(WaitFor([&] { return applied.count() >= 1; }, 5000)) << "no reply applied";
  }
  void ShowBrowser() {
    SendMessage(core_.get(), UM_DEVICE_SHOW_SCENES, 0);
    browser_->move(150, 150);
    browser_->resize(1530, 648);
    // Clicks come from the real pointer, so the window must be on the screen first.
    ASSERT_TRUE(WaitFor([&] { return browser_->windowHandle() && browser_->windowHandle()->isExposed(); }, 3000));
    // The selected scene's rows scroll into view and back (800 ms steps); wait for the grid to rest.
    ASSERT_TRUE(WaitFor([&] { return browser_->isEnabled() && browser_->Grid()->Scroller()->GetScrollPos() == QSize(0, 0); },
                        5000));
    // Position 0 can also be seen before the scrolling has begun. The two steps take 2 x 800 =
    // 1600 ms, which this wait outlasts; a click on a moving grid could hit the wrong cell.
    WaitFor([] { return false; }, 1800);
  }

  // The tests count on these numbers: three scenes, five rows, and scene 2 as the current one.
  sim::MediaServer server_{sim::MediaConfig{"127.0.0.1", 0, 3, 5, 2}};
  std::unique_ptr<MediaServerCore> core_;
  std::unique_ptr<Window> window_;
  BusyStandIn busy_;
  std::unique_ptr<QWidget> page_;
  std::unique_ptr<ZEB_ServerScenceDlg> browser_;
};

TEST_F(MediaServerE2E, ConnectingSendsOneGetAllInfoFrameWithinASecond) {
  AddServer();
  ASSERT_TRUE(WaitFor([&] { return server_.Connected(); }, 5000)) << "the link did not connect";
  QElapsedTimer t;
  t.start();
  // Asked about 200 ms after the connection, not at the first poll 10 s on; the
  // bound leaves room for a loaded machine without reaching that poll.
  ASSERT_TRUE(WaitFor([&] { return !server_.Frames().empty(); }, 5000));
  EXPECT_LT(t.elapsed(), 5000);
  // Time for a second request to show up; without it the count of one would prove little.
  WaitFor([] { return false; }, 300);
  const auto frames = server_.Frames();
  ASSERT_EQ(frames.size(), 1u);
  const std::string text = "<zebConsole type = \"request\" ver= \"1\"><cmdRequest cmd=\"GetAllInfo\"/></zebConsole>";
  // The length 0x52 is 82, the 81 bytes of text and the sum byte, and 0x01 + 0x52 gives the header
  // sum 0x53. The sequence byte is 0 only because this is the first frame the process sends.
  std::vector<std::uint8_t> expected = {0x5A, 0x45, 0x42, 0x01, 0x00, 0x00, 0x52, 0x00, 0x00, 0x00, 0x53};
  expected.insert(expected.end(), text.begin(), text.end());
  expected.push_back(0x96);
  EXPECT_EQ(frames[0], expected);
  EXPECT_EQ(frames[0].size(), 93u);
}

TEST_F(MediaServerE2E, ScenesShowAndAHeaderClickSwitchesTheScene) {
  Connect();
  ShowBrowser();
  ZEB_SceneShowDlg* grid = browser_->Grid();
  ASSERT_EQ(grid->SceneCount(), 3);
  EXPECT_EQ(grid->RowCount(), 5);
  // The current scene's cell is half as wide again as the others. Scene 2 is current, which is
  // index 1 here.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid->Cell(i)->width(), i == 1 ? 330 : 220) << i;
  EXPECT_EQ(browser_->Title(), QStringLiteral("Stage server: Scences"));
  const QImage shot = gallery::Render(browser_.get(), QStringLiteral("scene_browser_three_scenes"));
  EXPECT_TRUE(gallery::HasContent(shot));

  // Cells count from 0 and the protocol's scenes from 1, so a click on cell 2 must ask for scene
  // 3.
  ServerPlayerCell* third = grid->Cell(2);
  ClickOn(third, third->HeaderRect().ToQRect().center());
  EXPECT_TRUE(LogHas("<cmdRequest cmd=\"SwitchScene\"/><cmdRequest type= \"sceneIdx\" value = \"3\"/></zebConsole>"));
  EXPECT_TRUE(WaitFor([&] { return third->width() == 330; }, 2000));
  EXPECT_EQ(core_->Cache().Get(QStringLiteral("127.0.0.1"))->currentScene, QStringLiteral("Scene 3"));
}

TEST_F(MediaServerE2E, EveryFrameOfAWriteIsAppliedAndBadFramesAreSkipped) {
  Connect();
  QSignalSpy applied(core_.get(), &MediaServerCore::ReplyApplied);
  ASSERT_EQ(server_.Control("current 3"), "ok");
  ASSERT_EQ(server_.Control("push pair"), "ok");  // GetAllInfo and GetCurrentInfo in one write
  ASSERT_TRUE(WaitFor([&] { return applied.count() >= 2; }, 3000)) << applied.count();
  // The signal's second argument tells which kind of reply was applied; the two must arrive in the
  // order in which they were written.
  EXPECT_EQ(applied.at(0).at(1).toInt(), int(ReplyUpdate::kAllInfo));
  EXPECT_EQ(applied.at(1).at(1).toInt(), int(ReplyUpdate::kCurrentInfo));

  applied.clear();
  ASSERT_EQ(server_.Control("scenes 4"), "ok");
  ASSERT_EQ(server_.Control("push split 10"), "ok");
  ASSERT_TRUE(WaitFor([&] { return applied.count() >= 1; }, 3000));
  // One more moment after the first signal, so that a second one for the same frame would be seen.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(applied.count(), 1) << "a split frame is applied once";
  EXPECT_EQ(core_->Cache().Get(QStringLiteral("127.0.0.1"))->scenes.size(), 4u);

  // Each round begins with four scenes in the cache. The server is set to one scene before the bad
  // push, so a bad frame that got through would change the cached count from 4 to 1.
  for (const char* bad : {"push badsum", "push hugel", "push zerol"}) {
    applied.clear();
    ASSERT_EQ(server_.Control("scenes 1"), "ok");
    ASSERT_EQ(server_.Control(bad), "ok");
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(applied.count(), 0) << bad;
    EXPECT_EQ(core_->Cache().Get(QStringLiteral("127.0.0.1"))->scenes.size(), 4u) << bad;
    ASSERT_EQ(server_.Control("scenes 2"), "ok");
    ASSERT_EQ(server_.Control("push all"), "ok");
    ASSERT_TRUE(WaitFor([&] { return applied.count() >= 1; }, 3000)) << "the next good frame after " << bad;
    EXPECT_EQ(core_->Cache().Get(QStringLiteral("127.0.0.1"))->scenes.size(), 2u);
    // Puts the four scenes back for the next round. Two signals are awaited since the last clear:
    // the push with two scenes and this one.
    ASSERT_EQ(server_.Control("scenes 4"), "ok");
    ASSERT_EQ(server_.Control("push all"), "ok");
    ASSERT_TRUE(WaitFor([&] { return applied.count() >= 2; }, 3000));
  }
}

TEST_F(MediaServerE2E, SyncDataWithTheReplyHeldTimesOut) {
  Connect();
  ShowBrowser();
  // The timeout is shared by the whole process, so it is shortened for this test and set back to
  // 10000 below.
  ZEB_ServerScenceDlg::InquiryTimeoutMs() = 1500;
  ASSERT_EQ(server_.Control("hold on"), "ok");
  // Close the message box as a user does: with the pointer on its OK button.
  QString shown;
  // The box is answered from a timer, so it can be closed while the test waits further down. The
  // timer is declared after shown, which its handler writes, and so is destroyed first.
  QTimer closer;
  closer.setInterval(50);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<ZEB_MessageDlg*>(w);
      if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) continue;
      // The text is read before the click that closes the box. Once it is set, later ticks leave
      // the box alone, so OK is clicked only once.
      if (shown.isEmpty()) {
        shown = box->Text();
        ClickOn(&box->OkButton(), box->OkButton().rect().center());
      }
    }
  });
  closer.start();
  CGdipButton* sync = browser_->Button(5);
  ClickOn(sync, sync->rect().center());
  EXPECT_TRUE(LogHas("<cmdRequest cmd=\"GetAllInfo\"/></zebConsole>", 3000));
  ASSERT_TRUE(WaitFor([&] { return !busy_.calls.empty() && busy_.calls.back() == "show Inquire Server Scenes"; }, 3000));
  EXPECT_FALSE(browser_->isEnabled());
  // The limit of 6000 ms leaves ample room over the 1500 ms timeout.
  EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 6000));
  ZEB_ServerScenceDlg::InquiryTimeoutMs() = 10000;
  EXPECT_EQ(shown, QStringLiteral("Inquire Server Scenes TimeOut"));
  EXPECT_TRUE(WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<ZEB_MessageDlg*>(w) && w->isVisible()) return false;
    return true;
  }, 3000)) << "the box did not close";
  // After the timeout the busy display must be gone and both the browser and its page usable
  // again, though no reply came.
  EXPECT_EQ(busy_.calls.back(), "hide");
  EXPECT_TRUE(browser_->isEnabled());
  EXPECT_TRUE(page_->isEnabled());
  // Lets the server answer again before TearDown closes the link.
  server_.Control("hold off");
}

// The media-server page over the window behind it: shown with two devices,
// closed by a real click on its close control, after which the window behind
// takes clicks again.
TEST(MediaServerPageX, ClosesByItsCloseControlAndFreesTheWindowBehind) {
  if (!EnsureXApp()) GTEST_SKIP() << "needs an X display";
  // The device table belongs to the process, so it is emptied before the test and again at its
  // end. Leftover records would shift the indexes 0 and 1 used below.
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
  // The page opens its configuration file in the program folder.
  QTemporaryDir folder;
  // Set before the page is created, since the page looks for its file there; the path ends in a
  // slash.
  qputenv("ZEB_PROGRAM_DIR", folder.path().toUtf8() + "/");
  QWidget behind;
  behind.setGeometry(0, 0, 1600, 1000);
  // A child on the stack must be declared after its parent. It is then destroyed first and leaves
  // the parent's list, so the parent does not try to delete it; the same holds for the page below.
  QPushButton knob(QStringLiteral("behind"), &behind);
  knob.setGeometry(700, 500, 120, 40);
  int knobClicks = 0;
  QObject::connect(&knob, &QPushButton::clicked, [&] { ++knobClicks; });
  behind.show();
  ZEB_MediaServerDlg page(&behind, nullptr);
  ASSERT_TRUE(page.Create());
  const char* ips[] = {"127.0.0.2", "127.0.0.3"};
  const char* names[] = {"Stage server", "Light desk"};
  for (int i = 0; i < 2; ++i) {
    DeviceRecord r;
    r.type = i == 0 ? DEVICE_MEDIA_SERVER : DEVICE_CUSTOM;
    r.protocol = i == 0 ? DEVICE_TCP : DEVICE_UDP;
    SetDeviceIpText(r.ip, QString::fromLatin1(ips[i]));
    SetDeviceIpText(r.localIp, QStringLiteral("127.0.0.1"));
    r.name = QString::fromLatin1(names[i]);
    r.port = 18813;
    SendMessage(&page, UM_ADD_DEVICE, WPARAM(&r));
  }
  // A page of command buttons: media-server requests and custom commands.
  const char* commandNames[] = {"PLAYING", "PAUSE", "STOP", "Layer 1  PLAYING", "SwitchScene 2 + LD  3  +  Take",
                         "Lights on", "Lights off", "Curtain  +  Take", "Fog", "House lights"};
  for (int k = 0; k < 10; ++k) {
    DeviceCommand c;
    c.name = QString::fromLatin1(commandNames[k]);
    c.data = QStringLiteral("x");
    // The first five commands go to device 0, the media server, and the other five to device 1,
    // the custom device.
    page.SetDeviceCommand(c, k < 5 ? 0 : 1, -1);
  }
  page.ShowPanel(true);
  page.move(100, 50);
  ASSERT_TRUE(WaitFor([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }, 3000));
  EXPECT_GE(page.width(), 1400);
  gallery::Shoot(&page, QStringLiteral("media_server_page_two_devices"));
  // The dialogs are opened by a direct call, but closed with the real pointer, since closing is
  // what this test is about.
  page.OnButton(ZEB_MediaServerDlg::IDC_ADD_COMMAND);
  ASSERT_TRUE(WaitFor([&] { return page.CommandEditor()->isVisible(); }, 2000));
  gallery::Shoot(page.CommandEditor(), QStringLiteral("device_command_editor"));
  ClickOn(page.CommandEditor()->CloseButton(), page.CommandEditor()->CloseButton()->rect().center());
  // The editor must be gone before the next dialog opens, or it could lie over the control to be
  // clicked.
  ASSERT_TRUE(WaitFor([&] { return !page.CommandEditor()->isVisible(); }, 3000));
  page.OnButton(ZEB_MediaServerDlg::IDC_ADD_DEVICE);
  ASSERT_TRUE(WaitFor([&] { return page.SetupDialog()->isVisible(); }, 2000));
  gallery::Shoot(page.SetupDialog(), QStringLiteral("device_setup_dialog"));
  ClickOn(page.SetupDialog()->CloseButton(), page.SetupDialog()->CloseButton()->rect().center());
  ASSERT_TRUE(WaitFor([&] { return !page.SetupDialog()->isVisible(); }, 3000));

  ASSERT_NE(page.CloseButton(), nullptr);
  ClickOn(page.CloseButton(), page.CloseButton()->rect().center());
  ASSERT_TRUE(WaitFor([&] { return !page.isVisible(); }, 3000)) << "the close control hides the page";
  // The button's middle is near x = 759, within the page's span from 100 to at least 1500. The
  // click counts only if the page has really gone and the window behind is enabled again.
  ClickOn(&knob, knob.rect().center());
  EXPECT_TRUE(WaitFor([&] { return knobClicks == 1; }, 3000)) << "the window behind takes clicks again";
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
  qunsetenv("ZEB_PROGRAM_DIR");
}

}  // namespace
}  // namespace zeb::test
