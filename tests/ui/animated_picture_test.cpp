// The animated picture: frame disposal on the back buffer, frame waits,
// still pictures, stop and resume, and the program's own animations.
#include "ui/animated_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <functional>

#include "tests/ui/kitbase_support.h"
#include "resources/artgen/gif_encoder.h"

namespace {

using kitbase_test::AppInit;

const QVector<QRgb> kPal = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

QImage Indexed(int w, int h, int index) {
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorTable(kPal);
  img.fill(uint(index));
  return img;
}

// Red full frame (disposal 1), green 4x5 at (2,3) (disposal 2), blue 3x3 at (1,1) (disposal 3).
QByteArray DisposalGif() {
  return gifenc::Encode(10, 8, kPal,
                        {{Indexed(10, 8, 1), 0, 0, 0, 1, -1},
                         {Indexed(4, 5, 2), 2, 3, 25, 2, -1},
                         {Indexed(3, 3, 3), 1, 1, 5, 3, -1}});
}

class AnimatedPictureTest : public testing::Test {
 protected:
  QRgb At(int x, int y) { return pic.BackBuffer().pixel(x, y) | 0xFF000000u; }
  AppInit app;
  CPictureEx pic;
};

TEST_F(AnimatedPictureTest, DisposalTwoClearsToBackgroundAndThreeRestoresWhatWasUnder) {
  ASSERT_TRUE(pic.LoadFromMemory(DisposalGif()));
  ASSERT_TRUE(pic.IsAnimatedGif());
  EXPECT_EQ(pic.FrameCount(), 3);
  EXPECT_EQ(pic.size(), QSize(10, 8));
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  const QRgb bg = pic.BackgroundColor().rgb();
  ASSERT_NE(bg, red);

  EXPECT_FALSE(pic.Draw());  // an animation starts; nothing still was rendered
  EXPECT_TRUE(pic.IsPlaying());
  EXPECT_EQ(At(5, 5), red);
  pic.AdvanceFrame();  // frame 1 over frame 0
  EXPECT_EQ(At(3, 4), green);
  EXPECT_EQ(At(0, 0), red);
  pic.AdvanceFrame();  // frame 1 disposed (2), frame 2 shown
  EXPECT_EQ(At(5, 7), bg);   // in frame 1's area only
  EXPECT_EQ(At(1, 1), blue);
  EXPECT_EQ(At(0, 0), red);
  pic.AdvanceFrame();  // frame 2 disposed (3): its area returns to what it was; then the loop restarts
  EXPECT_EQ(pic.CurrentFrame(), 0);
  EXPECT_EQ(At(1, 1), red);  // the restart clears everything, then frame 0 covers it
}

TEST_F(AnimatedPictureTest, DisposalThreeRestoresTheAreaBeforeTheNextFrame) {
  ASSERT_TRUE(pic.LoadFromMemory(gifenc::Encode(10, 8, kPal,
                                                {{Indexed(10, 8, 1), 0, 0, 0, 1, -1},
                                                 {Indexed(3, 3, 3), 1, 1, 0, 3, -1},
                                                 {Indexed(2, 2, 2), 7, 5, 0, 1, -1}})));
  pic.Draw();
  pic.AdvanceFrame();
  EXPECT_EQ(At(2, 2), qRgb(0, 0, 255));
  pic.AdvanceFrame();
  EXPECT_EQ(At(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(At(8, 6), qRgb(0, 255, 0));
}

// Frames go on on the UI thread while the picture is shown; hidden it rests on its
// frame (no timer runs) and plays on from there when shown again; Stop ends it.
TEST_F(AnimatedPictureTest, PlaysOnTheUiThreadWhileShownUntilStopped) {
  ASSERT_TRUE(pic.LoadFromResource(254, "GIF"));
  QElapsedTimer t;
  auto spin = [&t](int ms, const std::function<bool()>& done) {
    t.restart();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  pic.Draw();  // drawn while hidden: playing, but resting on frame 0
  EXPECT_TRUE(pic.IsPlaying());
  spin(300, [] { return false; });
  EXPECT_EQ(pic.CurrentFrame(), 0);

  pic.show();
  spin(5000, [this] { return pic.CurrentFrame() > 0; });
  EXPECT_GT(pic.CurrentFrame(), 0);

  pic.hide();
  int at = pic.CurrentFrame();
  spin(300, [] { return false; });
  EXPECT_EQ(pic.CurrentFrame(), at);
  EXPECT_TRUE(pic.IsPlaying());

  pic.show();
  spin(5000, [&] { return pic.CurrentFrame() != at; });
  EXPECT_NE(pic.CurrentFrame(), at);

  pic.Stop();
  at = pic.CurrentFrame();
  spin(300, [] { return false; });
  EXPECT_EQ(pic.CurrentFrame(), at);
}

TEST_F(AnimatedPictureTest, FrameWaits) {
  const struct {
    int delay, ms;
  } cases[] = {{-1, 100}, {0, 100}, {4, 100}, {5, 50}, {25, 250}};
  for (const auto& c : cases) EXPECT_EQ(CPictureEx::FrameWaitMs(c.delay), c.ms) << c.delay;
}

TEST_F(AnimatedPictureTest, StopKeepsTheFrameAndDrawResumesFromIt) {
  ASSERT_TRUE(pic.LoadFromMemory(DisposalGif()));
  pic.Draw();
  pic.AdvanceFrame();
  pic.Stop();
  EXPECT_FALSE(pic.IsPlaying());
  EXPECT_EQ(pic.CurrentFrame(), 1);
  pic.Draw();
  EXPECT_TRUE(pic.IsPlaying());
  EXPECT_EQ(pic.CurrentFrame(), 1);
  EXPECT_EQ(At(3, 4), qRgb(0, 255, 0));
}

TEST_F(AnimatedPictureTest, StillPictures) {
  // A GIF with one image.
  ASSERT_TRUE(pic.LoadFromMemory(gifenc::Encode(6, 4, kPal, {{Indexed(6, 4, 3), 0, 0, 0, 1, -1}})));
  EXPECT_TRUE(pic.IsStillPicture());
  EXPECT_FALSE(pic.IsAnimatedGif());
  EXPECT_TRUE(pic.Draw());
  EXPECT_FALSE(pic.IsPlaying());
  EXPECT_EQ(At(5, 3), qRgb(0, 0, 255));
  // A BMP, sized from its resolution on this screen.
  QImage bmp(20, 10, QImage::Format_RGB32);
  bmp.fill(Qt::green);
  bmp.setDotsPerMeterX(qRound(pic.logicalDpiX() / 0.0254 / 2));
  bmp.setDotsPerMeterY(qRound(pic.logicalDpiY() / 0.0254 / 2));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  bmp.save(&buf, "BMP");
  ASSERT_TRUE(pic.LoadFromMemory(bytes));
  EXPECT_TRUE(pic.IsStillPicture());
  EXPECT_EQ(pic.PictureSize(), QSize(40, 20));
  EXPECT_TRUE(pic.Draw());
}

TEST_F(AnimatedPictureTest, RefusedDataAndMissingResources) {
  EXPECT_FALSE(pic.LoadFromMemory(QByteArray("GIF89a\x01", 7)));
  EXPECT_FALSE(pic.LoadFromMemory(QByteArray("not a picture")));
  EXPECT_FALSE(pic.Draw());
  // A GIF without frames.
  EXPECT_FALSE(pic.LoadFromMemory(gifenc::Encode(4, 4, kPal, {})));
  // A missing resource leaves a running animation running.
  ASSERT_TRUE(pic.LoadFromResource(254, "GIF"));
  pic.Draw();
  EXPECT_FALSE(pic.LoadFromResource(99999, "GIF"));
  EXPECT_TRUE(pic.IsPlaying());
}

TEST_F(AnimatedPictureTest, TheProgramsAnimationsDecodeFrameByFrame) {
  const struct {
    unsigned id;
    int w, h, frames, delay;
  } cases[] = {{254, 126, 22, 12, 0}, {247, 168, 168, 17, 4}};
  for (const auto& c : cases) {
    CPictureEx p;
    ASSERT_TRUE(p.LoadFromResource(c.id, "GIF")) << c.id;
    EXPECT_EQ(p.PictureSize(), QSize(c.w, c.h)) << c.id;
    EXPECT_EQ(p.FrameCount(), c.frames) << c.id;
    for (const PictureFrame& f : p.Frames()) {
      EXPECT_EQ(f.delay, c.delay) << c.id;
      EXPECT_EQ(f.disposal, 1) << c.id;
      EXPECT_EQ(f.picture.size(), QSize(c.w, c.h)) << c.id;
    }
    // Consecutive frames differ: it is an animation, not a still repeated.
    EXPECT_NE(p.Frames()[0].picture, p.Frames()[1].picture) << c.id;
  }
}

}  // namespace
