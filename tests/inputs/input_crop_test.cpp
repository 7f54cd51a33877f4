// The inputs panel's answer to a crop request: the reference (the whole input)
// and the crop of one input part, worked out by hand for plain, cropped, 4K and
// DP inputs, handed through the page host to every page that follows input
// crops; the whole-input tile of a DP input follows its part 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/system_context.h"
#include "inputs/input_src_dlg.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "tests/core/device_fixture.h"
#include "tests/support/widget_app.h"
#include "ui/role_input.h"

using namespace zeb;

namespace {

struct Answer {
  int inputKey, part;
  Rect crop, reference;
  int follower = 0;
};

// A page whose layer boxes follow input crops, as the host hands it to the panel.
class CropFollower : public PageClient, public InputCropFollower {
 public:
  CropFollower(std::vector<Answer>& log, int tag) : log_(log), tag_(tag) {}
  MBaseDialog* PageWindow() override { return nullptr; }
  void InputCropComputed(int inputKey, int part, const Rect& crop, const Rect& reference) override {
    log_.push_back({inputKey, part, crop, reference, tag_});
  }

 private:
  std::vector<Answer>& log_;
  int tag_;
};

class InputCrop : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetContext();
    MachineRecord r;
    std::strcpy(r.ipText, "127.0.0.1");
    r.current = 1;
    for (InputRecord& in : r.state.inputs) in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
    GetSystemContext().machines.push_back(r);
    // Inputs on slot 3, index = position.
    Add(0, 3, 1920, 1080);                                         // HDMI, uncropped
    Add(1, 3, 1920, 1080).IPBOARDCAPONOFF = 1;                     // HDMI, cropped below
    Crop(State().inputs[1], 100, 50, 800, 600);
    InputRecord& k4 = Add(2, kInputType4K, 3840, 2160);            // 4K, window 1 the top-right quarter
    k4.preCrop[1].IPBOARD4KHS = 1920, k4.preCrop[1].IPBOARD4KHACT = 1920, k4.preCrop[1].IPBOARD4KVACT = 1080;
    Add(3, kInputTypeDisplayPort, 3840, 1080);                     // DP, halves
    Add(4, kInputTypeDisplayPort, 3840, 2160);                     // DP, quarters
    Crop(Add(5, kInputTypeDisplayPort, 1920, 1080), 10, 20, 100, 200).IPBOARDCAPONOFF = 1;  // DP, whole, cropped
    panel.resize(200, 800);
    panel.RebuildCells();
    host.Register(&panel, -1, {});
    host.Register(&follower, -1, {});
  }
  void TearDown() override { test::ResetContext(); }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static InputRecord& Add(int at, std::uint8_t type, int w, int h) {
    InputRecord& in = State().inputs[at];
    in.IPBOARDSLOT = 3, in.IPBOARDINDEX = std::uint8_t(at), in.IPBOARDTYPE = type;
    in.IPBOARDCAPHACTSTD = std::uint16_t(w), in.IPBOARDCAPVACTSTD = std::uint16_t(h);
    return in;
  }
  static InputRecord& Crop(InputRecord& in, int x, int y, int w, int h) {
    in.IPBOARDCAPHS = std::uint16_t(x), in.IPBOARDCAPVS = std::uint16_t(y);
    in.IPBOARDCAPHACT = std::uint16_t(w), in.IPBOARDCAPVACT = std::uint16_t(h);
    return in;
  }
  void Ask(int input, int part) { panel.InputCropChanged(3 | input << 8, part); }

  struct AppInit {
    AppInit() { test::EnsureWidgetApp("test_inputs", true); }
  } app_;
  PageHost host;
  ZEB_InputSrcDlg panel;
  std::vector<Answer> got;
  CropFollower follower{got, 1};
};

TEST_F(InputCrop, ReferenceAndCropOfEachInputPart) {
  const Rect hd{0, 0, 1920, 1080}, uhd{0, 0, 3840, 2160}, wide{0, 0, 3840, 1080};
  struct Case {
    const char* what;
    int input, part;
    Rect crop, reference;
  } cases[] = {
      {"whole uncropped input", 0, 0, hd, hd},
      {"whole cropped input: its own crop", 1, 0, {100, 50, 900, 650}, hd},
      {"4K whole input", 2, 0, uhd, uhd},
      {"4K part 2: pre-crop window 1", 2, 2, {1920, 0, 3840, 1080}, uhd},
      {"4K part 1: an empty window", 2, 1, {0, 0, 0, 0}, uhd},
      {"part of an input that has none: both empty", 0, 2, {}, {}},
      {"DP wide, part 0: left half", 3, 0, {0, 0, 1920, 1080}, wide},
      {"DP wide, part 1: right half", 3, 1, {1920, 0, 3840, 1080}, wide},
      {"DP 3840 x 2160, part 1: top right", 4, 1, {1920, 0, 3840, 1080}, uhd},
      {"DP 3840 x 2160, part 2: bottom left", 4, 2, {0, 1080, 1920, 2160}, uhd},
      {"DP 3840 x 2160, part 3: bottom right", 4, 3, {1920, 1080, 3840, 2160}, uhd},
      {"DP small and cropped: its own crop", 5, 0, {10, 20, 110, 220}, hd},
  };
  for (const Case& c : cases) {
    got.clear();
    Ask(c.input, c.part);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].inputKey, 3 | c.input << 8) << c.what;
    EXPECT_EQ(got[0].part, c.part) << c.what;
    EXPECT_EQ(got[0].crop, c.crop) << c.what;
    EXPECT_EQ(got[0].reference, c.reference) << c.what;
  }
}

TEST_F(InputCrop, UnknownInputsAndPartsAreNotAnswered) {
  Ask(9, 0);  // no input on slot 3 index 9
  Ask(0, 5);  // no part 5
  Ask(0, -1);
  EXPECT_TRUE(got.empty());
  test::ResetContext();  // no current machine
  Ask(0, 0);
  EXPECT_TRUE(got.empty());
}

TEST_F(InputCrop, DpTileShowsItsLeftHalfAndAPlainTileStaysWhole) {
  // The tile's picture is the 352 x 240 preview: a left half is 176 pixels wide.
  Ask(3, 0);
  const Rect& dp = panel.Tile(3)->GetPreview()->View().SourceRect();  // x, y, width, height
  EXPECT_EQ(dp, (Rect{0, 0, 176, 240}));
  const Rect before = panel.Tile(1)->GetPreview()->View().SourceRect();
  Ask(1, 0);
  EXPECT_EQ(panel.Tile(1)->GetPreview()->View().SourceRect(), before);
}

// Every page that follows crops takes the answer once, in the host's role
// order; a panel without a host answers nobody.
TEST_F(InputCrop, EachFollowerTakesTheAnswerInRoleOrder) {
  CropFollower first{got, 0};
  PageHost::Ranks ahead;
  ahead.role = -1;
  host.Register(&first, -1, ahead);
  Ask(1, 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].follower, 0);
  EXPECT_EQ(got[1].follower, 1);
  EXPECT_EQ(got[0].crop, got[1].crop);
  EXPECT_EQ(got[1].crop, (Rect{100, 50, 900, 650}));
  got.clear();
  host.Unregister(&panel);
  Ask(1, 0);
  EXPECT_TRUE(got.empty());
}

}  // namespace
