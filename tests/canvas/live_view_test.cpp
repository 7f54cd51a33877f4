// Live views of the canvas and of preview windows, on SDL's offscreen video
// driver (the view renders into a hidden SDL window of its own, read back
// here): boxes bound to channels, frames drawn on the UI thread only, views
// torn down while frames arrive, and the input tile's layout and faces.
#include <gtest/gtest.h>

#include <SDL.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "canvas/cell_live_parts.h"
#include "canvas/input_src_cell.h"
#include "canvas/picture_ctrl.h"
#include "canvas/sdl_glue.h"
#include "canvas/show_static.h"
#include "core/preview/preview_channel.h"
#include "tests/canvas/canvas_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/ui/gallery.h"
#include "resources/resources.h"
#include "ui/image_utils.h"

namespace {

using zeb::Rect;

bool StartSdl() {
  canvas_test::EnsureApp();
  static const bool ok = [] {
    qputenv("SDL_VIDEODRIVER", "offscreen");
    return zeb::StartPreviewSdl([](void*) { return 0; });
  }();
  return ok;
}

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

// A live view at box inside a shown 400 x 300 window, its source the whole
// 352 x 240 picture; false when it has no SDL view.
bool ShowView(QWidget& parent, ShowStatic& view, const Rect& box) {
  parent.resize(400, 300);
  parent.show();
  view.CreateHost(box, &parent);
  view.SetSourceRect({0, 0, 352, 240});
  const bool made = view.CreateSdlView();
  view.ShowSdlWindow(true);
  return made;
}

// A solid 352 x 240 I420 picture.
struct Picture {
  std::vector<uint8_t> y = std::vector<uint8_t>(352 * 240), cb = std::vector<uint8_t>(176 * 120),
                       cr = std::vector<uint8_t>(176 * 120);
  Picture(uint8_t Y, uint8_t U, uint8_t V) {
    std::fill(y.begin(), y.end(), Y);
    std::fill(cb.begin(), cb.end(), U);
    std::fill(cr.begin(), cr.end(), V);
  }
};

QRgb Centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

void ExpectNear(QRgb got, int r, int g, int b, int tolerance = 12) {
  EXPECT_NEAR(qRed(got), r, tolerance);
  EXPECT_NEAR(qGreen(got), g, tolerance);
  EXPECT_NEAR(qBlue(got), b, tolerance);
}

struct LiveCanvas {
  LiveCanvas() {
    host.resize(800, 600);
    canvas = new CPictureCtrl(&host);
    canvas->setGeometry(0, 0, 800, 600);
    canvas->SetPreviewChannels(channels);
    canvas->EnableLivePreview(true);
    box = canvas->SetLayerCell(1920, 1080, 0, 0, QStringLiteral("IN 1_A"), 0, 1, 1);
    host.show();
  }
  ~LiveCanvas() { canvas->RemoveAllCells(); }
  int Viewers(int ch) const { return channels[ch].ViewerCount(); }
  canvas_test::Host host;
  CPictureCtrl* canvas = nullptr;
  CCell* box = nullptr;
  CPreviewChannel channels[18];
};

// Binding moves the box's registration: 5, then 7, then none; with live preview
// off the box leaves its channel and shows its layer colour.
TEST(LiveView, BindingMovesTheRegistration) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  ASSERT_NE(s.box, nullptr);
  ASSERT_TRUE(s.box->HasChildWindow());
  s.canvas->SetCellPreviewChannel(11, 5, s.box);
  EXPECT_EQ(s.Viewers(5), 1);
  EXPECT_EQ(s.Viewers(0), 0) << "a new box (channel 0) was not registered there";
  EXPECT_TRUE(s.box->IsLive());
  s.canvas->SetCellPreviewChannel(11, 7, s.box);
  EXPECT_EQ(s.Viewers(5), 0);
  EXPECT_EQ(s.Viewers(7), 1);
  EXPECT_EQ(s.box->GetPreviewChannel(), 7);
  s.canvas->SetCellPreviewChannel(12, -1, s.box);
  EXPECT_EQ(s.Viewers(7), 0);
  EXPECT_FALSE(s.box->IsLive());
  EXPECT_EQ(s.box->GetPreviewChannel(), -1);
  EXPECT_EQ(s.box->GetItemId(), 12);

  s.canvas->SetCellPreviewChannel(12, 3, s.box);
  ASSERT_EQ(s.Viewers(3), 1);
  s.canvas->EnableLivePreview(false);
  s.canvas->SetCellPreviewChannel(13, 3, s.box);
  EXPECT_EQ(s.Viewers(3), 0);
  EXPECT_EQ(s.box->GetPreviewChannel(), -1);
  EXPECT_FALSE(s.box->IsLive());
  // A channel number beyond the 18 is never used as an index.
  s.canvas->EnableLivePreview(true);
  s.canvas->SetCellPreviewChannel(13, 18, s.box);
  EXPECT_EQ(s.box->GetPreviewChannel(), -1);
}

// A canvas given other channels first takes its boxes off the old ones.
TEST(LiveView, NewChannelsUnregisterFromTheOld) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  s.canvas->SetCellPreviewChannel(1, 4, s.box);
  ASSERT_EQ(s.Viewers(4), 1);
  CPreviewChannel other[18];
  s.canvas->SetPreviewChannels(other);
  EXPECT_EQ(s.Viewers(4), 0);
  EXPECT_EQ(s.box->GetPreviewChannel(), -1);
  s.canvas->SetCellPreviewChannel(1, 4, s.box);
  EXPECT_EQ(other[4].ViewerCount(), 1);
  s.canvas->SetPreviewChannels(nullptr);
  EXPECT_EQ(other[4].ViewerCount(), 0);
}

// Frames reach the screen on the UI thread: the dispatch side only copies;
// the picture appears after the queued update, stretched over the view. Not
// live, the view shows the background picture, else the layer colour.
TEST(LiveView, FramesAndBackgroundsAreDrawn) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  s.canvas->SetCellPreviewChannel(1, 2, s.box);
  CellLiveParts* parts = s.box->LiveParts();
  ASSERT_NE(parts, nullptr);
  ASSERT_TRUE(parts->view.HasView());
  // Y 81, Cb 90, Cr 240: pure red in limited-range BT.601.
  const Picture red(81, 90, 240);
  std::thread dispatch([&] { s.box->ShowFrame(red.y.data(), red.cb.data(), red.cr.data(), 352); });
  dispatch.join();
  EXPECT_EQ(parts->view.FramesPresented(), 0) << "nothing is drawn off the UI thread";
  Pump(50);
  EXPECT_EQ(parts->view.FramesPresented(), 1);
  const QImage live = parts->view.ReadBack();
  ASSERT_FALSE(live.isNull());
  EXPECT_EQ(live.size(), QSize(s.box->GetCanvasRect().Width(), s.box->GetCanvasRect().Height()));
  ExpectNear(Centre(live), 255, 0, 0);

  // Not live: the layer colour (layer 0's colour 0x68E9E9 is RGB 233, 233, 104).
  s.canvas->SetCellPreviewChannel(1, -1, s.box);
  ExpectNear(Centre(parts->view.ReadBack()), 0xE9, 0xE9, 0x68, 2);
  // A background picture while not live; a missing file leaves none.
  QTemporaryDir dir;
  QImage blue(64, 32, QImage::Format_RGB888);
  blue.fill(QColor(0, 0, 255));
  const QString bmp = dir.filePath(QStringLiteral("bg.bmp"));
  ASSERT_TRUE(blue.save(bmp, "BMP"));
  s.box->LoadBackgroundBmp(bmp);
  ExpectNear(Centre(parts->view.ReadBack()), 0, 0, 255, 2);
  s.box->LoadBackgroundBmp(dir.filePath(QStringLiteral("missing.bmp")));
  EXPECT_FALSE(parts->view.HasBackground());
  ExpectNear(Centre(parts->view.ReadBack()), 0xE9, 0xE9, 0x68, 2);
}

// An input's picture far beyond one frame (a 3 GiB file that starts as a BMP)
// is not read, neither as a box's background nor as the inputs panel's tile
// picture: each keeps nothing, and a log line names the file.
TEST(LiveView, AHugeInputPictureIsRefusedUnread) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  s.canvas->SetCellPreviewChannel(1, 2, s.box);
  s.canvas->SetCellPreviewChannel(1, -1, s.box);  // not live: the background shows
  CellLiveParts* parts = s.box->LiveParts();
  ASSERT_NE(parts, nullptr);
  QTemporaryDir dir;
  QImage blue(64, 32, QImage::Format_RGB888);
  blue.fill(QColor(0, 0, 255));
  const QString bmp = dir.filePath(QStringLiteral("InputSrcImage1.bmp"));
  ASSERT_TRUE(blue.save(bmp, "BMP"));
  QFile small(bmp);
  ASSERT_TRUE(small.open(QIODevice::ReadOnly));
  const QString huge = dir.filePath(QStringLiteral("InputSrcImage2.bmp"));
  ASSERT_TRUE(zeb::test::MakeSparseFile(huge, small.readAll(), zeb::test::kThreeGiB));
  s.box->LoadBackgroundBmp(bmp);
  EXPECT_TRUE(parts->view.HasBackground());
  ExpectNear(Centre(parts->view.ReadBack()), 0, 0, 255, 2);

  zeb::test::LogCapture log;
  const qint64 before = PictureFileBytesRead();
  s.box->LoadBackgroundBmp(huge);
  EXPECT_FALSE(parts->view.HasBackground());
  InputSrcCell tile(zeb::Rect{0, 0, 352, 240}, nullptr);
  tile.SetPictureFile(huge);
  EXPECT_EQ(PictureFileBytesRead(), before);
  EXPECT_EQ(log.Text().count(QStringLiteral("InputSrcImage2.bmp")), 2) << log.Text().toStdString();
  tile.SetPictureFile(bmp);
  EXPECT_EQ(PictureFileBytesRead() - before, QFileInfo(bmp).size()) << "a picture within the bound is read";
}

// An input's picture of a full 3840 x 2160 frame: the box keeps one copy no
// larger than what it shows and the panel's tile one of its shown size; neither
// keeps the file's bytes. Both still show the picture.
TEST(LiveView, AFramePictureIsKeptAtTheSizeItIsShown) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  s.canvas->SetCellPreviewChannel(1, 2, s.box);
  s.canvas->SetCellPreviewChannel(1, -1, s.box);
  CellLiveParts* parts = s.box->LiveParts();
  ASSERT_NE(parts, nullptr);
  QTemporaryDir dir;
  QImage frame(3840, 2160, QImage::Format_RGB888);
  frame.fill(QColor(0, 0, 255));
  const QString bmp = dir.filePath(QStringLiteral("InputSrcImage1.bmp"));
  ASSERT_TRUE(frame.save(bmp, "BMP"));
  frame = QImage();
  s.box->LoadBackgroundBmp(bmp);
  ASSERT_TRUE(parts->view.HasBackground());
  const QImage shown = parts->view.ReadBack();
  ASSERT_FALSE(shown.isNull());
  EXPECT_GT(parts->view.BackgroundBytes(), 0u);
  EXPECT_LE(parts->view.BackgroundBytes(), std::size_t(shown.width()) * std::size_t(shown.height()) * 4);
  ExpectNear(Centre(shown), 0, 0, 255, 2);

  InputSrcCell tile(zeb::Rect{0, 0, 352, 240}, nullptr);
  tile.SetPictureFile(bmp);
  tile.LayoutCell(tile.GetCellRect());
  ASSERT_GT(tile.PictureBytesHeld(), 0);
  EXPECT_LE(tile.PictureBytesHeld(), qint64(InputSrcCell::kShownPictureWidth) * InputSrcCell::kShownPictureHeight * 4);
  QImage grab(352, 240, QImage::Format_ARGB32);
  grab.fill(Qt::black);
  QPainter p(&grab);
  tile.DrawCell(&p);
  p.end();
  const zeb::Rect at = tile.PictureArea();
  ExpectNear(grab.pixel(at.left + at.Width() / 2, at.top + at.Height() / 2), 0, 0, 255, 2);
}

// A hidden box takes no frames; a box removed with frames still queued for it
// is never drawn (the queued update is dropped with the view).
TEST(LiveView, HiddenAndRemovedBoxesTakeNoFrames) {
  ASSERT_TRUE(StartSdl());
  LiveCanvas s;
  s.canvas->SetCellPreviewChannel(1, 2, s.box);
  const Picture grey(128, 128, 128);
  s.box->SetVisible(0);
  s.box->ShowFrame(grey.y.data(), grey.cb.data(), grey.cr.data(), 352);
  EXPECT_EQ(s.box->LiveParts()->view.FramesReceived(), 0);
  s.box->SetVisible(1);
  s.box->ShowFrame(grey.y.data(), grey.cb.data(), grey.cr.data(), 352);
  EXPECT_EQ(s.box->LiveParts()->view.FramesReceived(), 1);
  s.canvas->RemoveCell(s.box);
  EXPECT_EQ(s.Viewers(2), 0);
  Pump(50);  // the update queued for the removed box finds nothing
}

// Views share the update call: frames for three views waiting together are all
// presented by it, and a view destroyed while its frame waits leaves the list
// without stopping the others'.
TEST(LiveView, ViewsWaitingTogetherAreAllServedAndAGoneOneIsSkipped) {
  ASSERT_TRUE(StartSdl());
  QWidget parent;
  parent.resize(600, 200);
  parent.show();
  std::vector<std::unique_ptr<ShowStatic>> views;
  for (int i = 0; i < 3; ++i) {
    views.push_back(std::make_unique<ShowStatic>());
    views[i]->CreateHost({i * 180, 0, i * 180 + 176, 120}, &parent);
    views[i]->SetSourceRect({0, 0, 352, 240});
    ASSERT_TRUE(views[i]->CreateSdlView());
    views[i]->ShowSdlWindow(true);
  }
  const Picture green(0x91, 0x36, 0x22);
  for (auto& v : views) v->ShowFrame(green.y.data(), green.cb.data(), green.cr.data(), 352);
  views[1]->Release();
  views[1].reset();
  Pump(50);
  EXPECT_EQ(views[0]->View().FramesPresented(), 1);
  EXPECT_EQ(views[2]->View().FramesPresented(), 1);
  ExpectNear(Centre(views[2]->View().ReadBack()), 0, 255, 0, 14);
  for (auto& v : views)
    if (v) v->Release();
}

// The view shows only its source rectangle, scaled to its own size: a picture
// red left of column 264 and green right of it, drawn into a view of 150 x 84,
// shows only green for the right part and only red for the left part, edges
// included; a new source rectangle is drawn from the kept picture without a
// new frame.
TEST(LiveView, TheSourceRectangleIsScaledToTheView) {
  ASSERT_TRUE(StartSdl());
  QWidget parent;
  ShowStatic view;
  ASSERT_TRUE(ShowView(parent, view, {10, 10, 160, 94}));
  Picture split(81, 90, 240);  // red
  for (int y = 0; y < 240; ++y) std::fill(split.y.begin() + y * 352 + 264, split.y.begin() + y * 352 + 352, 145);
  for (int y = 0; y < 120; ++y) {
    std::fill(split.cb.begin() + y * 176 + 132, split.cb.begin() + y * 176 + 176, 54);
    std::fill(split.cr.begin() + y * 176 + 132, split.cr.begin() + y * 176 + 176, 34);
  }
  struct Case {
    zeb::Rect source;  // left, top, right, bottom
    int r, g, b;
  } cases[] = {
      {{264, 0, 352, 240}, 0, 255, 0},
      {{0, 0, 264, 240}, 255, 0, 0},
      {{265, 31, 351, 239}, 0, 255, 0},  // odd edges
      {{1, 1, 263, 120}, 255, 0, 0},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.left << "," << c.source.top << "," << c.source.right << ","
                                    << c.source.bottom);
    view.SetDrawSourceRect(c.source);
    if (first) {
      view.ShowFrame(split.y.data(), split.cb.data(), split.cr.data(), 352);
      Pump(50);
      ASSERT_EQ(view.View().FramesPresented(), 1);
      first = false;
    }
    const QImage shot = view.View().ReadBack();
    ASSERT_EQ(shot.size(), QSize(150, 84));
    for (const QPoint& at : {QPoint(0, 0), QPoint(149, 0), QPoint(75, 42), QPoint(0, 83), QPoint(149, 83)}) {
      SCOPED_TRACE(testing::Message() << "at " << at.x() << "," << at.y());
      ExpectNear(shot.pixel(at), c.r, c.g, c.b, 14);
    }
  }
  EXPECT_EQ(view.View().FramesPresented(), 1);
  view.Release();
}

// A picture handed over with its memory (as a channel's last viewer takes
// it) is kept as it was while the channel fills the memory it got back with
// later pictures; planes the memory does not hold are refused, the memory
// left with the channel.
TEST(LiveView, AHandedOverPictureStaysWhileTheChannelWritesTheNext) {
  ASSERT_TRUE(StartSdl());
  QWidget parent;
  ShowStatic view;
  ASSERT_TRUE(ShowView(parent, view, {10, 10, 186, 130}));
  constexpr size_t kLuma = 352 * 240, kChroma = 176 * 120, kBytes = kLuma + 2 * kChroma;
  const auto fill = [&](uint8_t* m, uint8_t y, uint8_t u, uint8_t v) {
    std::fill(m, m + kLuma, y);
    std::fill(m + kLuma, m + kLuma + kChroma, u);
    std::fill(m + kLuma + kChroma, m + kBytes, v);
  };
  const auto hand = [&](PreviewPictureMemory& m, size_t bytes) {
    uint8_t* b = m.get();
    return view.TakeFrame(m, bytes, b, b + kLuma, b + kLuma + kChroma, 352);
  };
  PreviewPictureMemory memory(new uint8_t[kBytes]);
  fill(memory.get(), 81, 90, 240);  // red
  const uint8_t* red = memory.get();
  ASSERT_TRUE(hand(memory, kBytes));
  ASSERT_TRUE(memory);
  EXPECT_NE(memory.get(), red) << "other memory comes back";
  fill(memory.get(), 0x29, 0xF0, 0x6E);  // blue written into it: the next picture, not yet handed over
  Pump(50);
  EXPECT_EQ(view.View().FramesPresented(), 1);
  ExpectNear(Centre(view.View().ReadBack()), 255, 0, 0, 14);
  ASSERT_TRUE(hand(memory, kBytes));
  EXPECT_EQ(memory.get(), red) << "the memory of the picture before comes back";
  fill(memory.get(), 0x91, 0x36, 0x22);  // green into the red picture's memory
  Pump(50);
  EXPECT_EQ(view.View().FramesPresented(), 2);
  ExpectNear(Centre(view.View().ReadBack()), 0, 0, 255, 14);
  // A texture taller than the memory holds: refused, nothing exchanged.
  view.SetSourceRect({0, 0, 352, 288});
  const uint8_t* kept = memory.get();
  EXPECT_FALSE(hand(memory, kBytes));
  EXPECT_EQ(memory.get(), kept);
  view.Release();
}

// ShowStatic: no host, no view; Release tears down and clears the host, and a
// frame arriving after it returns at once; CreateHost twice only moves.
TEST(LiveView, PreviewWindowLifecycle) {
  ASSERT_TRUE(StartSdl());
  QWidget parent;
  parent.resize(600, 400);
  parent.show();
  ShowStatic view;
  EXPECT_FALSE(view.CreateSdlView());
  view.CreateHost({10, 10, 186, 130}, &parent);
  zeb::SdlHost* first = view.Host();
  ASSERT_NE(first, nullptr);
  view.CreateHost({20, 20, 196, 140}, &parent);
  EXPECT_EQ(view.Host(), first);
  EXPECT_EQ(first->geometry(), QRect(20, 20, 176, 120));
  view.SetSourceRect({0, 0, 352, 240});
  view.SetDestRect({0, 0, 352, 240});
  ASSERT_TRUE(view.CreateSdlView());
  view.ShowSdlWindow(true);
  Pump(20);
  const Picture green(145, 54, 34);
  view.ShowFrame(green.y.data(), green.cb.data(), green.cr.data(), 352);
  Pump(50);
  ExpectNear(Centre(view.View().ReadBack()), 0, 255, 0, 14);
  view.ShowFrame(green.y.data(), green.cb.data(), green.cr.data(), 352);  // queued, then released
  view.Release();
  EXPECT_EQ(view.Host(), nullptr);
  EXPECT_EQ(view.m_active, 0);
  const int64_t before = view.View().FramesReceived();
  view.ShowFrame(green.y.data(), green.cb.data(), green.cr.data(), 352);
  EXPECT_EQ(view.View().FramesReceived(), before);
  Pump(30);
  view.CreateHost({0, 0, 100, 100}, &parent);
  EXPECT_NE(view.Host(), nullptr);
}

// Frames from a dispatch thread while the UI thread tears the view down and
// makes it again: no frame lands in a destroyed view (bounded to 1 s).
TEST(LiveView, TeardownRacesFrames) {
  ASSERT_TRUE(StartSdl());
  QWidget parent;
  ShowStatic view;
  ShowView(parent, view, {0, 0, 176, 120});
  std::atomic<bool> stop{false};
  const Picture p(100, 120, 130);
  std::thread dispatch([&] {
    while (!stop) view.ShowFrame(p.y.data(), p.cb.data(), p.cr.data(), 352);
  });
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1000) {
    view.DestroySdlView();
    QCoreApplication::processEvents();
    view.CreateSdlView();
    QCoreApplication::processEvents();
  }
  stop = true;
  dispatch.join();
  EXPECT_GT(view.View().FramesPresented(), 0);
  view.Release();
}

// Tile layouts, by hand from the layout rules.
TEST(InputTile, LayoutWithoutPicture) {
  canvas_test::EnsureApp();
  QWidget parent;
  struct Case {
    Rect tile, picture, first, number;
  } cases[] = {
      // H 100, W 400: P = (L+8, T+8, L+8+84*16/9, B-8); F1 = (P.r+4, T+100/6-10, P.r+400/3+7, T+100/4+22).
      {{0, 0, 400, 100}, {8, 8, 157, 92}, {161, 6, 297, 47}, {301, 6, 396, 94}},
      {{10, 200, 310, 260}, {18, 208, 96, 252}, {100, 200, 203, 237}, {207, 200, 306, 260}},
  };
  for (const Case& c : cases) {
    InputSrcCell tile(c.tile, &parent);
    const auto eq = [](const Rect& a, const Rect& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(eq(tile.PictureArea(), c.picture)) << tile.PictureArea().left << "," << tile.PictureArea().right;
    EXPECT_TRUE(eq(tile.FirstTextBox(), c.first)) << tile.FirstTextBox().left << "," << tile.FirstTextBox().top << ","
                                                  << tile.FirstTextBox().right << "," << tile.FirstTextBox().bottom;
    EXPECT_TRUE(eq(tile.NumberBox(), c.number)) << tile.NumberBox().left << "," << tile.NumberBox().top << ","
                                                << tile.NumberBox().right << "," << tile.NumberBox().bottom;
  }
}

// The selection picture: 720 x 270, an opaque band of 8 pixels in more than
// one colour around a fully transparent inside, so that stretched over a tile
// it draws only a frame.
TEST(InputTile, SelectionPictureIsAnOpaqueBandAroundAClearInside) {
  canvas_test::EnsureApp();
  QImage frame;
  ASSERT_TRUE(frame.loadFromData(zeb::res::Bytes("PNG", 211)));
  ASSERT_EQ(frame.size(), QSize(720, 270));
  frame = frame.convertToFormat(QImage::Format_ARGB32);
  QSet<QRgb> bandColours;
  int badBand = 0, badInside = 0;
  for (int y = 0; y < 270; ++y)
    for (int x = 0; x < 720; ++x) {
      const int edge = std::min({x, y, 719 - x, 269 - y});
      const QRgb p = frame.pixel(x, y);
      if (edge < 8) {
        badBand += qAlpha(p) != 255;
        bandColours.insert(p);
      } else {
        badInside += qAlpha(p) != 0;
      }
    }
  EXPECT_EQ(badBand, 0) << "pixels of the band that are not opaque";
  EXPECT_EQ(badInside, 0) << "pixels inside that are not transparent";
  EXPECT_GT(bandColours.size(), 8) << "the band is a gradient, not one colour";
}

// The tile's faces side by side in <build>/gallery/live_input_tile_states.png:
// a signal, no signal, selected, a picture from a file with its delete mark,
// the live preview's frame, a signal text wider than the tile. The selected
// tile's edge carries the selection frame; the plain tile's does not.
TEST(InputTile, GalleryOfTileFaces) {
  ASSERT_TRUE(StartSdl());
  QTemporaryDir dir;
  QImage still(320, 180, QImage::Format_RGB32);
  {
    QPainter p(&still);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(200, 170, 120));
    p.fillRect(still.rect(), sky);
    p.setBrush(QColor(30, 70, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(-60, 120, 440, 140));
  }
  const QString picture = dir.filePath("still.png");
  ASSERT_TRUE(still.save(picture));

  class Board : public QWidget {
   public:
    std::vector<InputSrcCell*> tiles;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), QColor(0x1E, 0x1E, 0x1E));
      for (InputSrcCell* t : tiles) t->DrawCell(&p);
    }
  } board;
  constexpr int kW = 330, kH = 100;  // as wide as the panel's tiles at 1920 x 1080
  board.resize(2 * (kW + 8) + 8, 3 * (kH + 8) + 8);
  const QBrush tileBrush(zeb::ToQColor(0x303030)), numberBrush(zeb::ToQColor(0x202020));
  std::vector<std::unique_ptr<InputSrcCell>> tiles;
  auto add = [&](int n, const QString& signal) {
    const int col = (n - 1) % 2, row = (n - 1) / 2;
    const Rect r{8 + col * (kW + 8), 8 + row * (kH + 8), 8 + col * (kW + 8) + kW, 8 + row * (kH + 8) + kH};
    auto tile = std::make_unique<InputSrcCell>(r, &board);
    tile->SetSelectImage(211);
    tile->SetDeleteMarkImage(158);
    tile->SetBrushes(&tileBrush, &numberBrush);
    tile->SetName(QStringLiteral("IN %1").arg(n));
    tile->SetRemark(QStringLiteral("Camera %1").arg(n));
    tile->SetSignalText(signal);
    tile->SetNumberText(QString::number(n));
    board.tiles.push_back(tile.get());
    tiles.push_back(std::move(tile));
    return board.tiles.back();
  };
  InputSrcCell* plain = add(1, QStringLiteral("1920x1080"));
  add(2, QStringLiteral("NO SIGNAL"));
  InputSrcCell* selected = add(3, QStringLiteral("1280x720"));
  selected->SetFlags(InputSrcCell::kSelected);
  InputSrcCell* still4 = add(4, QStringLiteral("3840x2160"));
  still4->SetPictureFile(picture);
  still4->LayoutCell(still4->GetCellRect());
  still4->ShowDeleteMark(true);
  InputSrcCell* live = add(5, QStringLiteral("1920x1080"));
  live->StartPreview();
  live->SetVideoOnIp(true);
  add(6, QStringLiteral("1920x1080 59.94 Hz interlaced, colour space BT.709 studio range"));

  const QImage shot = gallery::Render(&board, QStringLiteral("live_input_tile_states"));
  ASSERT_TRUE(gallery::HasContent(shot));
  auto edge = [&](const InputSrcCell* t) {
    const Rect& r = t->GetCellRect();
    return QColor(shot.pixel(r.left + 1, (r.top + r.bottom) / 2));
  };
  const QColor frameEdge = edge(selected), plainEdge = edge(plain);
  EXPECT_GT(frameEdge.red(), 150) << "selection frame missing at the tile's edge";
  EXPECT_GT(frameEdge.red(), frameEdge.blue() + 80);
  EXPECT_LT(plainEdge.red(), 120) << "an unselected tile has no frame";
  live->StopPreview();
}

}  // namespace
