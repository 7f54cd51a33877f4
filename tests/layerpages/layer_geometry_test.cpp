// The layer pages' arithmetic: placement of a new layer, the overlap rule, the
// canvas area, the wall rectangle and the fitted AUX zoom (with its guards).
#include <gtest/gtest.h>

#include <cmath>

#include "layerpages/layer_geometry.h"

using namespace zeb;
using namespace zeb::layerpages;

namespace {

struct Bank {
  DisplayBlock block{};
  BoardSlot boards[12]{};
  void Output(int i, int x, int y, int w = 1920, int h = 1080, bool on = true, bool board = true) {
    OutputRecord& o = block.outputs[i];
    o.OUTPUTHS = x, o.OUTPUTVS = y, o.OUTPUTHACT = std::uint16_t(w), o.OUTPUTVACT = std::uint16_t(h);
    o.OUTPUTONOFF = on;
    boards[i].OPBOARDACKED = board;
  }
  void Layer(int s, int x, int y, int w, int h, bool on = true) {
    LayerRecord& l = block.layers[s];
    l.VSHS = x, l.VSVS = y, l.VSHACT = w, l.VSVACT = h, l.VSONOFF = on;
  }
  void Fill(int output, int count, int firstSlot) {
    const OutputRecord& o = block.outputs[output];
    for (int k = 0; k < count; ++k) Layer(firstSlot + k, o.OUTPUTHS + 10, o.OUTPUTVS + 10, 100, 100);
  }
};

}  // namespace

TEST(LayerPlacement, GradedOnOneScreen) {
  // Output 0 at (0, 0), 1920 x 1080 with its board present; the nth new layer lands here.
  struct Case {
    int open;
    PlaceResult result;
    int x, y, w, h;
  };
  const Case cases[] = {
      {0, PlaceResult::Placed, 0, 0, 960, 540},     {1, PlaceResult::Placed, 480, 270, 1280, 720},
      {2, PlaceResult::Placed, 640, 360, 960, 540}, {3, PlaceResult::Placed, 960, 540, 768, 432},
      {4, PlaceResult::Refused, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Bank b;
    b.Output(0, 0, 0);
    b.Fill(0, c.open, 0);
    const Placement p = PlaceMainLayer(b.block, b.boards);
    SCOPED_TRACE(c.open);
    ASSERT_EQ(p.result, c.result);
    if (c.result != PlaceResult::Placed) continue;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
  }
}

TEST(LayerPlacement, PassesAcrossScreens) {
  {  // 2 layers on output 0, none on output 1: the first pass takes output 1.
    Bank b;
    b.Output(0, 0, 0);
    b.Output(1, 1920, 0);
    b.Fill(0, 2, 0);
    const Placement p = PlaceMainLayer(b.block, b.boards);
    EXPECT_EQ(p.output, 1);
    EXPECT_EQ(p.x, 1920);
    EXPECT_EQ(p.width, 960);
  }
  {  // 3 and 2: the second pass takes output 0, offset by half, two fifths the size.
    Bank b;
    b.Output(0, 0, 0);
    b.Output(1, 1920, 0);
    b.Fill(0, 3, 0);
    b.Fill(1, 2, 3);
    const Placement p = PlaceMainLayer(b.block, b.boards);
    EXPECT_EQ(p.output, 0);
    EXPECT_EQ(p.x, 960);
    EXPECT_EQ(p.y, 540);
    EXPECT_EQ(p.width, 768);
  }
  {  // An enabled output without its board is never used.
    Bank b;
    b.Output(0, 0, 0, 1920, 1080, true, false);
    b.Output(1, 1920, 0);
    EXPECT_EQ(PlaceMainLayer(b.block, b.boards).output, 1);
  }
  {  // A layer that only touches output 0 along its right edge does not count for it.
    Bank b;
    b.Output(0, 0, 0);
    b.Layer(0, 1920, 0, 500, 500);
    const Placement p = PlaceMainLayer(b.block, b.boards);
    EXPECT_EQ(p.width, 960);
  }
  {  // No present, enabled output: no placement.
    Bank b;
    b.Output(0, 0, 0, 1920, 1080, false);
    EXPECT_EQ(PlaceMainLayer(b.block, b.boards).result, PlaceResult::NoOutput);
  }
}

TEST(LayerPlacement, AuxFillsTheFirstFreeOutput) {
  Bank b;
  b.Output(0, 0, 0);
  b.Output(1, 1920, 0, 1280, 720);
  b.Layer(0, 0, 0, 1920, 1080);
  Placement p = PlaceAuxLayer(b.block);
  EXPECT_EQ(p.result, PlaceResult::Placed);
  EXPECT_EQ(p.x, 1920);
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 720);
  b.Layer(1, 1920, 0, 1280, 720);
  EXPECT_EQ(PlaceAuxLayer(b.block).result, PlaceResult::Refused);
  // AUX layers 8..15 do not exist on the AUX page and count for nothing.
  Bank c;
  c.Output(0, 0, 0);
  c.Layer(9, 0, 0, 1920, 1080);
  EXPECT_EQ(PlaceAuxLayer(c.block).result, PlaceResult::Placed);
}

TEST(LayerGeometry, OverlapCanvasAreaAndWallRect) {
  EXPECT_FALSE(Overlaps({0, 0, 1920, 1080}, {1920, 0, 3840, 1080}));  // shared edge
  EXPECT_FALSE(Overlaps({0, 0, 1920, 1080}, {10, 10, 10, 500}));      // empty
  EXPECT_TRUE(Overlaps({0, 0, 1920, 1080}, {1919, 1079, 1921, 1081}));
  // A client area of w x h at zoom 6.0 gives (42, 198, (w - 6) x 6, (h - 6) x 6).
  const Rect d = CanvasDeviceRect({0, 0, 1000, 600}, 6.0);
  EXPECT_EQ(d.left, 42);
  EXPECT_EQ(d.top, 198);
  EXPECT_EQ(d.right, 5964);
  EXPECT_EQ(d.bottom, 3564);
  // A box released in the canvas margin: the wall position is raised to 0, the size kept.
  const WallRect w = WallRectOf({30, 150, 990, 690}, {42, 198});
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.y, 0);
  EXPECT_EQ(w.width, 960);
  EXPECT_EQ(w.height, 540);
}

TEST(LayerGeometry, FittedAuxZoomAndItsGuards) {
  Bank b;
  b.Output(0, 0, 0, 3840, 1080);
  // Client 1000 x 600: A is 987 x 561; 3.56 > 987 / 489, so zoom = 3840 / 987.
  EXPECT_NEAR(FitAuxZoom(b.block, {0, 0, 1000, 600}), 3840.0 / 987.0, 1e-5);
  // Tall content: zoom = maxBottom / (A.height - 96).
  Bank t;
  t.Output(0, 0, 0, 1080, 1920);
  EXPECT_NEAR(FitAuxZoom(t.block, {0, 0, 1000, 600}), 1920.0 / 465.0, 1e-5);
  // No enabled output: 6.0 whatever layers are open.
  Bank n;
  n.Output(0, 0, 0, 1920, 1080, false);
  n.Layer(0, 0, 0, 7680, 4320);
  EXPECT_EQ(FitAuxZoom(n.block, {0, 0, 1000, 600}), 6.0);
  // Canvas areas whose divisors are 0 or negative: 6.0, never an infinite or negative zoom.
  for (const Rect client : {Rect{0, 0, 1000, 130}, Rect{0, 0, 1000, 100}, Rect{0, 0, 13, 600}, Rect{0, 0, 0, 0}}) {
    const double z = FitAuxZoom(t.block, client);
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_GT(z, 0.0);
  }
  EXPECT_EQ(FitAuxZoom(t.block, {0, 0, 1000, 135}), 6.0);  // A.height - 96 == 0
  EXPECT_EQ(SafeZoom(3840, 0), 6.0);
  EXPECT_EQ(SafeZoom(3840, -5), 6.0);
  EXPECT_EQ(SafeZoom(0, 100), 6.0);
  EXPECT_EQ(SafeZoom(3840, 640), 6.0);
}
