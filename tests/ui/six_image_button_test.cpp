#include "ui/six_image_button.h"

#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"

using namespace kitctl_test;

namespace {

// Six images that exist, and one id that does not.
constexpr unsigned kFaces[6] = {329, 330, 331, 156, 157, 159};
constexpr unsigned kMissing = 1;

class SixImageButton : public ::testing::Test {
 protected:
  void SetUp() override {
    key.resize(60, 40);
    ASSERT_TRUE(key.LoadImages(kFaces[0], kFaces[1], kFaces[2], kFaces[3], kFaces[4], kFaces[5], "PNG"));
  }
  AppInit app;
  CGdipButtonEx key;
};

TEST_F(SixImageButton, LoadStopsAtTheFirstMissingFaceAndResumes) {
  CGdipButtonEx k;
  EXPECT_FALSE(k.LoadImages(kFaces[0], kFaces[1], kMissing, kFaces[3], kFaces[4], kFaces[5], "PNG"));
  EXPECT_TRUE(k.HasFace(0));
  EXPECT_TRUE(k.HasFace(1));
  for (int i = 2; i < 6; ++i) EXPECT_FALSE(k.HasFace(i)) << i;
  // A second call loads only what is missing: face 0 stays even with a wrong id now.
  EXPECT_TRUE(k.LoadImages(kMissing, kFaces[1], kFaces[2], kFaces[3], kFaces[4], kFaces[5], "PNG"));
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(k.HasFace(i)) << i;
}

TEST_F(SixImageButton, FaceIndexAndBlink) {
  key.SetImageIndex(1);
  EXPECT_EQ(key.ShownFace(), 1);
  key.SetBlinkState(2, 3);
  EXPECT_EQ(key.ShownFace(), 3);  // the blink face at once
  // Hidden, the key rests on that face; shown, it blinks.
  EXPECT_FALSE(WaitFor([&] { return key.ShownFace() == 1; }, 1200));
  key.show();
  ASSERT_TRUE(WaitFor([&] { return key.ShownFace() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return key.ShownFace() == 3; }));
  key.SetImageIndex(4);  // during a blink: the other phase's face only
  ASSERT_TRUE(WaitFor([&] { return key.ShownFace() == 4; }));
  ASSERT_TRUE(WaitFor([&] { return key.ShownFace() == 3; }));
  key.SetBlinkState(1, 6);  // 6 keeps the blink face for the next blink
  EXPECT_EQ(key.ShownFace(), 4);
  EXPECT_EQ(key.BlinkImageIndex(), 3);
  key.SetBlinkState(2, 6);
  EXPECT_EQ(key.ShownFace(), 3);
  key.hide();  // hidden again in the blink face: it stays there
  EXPECT_FALSE(WaitFor([&] { return key.ShownFace() == 4; }, 1200));
  key.show();
  ASSERT_TRUE(WaitFor([&] { return key.ShownFace() == 4; }));
  key.SetBlinkState(0, 6);

  key.SetImageIndex(6);
  EXPECT_EQ(key.ShownFace(), -1);  // outside 0..5: no face
  key.SetImageIndex(-1);
  EXPECT_EQ(key.ShownFace(), -1);
}

TEST_F(SixImageButton, HoverBrightensAndDoubleClickIsTwoClicks) {
  key.SetImageIndex(5);
  auto shot = [&] {
    QImage img(key.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    key.render(&img);
    return img;
  };
  const QColor plain = shot().pixelColor(30, 20);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&key, &enter);
  EXPECT_TRUE(key.IsHovering());
  const QColor lit = shot().pixelColor(30, 20);
  EXPECT_EQ(key.GetPressState(), CGdipButtonEx::Hover);
  EXPECT_NEAR(lit.red(), std::min(255.0, plain.red() * 1.05 + 12.75), 2);
  EXPECT_NEAR(lit.blue(), std::min(255.0, plain.blue() * 1.05 + 12.75), 2);

  int clicks = 0;
  QObject::connect(&key, &QAbstractButton::clicked, [&] { ++clicks; });
  Mouse(&key, QEvent::MouseButtonPress, {10, 10});
  Mouse(&key, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  Mouse(&key, QEvent::MouseButtonDblClick, {10, 10});
  Mouse(&key, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 2);
}

// Press handling is the PNG button's: dragged off, the key keeps its pressed
// face until the release, and a release outside is no click.
TEST_F(SixImageButton, PressDraggedOutStaysPressedAndIsNoClick) {
  int clicks = 0;
  QObject::connect(&key, &QAbstractButton::clicked, [&] { ++clicks; });
  auto paint = [&] {
    QImage img(key.size(), QImage::Format_ARGB32);
    key.render(&img);
    return key.GetPressState();
  };
  Mouse(&key, QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(paint(), CGdipButtonEx::Pressed);
  Mouse(&key, QEvent::MouseMove, {200, 200});
  EXPECT_EQ(paint(), CGdipButtonEx::Pressed);
  Mouse(&key, QEvent::MouseButtonRelease, {200, 200}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_NE(paint(), CGdipButtonEx::Pressed);
}

}  // namespace
