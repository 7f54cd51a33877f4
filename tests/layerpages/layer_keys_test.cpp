// The control-keyboard keys of the Main page and the key lamps of both pages:
// selecting, opening and clearing layers by number, Top without a selection,
// the layer and output resets, switching on the first free output, and which
// lamps are lit and marked.
#include <gtest/gtest.h>

#include "core/panel/key_interpreter.h"
#include "layerpages/aux_set_dlg.h"
#include "layerpages/layer_keys.h"
#include "tests/layerpages/layer_page_fixture.h"

using namespace zeb;
using namespace zeb::test;

namespace {

// Drives the page's key handlers directly and checks three things after each: the commands
// recorded on the link, the machine's records, and the key records with the UM_KEYBOARD messages
// that announce their changes. Layer keys start at 53 and output keys at 39, so a key's number is
// its offset from there. Commands() empties the recorder as it reads, so each check sees just what
// was sent since the last one. The last test builds an AUX page of its own on the same host.
class MainKeys : public MainPageFixture {};

}  // namespace

// Key 55 means layer number 2 (55 - 53), which is looked up by VSKEY and not by slot. The two
// numbers are swapped so that no two layers share one.
TEST_F(MainKeys, LayerKeyByNumberSelectsOpensOrClears) {
  // The layer numbered 2 lies in slot 9 (slot 2 carries number 9).
  Layer(9).VSKEY = 2, Layer(2).VSKEY = 9;
  OpenLayers({0, 9});
  Select(0);
  page->OnLayerKey(0, 55);
  EXPECT_EQ(page->SelectedLayer(1), 9);
  ASSERT_FALSE(roles.Of("FollowSelection").empty());
  EXPECT_EQ(roles.Of("FollowSelection").back().a, 9);
  EXPECT_TRUE(Commands().empty());

  // The clear mode clears the layer the key chose.
  page->OnLayerKey(7, 55);
  auto c = Commands();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0].code, 7);
  EXPECT_EQ(c[0].p[30], 9);
  EXPECT_EQ(Layer(9).VSONOFF, 0);

  // Closed: key mode 1 does nothing, the clear mode shows the error, key mode 0 opens it.
  page->OnLayerKey(1, 55);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Layer(9).VSONOFF, 0);
  // Cleared so that the count below covers this key press alone.
  host.got.clear();
  page->OnLayerKey(7, 55);
  EXPECT_EQ(GetSystemContext().keys[55].mode, 5);
  EXPECT_EQ(host.Of(UM_KEYBOARD).size(), 1u);
  page->OnLayerKey(0, 55);
  // The number moves with the layer: it is opened in slot 9 but ends in slot 15, still answering
  // to key 55.
  EXPECT_EQ(Layer(15).VSKEY, 2) << "opened beside layer 1, it went to the top";
  EXPECT_EQ(Layer(15).VSONOFF, 1);
  EXPECT_NE(page->LayerBox(15), nullptr);
}

TEST_F(MainKeys, TopWithoutASelectedLayerOnlyMarksTheKey) {
  KeyRecord& k = GetSystemContext().keys[70];
  // Two different values, so that a write to either lamp would show.
  k.lampA = 1, k.lampB = 2;
  page->OnLayerKey(0, 70);
  EXPECT_EQ(k.mode, 5);
  EXPECT_EQ(k.changed, 1);
  EXPECT_EQ(k.lampA, 1);
  EXPECT_EQ(k.lampB, 2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(host.Of(UM_KEYBOARD).size(), 1u);
}

TEST_F(MainKeys, ResetPutsTheLayerBelowTheLowestOutput) {
  EnableOutput(1, 1920);
  page->RebuildOutputCells(1);
  OpenLayers({0});
  Select(0);
  page->OnLayerKey(0, 147);
  const auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 7);
  // Both outputs span y 0 to 1080, so the layer starts at 1080; its 400 x 300 also becomes 1920 x
  // 1080.
  EXPECT_EQ(LayerRectIn(c[0]), (Rect{0, 1080, 1920, 2160}));
  EXPECT_EQ(roles.Of("FollowSelection").size(), 1u);
  EXPECT_EQ(LayoutsShown(), 1);
}

TEST_F(MainKeys, ResetOfAnOutputRestoresSizePictureAndBlending) {
  EnableOutput(2, 3840);
  OutputRecord& o = State().mainBlocks[1].outputs[2];
  o.OUTPUTHACT = 1280, o.OUTPUTVACT = 720, o.OPBRIGHTNESS = 50, o.OPCONTRAST = 60;
  for (BlendEdge& e : State().mainBlocks[1].blends[2].edges) e.edgeOn = 1;
  page->RebuildOutputCells(1);
  page->SelectOutputCell(2);
  // Drops whatever the selection sent, so that the codes below come from the reset alone.
  RecordingLink::Clear();
  page->OnOutputKey(147);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{9, 34}));
  // The position survives the reset; size, picture values and blend edges do not.
  EXPECT_EQ(+o.OUTPUTHS, 3840);
  EXPECT_EQ(+o.OUTPUTHACT, 1920);
  EXPECT_EQ(+o.OUTPUTVACT, 1080);
  EXPECT_EQ(+o.OPBRIGHTNESS, 128);
  EXPECT_EQ(+o.OPCONTRAST, 128);
  for (const BlendEdge& e : State().mainBlocks[1].blends[2].edges) EXPECT_EQ(e.edgeOn, 0);
}

TEST_F(MainKeys, NewKeySwitchesOnTheFirstOutputThatIsOff) {
  for (int o = 1; o < 8; ++o) EnableOutput(o, 1920 * o);
  // Only the on flag is cleared. The boards stay present, so output 3 is the first that can be
  // switched on.
  for (int o = 3; o < 8; ++o) State().mainBlocks[1].outputs[o].OUTPUTONOFF = 0;
  page->OnOutputKey(156);
  auto c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 9);
  EXPECT_EQ(c[0].p[24], 3);  // the output layout's index byte
  EXPECT_EQ(+State().mainBlocks[1].outputs[3].OUTPUTONOFF, 1);
  for (int o = 4; o < 8; ++o) State().mainBlocks[1].outputs[o].OUTPUTONOFF = 1;
  page->OnOutputKey(156);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainKeys, KeyCommandsReachEitherPageOnlyForTheirKeys) {
  struct Case {
    int mode, key;
    std::vector<unsigned> sent;
  } cases[] = {{0, 72, {WM_COMMAND}}, {6, 75, {UM_INPUT_KEY}}, {0, 75, {}}, {6, 53, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    host.got.clear();
    layerpages::SendLayerKeyCommand(&host, k.mode, k.key);
    std::vector<unsigned> got;
    // Reads got without running the event loop, so a message counts only if it arrived during the
    // call.
    for (const HostMsg& m : host.got) got.push_back(m.msg);
    EXPECT_EQ(got, k.sent);
  }
}

TEST_F(MainKeys, LampsMarkTheSelectedLayerAndLightTheOpenOnes) {
  OpenLayers({3, 5});
  Select(3);
  page->UpdateLayerKeyLamps();
  const KeyRecord* k = GetSystemContext().keys;
  // Slot 3 carries number 3, hence key 53 + 3 = 56. Mode 4 marks the selected layer, while the
  // open but unselected layer 5 on key 58 is lit with mode 0.
  EXPECT_EQ(k[56].lampB, 1);
  EXPECT_EQ(k[56].mode, 4);
  EXPECT_EQ(k[58].lampB, 1);
  EXPECT_EQ(k[58].mode, 0);
  EXPECT_EQ(k[54].lampB, 0);
  EXPECT_EQ(k[54].changed, 1);
  EXPECT_FALSE(host.Of(UM_KEYBOARD).empty());

  // Output lamps: output 0 on and selected.
  page->SelectOutputCell(0);
  page->UpdateOutputKeyLamps();
  EXPECT_EQ(k[39].lampB, 1);
  EXPECT_EQ(k[39].mode, 4);
  EXPECT_EQ(k[40].lampB, 0);

  // Without a current machine nothing changes and nothing is pushed.
  GetSystemContext().keys[56].mode = 2;
  GetSystemContext().machines.front().current = 0;
  host.got.clear();
  page->UpdateLayerKeyLamps();
  page->UpdateOutputKeyLamps();
  EXPECT_EQ(k[56].mode, 2);
  EXPECT_TRUE(host.Of(UM_KEYBOARD).empty());
}

TEST_F(MainKeys, AuxLampsKeepKeysWithoutALayerDark) {
  State().auxProgramBlock = 0;
  // With auxProgramBlock 0 the lamps follow bank 1, so this layer belongs to key 55.
  State().auxBlocks[1].layers[2].VSONOFF = 1;
  // All lit beforehand, so a dark key afterwards proves that the update wrote it.
  for (int key = 53; key <= 68; ++key) GetSystemContext().keys[key].lampB = 1;
  // On the stack though parented to host: it is destroyed first and leaves its parent's child
  // list, so host does not delete it again.
  ZEB_AuxSetDlg aux(&host);
  aux.setParent(&host, Qt::Widget);
  aux.Create();
  aux.setGeometry(0, 0, 1440, 900);
  aux.ShowPanel(true);
  aux.UpdateLayerKeyLamps();
  const KeyRecord* k = GetSystemContext().keys;
  EXPECT_EQ(k[55].lampB, 1);
  EXPECT_EQ(k[54].lampB, 0);
  // Keys 61 to 68 would be layers 8 to 15, which the AUX page does not have.
  for (int key = 61; key <= 68; ++key) EXPECT_EQ(k[key].lampB, 0) << key;
}
