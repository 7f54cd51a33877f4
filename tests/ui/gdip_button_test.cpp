// The PNG button: which face each state draws, toggle and radio clicks,
// presses dragged out, the hover and disabled colour matrices, the caption's
// place and the tooltip.
#include "ui/gdip_button.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>

#include "tests/ui/kitbase_support.h"

namespace {

using kitbase_test::AppInit;

// The button is given 84 x 36, the size of face 171, so the face is drawn unscaled and fixed pixel
// positions can be tested. A face that fails to load stops the test in SetUp.
class GdipButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    btn.resize(84, 36);
    ASSERT_TRUE(btn.LoadNormalImage(171));
    ASSERT_TRUE(btn.LoadCheckedImage(172));
    btn.show();
  }
  // grab() paints at once, without waiting for the event loop. DrawState is read afterwards
  // because the tests want the state that this paint has drawn.
  int Paint() {
    btn.grab();
    return btn.DrawState();
  }
  void Hover(bool on) {
    if (on) {
      QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(&btn, &e);
    } else {
      QEvent e(QEvent::Leave);
      QApplication::sendEvent(&btn, &e);
    }
  }
  // The left button is what causes the event. "held" is what Qt reports as down afterwards, so a
  // press passes LeftButton and a release NoButton.
  void Mouse(QEvent::Type t, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(t, at, btn.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&btn, &e);
  }
  AppInit app;
  CGdipButton btn;
};

TEST_F(GdipButtonTest, DrawStateFollowsModeCheckHoverAndPress) {
  enum Mode { kPlain, kToggle, kRadio };
  const struct {
    const char* what;
    Mode mode;
    int check;
    bool hover, down, disabled;
    int state;
  } cases[] = {
      {"plain, checked: still the normal face", kPlain, 1, false, false, false, CGdipButton::kNormal},
      {"plain, hover", kPlain, 0, true, false, false, CGdipButton::kHover},
      {"plain, pressed", kPlain, 0, false, true, false, CGdipButton::kPressed},
      {"toggle, checked", kToggle, 1, false, false, false, CGdipButton::kChecked},
      {"toggle, checked, hover", kToggle, 1, true, false, false, CGdipButton::kCheckedHover},
      {"toggle, checked, pressed", kToggle, 1, false, true, false, CGdipButton::kCheckedPressed},
      {"radio, unchecked, hover", kRadio, 0, true, false, false, CGdipButton::kHover},
      {"radio, checked", kRadio, 1, false, false, false, CGdipButton::kChecked},
      {"disabled wins", kToggle, 1, true, true, true, CGdipButton::kDisabled},
  };
  // Each case gets a button of its own, so no hover, press or check carries over from the case
  // before.
  for (const auto& c : cases) {
    CGdipButton b;
    b.resize(84, 36);
    b.LoadNormalImage(171);
    b.LoadCheckedImage(172);
    b.SetToggleMode(c.mode == kToggle);
    b.SetRadioMode(c.mode == kRadio);
    b.SetChecked(c.check);
    b.grab();  // a first paint settles the drawn-checked face
    if (c.hover) {
      QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(&b, &e);
    }
    // Set down only after the first paint: a held button keeps the face of the check it last
    // painted, so pressing earlier would spoil the "checked, pressed" case.
    b.setDown(c.down);
    if (c.disabled) b.SetEnabled(false);
    b.grab();
    EXPECT_EQ(b.DrawState(), c.state) << c.what;
  }
}

TEST_F(GdipButtonTest, DisabledPlainButtonShowsItsCheckedFaceInGrey) {
  // A plain button stores the check but does not draw it while enabled, hence kNormal together
  // with IsChecked() == 1. The stored check shows only once the button is disabled.
  btn.SetChecked(1);
  EXPECT_EQ(Paint(), CGdipButton::kNormal);
  EXPECT_EQ(btn.IsChecked(), 1);
  btn.SetEnabled(false);
  const QImage shot = btn.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // The checked face is orange-tinted; in grey every opaque pixel has R = G = B.
  const QRgb mid = shot.pixel(42, 18);
  EXPECT_EQ(qRed(mid), qGreen(mid));
  EXPECT_EQ(qGreen(mid), qBlue(mid));
  EXPECT_EQ(btn.DrawState(), CGdipButton::kDisabled);
}

TEST_F(GdipButtonTest, ToggleFlipsAtThePressAndKeepsTheOldFaceWhileHeld) {
  btn.SetToggleMode(true);
  int clicks = 0;
  QObject::connect(&btn, &QAbstractButton::clicked, [&] { ++clicks; });
  // Starts at -1, which is neither check value. Ending at 1 proves both that the slot ran and that
  // the check had flipped before the click was announced.
  int checkAtClick = -1;
  QObject::connect(&btn, &QAbstractButton::clicked, [&] { checkAtClick = btn.IsChecked(); });
  // Paints the unchecked face first; this is the face that must stay while the button is held,
  // although the check has already become 1.
  Paint();
  Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  EXPECT_EQ(btn.IsChecked(), 1);
  EXPECT_EQ(Paint(), CGdipButton::kPressed);  // the face of the state before the press
  Mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(checkAtClick, 1);
  EXPECT_EQ(Paint(), CGdipButton::kChecked);
  // A double click is two presses: two clicks, two flips.
  Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
  // Qt sends this event in place of the second press. The check goes from 1 to 0 with the first
  // press and back to 1 with this one, and the clicks go from 1 to 3.
  Mouse(QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(btn.IsChecked(), 1);
}

TEST_F(GdipButtonTest, RadioNeverUnchecksItselfAndKeyboardLeavesTheState) {
  btn.SetRadioMode(true);
  // The second round presses a button that is already checked, where a toggle would go back to 0.
  for (int i = 0; i < 2; ++i) {
    Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_EQ(btn.IsChecked(), 1);
  }
  btn.SetChecked(0);
  btn.SetToggleMode(true);
  // animateClick presses the button by program, with no mouse event. The check staying at 0 in
  // toggle mode shows that the flip belongs to the mouse press.
  btn.animateClick();
  QApplication::processEvents();
  EXPECT_EQ(btn.IsChecked(), 0);
}

TEST_F(GdipButtonTest, PressDraggedOutStaysPressedAndIsNoClick) {
  int clicks = 0;
  QObject::connect(&btn, &QAbstractButton::clicked, [&] { ++clicks; });
  Mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  // The point lies outside the 84 x 36 button. A stock Qt button would lose its pressed look here,
  // but this one keeps it, and the release out there still gives no click.
  Mouse(QEvent::MouseMove, {200, 200}, Qt::LeftButton);
  EXPECT_EQ(Paint(), CGdipButton::kPressed);
  Mouse(QEvent::MouseButtonRelease, {200, 200}, Qt::NoButton);
  EXPECT_EQ(clicks, 0);
}

TEST_F(GdipButtonTest, HoverBrightensAndDisabledGreysKeepingAlpha) {
  // The format holds colours that are not multiplied by alpha, so the third pixel keeps its colour
  // at alpha 0 and the result can be checked there too.
  QImage src(4, 1, QImage::Format_ARGB32);
  src.setPixel(0, 0, qRgba(0, 0, 0, 255));
  src.setPixel(1, 0, qRgba(255, 255, 255, 255));
  src.setPixel(2, 0, qRgba(100, 50, 200, 0));
  src.setPixel(3, 0, qRgba(200, 100, 0, 128));
  const QImage hi = CGdipButton::Brighten(src);
  const QImage grey = CGdipButton::Grey(src);
  // c' = 1.05 c + 0.05 of full scale; grey = 0.3 R + 0.59 G + 0.11 B.
  const struct {
    int x;
    QRgb hover, grey;
  } cases[] = {
      {0, qRgba(13, 13, 13, 255), qRgba(0, 0, 0, 255)},
      {1, qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},
      {2, qRgba(118, 65, 223, 0), qRgba(82, 82, 82, 0)},
      {3, qRgba(223, 118, 13, 128), qRgba(119, 119, 119, 128)},
  };
  // For the third pixel, 100 becomes 105 + 12.75, rounded to 118, and its grey is 30 + 29.5 + 22 =
  // 81.5, rounded to 82. White would exceed full scale when brightened and is held at 255. Alpha
  // comes through both unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(hi.pixel(c.x, 0), c.hover) << c.x;
    EXPECT_EQ(grey.pixel(c.x, 0), c.grey) << c.x;
  }
}

TEST_F(GdipButtonTest, CaptionSitsOnePixelUpLeftUnlessPressedAndKeepsTwoFromTheEdge) {
  btn.SetCaption(QStringLiteral("OK"));
  EXPECT_EQ(btn.text(), "OK");
  // The font's height depends on the machine, so the expected tops are worked out from it and the
  // button's height of 36. With a height of 15, the bottom caption starts at 18, or at 19 when
  // pressed.
  const int h = btn.fontMetrics().height();
  const struct {
    int align;
    bool down;
    int top;
  } cases[] = {
      {CGdipButton::kAlignTop, false, 1},      {CGdipButton::kAlignTop, true, 2},
      {CGdipButton::kAlignBottom, false, 36 - 3 - h}, {CGdipButton::kAlignBottom, true, 36 - 2 - h},
      {CGdipButton::kAlignCenter, true, (36 - h) / 2},
  };
  for (const auto& c : cases) {
    btn.SetTextAlign(c.align);
    btn.setDown(c.down);
    // LastCaptionRect tells where the last paint put the caption, so each change needs a paint
    // before it is read.
    Paint();
    EXPECT_EQ(btn.LastCaptionRect().top, c.top) << c.align << c.down;
  }
  btn.setDown(false);
  btn.SetCaption(QStringLiteral("A caption far wider than the button"));
  btn.SetTextAlign(CGdipButton::kAlignCenter);
  Paint();
  const zeb::Rect r = btn.LastCaptionRect();
  EXPECT_GT(r.Height(), h);  // wrapped
  // The button's middle is at 42, and the unpressed caption sits one pixel to the left of it,
  // hence 41. The tolerance takes up the rounding of the text's width.
  EXPECT_NEAR((r.left + r.right) / 2.0, 41, 1.0);
}

TEST_F(GdipButtonTest, TooltipOnlyWithText) {
  // Asking for a tooltip with no text must not produce one, even when the pointer enters.
  btn.SetTooltip(QString(), true);
  Hover(true);
  EXPECT_FALSE(btn.HasTooltipControl());
  Hover(false);
  btn.SetTooltip(QStringLiteral("Send Data"), true);
  Hover(true);
  EXPECT_TRUE(btn.HasTooltipControl());
  EXPECT_TRUE(btn.IsHovering());
  Hover(false);
  EXPECT_FALSE(btn.IsHovering());
}

TEST_F(GdipButtonTest, MissingFaceDrawsNothingButTheButtonWorks) {
  CGdipButton b;
  b.resize(40, 20);
  EXPECT_FALSE(b.LoadNormalImage(99999));
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  b.click();
  EXPECT_EQ(clicks, 1);
  // Rendering with DrawChildren alone leaves out the window background, so a pixel that is still
  // black shows that the button itself painted nothing there.
  QImage img(40, 20, QImage::Format_ARGB32);
  img.fill(Qt::black);
  b.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(img.pixel(20, 10), QColor(Qt::black).rgb());
}

TEST_F(GdipButtonTest, TheFaceNamedLastIsTheOneDrawnAndMeasured) {
  // Faces are decoded when first needed: naming one after another before any
  // paint leaves the last; a missing one after a good one leaves no face.
  CGdipButton b;
  ASSERT_TRUE(b.LoadNormalImage(171));
  ASSERT_TRUE(b.LoadNormalImage(158));  // the title close cross, 24 x 24
  // Asking for the size is enough to need the face, so this works without any paint.
  EXPECT_EQ(b.sizeHint(), QSize(24, 24));
  EXPECT_FALSE(b.LoadNormalImage(99999));
  EXPECT_EQ(b.sizeHint(), QSize(80, 30)) << "no face: the plain size";
}

}  // namespace
