// Inputs put on the Main page's layers: a click for the selected layer, a drop
// on the topmost layer under the point (edges excluded) or a new layer at the
// point, and the input keys: the piece of a 4K or DP input a key stands for,
// for the selected layer or every open layer with the sources-changed report.
#include <gtest/gtest.h>

#include "tests/support/box_answers.h"
#include "tests/layerpages/layer_page_fixture.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::test;

namespace {

class MainInputs : public MainPageFixture {
 protected:
  // Input 0 becomes a 4K input (keys 0..3) or a DP input (keys 0 and 1); other keys stay unassigned.
  void MakeInput0(std::uint8_t type, int w, int h, int keys) {
    InputRecord& in = State().inputs[0];
    in.IPBOARDTYPE = type, in.IPBOARDCAPHACTSTD = std::uint16_t(w), in.IPBOARDCAPVACTSTD = std::uint16_t(h);
    in.inputNumber = 0;
    for (int k = 0; k < MachineState::kInputs; ++k)
      GetSystemContext().inputByNumber[k] = k < keys ? InputSlotIndex{2, 0} : InputSlotIndex{};
  }
  static void Hold(int key, bool on) { GetSystemContext().keys[key].pressed = on ? 1 : 0; }
};

}  // namespace

TEST_F(MainInputs, ClickPutsTheInputIntoTheSelectedLayerOnly) {
  OpenLayers({0, 1});
  Select(1);
  page->PutInput(2);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].p[30], 1);
  EXPECT_EQ(c[0].p[0], 2);
  EXPECT_EQ(c[0].p[1], 2);
  EXPECT_EQ(Layer(0).VSBOARDINDEX, 0);
  EXPECT_EQ(page->LayerBox(1)->GetItemId(), 0x0202);
  ASSERT_EQ(roles.Of("SelectInputTile").size(), 1u);
  EXPECT_EQ(roles.Of("SelectInputTile")[0].a, 0x0202);
  EXPECT_EQ(roles.Of("FollowSelection").size(), 1u);
  EXPECT_EQ(LayoutsShown(), 1);

  // Input 255 changes nothing.
  page->PutInput(255);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainInputs, DropTakesTheTopmostLayerUnderThePointEdgesExcluded) {
  OpenLayers({1, 2});  // slot 1 spans x 100..500, slot 2 x 200..600, both y 0..300
  struct Case {
    Point wall;
    int slot;  // -1: no layer takes it
  } cases[] = {{{250, 10}, 2}, {{150, 299}, 1}, {{600, 10}, -1}, {{150, 300}, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wall.x * 1000 + k.wall.y);
    for (int s : {1, 2}) Layer(s).VSBOARDINDEX = 0;
    const bool took = page->DropInputOnLayer(k.wall, &State(), 3, 0);
    const auto c = Commands();
    EXPECT_EQ(took, k.slot >= 0);
    if (k.slot < 0) {
      EXPECT_TRUE(c.empty());
      continue;
    }
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].p[30], k.slot);
    EXPECT_EQ(Layer(k.slot).VSBOARDINDEX, 3);
    EXPECT_EQ(Layer(3 - k.slot).VSBOARDINDEX, 0);
  }
}

TEST_F(MainInputs, ReleaseInTheMarginOpensANewLayerAtTheWallOrigin) {
  // The canvas margin left of and above the wall: the layer starts at (0, 0), not at a negative place.
  const QPoint at = page->mapToGlobal(QPoint(3, 3));
  page->InputDropped({InputPiece::Whole, 1, 0}, Point{at.x(), at.y()});
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].p[30], 0);
  EXPECT_EQ(LayerRectIn(c[0]), (Rect{0, 0, 256, 256}));
  EXPECT_EQ(Layer(0).VSONOFF, 1);
  EXPECT_EQ(Layer(0).VSBOARDINDEX, 1);
  EXPECT_EQ(Layer(0).VSZOOMHACT, 3840);
  EXPECT_EQ(page->SelectedLayer(1), 0);
}

TEST_F(MainInputs, FourKKeysGiveTheirQuarterOrTheWholeInputWithKey115) {
  MakeInput0(kInputType4K, 3840, 2160, 4);
  OpenLayers({0});
  Select(0);
  SendMessage(page, UM_INPUT_KEY, 2, 0);  // number n + 2: quarter "-C"
  EXPECT_EQ(Layer(0).VSAREA, 3);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{7}));
  Hold(115, true), Hold(75 + 2, true);
  SendMessage(page, UM_INPUT_KEY, 2, 0);
  Hold(115, false), Hold(75 + 2, false);
  EXPECT_EQ(Layer(0).VSAREA, 0);
}

TEST_F(MainInputs, DpKeysGiveTheHalvesOnOneLayerAndOnEveryOpenLayer) {
  MakeInput0(kInputTypeDisplayPort, 3840, 1080, 2);
  OpenLayers({0, 4});
  Select(0);
  SendMessage(page, UM_INPUT_KEY, 1, 0);
  EXPECT_EQ(Layer(0).VSAREA, 1);
  EXPECT_EQ(Layer(4).VSBOARDINDEX, 0);
  SendMessage(page, UM_INPUT_KEY, 0, 0);
  EXPECT_EQ(Layer(0).VSAREA, 0);
  Commands();
  QCoreApplication::processEvents();  // what the single-layer keys posted

  // Every open layer: the right half, one source command per layer, then the sources-changed report
  // (P0 the edited Main bank, P1 the edited AUX bank, P2 1, P3 0, the rest filler).
  host.got.clear();
  LayoutsShown();
  SendMessage(page, UM_INPUT_KEY, 1, 1);
  const auto c = Commands();
  ASSERT_EQ(Codes(c), (std::vector<int>{2, 2, 43}));
  EXPECT_EQ(c[0].p[30], 0);
  EXPECT_EQ(c[1].p[30], 4);
  std::array<std::uint8_t, 32> sources;
  sources.fill(0x55);
  sources[0] = 1, sources[1] = 1, sources[2] = 1, sources[3] = 0;
  EXPECT_EQ(c[2].p, sources);
  EXPECT_EQ(Layer(0).VSAREA, 1);
  EXPECT_EQ(Layer(4).VSAREA, 1);
  EXPECT_EQ(LayoutsShown(), 1);
}

TEST_F(MainInputs, EveryLayerSkipsLayersWithoutABoxAndUnassignedKeysDoNothing) {
  MakeInput0(0, 1920, 1080, 1);
  OpenLayers({2});
  Layer(6).VSONOFF = 1;  // open in the record, no box on the canvas
  Layer(6).VSBOARDINDEX = 3;
  SendMessage(page, UM_INPUT_KEY, 0, 1);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{2, 43}));
  EXPECT_EQ(Layer(6).VSBOARDINDEX, 3);

  // No open layer at all: the report still leaves.
  Layer(2).VSONOFF = 0, Layer(6).VSONOFF = 0;
  SendMessage(page, UM_INPUT_KEY, 0, 1);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{43}));

  // A key that names no input, and a target other than 0 and 1.
  SendMessage(page, UM_INPUT_KEY, 5, 1);
  SendMessage(page, UM_INPUT_KEY, 0, 2);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainInputs, LockedLayersRefuseADropWithTheMessageButTakeAClick) {
  OpenLayers({0});
  Select(0);
  page->Tool(22)->SetChecked(1);
  page->OnToolCommand(IDC_TOOL_FIRST + 22);
  EXPECT_FALSE(page->Tool(0)->isEnabled());
  EXPECT_FALSE(page->Tool(21)->isEnabled());
  EXPECT_TRUE(page->Tool(23)->isEnabled());
  const QPoint at = page->mapToGlobal(QPoint(200, 200));
  for (bool answer : {true, false}) {
    BoxAnswers box({answer});
    page->InputDropped({InputPiece::Whole, 1, 0}, Point{at.x(), at.y()});
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], QStringLiteral("Layers Are Locked!!"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Layer(1).VSONOFF, 0);
  }
  // A click on a tile still puts the input into the selected layer.
  page->PutInput(3);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].p[1], 3);
  // Unlocked again, the same drop opens a layer.
  page->Tool(22)->SetChecked(0);
  page->OnToolCommand(IDC_TOOL_FIRST + 22);
  EXPECT_TRUE(page->Tool(0)->isEnabled());
  page->InputDropped({InputPiece::Whole, 1, 0}, Point{at.x(), at.y()});
  EXPECT_EQ(Layer(1).VSONOFF, 1);
}

TEST_F(MainInputs, AnInputChangeReloadsTheSelectedLayerAndRelabelsDpLayers) {
  OpenLayers({0, 1});
  Layer(1).VSAREA = 1;
  Select(1);
  // Input 1 shows on no layer: nothing; input 0 on the selected layer: the side pages reload it.
  page->OnDeviceEvent(EVT_INPUT_CHANGED, 1);
  EXPECT_TRUE(roles.Of("FollowSelection").empty());
  page->OnDeviceEvent(EVT_INPUT_CHANGED, 0);
  // The layer panel shows the layer and the colour keyer follows it.
  auto selected = roles.Of("FollowSelection");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].a, 1);
  EXPECT_EQ(selected[0].b, 1);
  EXPECT_EQ(roles.Of("FollowLayer"), (std::vector<RoleCall>{{"FollowLayer", 1}}));
  EXPECT_TRUE(roles.Of("InputCropChanged").empty());  // not a DP input: no crop asked

  // Input 0 turns out a wide DP input: both its layers take the half in their label and ask
  // the inputs panel for the crop of their part.
  MakeInput0(kInputTypeDisplayPort, 3840, 1080, 2);
  roles.calls.clear();
  page->OnDeviceEvent(EVT_INPUT_CHANGED, 0);
  EXPECT_EQ(page->LayerBox(0)->GetName(), QStringLiteral("[ 1 ]_INPUT:[ 1 ]  DP-LEFT"));
  EXPECT_EQ(page->LayerBox(1)->GetName(), QStringLiteral("[ 2 ]_INPUT:[ 1 ]  DP-RIGHT"));
  const auto asked = roles.Of("InputCropChanged");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].a, 0x0002);
  EXPECT_EQ(asked[0].b, 0);
  EXPECT_EQ(asked[1].b, 1);
  EXPECT_TRUE(Commands().empty());

  // Without a signal nothing happens.
  State().inputs[0].IPBOARDCAPHACTSTD = 0;
  host.got.clear();
  page->OnDeviceEvent(EVT_INPUT_CHANGED, 0);
  EXPECT_TRUE(host.got.empty());
}
