// The live previews end to end: the program's windows in this process on the
// X server the tests run under, the real link, the simulator with 12 inputs
// streaming H.264. The input tiles play: their views change over time and
// show their input's field colour. A screenshot goes to build/gallery/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>

#include "canvas/sdl_glue.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "inputs/input_src_dlg.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "sim/stream/test_picture.h"
#include "tests/support/sim_runner.h"

namespace {

using zeb::test::SimMachine;
using zeb::test::SimRunner;

bool EnsureXApp() {
  if (!QApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static int argc = 3;
    static char name[] = "test_e2e_app", opt[] = "-platform", xcb[] = "xcb";
    static char* argv[] = {name, opt, xcb, nullptr};
    new QApplication(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool Pump(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    QThread::msleep(5);
  }
  return done();
}

struct ProgramFolder {
  ProgramFolder() {
    QDir().mkpath(folder.path() + "/Language");
    const QDir source(QStringLiteral(ZEB_BIN_DIR "/Language"));
    for (const QString& name : source.entryList(QDir::Files))
      QFile::copy(source.filePath(name), folder.path() + "/Language/" + name);
  }
  QString Path() const { return folder.path() + "/"; }
  QTemporaryDir folder;
};

// Limited-range BT.601, as the view's YV12 texture is shown.
QColor ExpectedRgb(zeb::sim::YuvColour c) {
  const double y = 1.164 * (c.y - 16), u = c.cb - 128.0, v = c.cr - 128.0;
  auto clamp = [](double x) { return int(std::lround(std::min(255.0, std::max(0.0, x)))); };
  return QColor(clamp(y + 1.596 * v), clamp(y - 0.392 * u - 0.813 * v), clamp(y + 2.017 * u));
}

// The most common colour of the image (in steps of 8).
QColor DominantColour(const QImage& image) {
  std::map<int, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      ++counts[(qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | (qBlue(p) >> 3)];
    }
  int best = 0, n = -1;
  for (auto [k, c] : counts)
    if (c > n) best = k, n = c;
  return QColor(((best >> 10) & 31) * 8 + 4, ((best >> 5) & 31) * 8 + 4, (best & 31) * 8 + 4);
}

TEST(LivePreviewE2E, InputTilesPlayTheirStreams) {
  if (!EnsureXApp()) GTEST_SKIP() << "needs an X display";
  zeb::InstallPreviewSdl();
  SimRunner sim({SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 12, 4}});
  ASSERT_TRUE(sim.Start());
  qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
  zeb::link::SetBasePort(sim.BasePort());
  ProgramFolder prog;
  qputenv("ZEB_PROGRAM_DIR", prog.Path().toUtf8());
  CSystemContext& c = GetSystemContext();
  c.machines.clear();

  CZEB_T1Dlg main;
  g_pMainDlg = &main;
  struct Restore {
    ~Restore() {
      g_pMainDlg = nullptr;
      zeb::link::SetBasePort(0);
      qunsetenv("ZEB_PROGRAM_DIR");
    }
  } restore;
  main.Create();
  main.show();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning; }, 30000));
  zeb::SendMessage(&main, WM_COMMAND, IDC_PAGE_FIRST + PAGE_LAYER);
  auto* panel = static_cast<ZEB_InputSrcDlg*>(main.LayoutWindow(zeb::layout::Win::InputsPanel));
  ASSERT_NE(panel, nullptr);

  // The first tiles play (a bound for a loaded machine, not a speed check).
  auto playing = [&](int position) {
    InputSrcCell* tile = panel->Tile(position);
    return tile && panel->TileChannel(position) >= 0 && tile->GetPreview()->View().FramesPresented() >= 10;
  };
  ASSERT_TRUE(Pump([&] { return panel->isVisible() && playing(0) && playing(1); }, 30000))
      << "channel of tile 0: " << panel->TileChannel(0) << ", log lines " << sim.LogLines().size();
  Pump([] { return false; }, 300);

  QScreen* screen = QGuiApplication::primaryScreen();
  QDir().mkpath(QStringLiteral(ZEB_BIN_DIR "/../gallery"));
  screen->grabWindow(0).save(QStringLiteral(ZEB_BIN_DIR "/../gallery/live_input_tiles.png"));

  for (int position : {0, 1}) {
    InputSrcCell* tile = panel->Tile(position);
    const QRect r(tile->Window()->mapToGlobal(QPoint(0, 0)), tile->Window()->size());
    const QImage first = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    Pump([] { return false; }, 500);
    const QImage second = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, second) << "tile " << position << " does not move";
    const QColor want = ExpectedRgb(zeb::sim::TestFieldColour(position + 1));
    const QColor got = DominantColour(second);
    EXPECT_NEAR(got.red(), want.red(), 16) << "tile " << position;
    EXPECT_NEAR(got.green(), want.green(), 16) << "tile " << position;
    EXPECT_NEAR(got.blue(), want.blue(), 16) << "tile " << position;
  }

  // The simulator stops one channel: its tile stands still.
  const int channel = panel->TileChannel(0);
  ASSERT_TRUE(sim.Control("stream 127.0.0.5 " + std::to_string(channel) + " off"));
  Pump([] { return false; }, 400);
  const int64_t stopped = panel->Tile(0)->GetPreview()->View().FramesPresented();
  Pump([] { return false; }, 400);
  EXPECT_LE(panel->Tile(0)->GetPreview()->View().FramesPresented(), stopped + 1);

  main.ShellCloseButton().click();
  c.StopAllPreviews();
}

}  // namespace
