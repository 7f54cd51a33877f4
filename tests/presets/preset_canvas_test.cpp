// The geometry of the preset preview: which block a bank draws and how far it
// reaches, the one scale of both banks, where the AUX bank starts, which part of
// an input's preview picture a layer shows, how a live viewer fits its bus
// window, and the slot title. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <memory>

#include "presets/preset_canvas.h"

namespace pz = zeb::presets;
using zeb::Rect;

namespace {

OutputRecord Output(int x, int y, int w, int h, bool on = true) {
  OutputRecord o;
  o.OUTPUTHS = x, o.OUTPUTVS = y, o.OUTPUTHACT = uint16_t(w), o.OUTPUTVACT = uint16_t(h), o.OUTPUTONOFF = on ? 1 : 0;
  return o;
}

LayerRecord Layer(int x, int y, int w, int h, bool open = true) {
  LayerRecord l;
  l.VSHS = x, l.VSVS = y, l.VSHACT = w, l.VSVACT = h, l.VSONOFF = open ? 1 : 0;
  return l;
}

TEST(PresetCanvasGeometry, ExtentsCoverTheDrawnPreviewBlocksOfMainAndAux) {
  auto s = std::make_unique<MachineState>();
  s->mainProgramBlock = 0;  // block 1 is the preview
  s->mainBlocks[1].outputs[0] = Output(0, 0, 1920, 1080);
  s->mainBlocks[1].outputs[1] = Output(1920, 0, 1920, 1080);
  s->mainBlocks[1].outputs[2] = Output(9000, 9000, 100, 100, false);  // disabled
  s->mainBlocks[1].layers[15] = Layer(100, 1000, 500, 300);            // reaches below the outputs
  s->mainBlocks[1].layers[3] = Layer(8000, 0, 100, 100, false);        // closed
  s->mainBlocks[1].layers[4] = Layer(-500, -500, 200, 200);            // left of and above the wall
  s->mainBlocks[0].outputs[0] = Output(0, 0, 7680, 4320);              // on program: not drawn
  s->auxProgramBlock = 1;                                              // block 0 is the preview
  s->auxBlocks[0].outputs[7] = Output(0, 0, 1280, 720);
  s->auxBlocks[0].layers[7] = Layer(1000, 600, 600, 600);              // last drawn AUX layer
  s->auxBlocks[0].layers[8] = Layer(5000, 5000, 10, 10);               // AUX draws 8 layers only

  struct Case {
    bool main, aux;
    pz::PresetExtents want;
  } cases[] = {
      {true, true, {3840, 1300, 1600, 1200}},
      {true, false, {3840, 1300, 0, 0}},
      {false, true, {0, 0, 1600, 1200}},
      {false, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(pz::CalcExtents(*s, c.main, c.aux), c.want) << c.main << c.aux;

  // Choice 1 draws block 0; a choice other than 0 or 1 draws nothing.
  s->mainProgramBlock = 1;
  EXPECT_EQ(pz::CalcExtents(*s, true, false), (pz::PresetExtents{7680, 4320, 0, 0}));
  s->mainProgramBlock = 2;
  EXPECT_EQ(pz::CalcExtents(*s, true, false), (pz::PresetExtents{}));
}

TEST(PresetCanvasGeometry, OneScaleFitsBothBanksAndAuxStartsRightOfTheMiddle) {
  // A 3840 x 1080 Main wall and a 1920 x 1080 AUX wall on an 810 x 200 canvas:
  // half = 400, 3840/1080 > 400/200, so 3840/400 = 9.6.
  float scale = 1.0f;
  ASSERT_TRUE(pz::FitScale(3840, 1080, 810, 200, scale));
  EXPECT_FLOAT_EQ(scale, 9.6f);
  // A tall wall is fitted by its height: 1080/200.
  ASSERT_TRUE(pz::FitScale(1000, 1080, 810, 200, scale));
  EXPECT_FLOAT_EQ(scale, 5.4f);
  // Nothing to fit, or no room: the scale stays.
  scale = 3.0f;
  EXPECT_FALSE(pz::FitScale(3840, 0, 810, 200, scale));
  EXPECT_FALSE(pz::FitScale(3840, 1080, 10, 200, scale));
  EXPECT_FLOAT_EQ(scale, 3.0f);

  // In an 810-wide strip the AUX bank moves 409 canvas pixels: 3926.4 device pixels, truncated after adding x.
  EXPECT_EQ(pz::ShiftAuxX(0, 810, 9.6f), 3926);
  EXPECT_EQ(pz::ShiftAuxX(1920, 810, 9.6f), 5846);
  EXPECT_EQ(pz::ShiftAuxX(0, 811, 9.6f), 3926);  // S/2 is an integer division
}

struct CropCase {
  const char* what;
  uint8_t type;
  uint16_t wi, hi;
  bool cropOn;
  Rect cropWindow;  // x, y, width, height
  int preCrop;      // index of the pre-crop window set below, -1 none
  Rect preWindow;   // x, y, width, height
  bool zoom;
  Rect zoomWindow;  // x, y, width, height
  uint16_t srcW, srcH;
  uint8_t area;
  bool live;
  bool set;
  Rect reference, crop;
};

TEST(PresetCanvasGeometry, LayerCropByInputTypeAndArea) {
  constexpr uint8_t kDp = 5, kHdmi = 1, k4k = 12;
  const CropCase cases[] = {
      {"wide DP, area 1: right half", kDp, 3840, 1080, false, {}, -1, {}, false, {}, 0, 0, 1, false, true,
       {0, 0, 3840, 1080}, {1920, 0, 3840, 1080}},
      {"wide DP, area 0: left half", kDp, 3840, 1080, false, {}, -1, {}, false, {}, 0, 0, 0, false, true,
       {0, 0, 3840, 1080}, {0, 0, 1920, 1080}},
      {"DP with its crop on", kDp, 1920, 1080, true, {100, 50, 800, 400}, -1, {}, false, {}, 0, 0, 0, false, true,
       {0, 0, 1920, 1080}, {100, 50, 900, 450}},
      {"zoomed wide DP, area 1", kDp, 3840, 1080, false, {}, -1, {}, true, {0, 0, 1920, 1080}, 1920, 1080, 1, false,
       true, {0, 0, 1920, 1080}, {960, 0, 1920, 1080}},
      {"zoomed HDMI, area 0: the middle quarter", kHdmi, 1920, 1080, false, {}, -1, {}, true, {480, 270, 960, 540},
       1920, 1080, 0, false, true, {0, 0, 1920, 1080}, {480, 270, 1440, 810}},
      {"HDMI, area 0, no crop: whole picture", kHdmi, 1920, 1080, false, {}, -1, {}, false, {}, 0, 0, 0, false, true,
       {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"HDMI, area 0, crop on", kHdmi, 1920, 1080, true, {10, 20, 100, 200}, -1, {}, false, {}, 0, 0, 0, false, true,
       {0, 0, 1920, 1080}, {10, 20, 110, 220}},
      {"4K, area 2: its pre-crop window", k4k, 3840, 2160, false, {}, 1, {1920, 0, 1920, 1080}, false, {}, 0, 0, 2,
       false, true, {0, 0, 3840, 2160}, {1920, 0, 3840, 1080}},
      {"zoomed 4K part on the live canvas: 1920/Wi, 1080/Hi", k4k, 3840, 2160, false, {}, 1, {1920, 0, 1280, 720},
       true, {0, 0, 960, 540}, 1920, 1080, 2, true, true, {0, 0, 1920, 1080}, {960, 0, 1440, 270}},
      {"zoomed 4K part on a slot canvas: pw/Wi, ph/Hi", k4k, 3840, 2160, false, {}, 1, {1920, 0, 1280, 720}, true,
       {0, 0, 960, 540}, 1920, 1080, 2, false, true, {0, 0, 1920, 1080}, {640, 0, 960, 180}},
      {"area above 4", kHdmi, 1920, 1080, false, {}, -1, {}, false, {}, 0, 0, 5, false, false, {}, {}},
      {"zoomed, area above 4", kHdmi, 1920, 1080, false, {}, -1, {}, true, {0, 0, 10, 10}, 1920, 1080, 5, false,
       false, {}, {}},
      {"no signal", kHdmi, 0, 1080, false, {}, -1, {}, false, {}, 0, 0, 0, false, false, {}, {}},
  };
  for (const CropCase& c : cases) {
    InputRecord in;
    in.IPBOARDTYPE = c.type;
    in.IPBOARDCAPHACTSTD = c.wi, in.IPBOARDCAPVACTSTD = c.hi;
    in.IPBOARDCAPONOFF = c.cropOn ? 1 : 0;
    in.IPBOARDCAPHS = uint16_t(c.cropWindow.left), in.IPBOARDCAPVS = uint16_t(c.cropWindow.top);
    in.IPBOARDCAPHACT = uint16_t(c.cropWindow.right), in.IPBOARDCAPVACT = uint16_t(c.cropWindow.bottom);
    if (c.preCrop >= 0) {
      PreCropWindow& p = in.preCrop[c.preCrop];
      p.IPBOARD4KHS = uint16_t(c.preWindow.left), p.IPBOARD4KVS = uint16_t(c.preWindow.top);
      p.IPBOARD4KHACT = uint16_t(c.preWindow.right), p.IPBOARD4KVACT = uint16_t(c.preWindow.bottom);
    }
    LayerRecord l;
    l.VSZOOMONOFF = c.zoom ? 1 : 0;
    l.VSZOOMHS = uint16_t(c.zoomWindow.left), l.VSZOOMVS = uint16_t(c.zoomWindow.top);
    l.VSZOOMHACT = uint16_t(c.zoomWindow.right), l.VSZOOMVACT = uint16_t(c.zoomWindow.bottom);
    l.VSZOOMHORG = c.srcW, l.VSZOOMVORG = c.srcH;
    l.VSAREA = c.area;
    const pz::LayerCrop got = pz::LayerSourceCrop(l, in, c.live);
    EXPECT_EQ(got.set, c.set) << c.what;
    if (c.set) {
      EXPECT_EQ(got.reference, c.reference) << c.what;
      EXPECT_EQ(got.crop, c.crop) << c.what;
    }
  }
}

TEST(PresetCanvasGeometry, LiveViewerKeepsItsBusWindowsAspect) {
  const Rect area{0, 0, 1020, 320};
  // 1920 x 1080 into 1000 x 300: as high as available, 533 wide, centred.
  EXPECT_EQ(pz::FitLiveViewer(1920, 1080, 1000, 300, area), (Rect{239, 4, 772, 304}));
  // 1920 x 240: as wide as available, 125 high, centred vertically.
  EXPECT_EQ(pz::FitLiveViewer(1920, 240, 1000, 300, area), (Rect{6, 91, 1006, 216}));
  // A window reported without a size gets the whole available room.
  EXPECT_EQ(pz::FitLiveViewer(0, 1080, 1000, 300, area), (Rect{6, 4, 1006, 304}));
}

TEST(PresetCanvasGeometry, SlotTitleNamesPageKeyAndName) {
  EXPECT_EQ(pz::SlotTitle(0, {}), QStringLiteral("Page:1     Preset:1 - 1"));
  EXPECT_EQ(pz::SlotTitle(7, {}), QStringLiteral("Page:1     Preset:8 - 8"));
  EXPECT_EQ(pz::SlotTitle(299, QStringLiteral("Show")), QStringLiteral("Page:10     Preset:30 - Show"));
}

}  // namespace
