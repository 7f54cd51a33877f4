// Live views on the X server, read back from the server's screen: a view
// that puts its pictures through its own shared X image shows exactly what a
// view drawn by SDL shows for the same picture, at every size, right after
// the one queued update that served them both, after a resize and after its
// window was hidden and shown again; a view where the server takes no shared
// memory draws with SDL.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QTemporaryDir>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "canvas/sdl_glue.h"
#include "canvas/show_static.h"
#include "canvas/x_shm_picture.h"
#include "tests/support/widget_app.h"
#include "tests/support/x_pointer.h"

namespace {

using zeb::test::WaitFor;

// A 352 x 240 picture in four quadrants (red, green, blue, grey in
// limited-range BT.601), with a ripple in the luma so that a conversion
// rounding otherwise than SDL's shows.
struct Picture {
  static constexpr int kW = 352, kH = 240;
  struct Quadrant {
    uint8_t y, cb, cr;
    int r, g, b;  // the colour it stands for
  };
  static constexpr Quadrant kQuadrants[4] = {
      {81, 90, 240, 255, 0, 0}, {145, 54, 34, 0, 255, 0}, {41, 240, 110, 0, 0, 255}, {150, 128, 128, 156, 156, 156}};
  std::vector<uint8_t> y = std::vector<uint8_t>(kW * kH), cb = std::vector<uint8_t>(kW * kH / 4),
                       cr = std::vector<uint8_t>(kW * kH / 4);
  explicit Picture(int ripple) {
    for (int j = 0; j < kH; ++j)
      for (int i = 0; i < kW; ++i)
        y[size_t(j * kW + i)] = uint8_t(QuadrantAt(i, j).y + (i + j + ripple) % 7);
    for (int j = 0; j < kH / 2; ++j)
      for (int i = 0; i < kW / 2; ++i) {
        const Quadrant& q = QuadrantAt(2 * i, 2 * j);
        cb[size_t(j * kW / 2 + i)] = uint8_t(q.cb + (i + ripple) % 3);
        cr[size_t(j * kW / 2 + i)] = uint8_t(q.cr - (j % 3));
      }
  }
  static const Quadrant& QuadrantAt(int x, int y) { return kQuadrants[(x >= kW / 2 ? 1 : 0) + (y >= kH / 2 ? 2 : 0)]; }
};

// What the X server shows of a widget's area now.
QImage OnScreen(const QWidget& w) {
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// Pixels of a and b that differ (all of them when the sizes differ).
int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return n;
}

// The middle of each quadrant shows the quadrant's colour (within the ripple).
bool ShowsQuadrants(const QImage& shot) {
  if (shot.isNull()) return false;
  for (int q = 0; q < 4; ++q) {
    const QPoint at(shot.width() * (q % 2 ? 3 : 1) / 4, shot.height() * (q / 2 ? 3 : 1) / 4);
    const QRgb p = shot.pixel(at);
    const auto& want = Picture::kQuadrants[q];
    if (std::abs(qRed(p) - want.r) > 16 || std::abs(qGreen(p) - want.g) > 16 || std::abs(qBlue(p) - want.b) > 16)
      return false;
  }
  return true;
}

class LiveViewPresentE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zeb::test::EnsureXProgramApp()) GTEST_SKIP() << "needs an X display";
    static const bool sdl = zeb::StartPreviewSdl([](void*) { return 0; });
    ASSERT_TRUE(sdl);
    window_ = std::make_unique<QWidget>();
    window_->setGeometry(20, 20, 1300, 400);
    window_->setStyleSheet(QStringLiteral("background: #ff00ff"));
    window_->show();
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); }, 5000));
    // Two views with their own X images, then one the server may not give shared memory to.
    for (int i = 0; i < 3; ++i) {
      zeb::XShmPicture::SetAllowed(i < 2);
      views_[i].CreateHost(Box(i, 176, 120), window_.get());
      views_[i].SetSourceRect({0, 0, Picture::kW, Picture::kH});
      ASSERT_TRUE(views_[i].CreateSdlView());
      views_[i].ShowSdlWindow(true);
    }
    zeb::XShmPicture::SetAllowed(true);
    ASSERT_TRUE(Own(0).PutsOwnPicture()) << "the X server takes no shared memory images";
    ASSERT_TRUE(Own(1).PutsOwnPicture());
    ASSERT_FALSE(Sdl().PutsOwnPicture());
    WaitFor([] { return false; }, 100);
  }

  void TearDown() override {
    zeb::XShmPicture::SetAllowed(true);
    for (ShowStatic& v : views_) v.Release();
    window_.reset();
  }

  static zeb::Rect Box(int i, int w, int h) { return {10 + i * (w + 10), 10, 10 + i * (w + 10) + w, 10 + h}; }
  void Size(int w, int h) {
    for (int i = 0; i < 3; ++i) views_[i].CreateHost(Box(i, w, h), window_.get());
  }
  zeb::SdlView& Own(int i) { return views_[i].View(); }
  zeb::SdlView& Sdl() { return views_[2].View(); }
  const QWidget& HostOf(int i) { return *views_[i].Host(); }

  // Hands the picture to every view as a channel's dispatch thread does, the
  // SDL view first, and runs the one queued update that serves them (no
  // timer, no other event): the pictures are on screen when it returns.
  void Serve(const Picture& p) {
    std::vector<int64_t> before;
    for (ShowStatic& v : views_) before.push_back(v.View().FramesPresented());
    std::thread dispatch([&] {
      for (int i : {2, 0, 1}) views_[i].ShowFrame(p.y.data(), p.cb.data(), p.cr.data(), Picture::kW);
    });
    dispatch.join();
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(views_[i].View().FramesPresented(), before[size_t(i)] + 1) << "view " << i;
  }

  // Both own views show on screen exactly what the SDL view shows, and that is the picture.
  bool SameOnScreen() {
    const QImage reference = OnScreen(HostOf(2));
    return ShowsQuadrants(reference) && Differing(OnScreen(HostOf(0)), reference) == 0 &&
           Differing(OnScreen(HostOf(1)), reference) == 0;
  }
  void ExpectSameOnScreen(const char* what) {
    const QImage reference = OnScreen(HostOf(2));
    EXPECT_TRUE(ShowsQuadrants(reference)) << what;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Differing(OnScreen(HostOf(i)), reference), 0) << what << ", view " << i;
  }

  std::unique_ptr<QWidget> window_;
  ShowStatic views_[3];
};

TEST_F(LiveViewPresentE2E, OwnPicturesAreOnScreenWithSdlsColoursAtEachSize) {
  const struct {
    int w, h;
  } sizes[] = {{176, 120}, {352, 240}, {151, 85}, {400, 300}};
  int ripple = 0;
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    Size(s.w, s.h);
    WaitFor([] { return false; }, 50);
    Serve(Picture(++ripple));
    ExpectSameOnScreen("served");
    // What ReadBack returns is what is on screen.
    EXPECT_EQ(Differing(Own(0).ReadBack(), OnScreen(HostOf(0))), 0);
  }
  zeb::test::SaveScreen(QStringLiteral("live_view_own_picture.png"));
}

TEST_F(LiveViewPresentE2E, OwnPicturesFollowAResizeAndAHiddenWindowShownAgain) {
  Serve(Picture(1));
  ExpectSameOnScreen("first picture");
  // Larger, with no new picture: the kept one drawn again at the new size.
  Size(300, 200);
  EXPECT_TRUE(WaitFor([&] { return SameOnScreen(); }, 3000));
  ExpectSameOnScreen("grown");
  // Smaller, a new picture.
  Size(120, 90);
  Serve(Picture(2));
  ExpectSameOnScreen("shrunk");

  // The window hidden, its place covered by another, then shown again.
  window_->hide();
  QWidget cover;
  cover.setStyleSheet(QStringLiteral("background: #000000"));
  cover.setGeometry(window_->geometry());
  cover.show();
  EXPECT_TRUE(WaitFor([&] { return OnScreen(HostOf(0)).pixel(5, 5) == 0xFF000000u; }, 3000)) << "not covered";
  cover.hide();
  window_->show();
  EXPECT_TRUE(WaitFor([&] { return SameOnScreen(); }, 3000));
  ExpectSameOnScreen("shown again");
  Serve(Picture(3));
  ExpectSameOnScreen("the next picture");
}

// Not live: the fill colour, then a background picture (left half red, right
// half blue), drawn over the whole view through the own image as SDL draws them.
TEST_F(LiveViewPresentE2E, NotLiveTheFillAndTheBackgroundPictureAreOnScreen) {
  Size(200, 150);
  Serve(Picture(1));
  for (ShowStatic& v : views_) {
    v.View().SetLive(false);
    v.View().SetFillColour(0x00336699);  // 0x00BBGGRR: red 0x99, green 0x66, blue 0x33
    v.View().Present();
  }
  for (int i = 0; i < 3; ++i) {
    const QImage shot = OnScreen(HostOf(i));
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x996633u) << "view " << i;
    EXPECT_EQ(shot.pixel(199, 149) & 0xFFFFFF, 0x996633u) << "view " << i;
  }
  QTemporaryDir dir;
  QImage halves(64, 32, QImage::Format_RGB888);
  halves.fill(QColor(255, 0, 0));
  for (int y = 0; y < 32; ++y)
    for (int x = 32; x < 64; ++x) halves.setPixelColor(x, y, QColor(0, 0, 255));
  const QString bmp = dir.filePath(QStringLiteral("bg.bmp"));
  ASSERT_TRUE(halves.save(bmp, "BMP"));
  for (ShowStatic& v : views_) {
    ASSERT_TRUE(v.View().LoadBackground(bmp));
    v.View().Present();
  }
  const QImage reference = OnScreen(HostOf(2));
  EXPECT_EQ(reference.pixel(10, 75) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(reference.pixel(190, 75) & 0xFFFFFF, 0x0000FFu);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Differing(OnScreen(HostOf(i)), reference), 0) << "view " << i;
  // Live again: the kept picture.
  for (ShowStatic& v : views_) {
    v.View().SetLive(true);
    v.View().Present();
  }
  ExpectSameOnScreen("live again");
}

}  // namespace
