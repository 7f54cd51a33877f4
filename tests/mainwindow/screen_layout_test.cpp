// The screen layout against geometry worked out by hand from the layout rules
// (bar 237 or 22 collapsed, inner area 36 below the page top and 4 in, strip
// max(345, width / 5), canvas down to a fifth above the bottom, keyer canvas to
// a third, integer division).
#include <gtest/gtest.h>

#include "mainwindow/screen_layout.h"

namespace {

using zeb::Rect;
using zeb::layout::Input;
using zeb::layout::Placed;
using zeb::layout::Recalc;
using zeb::layout::Step;
using zeb::layout::Win;

struct Expect {
  Win win;
  Rect rect;
};

struct LayoutCase {
  const char* name;
  Input in;
  int screens;
  std::vector<Expect> placed;  // where each window ends
  std::vector<Win> notMoved;   // windows that must not be touched
};

const Rect kM1{0, 0, 1920, 1080};

std::vector<LayoutCase> Cases() {
  std::vector<LayoutCase> v;
  // One 1920 x 1080 monitor, LAYER: canvas, right strip, band below.
  v.push_back({"single 1920 layer",
               {kM1, {}, true, false, kM1, 3, 255},
               0,
               {{Win::LockScreen, {0, 0, 1920, 1080}},
                {Win::StatusStrip, {587, 1, 1888, 32}},
                {Win::Layer, {237, 0, 1920, 1080}},
                {Win::MainLayer, {237, 36, 1571, 868}},
                {Win::InputsPanel, {1575, 36, 1916, 1076}},
                {Win::LayerInfo, {237, 868, 1571, 1076}}},
               {Win::MainWindow}});
  // 1920 x 1080, COLOR KEYER: the canvas takes the whole width down to a third.
  v.push_back({"single 1920 keyer",
               {kM1, {}, true, false, kM1, 8, 255},
               0,
               {{Win::MainLayer, {237, 36, 1916, 730}}, {Win::ColorKeyer, {237, 0, 1920, 1080}}},
               {Win::InputsPanel}});
  // 1280 x 720, OUTPUT; the window still at 1920 x 1080 is moved onto the monitor.
  v.push_back({"single 1280 output",
               {{0, 0, 1280, 720}, {}, true, false, kM1, 2, 255},
               2,
               {{Win::MainWindow, {0, 0, 1280, 720}},
                {Win::StatusStrip, {587, 1, 1248, 32}},
                {Win::MainLayer, {237, 36, 931, 580}},
                {Win::Output, {237, 0, 1280, 720}},
                {Win::OutputInfo, {237, 580, 931, 716}}},
               {}});
  // Collapsed bar, INPUT SETTING: pages start 22 from the left; inputs above the band.
  v.push_back({"single collapsed input setting",
               {kM1, {}, true, true, kM1, 5, 255},
               0,
               {{Win::StatusStrip, {372, 1, 1888, 32}},
                {Win::InputSetting, {22, 0, 1920, 1080}},
                {Win::InputsPanel, {22, 36, 1916, 868}}},
               {}});
  // A 3840 x 2160 monitor: the strip grows to (3840 - 237 - 4) / 5 = 719.
  v.push_back({"single 3840 layer",
               {{0, 0, 3840, 2160}, {}, true, false, {0, 0, 3840, 2160}, 3, 255},
               0,
               {{Win::MainLayer, {237, 36, 3117, 1732}}, {Win::InputsPanel, {3121, 36, 3836, 2156}}},
               {}});
  // A second monitor but the dual-screen flag cleared: monitor 1 only.
  v.push_back({"second monitor, flag off",
               {kM1, {1920, 0, 3840, 1080}, false, false, kM1, 0, 1},
               2,
               {{Win::Project, {237, 0, 1920, 1080}}, {Win::LockScreen, {0, 0, 1920, 1080}}},
               {Win::Destination, Win::MainWindow}});
  // Dual, monitor 2 right: S1 = (-1, 0, 1920, 1080), S2 = (1919, -1, 3839, 1080).
  v.push_back({"dual right",
               {kM1, {1920, 0, 3840, 1080}, true, false, kM1, 0, 1},
               2,
               {{Win::MainWindow, {0, 0, 3840, 1080}},
                {Win::LockScreen, {0, 0, 3840, 1080}},
                {Win::Destination, {2156, -1, 3839, 1080}},
                {Win::StatusStrip, {586, 1, 1888, 30}},
                {Win::Project, {236, 0, 1920, 1080}}},
               {}});
  // Dual, monitor 2 (1280 x 720) left: screen 1 begins at width(M2) - 1.
  v.push_back({"dual left",
               {kM1, {-1280, 0, 0, 720}, true, false, {-1280, 0, 1920, 1080}, 3, 4},
               2,
               {{Win::LockScreen, {-1280, 0, 1920, 1080}},
                {Win::Presets, {236, -1, 1279, 720}},
                {Win::StatusStrip, {586, 1, 1887, 30}},
                {Win::Layer, {1516, 0, 3199, 1080}},
                {Win::MainLayer, {1516, 36, 2850, 868}},
                {Win::InputsPanel, {2854, 36, 3195, 1076}},
                {Win::LayerInfo, {1516, 868, 2850, 1076}}},
               {Win::MainWindow}});
  // Dual, monitor 2 right and higher (above): screen 1 moves down by 200.
  v.push_back({"dual above",
               {kM1, {1920, -200, 3200, 520}, true, false, kM1, 11, 9},
               2,
               {{Win::MainWindow, {0, -200, 3200, 1080}},
                {Win::Background, {2156, -1, 3199, 719}},
                {Win::StatusStrip, {586, 1, 1888, 30}},
                {Win::Misc, {236, 200, 1920, 1280}},
                {Win::InputsPanel, {1575, 236, 1916, 1276}}},
               {}});
  // Monitor 2 (1280 x 720) straight above monitor 1, columns overlapping: the
  // side-by-side rules would put screen 2 right of monitor 1, where there is
  // no monitor. The window spans both; each screen is its monitor's rectangle
  // in it: S2 = (320, 0, 1600, 720), S1 = (0, 720, 1920, 1800).
  v.push_back({"stacked, monitor 2 above",
               {kM1, {320, -720, 1600, 0}, true, false, kM1, 0, 1},
               2,
               {{Win::MainWindow, {0, -720, 1920, 1080}},
                {Win::LockScreen, {0, -720, 1920, 1080}},
                {Win::Destination, {557, 0, 1600, 720}},
                {Win::Project, {237, 720, 1920, 1800}},
                {Win::StatusStrip, {587, 1, 1888, 30}}},
               {}});
  // Monitor 2 below monitor 1: S1 = (0, 0, 1920, 1080), S2 = (0, 1080, 1920, 2160).
  v.push_back({"stacked, monitor 2 below",
               {kM1, {0, 1080, 1920, 2160}, true, false, kM1, 9, 4},
               2,
               {{Win::MainWindow, {0, 0, 1920, 2160}},
                {Win::Presets, {237, 1080, 1920, 2160}},
                {Win::Background, {237, 0, 1920, 1080}},
                {Win::StatusStrip, {587, 1, 1888, 30}}},
               {}});
  // Dual, collapsed: screen 1 uses 22, screen 2 keeps 237.
  v.push_back({"dual collapsed",
               {kM1, {1920, 0, 3840, 1080}, true, true, {0, 0, 3840, 1080}, 9, 7},
               2,
               {{Win::Transition, {2156, -1, 3839, 1080}}, {Win::Background, {21, 0, 1920, 1080}}},
               {}});
  // Screen 2 only: the status strip moves, the page of screen 1 stays.
  v.push_back({"dual, screen 2 only",
               {kM1, {1920, 0, 3840, 1080}, true, false, {0, 0, 3840, 1080}, 0, 1},
               1,
               {{Win::Destination, {2156, -1, 3839, 1080}}, {Win::StatusStrip, {586, 1, 1888, 30}}},
               {Win::Project}});
  // Monitor 1 not at the origin (X may put the primary anywhere): the same
  // layout, screen-coordinate results moved with it.
  v.push_back({"single, primary at 1920",
               {{1920, 0, 3840, 1080}, {}, true, false, {1920, 0, 3840, 1080}, 3, 255},
               0,
               {{Win::LockScreen, {1920, 0, 3840, 1080}},
                {Win::StatusStrip, {2507, 1, 3808, 32}},
                {Win::MainLayer, {237, 36, 1571, 868}}},
               {Win::MainWindow}});
  return v;
}

TEST(ScreenLayout, WindowsLandWhereTheRulesPutThem) {
  for (const LayoutCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Step> steps = Recalc(c.in, c.screens, false);
    for (const Expect& e : c.placed) EXPECT_EQ(Placed(steps, e.win), e.rect) << int(e.win);
    for (Win w : c.notMoved) EXPECT_TRUE(Placed(steps, w).IsEmpty()) << int(w);
  }
}

TEST(ScreenLayout, PanelModeSizesAndInvalidationsFollowThePage) {
  const Input layer{kM1, {}, true, false, kM1, 3, 255};
  // Without repaint the inputs panel is still invalidated in single mode; the page is not.
  std::vector<Step> s = Recalc(layer, 0, false);
  auto has = [&](Step::Kind k, Win w) {
    for (const Step& x : s)
      if (x.kind == k && x.win == w) return true;
    return false;
  };
  EXPECT_TRUE(has(Step::PanelMode, Win::InputsPanel));
  EXPECT_TRUE(has(Step::SendSize, Win::InputsPanel));
  EXPECT_TRUE(has(Step::Invalidate, Win::InputsPanel));
  EXPECT_FALSE(has(Step::Invalidate, Win::Layer));
  s = Recalc(layer, 0, true);
  EXPECT_TRUE(has(Step::Invalidate, Win::Layer));
  EXPECT_TRUE(has(Step::Invalidate, Win::LayerInfo));
  // The panel mode: 1 beside the layer page, 0 above the input setting page.
  auto mode = [](const std::vector<Step>& steps) {
    for (const Step& x : steps)
      if (x.kind == Step::PanelMode) return x.value;
    return -1;
  };
  EXPECT_EQ(mode(Recalc(layer, 0, false)), 1);
  EXPECT_EQ(mode(Recalc({kM1, {}, true, false, kM1, 5, 255}, 0, false)), 0);
  EXPECT_EQ(mode(Recalc({kM1, {}, true, false, kM1, 255, 255}, 0, true)), -1);
  // PAGE_NONE places nothing but the lock screen and the status strip.
  const auto none = Recalc({kM1, {}, true, false, kM1, 255, 255}, 2, true);
  for (const Step& x : none)
    if (x.kind == Step::Move) {
      EXPECT_TRUE(x.win == Win::LockScreen || x.win == Win::StatusStrip) << int(x.win);
    }
}

TEST(ScreenLayout, PageBarsOnOneAndTwoMonitors) {
  struct BarCase {
    const char* name;
    Input in;
    Rect first1, last1, collapse;
    bool bar2;
    Rect first2, last2;
  } cases[] = {
      // (1080 - 32) / 12 - 14 = 73 high, 87 apart; collapse at 540 - 10.
      {"single 1920", {kM1, {}, true, false, kM1}, {2, 32, 217, 105}, {2, 989, 217, 1062}, {219, 530, 239, 550}, false, {}, {}},
      // Monitor 2 of 1280 x 720 right: (720 - 32) / 12 - 14 = 43 high, 57 apart.
      {"dual right", {kM1, {1920, 0, 3200, 720}, true, false, {0, 0, 3200, 1080}},
       {2, 32, 217, 105}, {2, 989, 217, 1062}, {219, 530, 239, 550}, true, {1920, 32, 2135, 75}, {1920, 659, 2135, 702}},
      {"dual left", {kM1, {-1280, 0, 0, 720}, true, false, {-1280, 0, 1920, 1080}},
       {1282, 32, 1497, 105}, {1282, 989, 1497, 1062}, {1499, 530, 1519, 550}, true, {0, 32, 215, 75}, {0, 659, 215, 702}},
      {"dual above", {kM1, {1920, -200, 3200, 520}, true, false, {0, -200, 3200, 1080}},
       {2, 232, 217, 305}, {2, 1189, 217, 1262}, {219, 730, 239, 750}, true, {1920, 32, 2135, 75}, {1920, 659, 2135, 702}},
      // Monitor 2 straight above: each bar at the left edge of its own monitor.
      {"stacked above", {kM1, {320, -720, 1600, 0}, true, false, {0, -720, 1920, 1080}},
       {2, 752, 217, 825}, {2, 1709, 217, 1782}, {219, 1250, 239, 1270}, true, {320, 32, 535, 75}, {320, 659, 535, 702}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const zeb::layout::Bars b = zeb::layout::PageBars(c.in);
    EXPECT_EQ(b.bar1[0], c.first1);
    EXPECT_EQ(b.bar1[11], c.last1);
    EXPECT_EQ(b.collapse, c.collapse);
    EXPECT_EQ(b.bar2Placed, c.bar2);
    if (c.bar2) {
      EXPECT_EQ(b.bar2[0], c.first2);
      EXPECT_EQ(b.bar2[11], c.last2);
    }
  }
}

}  // namespace
