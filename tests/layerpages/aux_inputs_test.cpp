// Inputs on the AUX page: the every-layer assignment of an input key by edit
// mode (Layer Edit: each open layer and the sources-changed report; Output
// Edit: nothing), and the Aux Loop entries filled by a click or a DP key with
// key 115 held.
#include <gtest/gtest.h>

#include "layerpages/aux_set_dlg.h"
#include "tests/layerpages/layer_page_fixture.h"

using namespace zeb;
using namespace zeb::test;

namespace {

class AuxInputs : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    page->hide();
    aux = new ZEB_AuxSetDlg(&host);
    aux->setParent(&host, Qt::Widget);
    aux->Create();
    aux->setGeometry(0, 0, 1440, 900);
    aux->ShowPanel(true);
    RecordingLink::Clear();
  }
  void TearDown() override {
    delete aux;
    MainPageFixture::TearDown();
  }
  static LayerRecord& AuxLayer(int s) { return State().auxBlocks[1].layers[s]; }
  void OpenAuxLayers(std::initializer_list<int> which) {
    for (int s : which) {
      LayerRecord& l = AuxLayer(s);
      l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 0;
      l.VSHS = 100 * s, l.VSHACT = 400, l.VSVACT = 300, l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080;
    }
    aux->RebuildLayerCells();
    RecordingLink::Clear();
    QCoreApplication::processEvents();
    host.got.clear();
  }

  ZEB_AuxSetDlg* aux = nullptr;
};

}  // namespace

TEST_F(AuxInputs, EveryLayerKeyFollowsTheEditMode) {
  OpenAuxLayers({0, 2});
  ASSERT_EQ(aux->GetEditMode(), ZEB_AuxSetDlg::kLayerEdit);
  SendMessage(aux, UM_INPUT_KEY, 3, 1);
  const auto c = Commands();
  ASSERT_EQ(Codes(c), (std::vector<int>{45, 45, 43}));
  EXPECT_EQ(c[0].p[30], 0);
  EXPECT_EQ(c[1].p[30], 2);
  // P0 and P1 the edited AUX bank, P2 0, P3 1, the rest filler.
  std::array<std::uint8_t, 32> sources;
  sources.fill(0x55);
  sources[0] = 1, sources[1] = 1, sources[2] = 0, sources[3] = 1;
  EXPECT_EQ(c[2].p, sources);
  EXPECT_EQ(AuxLayer(2).VSBOARDINDEX, 3);
  EXPECT_EQ(host.Of(UM_LAYOUT_CHANGED).size(), 1u);

  SendMessage(aux, WM_COMMAND, IDC_AUX_MODE_OUTPUT);
  RecordingLink::Clear();
  SendMessage(aux, UM_INPUT_KEY, 1, 1);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(AuxLayer(2).VSBOARDINDEX, 3);
}

TEST_F(AuxInputs, LoopModeFillsTheSelectedEntry) {
  aux->RebuildLoopCells();
  SendMessage(aux, WM_COMMAND, IDC_AUX_MODE_LOOP);
  ASSERT_NE(aux->LoopBox(1), nullptr);
  SendMessage(aux, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(aux->LoopBox(1)));
  RecordingLink::Clear();
  QCoreApplication::processEvents();
  host.got.clear();

  aux->PutInput(2);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{20}));
  const AuxLoopTable& loop = State().auxLoop;
  EXPECT_EQ(loop.auxLoopSlot[1], 2);
  EXPECT_EQ(loop.auxLoopIndex[1], 2);
  EXPECT_EQ(loop.auxLoopFlag[1], 0);
  EXPECT_EQ(host.Of(UM_CANVAS_CROP_CHANGED).size(), 1u);

  // A DP input's key with key 115 held: part 2 in the entry, reported to the inputs panel as part 1.
  InputRecord& in = State().inputs[0];
  in.IPBOARDTYPE = kInputTypeDisplayPort, in.IPBOARDCAPHACTSTD = 3840, in.IPBOARDCAPVACTSTD = 1080;
  GetSystemContext().keys[115].pressed = 1, GetSystemContext().keys[75].pressed = 1;
  host.got.clear();
  SendMessage(aux, UM_INPUT_KEY, 0, 0);
  GetSystemContext().keys[115].pressed = 0, GetSystemContext().keys[75].pressed = 0;
  EXPECT_EQ(loop.auxLoopIndex[1], 0);
  EXPECT_EQ(loop.auxLoopFlag[1], 2);
  const auto selected = host.Of(UM_SELECT_INPUT);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].l, 1);
}
