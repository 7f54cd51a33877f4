#include "ui/scroll_helper.h"

#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"

using namespace kitctl_test;

namespace {

class ScrollHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 400);
    content = new QWidget(&window);
    content->setGeometry(0, 0, 10, 10);  // shows where the content is scrolled to
    helper.AttachWnd(&window);
  }
  int ContentY() const { return content->y(); }
  int ContentX() const { return content->x(); }

  AppInit app;
  QWidget window;
  QWidget* content = nullptr;
  ScrollHelper helper;
};

TEST_F(ScrollHelperTest, VerticalClamps) {
  helper.SetDisplaySize(200, 1000);
  EXPECT_EQ(helper.GetPageSize(), QSize(0, 400));
  EXPECT_TRUE(helper.WindowBar(SB_VERT)->isVisibleTo(&window));
  EXPECT_FALSE(helper.WindowBar(SB_HORZ)->isVisibleTo(&window));

  struct Step {
    int by;
    int pos;
  };
  const Step steps[] = {{-50, 0}, {60, 60}, {1000, 600}, {10, 600}, {-700, 0}};
  for (const Step& s : steps) {
    helper.ScrollVertBy(s.by);
    EXPECT_EQ(helper.GetScrollPos().height(), s.pos) << s.by;
    EXPECT_EQ(ContentY(), -s.pos) << s.by;
  }

  helper.ScrollVertBy(600);
  helper.SetDisplaySize(200, 1000);  // a recomputation leaves at most D - W - 1
  EXPECT_EQ(helper.GetScrollPos().height(), 599);
  EXPECT_EQ(ContentY(), -599);
}

TEST_F(ScrollHelperTest, ScrollCodes) {
  helper.SetDisplaySize(200, 1000);
  struct Step {
    unsigned code;
    int pos;
  };
  const Step steps[] = {{SB_LINEDOWN, 60}, {SB_LINEDOWN, 120}, {SB_LINEUP, 60},   {SB_PAGEDOWN, 460},
                        {SB_PAGEDOWN, 600}, {SB_PAGEUP, 200},   {SB_BOTTOM, 200}, {SB_ENDSCROLL, 200}};
  for (const Step& s : steps) {
    helper.OnVScroll(s.code, 0, nullptr);
    EXPECT_EQ(helper.GetScrollPos().height(), s.pos) << s.code;
  }
  // The thumb's track position is read from the bar; beyond D - P it is cut back.
  QScrollBar other(Qt::Vertical);
  other.setRange(0, 5000);
  other.setSliderPosition(900);
  helper.OnVScroll(SB_THUMBTRACK, 12345, &other);
  EXPECT_EQ(helper.GetScrollPos().height(), 600);
  other.setSliderPosition(250);
  helper.OnVScroll(SB_THUMBPOSITION, 0, &other);
  EXPECT_EQ(helper.GetScrollPos().height(), 250);
  EXPECT_EQ(ContentY(), -250);
  helper.ScrollToOrigin(false, true);
  EXPECT_EQ(helper.GetScrollPos().height(), 0);
  EXPECT_EQ(ContentY(), 0);
}

TEST_F(ScrollHelperTest, TheWindowsOwnBarScrollsTheContent) {
  window.show();
  helper.SetDisplaySize(200, 1000);
  QScrollBar* bar = helper.WindowBar(SB_VERT);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(helper.GetScrollPos().height(), 60);
  EXPECT_EQ(bar->value(), 60);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);  // not a scroll code the helper takes
  EXPECT_EQ(helper.GetScrollPos().height(), 60);
  EXPECT_EQ(bar->value(), 60);
  EXPECT_EQ(ContentY(), -60);
}

TEST_F(ScrollHelperTest, ContentThatFits) {
  helper.SetDisplaySize(600, 1000);
  helper.ScrollVertBy(300);
  helper.ScrollHorzBy(100);
  window.resize(700, 1200);  // now taller and wider than the content
  helper.SetDisplaySize(600, 1000);
  EXPECT_EQ(helper.GetPageSize(), QSize(0, 0));
  EXPECT_EQ(helper.GetScrollPos(), QSize(0, 0));
  EXPECT_EQ(ContentY(), 0);  // scrolled back by the old position
  EXPECT_EQ(ContentX(), 0);
  EXPECT_FALSE(helper.WindowBar(SB_VERT)->isVisibleTo(&window));
  // Content that fits stays where it is, whatever is asked.
  for (int by : {650, 100, -50}) {
    helper.ScrollHorzBy(by);
    helper.ScrollVertBy(by);
    helper.OnHScroll(SB_PAGERIGHT, 0, nullptr);
    EXPECT_EQ(helper.GetScrollPos(), QSize(0, 0)) << by;
    EXPECT_EQ(ContentX(), 0) << by;
    EXPECT_EQ(ContentY(), 0) << by;
  }
}

// One axis fits, the other does not: only the second scrolls, and never past
// the end of the content (the last position shows the content's last pixel at
// the window's edge).
TEST_F(ScrollHelperTest, OnlyTheAxisThatOverflowsScrolls) {
  helper.SetDisplaySize(250, 1000);  // 300 x 400 window
  helper.ScrollHorzBy(100);
  EXPECT_EQ(helper.GetScrollPos().width(), 0);
  EXPECT_EQ(ContentX(), 0);
  helper.ScrollVertBy(5000);
  EXPECT_EQ(helper.GetScrollPos().height(), 600);
  EXPECT_EQ(ContentY(), -600);
  helper.SetDisplaySize(900, 1000);  // now wider than the window too
  helper.ScrollHorzBy(5000);
  EXPECT_EQ(helper.GetScrollPos().width(), 600);
  EXPECT_EQ(ContentX(), -600);
}

TEST_F(ScrollHelperTest, DetachedDoesNothing) {
  ScrollHelper h;
  h.SetDisplaySize(100, 1000);
  h.ScrollVertBy(50);
  h.OnVScroll(SB_LINEDOWN, 0, nullptr);
  EXPECT_EQ(h.GetScrollPos(), QSize(0, 0));
  EXPECT_EQ(h.GetPageSize(), QSize(0, 0));
  EXPECT_EQ(h.GetDisplaySize(), QSize(100, 1000));
}

TEST(TopColorDialog, StaysOnTopAndReturnsTheChoice) {
  EnsureApp();
  CTopColorDialog dlg(0, 0, nullptr);
  dlg.m_cc.Flags |= CTopColorDialog::CC_FULLOPEN | CTopColorDialog::CC_RGBINIT;
  dlg.m_cc.rgbResult = 0x3366CC;
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(zeb::FromQColor(dlg.currentColor()), 0x3366CCu);
    dlg.setCurrentColor(QColor(0x10, 0x20, 0x30));
    dlg.accept();
  });
  EXPECT_EQ(dlg.DoModal(), CTopColorDialog::IDOK);
  EXPECT_EQ(dlg.GetColor(), zeb::Rgb(0x10, 0x20, 0x30));

  CTopColorDialog cancelled(0x123456, 0, nullptr);
  QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
  EXPECT_EQ(cancelled.DoModal(), CTopColorDialog::IDCANCEL);
}

}  // namespace
