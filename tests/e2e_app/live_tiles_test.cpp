// The live previews end to end: the program's windows in this process on the
// X server the tests run under, the real link, the simulator with 12 inputs
// streaming H.264. The input tiles play: their views change over time and
// show their input's field colour. A screenshot goes to build/gallery/. The
// snapshot channel, streamed, started and armed, writes its picture file.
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
#include <iostream>
#include <map>
#include <memory>

#include "canvas/sdl_glue.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "sim/stream/test_picture.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"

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

using zeb::test::Pump;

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

// The program's main window against a simulated machine with 12 inputs, on
// the layer page, its inputs panel playing (the first two tiles at least).
class LivePreviewE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnsureXApp()) GTEST_SKIP() << "needs an X display";
    zeb::InstallPreviewSdl();
    ASSERT_TRUE(sim_.Start());
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(sim_.BasePort());
    qputenv("ZEB_PROGRAM_DIR", prog_.Path().toUtf8());
    GetSystemContext().machines.clear();
    main_ = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main_.get();
    main_->Create();
    main_->show();
    CSystemContext& c = GetSystemContext();
    ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning; }, 30000));
    zeb::SendMessage(main_.get(), WM_COMMAND, IDC_PAGE_FIRST + PAGE_LAYER);
    panel_ = static_cast<ZEB_InputSrcDlg*>(main_->LayoutWindow(zeb::layout::Win::InputsPanel));
    ASSERT_NE(panel_, nullptr);
    // The first tiles play (a bound for a loaded machine, not a speed check).
    auto playing = [&] { return panel_->isVisible() && Playing(0) && Playing(1); };
    ASSERT_TRUE(Pump(playing, 20000)) << "channel of tile 0: " << panel_->TileChannel(0) << ", log lines "
                                      << sim_.LogLines().size() << ", " << MapText();
  }

  void TearDown() override {
    if (main_) main_->OnClose();
    GetSystemContext().StopAllPreviews();
    main_.reset();
    g_pMainDlg = nullptr;
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
  }

  // The current machine's preview state and map, for a failure message.
  static std::string MapText() {
    CSystemContext& c = GetSystemContext();
    const MachineState* state = c.GetCurrentState();
    if (!state) return "no current machine";
    std::string text = "preview " + std::to_string(c.previewOn) + ", map on:";
    for (const EthEntry& e : state->ethMap)
      if (e.ETHONOFF) text += " " + std::to_string(e.ETHID) + "=" + std::to_string(e.ETHSLOT) + "/" + std::to_string(e.ETHINDEX);
    text += ", inputs with signal:";
    for (int i = 0; i < 40; ++i)
      if (state->inputs[i].IsPresent() && state->inputs[i].HasSignal()) text += " " + std::to_string(i);
    return text;
  }

  bool Playing(int position) const {
    InputSrcCell* tile = panel_->Tile(position);
    return tile && panel_->TileChannel(position) >= 0 && tile->GetPreview()->View().FramesPresented() >= 10;
  }

  SimRunner sim_{{SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 12, 4}}};
  zeb::test::E2eProgramFolder prog_;
  std::unique_ptr<CZEB_T1Dlg> main_;
  ZEB_InputSrcDlg* panel_ = nullptr;
};

TEST_F(LivePreviewE2E, InputTilesPlayTheirStreams) {
  Pump([] { return false; }, 300);
  if (qEnvironmentVariableIsEmpty("SDL_RENDER_DRIVER")) {
    EXPECT_EQ(panel_->Tile(0)->GetPreview()->View().RendererName(), QStringLiteral("software"))
        << "a view of its own GL context costs megabytes each";
  }

  QScreen* screen = QGuiApplication::primaryScreen();
  QDir().mkpath(QStringLiteral(ZEB_BIN_DIR "/../gallery"));
  screen->grabWindow(0).save(QStringLiteral(ZEB_BIN_DIR "/../gallery/live_input_tiles.png"));

  for (int position : {0, 1}) {
    InputSrcCell* tile = panel_->Tile(position);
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
  const int channel = panel_->TileChannel(0);
  ASSERT_TRUE(sim_.Control("stream 127.0.0.5 " + std::to_string(channel) + " off"));
  Pump([] { return false; }, 400);
  const int64_t stopped = panel_->Tile(0)->GetPreview()->View().FramesPresented();
  Pump([] { return false; }, 400);
  EXPECT_LE(panel_->Tile(0)->GetPreview()->View().FramesPresented(), stopped + 1);
}

// Channel 8 carries input 9's picture; started as the presets preview starts
// it and armed through the main window, it writes "DecodeBmp8.bmp" into the
// program folder: a 24-bit top-down BMP of 352 x 240 with input 9's field.
TEST_F(LivePreviewE2E, ArmedSnapshotChannelWritesItsPictureFile) {
  // Header of a 352 x 240 picture, byte by byte (little-endian).
  constexpr uint8_t kHeader[54] = {
      'B',  'M',                     // signature
      0x36, 0xDE, 0x03, 0x00,        // file size 253,494
      0x00, 0x00, 0x00, 0x00,        // reserved
      0x36, 0x00, 0x00, 0x00,        // pixels at 54
      0x28, 0x00, 0x00, 0x00,        // information header of 40
      0x60, 0x01, 0x00, 0x00,        // width 352
      0x10, 0xFF, 0xFF, 0xFF,        // height -240: top row first
      0x01, 0x00, 0x18, 0x00,        // 1 plane, 24 bits
      0x00, 0x00, 0x00, 0x00,        // no compression
      0x00, 0xDE, 0x03, 0x00,        // pixel data 253,440
      0x12, 0x0B, 0x00, 0x00,        // 2834 pixels per metre across
      0x12, 0x0B, 0x00, 0x00,        // and down
      0x00, 0x00, 0x00, 0x00,        // colours used
      0x00, 0x00, 0x00, 0x00,        // important colours
  };
  // Input 9's field, Y 120, Cb 118, Cr 72, through the studio-range matrix
  // with truncation: red 31, green 170, blue 100.
  const QColor field(31, 170, 100);

  const QString path = prog_.Path() + QStringLiteral("DecodeBmp8.bmp");
  ASSERT_FALSE(QFile::exists(path));
  CPreviewChannel& channel = GetSystemContext().GetPreviewChannels()[8];
  // The presets preview may have decoded channel 8 for a while already: count from here.
  const auto decodedBefore = channel.PicturesDecoded();
  ASSERT_TRUE(sim_.Control("stream 127.0.0.5 8 on 9"));
  channel.Start();
  // Channel 8 carried the machine's PREVIEW picture before: a second of input
  // 9's pictures first, so that no picture of the earlier stream is the one armed.
  ASSERT_TRUE(Pump([&] { return channel.PicturesDecoded() >= decodedBefore + 30; }, 10000))
      << "channel 8 decodes nothing";
  zeb::InputPanelTiles* panel = zeb::InputPanelOf(&main_->Host());
  ASSERT_NE(panel, nullptr);
  panel->SetPreviewSnapshot(true);
  ASSERT_TRUE(Pump([&] { return QFile::exists(path); }, 10000)) << "no snapshot file";
  EXPECT_FALSE(channel.IsSnapshotPending()) << "one picture, then the flag is clear";

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), 253494);
  EXPECT_EQ(bytes.left(54), QByteArray(reinterpret_cast<const char*>(kHeader), 54));

  // Pixels blue, green, red, rows from the top: the field fills the top rows,
  // the frame counter's black plate the bottom-left corner.
  auto pixel = [&](int x, int y) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 54 + (y * 352 + x) * 3;
    return QColor(p[2], p[1], p[0]);
  };
  QImage top(352, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 352; ++x) top.setPixelColor(x, y, pixel(x, y));
  const QColor got = DominantColour(top);
  EXPECT_NEAR(got.red(), field.red(), 12);
  EXPECT_NEAR(got.green(), field.green(), 12);
  EXPECT_NEAR(got.blue(), field.blue(), 12);
  for (int y = 214; y < 238; y += 4) {
    const QColor corner = pixel(1, y);
    EXPECT_LT(std::max({corner.red(), corner.green(), corner.blue()}), 48) << "row " << y;
  }
}

// A page without the inputs panel hides it, and with it its tiles' views:
// they take no frames while hidden (the channels go on decoding) and play
// again once the layer page shows the panel.
TEST_F(LivePreviewE2E, APageWithoutTheInputsPanelPausesItsTiles) {
  zeb::SendMessage(main_.get(), WM_COMMAND, IDC_PAGE_FIRST + PAGE_PROJECT);
  ASSERT_TRUE(Pump([&] { return !panel_->isVisible(); }, 5000));
  Pump([] { return false; }, 200);  // a frame already queued lands
  const zeb::SdlView& view = panel_->Tile(0)->GetPreview()->View();
  const int64_t received = view.FramesReceived();
  const int64_t decoded = GetSystemContext().GetPreviewChannels()[panel_->TileChannel(0)].PicturesDecoded();
  Pump([] { return false; }, 600);
  EXPECT_EQ(view.FramesReceived(), received) << "a hidden tile still takes frames";
  EXPECT_GT(GetSystemContext().GetPreviewChannels()[panel_->TileChannel(0)].PicturesDecoded(), decoded);

  zeb::SendMessage(main_.get(), WM_COMMAND, IDC_PAGE_FIRST + PAGE_LAYER);
  EXPECT_TRUE(Pump([&] { return panel_->isVisible() && view.FramesPresented() > received + 5; }, 10000))
      << "the tile does not play again";
}

// The real pointer on the X server moves, presses and releases.
void PointerTo(QPoint at) {
  zeb::test::XMoveTo(at);
  Pump([] { return false; }, 40);
}
void ClickAt(QPoint at) {
  zeb::test::XClickAt(at);
  Pump([] { return false; }, 150);
}
// Layer commands of the main banks (codes 1, 2, 6, 7) in the simulator's log.
std::vector<zeb::test::LoggedCommand> LayerCommands(const SimRunner& sim) {
  std::vector<zeb::test::LoggedCommand> out;
  for (zeb::test::LoggedCommand& c : zeb::test::LoggedCommandsOf(sim.LogLines(), "127.0.0.5"))
    if (c.code == 1 || c.code == 2 || c.code == 6 || c.code == 7) out.push_back(std::move(c));
  return out;
}

// With the previews playing, the tiles scroll down to input 12 by the panel's
// own button, and input 12 is dragged onto the layer canvas with the real
// pointer: the drop sends a layer command. Pictures of the panel in both modes
// and of the Input Setting page go to build/gallery/.
TEST_F(LivePreviewE2E, InputTwelveScrollsIntoViewAndDragsOntoTheLayerCanvas) {
  if (!zeb::test::HaveXPointer()) GTEST_SKIP() << "needs the X test extension";
  const auto inBand = [&](int position) {
    const zeb::Rect r = panel_->TileOnScreen(position);
    return !r.IsEmpty() && r.top >= 36 && r.bottom <= panel_->VisibleBottom();
  };
  ASSERT_FALSE(inBand(11)) << "input 12 starts below the visible band";
  CGdipButton& down = panel_->ScrollButton(1);
  for (int i = 0; i < 8 && !inBand(11); ++i) ClickAt(down.mapToGlobal(down.rect().center()));
  ASSERT_TRUE(inBand(11)) << "scrolled to " << panel_->ScrollY() << " of " << panel_->ScrollLimit();
  // The live views follow the band: the first tile's view is hidden once it scrolled away.
  EXPECT_FALSE(inBand(0));
  EXPECT_FALSE(panel_->Tile(0)->Window()->isVisible()) << "a native view outside the band shows over the page";
  QDir().mkpath(QStringLiteral(ZEB_BIN_DIR "/../gallery"));
  panel_->grab().save(QStringLiteral(ZEB_BIN_DIR "/../gallery/inputs_panel_column.png"));

  const std::size_t before = LayerCommands(sim_).size();
  const zeb::Rect number = panel_->Tile(11)->NumberBox();
  const QPoint from = panel_->mapToGlobal(QPoint((number.left + number.right) / 2, (number.top + number.bottom) / 2 - panel_->ScrollY()));
  // Into the middle of the layer page, where its canvas shows the wall.
  QWidget& layers = main_->MainLayer();
  const QPoint to = layers.mapToGlobal(QPoint(layers.width() / 3, layers.height() / 3));
  PointerTo(from);
  ASSERT_TRUE(zeb::test::XButtonDown());
  for (int k = 1; k <= 10; ++k) PointerTo(from + (to - from) * k / 10);
  EXPECT_TRUE(panel_->IsDragging());
  ASSERT_TRUE(zeb::test::XButtonUp());
  EXPECT_TRUE(Pump([&] { return LayerCommands(sim_).size() > before; }, 10000)) << "the drop sent no layer command";
  // The layer opened shows input 12: on a model-8 chassis inputs 9..12 sit on
  // the third input board, slot 9, so input 12 is slot 9, port 3 (P0, P1), and
  // the layer is on (low half of P26).
  const auto sent = LayerCommands(sim_);
  bool named = false;
  for (std::size_t i = before; i < sent.size(); ++i)
    if (sent[i].p.size() == 32 && sent[i].p[0] == 9 && sent[i].p[1] == 3 && (sent[i].p[26] & 0x0F) == 1) named = true;
  EXPECT_TRUE(named) << "no layer command opened a layer on input 12";
  if (HasFailure()) {
    const auto lines = sim_.LogLines();
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) std::cerr << lines[i] << "\n";
  }
  EXPECT_FALSE(panel_->DragPicture().IsActive());

  // Mode 0 over the Input Setting page, and the page opened from its guard.
  zeb::SendMessage(main_.get(), WM_COMMAND, IDC_PAGE_FIRST + PAGE_INPUT_SETTING);
  ASSERT_TRUE(Pump([&] { return panel_->isVisible() && panel_->PanelMode() == 0; }, 5000));
  auto* page = static_cast<ZEB_InputSetDlg*>(main_->LayoutWindow(zeb::layout::Win::InputSetting));
  ASSERT_NE(page, nullptr);
  QWidget* guard = page->Control(ZEB_InputSetDlg::IDC_GUARD);
  ClickAt(guard->mapToGlobal(guard->rect().center()));
  EXPECT_FALSE(page->GuardShown());
  Pump([] { return false; }, 300);
  QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(ZEB_BIN_DIR "/../gallery/input_setting_page.png"));
  panel_->grab().save(QStringLiteral(ZEB_BIN_DIR "/../gallery/inputs_panel_columns.png"));
}

}  // namespace
