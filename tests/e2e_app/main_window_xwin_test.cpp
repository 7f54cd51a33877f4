// The main window as a real X window: one 1920 x 1080 screen (the Xvfb the
// tests run under), and two RandR monitors on one 3840 x 1080 X screen (an Xvfb
// of its own, the monitors made with xrandr --setmonitor). Screenshots go to
// build/gallery/; the page bars and the pages' rectangles are checked against
// geometry written out by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include <functional>

#include "core/files/app_paths.h"
#include "core/main_window_services.h"
#include "core/text/language.h"
#include "core/system_context.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/two_monitor_server.h"

namespace {

// Each test runs in its own process: the application is made on X when there is a display.
using zeb::test::OnXServer;

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

using zeb::test::TwoMonitorServer;

// A private program folder with the English texts, loopback only on a port
// base of this process; everything put back at the end.
struct ProgramSetting {
  ProgramSetting() {
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(30000 + (QCoreApplication::applicationPid() % 4000) * 8);
    QDir().mkpath(folder.path() + "/Language");
    QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), folder.path() + "/Language/English.ini");
    qputenv("ZEB_PROGRAM_DIR", (folder.path() + "/").toUtf8());
    g_strInfoIni = folder.path() + "/Info.ini";
    SelectLanguage(QStringLiteral("English"));
  }
  ~ProgramSetting() {
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni.clear();
  }
  QTemporaryDir folder;
};

// Turns the event loop until done() or 30 s have passed; done()'s last answer.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 30000) Pump(20);
  return done();
}

QRect R(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

void Save(const QString& name) {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
  QGuiApplication::primaryScreen()->grabWindow(0, all.x(), all.y(), all.width(), all.height()).save(dir + "/" + name);
}

}  // namespace

TEST(MainWindowOnX, OneScreenBarsPagesAndSwitching) {
  if (!OnXServer()) GTEST_SKIP() << "needs an X server (xcb)";
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  if (screen.size() != QSize(1920, 1080) || QGuiApplication::screens().size() != 1)
    GTEST_SKIP() << "needs one 1920 x 1080 screen";
  ProgramSetting setting;
  CZEB_T1Dlg main;
  g_pMainDlg = &main;
  main.Create();
  main.show();
  Pump(300);
  Save(QStringLiteral("main_one_screen_project.png"));

  EXPECT_EQ(main.geometry(), R(0, 0, 1920, 1080));
  // Buttons (1080 - 32) / 12 - 14 = 73 high, 87 apart, from (2, 32).
  for (int i = 0; i < 12; ++i) EXPECT_EQ(main.PageButton(i).geometry(), R(2, 32 + 87 * i, 217, 105 + 87 * i)) << i;
  EXPECT_EQ(main.CollapseButton().geometry(), R(219, 530, 239, 550));
  EXPECT_FALSE(main.SecondPageButton(1).isVisible());
  EXPECT_EQ(main.Host().PageWindow(PAGE_PROJECT)->geometry(), R(237, 0, 1920, 1080));
  EXPECT_TRUE(main.StatusStrip().isVisible());
  EXPECT_EQ(main.StatusStrip().geometry(), R(587, 1, 1888, 32));

  // LAYER: the Main layer page over the canvas, the inputs panel on the right
  // strip, the layer panel in the band below.
  main.PageButton(PAGE_LAYER).click();
  Pump(200);
  Save(QStringLiteral("main_one_screen_layer.png"));
  EXPECT_EQ(main.CurrentPage(), PAGE_LAYER);
  EXPECT_TRUE(main.MainLayer().isVisible());
  EXPECT_EQ(main.MainLayer().geometry(), R(237, 36, 1571, 868));
  EXPECT_EQ(main.InputsPanel().geometry(), R(1575, 36, 1916, 1076));
  EXPECT_EQ(main.LayerInfo().geometry(), R(237, 868, 1571, 1076));
  EXPECT_TRUE(main.InputsPanel().isVisible());
  EXPECT_FALSE(main.Host().PageWindow(PAGE_PROJECT)->isVisible());

  main.PageButton(PAGE_DESTINATION).click();
  Pump(200);
  Save(QStringLiteral("main_one_screen_destination.png"));
  EXPECT_TRUE(main.Destination().isVisible());
  EXPECT_FALSE(main.MainLayer().isVisible());
  EXPECT_FALSE(main.InputsPanel().isVisible());
  main.OnClose();
  g_pMainDlg = nullptr;
}

TEST(MainWindowOnX, TwoMonitorsBothBarsAndTheirPages) {
  if (QApplication::instance()) GTEST_SKIP() << "runs in a process of its own";
  TwoMonitorServer x;
  if (!x.Start()) GTEST_SKIP() << "needs Xvfb and xrandr";
  ASSERT_TRUE(OnXServer());
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ProgramSetting setting;
  {
    CZEB_T1Dlg main;
    g_pMainDlg = &main;
    main.Create();
    main.show();
    Pump(300);
    Save(QStringLiteral("main_two_monitors.png"));
    EXPECT_EQ(main.geometry(), R(0, 0, 3840, 1080));
    EXPECT_EQ(main.CurrentPage(), PAGE_PROJECT);
    EXPECT_EQ(main.CurrentSecondPage(), PAGE_DESTINATION);
    // Both bars: screen 2's from x = right(M1) = 1920, 32 down.
    EXPECT_EQ(main.PageButton(0).geometry(), R(2, 32, 217, 105));
    EXPECT_TRUE(main.SecondPageButton(0).isVisible());
    EXPECT_EQ(main.SecondPageButton(0).geometry(), R(1920, 32, 2135, 105));
    EXPECT_FALSE(main.SecondPageButton(PAGE_LAYER).isEnabled());
    // S1 = (-1, 0, 1920, 1080), S2 = (1919, -1, 3839, 1080).
    EXPECT_EQ(main.Host().PageWindow(PAGE_PROJECT)->geometry(), R(236, 0, 1920, 1080));
    EXPECT_EQ(main.Destination().geometry(), R(2156, -1, 3839, 1080));
    EXPECT_TRUE(main.Destination().isVisible());
    EXPECT_EQ(main.StatusStrip().geometry(), R(586, 1, 1888, 30));

    // LAYER on screen 1 keeps the Destination page on screen 2.
    main.PageButton(PAGE_LAYER).click();
    Pump(200);
    Save(QStringLiteral("main_two_monitors_layer.png"));
    EXPECT_TRUE(main.Destination().isVisible());
    EXPECT_EQ(main.MainLayer().geometry(), R(236, 36, 1571, 868));

    // The start-up's machine search (it starts two seconds after the window) has run and
    // ended: its busy text would otherwise stand where the display change's is looked for.
    ASSERT_TRUE(PumpUntil([&] {
      return !main.IsTimerSet(IDT_AUTO_SEARCH) && !main.Search().IsSearching() && !main.BusyWindow().isVisible();
    }));
    // Monitor 2 goes away: the screens' signals start the display-change path,
    // the busy window shows its text until the new layout.
    ASSERT_TRUE(x.RemoveSecond());
    ASSERT_TRUE(PumpUntil([&] { return main.IsTimerSet(IDT_RELAYOUT); }))
        << "no display change seen; busy text: " << main.BusyWindow().MessageText().toStdString();
    EXPECT_TRUE(main.BusyWindow().isVisible());
    EXPECT_EQ(main.BusyWindow().MessageText(), QStringLiteral("Dialogs Auto Adaptation..."));
    EXPECT_TRUE(main.IsTimerSet(IDT_RELAYOUT));
    main.OnDeviceTimer(IDT_RELAYOUT);  // the 5 s are not waited for
    Pump(200);
    EXPECT_FALSE(main.BusyWindow().isVisible());
    EXPECT_EQ(main.geometry(), R(0, 0, 1920, 1080));
    Save(QStringLiteral("main_second_monitor_removed.png"));
    main.OnClose();
    g_pMainDlg = nullptr;
  }
}
