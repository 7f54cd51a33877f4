/*
 * Drives a bitmap slider through direct calls and synthetic mouse and key events, checking its
 * position, its pixel mapping and the messages its page receives. The input tests bind the slider
 * to a number edit on the same page: setting the edit moves the slider, moving the slider updates
 * the edit, and the commit message carries the edit's id. The page records messages until Take
 * returns and empties them, so a test calls Take first when a step must be judged alone.
 */
#include "ui/bitmap_slider.h"

#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"
#include "ui/num_edit.h"

using namespace kitctl_test;

namespace {

constexpr int kId = 77;
const Msg kCommit{UM_NUMEDIT_COMMIT, kId, 0};

// The fixture, not the control under test. Sliders and edits are created as children of page,
// which deletes them, so the tests keep plain pointers.
class BitmapSlider : public ::testing::Test {
 protected:
  // The settings pages' horizontal slider: channel 170 x 26 (lit variant), thumb 26 x 26.
  oBitmapSlider* Horizontal() {
    auto* s = new oBitmapSlider(&page);
    EXPECT_TRUE(s->SetChannelImages(331, 330, "PNG"));
    EXPECT_TRUE(s->SetThumbImages(329, 0, "PNG"));
    s->SetBkColor(0x101010);
    return s;
  }
  // The keyboard's T-bar: channel 13 x 200 (lit variant), handle 160 x 45.
  oBitmapSlider* Vertical() {
    auto* s = new oBitmapSlider(&page);
    EXPECT_TRUE(s->SetChannelImages(156, 157, "PNG"));
    EXPECT_TRUE(s->SetThumbImages(159, 0, "PNG"));
    s->SetVertical(true);
    return s;
  }
  // The edit starts at lo, so a test that needs the thumb elsewhere calls SetValue first. The id
  // must be kId for posted messages to equal kCommit.
  oSliderEdit* Bind(oBitmapSlider* s, float lo, float hi, bool dragNotify) {
    auto* e = new oSliderEdit(&page);
    zeb::SetKitCtrlId(e, kId);
    e->Setup(1, lo, lo, hi, 2, 0x009CEF, 0x303030, "%d");
    e->AttachSlider(s);
    s->SetDragNotify(dragNotify);
    return e;
  }
  AppInit app;
  Recorder page;
};

TEST_F(BitmapSlider, RangeAndPosition) {
  oBitmapSlider s;
  EXPECT_EQ(s.GetRangeMin(), 0);
  EXPECT_EQ(s.GetRangeMax(), 100);
  EXPECT_EQ(s.GetPage(), 20);
  // SetRange also resets the page step to half the span: 100 / 2 = 50 here, and (50 - 10) / 2 = 20
  // below, where the reversed bounds are swapped.
  s.SetRange(0, 100);
  EXPECT_EQ(s.GetPage(), 50);
  s.SetRange(50, 10);
  EXPECT_EQ(s.GetRangeMin(), 10);
  EXPECT_EQ(s.GetRangeMax(), 50);
  EXPECT_EQ(s.GetPage(), 20);
  EXPECT_EQ(s.GetPos(), 0);  // not clamped until the next SetPos
  s.SetRange(0, 100);
  s.SetPos(150);
  EXPECT_EQ(s.GetPos(), 100);
  s.SetPos(-3);
  EXPECT_EQ(s.GetPos(), 0);
  EXPECT_FALSE(s.SetChannelImages(1, 0, "PNG"));  // no such image
}

// The window takes the larger extent each way: upright, the 160-wide handle sets the width and the
// 200-high channel the height.
TEST_F(BitmapSlider, LoadingSizesTheWindow) {
  oBitmapSlider* h = Horizontal();
  EXPECT_EQ(h->size(), QSize(170, 26));
  oBitmapSlider* v = Vertical();
  EXPECT_EQ(v->size(), QSize(160, 200));
}

// Pixels are thumb centres, so travel stops half a thumb from each end: 13 to 170 - 13 = 157. The
// two mappings are not exact inverses: PixelToPos already gives 100 at 148.
TEST_F(BitmapSlider, Geometry) {
  oBitmapSlider* h = Horizontal();
  h->SetRange(0, 100);
  EXPECT_EQ(h->PosToPixel(0), 13);
  EXPECT_EQ(h->PosToPixel(100), 157);
  EXPECT_EQ(h->PixelToPos(147), 99);
  EXPECT_EQ(h->PixelToPos(148), 100);
  EXPECT_EQ(h->PixelToPos(13), 0);

  // Upright the direction flips: the maximum is at the top, 22, and the minimum at 22 + (200 - 45)
  // = 177.
  oBitmapSlider* v = Vertical();
  v->SetRange(0, 100);
  EXPECT_EQ(v->PosToPixel(100), 22);
  EXPECT_EQ(v->PosToPixel(0), 177);
  EXPECT_EQ(v->PixelToPos(22), 100);
  EXPECT_EQ(v->PixelToPos(177), 0);

  v->SetRange(5, 5);  // a one-point range divides by nothing
  EXPECT_EQ(v->PosToPixel(5), 22);
}

TEST_F(BitmapSlider, PressOnTheThumbKeepsItsOffset) {
  oBitmapSlider* s = Horizontal();
  oSliderEdit* e = Bind(s, 0, 100, false);
  e->SetValue(50);
  const int centre = s->PosToPixel(50);
  Mouse(s, QEvent::MouseButtonPress, {centre + 3, 13});
  EXPECT_EQ(s->GetPos(), 50);  // no jump
  Mouse(s, QEvent::MouseMove, {centre + 3 + 10, 13}, Qt::NoButton);
  EXPECT_EQ(s->GetPos(), s->PixelToPos(centre + 10));
  EXPECT_TRUE(page.Take().empty());  // drag notification off: nothing during the drag
  Mouse(s, QEvent::MouseButtonRelease, {centre + 13, 13}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});  // once at the release
  EXPECT_EQ(e->GetValue(), float(s->GetPos()));
  Key(e, Qt::Key_Return);  // the release notified: Enter only removes the selection
  EXPECT_TRUE(page.Take().empty());

  // A press beside the thumb brings its centre under the pointer.
  Mouse(s, QEvent::MouseButtonPress, {30, 13});
  EXPECT_EQ(s->GetPos(), s->PixelToPos(30));
  Mouse(s, QEvent::MouseButtonRelease, {30, 13}, Qt::LeftButton, Qt::NoButton);
}

// Each of the two moves posts one commit; the release adds none, as the last move already reported
// the value.
TEST_F(BitmapSlider, DragNotifyPostsEveryMove) {
  oBitmapSlider* s = Vertical();
  Bind(s, 0, 100, true);
  const int c = s->PosToPixel(0);
  Mouse(s, QEvent::MouseButtonPress, {80, c});
  Mouse(s, QEvent::MouseMove, {80, c - 20}, Qt::NoButton);
  Mouse(s, QEvent::MouseMove, {80, c - 40}, Qt::NoButton);
  EXPECT_GT(s->GetPos(), 0);  // up raises the value
  Mouse(s, QEvent::MouseButtonRelease, {80, c - 40}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(page.Take(), (std::vector<Msg>{kCommit, kCommit}));
}

TEST_F(BitmapSlider, Keys) {
  oBitmapSlider* s = Horizontal();
  oSliderEdit* e = Bind(s, 0, 100, false);
  struct Case {
    int key;
    int from;
    int to;
  };
  // The page step is 50 for this range, so PageUp gives 60 - 50 = 10, while PageDown would reach
  // 110 and is clamped to 100.
  const Case cases[] = {
      {Qt::Key_PageUp, 60, 10},  {Qt::Key_PageDown, 60, 100}, {Qt::Key_Home, 60, 0}, {Qt::Key_End, 60, 100},
      {Qt::Key_Left, 60, 59},    {Qt::Key_Up, 60, 59},         {Qt::Key_Right, 60, 61}, {Qt::Key_Down, 60, 61},
      {Qt::Key_End, 100, 100},  // already at the end: still handed on with notification
  };
  for (const Case& c : cases) {
    e->SetValue(float(c.from));
    // Drops anything SetValue posted, so the check below counts only the key's commit.
    page.Take();
    Key(s, c.key);
    EXPECT_EQ(s->GetPos(), c.to) << c.key;
    EXPECT_EQ(e->text(), QString::number(c.to)) << c.key;
    EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit}) << c.key;
  }
  Key(s, Qt::Key_A);
  EXPECT_TRUE(page.Take().empty());
}

TEST_F(BitmapSlider, DisabledIgnoresMouseAndKeysAndShowsNoLitPart) {
  oBitmapSlider* s = Horizontal();
  oSliderEdit* e = Bind(s, 0, 100, false);
  // At 80 the thumb's centre is near 13 + 0.8 * 144 = 128, which leaves the sampled pixel at x =
  // 40 on the bare groove.
  e->SetValue(80);
  auto lit = [&] {
    QImage img(s->size(), QImage::Format_ARGB32);
    s->render(&img);
    const QColor c = img.pixelColor(40, 13);  // on the groove, left of the thumb
    return c.red() > 0xA0 && c.blue() < 0x60;  // orange
  };
  EXPECT_TRUE(lit());
  Mouse(s, QEvent::MouseButtonPress, {100, 13});
  EXPECT_TRUE(s->IsDragging());
  e->EnableEdit(0);  // disabled in the middle of a drag: the drag ends here
  EXPECT_FALSE(s->IsDragging());
  Mouse(s, QEvent::MouseMove, {20, 13}, Qt::NoButton);
  Mouse(s, QEvent::MouseButtonRelease, {20, 13}, Qt::LeftButton, Qt::NoButton);
  // Read only now because the press at 100 was beside the thumb and had already moved it from 80.
  const int pos = s->GetPos();
  page.Take();
  Mouse(s, QEvent::MouseButtonPress, {20, 13});
  Key(s, Qt::Key_Home);
  EXPECT_EQ(s->GetPos(), pos);
  EXPECT_TRUE(page.Take().empty());
  EXPECT_FALSE(lit());
}

}  // namespace
