// The source crop of a layer box: which rectangle of the input's preview a
// layer shows, from hand-worked cases of zoom windows, 4K pre-crop windows and
// DP halves and quarters, and when the inputs panel is asked instead.
#include <gtest/gtest.h>

#include "layerpages/layer_crop.h"

using namespace zeb;
using zeb::layerpages::ComputeLayerCrop;
using zeb::layerpages::LayerCrop;

namespace {

// Builds an input record and a layer record by hand, runs ComputeLayerCrop on them and compares
// the result with one made by Set, Ask or an empty initializer. The first test walks a table of
// single calls. The second also watches the layer record, because the call can rewrite the zoom
// window and its reference size in place. The builders leave the pre-crop windows alone, so a case
// that needs one fills it in itself.
InputRecord Input(std::uint8_t type, int w, int h, bool cropped = false) {
  InputRecord in;
  in.IPBOARDSLOT = 2, in.IPBOARDINDEX = 0, in.IPBOARDTYPE = type;
  in.IPBOARDCAPHACTSTD = std::uint16_t(w), in.IPBOARDCAPVACTSTD = std::uint16_t(h);
  in.IPBOARDCAPONOFF = cropped ? 1 : 0;
  return in;
}

// The zoom comes in as edges but is stored as start and size: {480, 270, 1440, 810} becomes 960 x
// 540 at (480, 270).
LayerRecord Layer(int area, bool zoomed, Rect zoom, int refW, int refH) {
  LayerRecord l;
  l.VSAREA = std::uint8_t(area), l.VSZOOMONOFF = zoomed ? 1 : 0;
  l.VSZOOMHS = std::uint16_t(zoom.left), l.VSZOOMVS = std::uint16_t(zoom.top);
  l.VSZOOMHACT = std::uint16_t(zoom.Width()), l.VSZOOMVACT = std::uint16_t(zoom.Height());
  l.VSZOOMHORG = std::uint16_t(refW), l.VSZOOMVORG = std::uint16_t(refH);
  return l;
}

LayerCrop Set(Rect r, Rect c) { return {LayerCrop::kSet, r, c, 0}; }
LayerCrop Ask(int part) { return {LayerCrop::kAsk, {}, {}, part}; }

}  // namespace

TEST(LayerCrop, CasesByInputAndPart) {
  const InputRecord hd = Input(0, 1920, 1080), hdCropped = Input(0, 1920, 1080, true);
  const InputRecord dpWide = Input(kInputTypeDisplayPort, 3840, 1080), dp4k = Input(kInputTypeDisplayPort, 3840, 2160);
  const InputRecord k4 = Input(kInputType4K, 3840, 2160), noSignal = Input(0, 0, 0);
  const Rect full{0, 0, 1920, 1080};
  // For a DP part the zoom window is squeezed into that part of the picture: in the right half, x
  // edges 0 and 1920 become 960 + 0 / 2 = 960 and 960 + 1920 / 2 = 1920. Part 3 of the 3840 x 2160
  // input does the same in y, from 540.
  struct Case {
    const char* name;
    const InputRecord* input;
    LayerRecord layer;
    LayerCrop want;
  } cases[] = {
      {"zoomed plain input: the zoom window", &hd, Layer(0, true, {480, 270, 1440, 810}, 1920, 1080),
       Set(full, {480, 270, 1440, 810})},
      {"zoomed wide DP, right half", &dpWide, Layer(1, true, full, 1920, 1080), Set(full, {960, 0, 1920, 1080})},
      {"zoomed DP 3840 x 2160, bottom-right quarter", &dp4k, Layer(3, true, full, 1920, 1080),
       Set(full, {960, 540, 1920, 1080})},
      {"zoomed 4K whole input: the zoom window", &k4, Layer(0, true, {0, 0, 3840, 2160}, 3840, 2160),
       Set({0, 0, 3840, 2160}, {0, 0, 3840, 2160})},
      {"unzoomed whole uncropped input: the whole picture", &hd, Layer(0, false, full, 1920, 1080), Set(full, full)},
      {"unzoomed cropped input: asked", &hdCropped, Layer(0, false, full, 1920, 1080), Ask(0)},
      {"unzoomed DP: asked with its part", &dpWide, Layer(1, false, full, 1920, 1080), Ask(1)},
      {"unzoomed 4K quarter: asked with its part", &k4, Layer(3, false, full, 1920, 1080), Ask(3)},
      {"reference width 0: unchanged", &hd, Layer(0, true, full, 0, 1080), {}},
      {"source not among the inputs: unchanged", nullptr, Layer(0, false, full, 1920, 1080), {}},
      {"zoomed on an input without a signal: unchanged", &noSignal, Layer(0, true, full, 1920, 1080), {}},
      {"a part on a plain input: unchanged", &hd, Layer(2, true, full, 1920, 1080), {}},
  };
  // Not const, since the call may rewrite the layer's zoom.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeLayerCrop(c.layer, c.input), c.want);
  }
}

TEST(LayerCrop, FourKQuarterRescalesTheZoomWindowOnce) {
  // Pre-crop window 1 ("-B") at (1920, 0), 1920 x 1080, of a 3840 x 2160 input.
  InputRecord in = Input(kInputType4K, 3840, 2160);
  in.preCrop[1].IPBOARD4KHS = 1920, in.preCrop[1].IPBOARD4KVS = 0;
  in.preCrop[1].IPBOARD4KHACT = 1920, in.preCrop[1].IPBOARD4KVACT = 1080;
  // The window is in input pixels, the crop in a 1920 x 1080 picture, so each edge halves: left
  // 1920 / 2 = 960, right 3840 / 2 = 1920, bottom 1080 / 2 = 540.
  const LayerCrop want = Set({0, 0, 1920, 1080}, {960, 0, 1920, 540});

  // Reference already the window's size: the zoom stays.
  LayerRecord same = Layer(2, true, {0, 0, 1920, 1080}, 1920, 1080);
  EXPECT_EQ(ComputeLayerCrop(same, &in), want);
  EXPECT_EQ(+same.VSZOOMHACT, 1920);
  EXPECT_EQ(+same.VSZOOMHORG, 1920);

  // Reference 3840 x 2160: the zoom window and the reference become the window's; a second run changes nothing.
  LayerRecord l = Layer(2, true, {0, 0, 3840, 2160}, 3840, 2160);
  // The first run halves window and reference together. Were the reference left at 3840, the
  // second run would halve the window again, to 960.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(ComputeLayerCrop(l, &in), want);
    EXPECT_EQ(+l.VSZOOMHS, 0);
    EXPECT_EQ(+l.VSZOOMVS, 0);
    EXPECT_EQ(+l.VSZOOMHACT, 1920);
    EXPECT_EQ(+l.VSZOOMVACT, 1080);
    EXPECT_EQ(+l.VSZOOMHORG, 1920);
    EXPECT_EQ(+l.VSZOOMVORG, 1080);
  }
}
