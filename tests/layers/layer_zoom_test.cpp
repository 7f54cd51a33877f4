// The zoom window rules of the layer panel: typed values with and without
// centring, rescaling to the source's present size, the check of a stored
// window, the fitted picture and the zoom templates.
#include <gtest/gtest.h>

#include "layers/layer_zoom.h"

namespace {

using namespace zeb::layers;

TEST(ZoomFields, TypedStartsAndSizesKeepTheWindowInsideTheSource) {
  struct Case {
    const char* what;
    bool start, center;
    int S, value, other;  // other: what the other field of the axis shows
    int wantStart, wantSize;
  } cases[] = {
      {"centred start past the middle: the size stops at 64", true, true, 1920, 1000, 1920, 928, 64},
      {"centred start", true, true, 1920, 400, 1920, 400, 1120},
      {"start pushed back by the size", true, false, 1920, 1500, 1920, 0, 1920},
      {"start that fits", true, false, 1920, 500, 1000, 500, 1000},
      {"start larger than the source keeps 0", true, false, 1080, 50, 1920, 0, 1920},
      {"centred size wider than the source", false, true, 1920, 2000, 0, 0, 1920},
      {"centred size", false, true, 1080, 540, 0, 270, 540},
      {"size cut by the start", false, false, 1920, 1920, 600, 600, 1320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AxisValues v = c.start ? EditStart(c.S, c.center, c.value, c.other) : EditSize(c.S, c.center, c.value, c.other);
    const int start = c.start || v.startWritten ? v.start : c.other;
    const int size = !c.start || v.sizeWritten ? v.size : c.other;
    EXPECT_EQ(start, c.wantStart);
    EXPECT_EQ(size, c.wantSize);
  }
}

LayerRecord Layer(int part, int sw, int sh, int hs, int vs, int hsize, int vsize) {
  LayerRecord l;
  l.VSAREA = uint8_t(part);
  l.VSZOOMHORG = uint16_t(sw), l.VSZOOMVORG = uint16_t(sh);
  l.VSZOOMHS = uint16_t(hs), l.VSZOOMVS = uint16_t(vs), l.VSZOOMHACT = uint16_t(hsize), l.VSZOOMVACT = uint16_t(vsize);
  return l;
}

InputRecord Input(int type, int w, int h) {
  InputRecord in;
  in.IPBOARDTYPE = uint8_t(type);
  in.IPBOARDCAPHACTSTD = uint16_t(w), in.IPBOARDCAPVACTSTD = uint16_t(h);
  return in;
}

TEST(ZoomSource, StoredWindowsAreCheckedAndRescaledToThePresentSize) {
  // A DisplayPort input at exactly 3840 x 2160 is shown as 1920 x 1080.
  {
    LayerRecord l = Layer(0, 3840, 2160, 0, 0, 3840, 2160);
    const InputRecord dp = Input(5, 3840, 2160);
    EXPECT_FALSE(IsZoomWindowBad(l, dp));
    int sw = 3840, sh = 2160;
    ASSERT_TRUE(SyncZoomToSource(l, dp, sw, sh));
    EXPECT_EQ((std::vector<int>{l.VSZOOMHS, l.VSZOOMVS, l.VSZOOMHACT, l.VSZOOMVACT, l.VSZOOMHORG, l.VSZOOMVORG, sw, sh}),
              (std::vector<int>{0, 0, 1920, 1080, 1920, 1080, 1920, 1080}));
  }
  // Pre-crop window 2 of a 4K board input, 960 x 540: a 1920 x 1080 window does not fit,
  // goes back to the default and comes down to the window's size.
  {
    LayerRecord l = Layer(2, 1920, 1080, 0, 0, 1920, 1080);
    InputRecord k4 = Input(12, 3840, 2160);
    k4.preCrop[1].IPBOARD4KHACT = 960, k4.preCrop[1].IPBOARD4KVACT = 540;
    ASSERT_TRUE(IsZoomWindowBad(l, k4));
    ResetZoomWindow(l);
    int sw = kDefaultSourceWidth, sh = kDefaultSourceHeight;
    ASSERT_TRUE(SyncZoomToSource(l, k4, sw, sh));
    EXPECT_EQ((std::vector<int>{l.VSZOOMHS, l.VSZOOMVS, l.VSZOOMHACT, l.VSZOOMVACT, sw, sh}),
              (std::vector<int>{0, 0, 960, 540, 960, 540}));
  }
  // A DP input above 2304 wide shows half its width.
  {
    LayerRecord l = Layer(1, 2560, 1080, 640, 0, 1280, 1080);
    int sw = 2560, sh = 1080;
    ASSERT_TRUE(SyncZoomToSource(l, Input(5, 2560, 1080), sw, sh));
    EXPECT_EQ((std::vector<int>{l.VSZOOMHS, l.VSZOOMHACT, sw}), (std::vector<int>{320, 640, 1280}));
  }
  // No signal, a part of another input, or a source size of 0 change nothing.
  LayerRecord l = Layer(0, 1920, 1080, 10, 10, 100, 100);
  int sw = 1920, sh = 1080;
  EXPECT_FALSE(SyncZoomToSource(l, Input(3, 0, 1080), sw, sh));
  LayerRecord part = Layer(1, 1920, 1080, 10, 10, 100, 100);
  EXPECT_FALSE(SyncZoomToSource(part, Input(3, 1920, 1080), sw, sh));
  int zero = 0;
  EXPECT_FALSE(SyncZoomToSource(l, Input(3, 1920, 1080), zero, sh));
  EXPECT_EQ(l.VSZOOMHACT, 100);
}

TEST(ZoomSource, ASourceOfNoSizeIsABadWindowForEveryInputType) {
  struct Case {
    int type, part, sw, sh, hs, hsize;
    bool bad;
  } cases[] = {
      {3, 0, 1920, 1080, 0, 1920, false}, {3, 0, 1920, 1080, 1, 1920, true},  // past the right edge
      {3, 0, 0, 1080, 0, 1920, true},     {5, 1, 1920, 0, 0, 1920, true},
      {12, 1, 0, 1080, 0, 1920, true},    {3, 2, 0, 1080, 0, 1920, true},     // a part of another type too
      {3, 2, 100, 100, 0, 1920, false},   // otherwise such a part is taken as it is
      {3, 0, 1920, 1080, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " part " << c.part << " source " << c.sw << "x" << c.sh);
    InputRecord in = Input(c.type, 1920, 1080);
    in.preCrop[0].IPBOARD4KHACT = 1920, in.preCrop[0].IPBOARD4KVACT = 1080;
    EXPECT_EQ(IsZoomWindowBad(Layer(c.part, c.sw, c.sh, c.hs, 0, c.hsize, 1080), in), c.bad);
  }
}

TEST(ZoomPicture, TheSourceIsFittedAndTheWindowPlacedOverIt) {
  const zeb::Rect area{100, 20, 500, 320};  // 400 x 300
  EXPECT_EQ(FitSource(area, 1920, 1080), (zeb::Rect{100, 57, 500, 282}));  // 225 high, centred
  EXPECT_EQ(FitSource(area, 1080, 1920), (zeb::Rect{216, 20, 384, 320}));
  EXPECT_TRUE(FitSource(area, 0, 1080).IsEmpty());
  const zeb::Rect sr{100, 57, 500, 282};
  EXPECT_EQ(ZoomRectOnScreen(sr, 0, 0, 1920, 1080, 1920, 1080), sr);
  EXPECT_EQ(ZoomRectOnScreen(sr, 960, 540, 960, 540, 1920, 1080), (zeb::Rect{300, 170, 500, 282}));
  EXPECT_TRUE(ZoomRectOnScreen({}, 0, 0, 1920, 1080, 1920, 1080).IsEmpty());
  EXPECT_TRUE(ZoomRectOnScreen(sr, 0, 0, 1920, 1080, 0, 1080).IsEmpty());
}

TEST(ZoomTemplates, AWindowIsScaledFromItsReferenceToTheLayersSource) {
  int v[4];
  ASSERT_TRUE(ScaleZoomTemplate({480, 270, 1440, 810}, {0, 0, 1920, 1080}, 3840, 2160, v));
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{960, 540, 1920, 1080}));
  ASSERT_TRUE(ScaleZoomTemplate({100, 0, 1000, 540}, {0, 0, 1920, 1080}, 1280, 720, v));
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{66, 0, 600, 360}));
  EXPECT_FALSE(ScaleZoomTemplate({0, 0, 10, 10}, {0, 0, 0, 1080}, 1920, 1080, v));
  EXPECT_FALSE(ScaleZoomTemplate({0, 0, 10, 10}, {0, 100, 1920, 50}, 1920, 1080, v));
}

}  // namespace
