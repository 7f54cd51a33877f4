// The Input Setting page's arithmetic: EDID limits by pixel clock, window
// rescaling, drawing, parking, quarters, quick splits and tilings.
#include <gtest/gtest.h>

#include "core/records/board_records.h"
#include "inputs/input_math.h"

using namespace zeb::inputs;
using zeb::Rect;

namespace {

// Takes a position and a size, not right and bottom edges. The last pair is the picture size the
// window is measured against. The casts keep 16 bits, so arguments must lie in 0 to 65535.
PreCropWindow Win(int x, int y, int w, int h, int rw = 3840, int rh = 2160) {
  PreCropWindow p;
  p.IPBOARD4KHS = std::uint16_t(x), p.IPBOARD4KVS = std::uint16_t(y);
  p.IPBOARD4KHACT = std::uint16_t(w), p.IPBOARD4KVACT = std::uint16_t(h);
  p.IPBOARD4KSTANDHACT = std::uint16_t(rw), p.IPBOARD4KSTANDVACT = std::uint16_t(rh);
  return p;
}

TEST(EdidLimits, EditsAreLoweredToWhatTheClockAllows) {
  using Fix = void (*)(EdidEdits&, const EdidLimits&);
  // The expected figures fit a product of total width, total height and rate of at most
  // 165,000,000: (2220 + 280) x (1080 + 20) x 60 reaches it exactly. At 2200 x 1100, 68 Hz gives
  // 164,560,000 and 69 Hz would give 166,980,000.
  struct Case {
    const char* what;
    int type, connector;
    Fix fix;
    EdidEdits in;
    // A member pointer lets one table check a different field per row; the other fields a fix may
    // change go unchecked here.
    double EdidEdits::*field;
    double expected;
  } cases[] = {
      {"HDMI HAct 2560 at 1080 lines, 60 Hz", 3, 0, CorrectHAct, {2560, 1080, 60, 2200}, &EdidEdits::hAct, 2220},
      {"HDMI HAct 1921 steps down to 1920", 3, 0, CorrectHAct, {1921, 1080, 60, 2200}, &EdidEdits::hAct, 1920},
      {"4K board HAct 1922 steps down by 4", 12, 0, CorrectHAct, {1922, 1080, 60, 2200}, &EdidEdits::hAct, 1920},
      {"4K board HAct capped at 4092", 12, 0, CorrectHAct, {8000, 600, 30, 9000}, &EdidEdits::hAct, 4092},
      {"4K DP connector not capped", 12, 1, CorrectHAct, {5000, 600, 30, 9000}, &EdidEdits::hAct, 5000},
      {"HDMI 75 Hz at 1920 x 1080 becomes 68", 3, 0, CorrectFrameRate, {1920, 1080, 75}, &EdidEdits::rate, 68},
      {"HSync 17 rises to 18", 3, 0, CorrectHSync, {.hSync = 17}, &EdidEdits::hSync, 18},
      {"HSync 17 rises to 20 in steps of 4", 12, 0, CorrectHSync, {.hSync = 17}, &EdidEdits::hSync, 20},
      {"HTotal below HAct + 96", 3, 0, CorrectHTotal, {1920, 1080, 60, 1950}, &EdidEdits::hTotal, 2016},
      {"VTotal below VAct + 20", 3, 0, CorrectVTotal, {1920, 1080, 60, 2200, 1090}, &EdidEdits::vTotal, 1100},
  };
  for (Case c : cases) {
    c.fix(c.in, EdidLimitsFor(c.type, c.connector));
    EXPECT_EQ(c.in.*c.field, c.expected) << c.what;
  }
  // The total of 2000 is smaller than the width of 2200, so the fix must also write a second
  // field, which the table above cannot show.
  EdidEdits grow{2200, 1080, 60, 2000};
  CorrectHAct(grow, EdidLimitsFor(3, 0));
  EXPECT_EQ(grow.hTotal, 2200 + 280) << "a larger HAct pulls HTotal along";
}

TEST(EdidLimits, RealValuesAreStoredRoundedToTheNearestHundredth) {
  // The nearest float to 59.94 lies just below it, so cutting off the fraction instead of rounding
  // could store 5993.
  EXPECT_EQ(Hundredths(59.94f), 5994);
  EXPECT_EQ(Hundredths(2.2f), 220);
  EXPECT_EQ(Hundredths(60), 6000);
}

TEST(EdidLimits, DerivedTimingByTypeAndConnector) {
  struct Case {
    const char* what;
    int type, connector, hAct, vAct;
    int hTotal, vTotal, hSync;
  } cases[] = {
      {"HDMI 1080p", 3, 0, 1920, 1080, 2200, 1100, 64},
      {"4K board on DP, wide", 12, 1, 4096, 2160, 4416, 2190, 88},
      {"DP HTotal capped at 4090", 5, 0, 3900, 2160, 4090, 2180, 64},
  };
  for (const Case& c : cases) {
    InputRecord in;
    in.IPBOARDTYPE = std::uint8_t(c.type), in.IPBOARD4KPort = std::uint8_t(c.connector);
    // The set is the index into each EDID array. Width and height must be stored under the same
    // index that DeriveTiming gets, since the results are read back from it.
    const int s = EdidSetOf(c.type, c.connector);
    in.IPBOARD_EDIDHACT[s] = std::uint16_t(c.hAct), in.IPBOARD_EDIDVACT[s] = std::uint16_t(c.vAct);
    DeriveTiming(in, s);
    // The first row adds 280 to the width and 20 to the height. The DP row would reach 3900 + 280
    // = 4180 and is held at 4090; the wide 4K row adds 320 and 30.
    EXPECT_EQ(in.IPBOARD_EDIDHTOTAL[s], c.hTotal) << c.what;
    EXPECT_EQ(in.IPBOARD_EDIDVTOTAL[s], c.vTotal) << c.what;
    EXPECT_EQ(in.IPBOARD_EDIDHSYNC[s], c.hSync) << c.what;
    EXPECT_EQ(in.IPBOARD_EDIDVSYNC[s], 4) << c.what;
    EXPECT_EQ(in.IPBOARD_EDIDGAMMA[s], 220) << c.what;
  }
  EXPECT_EQ(EdidSetOf(12, 0), 1);
  EXPECT_EQ(EdidSetOf(12, 1), 0);
  EXPECT_EQ(EdidSetOf(3, 0), 0);
}

TEST(PreCropWindows, RescaleKeepsValuesInsideThePicture) {
  // With a stored reference of 0 x 0, the expected doubling holds if the window counts as measured
  // on 1920 x 1080: 960 x 3840 / 1920 = 1920.
  PreCropWindow w = Win(0, 0, 960, 540, 0, 0);
  RescaleWindow(w, 3840, 2160);
  EXPECT_EQ(zeb::inputs::WindowRect(w), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(w.IPBOARD4KSTANDHACT, 3840);
  // A stored size larger than the picture neither wraps nor overflows.
  PreCropWindow big = Win(60000, 0, 65000, 65000, 1920, 1080);
  // Doubling gives 120000 and 130000, which do not fit 16 bits, so values must be limited before
  // they are stored.
  RescaleWindow(big, 3840, 2160);
  EXPECT_LE(big.IPBOARD4KHS + big.IPBOARD4KHACT, 3840);
  EXPECT_LE(big.IPBOARD4KVACT, 2160);
  InputRecord in;
  in.IPBOARDCAPHS = 100, in.IPBOARDCAPHACT = 5000, in.IPBOARDCAPVACT = 1080;
  in.IPBOARDCAPHACTORG = 1920, in.IPBOARDCAPVACTORG = 1080;
  // The picture size is unchanged, so the scale is 1: the left edge stays at 100 and the width is
  // cut to 1920 - 100 = 1820.
  RescaleCrop(in, 1920, 1080);
  EXPECT_EQ(in.IPBOARDCAPHS, 100);
  EXPECT_EQ(in.IPBOARDCAPHACT, 1820);
}

TEST(PreCropWindows, BoxesMapIntoTheDrawingAreaAndNothingForNoSignal) {
  const Rect area{100, 50, 260, 140};  // 160 x 90
  // The scale is 3840 / 160 = 24, so 1920 x 1080 becomes 80 x 45, shifted by the area's corner.
  EXPECT_EQ(WindowBox(area, Win(0, 0, 1920, 1080), 3840, 2160), (Rect{100, 50, 180, 95}));
  EXPECT_EQ(WindowBox(area, Win(1920, 1080, 1920, 1080), 3840, 2160), (Rect{180, 95, 260, 140}));
  EXPECT_EQ(WindowBox(area, Win(0, 0, 3840, 2160), 3840, 2160), area);
  EXPECT_TRUE(WindowBox(area, Win(0, 0, 1920, 1080), 0, 2160).IsEmpty());
  EXPECT_TRUE(WindowBox(area, Win(0, 0, 1920, 1080), 3840, 0).IsEmpty());
}

TEST(PreCropWindows, OverlapRuleOnlyCountsWindowsThatAreOn) {
  std::array<PreCropWindow, 4> w{Win(0, 0, 1920, 1080), Win(0, 0, 256, 256), Win(3584, 0, 256, 256), Win(3584, 1904, 256, 256)};
  // The last argument is the candidate's own index, which is skipped. This candidate also covers
  // window 2, parked at 3584, 0, but a 256 x 256 window counts as off.
  EXPECT_FALSE(WindowOverlaps({1920, 0, 3840, 1080}, w, 1)) << "sharing an edge";
  EXPECT_TRUE(WindowOverlaps({1900, 0, 3800, 1080}, w, 1));
  EXPECT_FALSE(WindowOverlaps({0, 0, 1920, 1080}, w, 0)) << "a window never blocks itself";
  EXPECT_FALSE(WindowOverlaps({0, 0, 300, 200}, w, 1)) << "a candidate 200 high is off";
  EXPECT_FALSE(WindowOverlaps({0, 0, 256, 1080}, w, 1)) << "256 wide is off";
}

TEST(PreCropWindows, ParkingCornersAndResetQuartersDiffer) {
  struct Case {
    int window;
    Rect parked, reset;
  } cases[] = {
      {0, {0, 0, 256, 256}, {0, 0, 1920, 1080}},
      {1, {0, 1904, 256, 2160}, {1920, 0, 3840, 1080}},
      {2, {3584, 0, 3840, 256}, {0, 1080, 1920, 2160}},
      {3, {3584, 1904, 3840, 2160}, {1920, 1080, 3840, 2160}},
  };
  // Parking numbers the corners down the columns, resetting along the rows, so windows 1 and 2
  // trade corners. The reset starts from the parked window and must not depend on it.
  for (const Case& c : cases) {
    PreCropWindow w = Win(10, 10, 500, 500);
    ParkWindow(w, c.window, 3840, 2160);
    EXPECT_EQ(zeb::inputs::WindowRect(w), c.parked) << c.window;
    ResetWindow(w, c.window, 3840, 2160);
    EXPECT_EQ(zeb::inputs::WindowRect(w), c.reset) << c.window;
  }
}

TEST(PreCropWindows, QuickSplitsAndTheTilingTheyForm) {
  const auto strips = QuickSplit(Split::FourStrips, 0, 0, 3840, 2160, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strips[size_t(i)], (Rect{960 * i, 0, 960 * i + 960, 2160})) << i;
  const auto cropped = QuickSplit(Split::FourStrips, 0, 0, 3843, 2160, true);
  // 3843 / 4 leaves 3 pixels over, and the last strip takes them so that the strips still reach
  // the right edge.
  EXPECT_EQ(cropped[3].Width(), 963);
  EXPECT_EQ(cropped[2].Width(), 960);
  const auto halves = QuickSplit(Split::Halves, 0, 0, 3840, 2160, false);
  EXPECT_EQ(halves[1], (Rect{1920, 0, 3840, 2160}));
  EXPECT_EQ(halves[3], (Rect{1920, 0, 2176, 256})) << "switched off at the top left of its half";
  const auto quads = QuickSplit(Split::TwoByTwo, 100, 50, 3001, 1001, true);
  // Half of 3001 is 1500 and half of 1001 is 500, so the last quarter starts at 1600, 550 and
  // keeps the odd pixel each way.
  EXPECT_EQ(quads[3], (Rect{1600, 550, 3101, 1051}));

  const auto tiling = [](const std::array<Rect, 4>& r) {
    std::array<PreCropWindow, 4> w;
    for (int i = 0; i < 4; ++i) w[size_t(i)] = Win(r[size_t(i)].left, r[size_t(i)].top, r[size_t(i)].Width(), r[size_t(i)].Height());
    return GetWindowsTiling(w);
  };
  EXPECT_EQ(tiling(strips).width, 3840);
  EXPECT_EQ(tiling(strips).height, 2160);
  EXPECT_EQ(tiling(QuickSplit(Split::TwoByTwo, 0, 0, 3000, 1000, false)).width, 3000);
  // A width of 0 is the answer for no pattern.
  EXPECT_EQ(tiling(halves).width, 0) << "halves form no pattern";

  struct Limit {
    int w, h;
    std::array<bool, 3> allowed;
  } limits[] = {{7681, 2160, {true, true, true}}, {7682, 2160, {false, true, false}},
                {8196, 1000, {false, false, false}}, {3840, 2162, {true, true, false}}};
  // One pixel more than 7681 rules out the first and third splits, a height of 2162 just the
  // third.
  for (const Limit& l : limits) EXPECT_EQ(QuickSplitsAllowed(l.w, l.h), l.allowed) << l.w << " x " << l.h;
}

}  // namespace
