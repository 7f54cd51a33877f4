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
    pages.host.Register(aux, PAGE_AUX_SETTING, {});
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
    LayoutsShown();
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
  EXPECT_EQ(LayoutsShown(), 1);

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
  roles.calls.clear();

  aux->PutInput(2);
  EXPECT_EQ(Codes(Commands()), (std::vector<int>{20}));
  const AuxLoopTable& loop = State().auxLoop;
  EXPECT_EQ(loop.auxLoopSlot[1], 2);
  EXPECT_EQ(loop.auxLoopIndex[1], 2);
  EXPECT_EQ(loop.auxLoopFlag[1], 0);
  EXPECT_EQ(roles.Of("InputCropChanged").size(), 1u);

  // A DP input's key with key 115 held: part 2 in the entry, reported to the inputs panel as part 1.
  InputRecord& in = State().inputs[0];
  in.IPBOARDTYPE = kInputTypeDisplayPort, in.IPBOARDCAPHACTSTD = 3840, in.IPBOARDCAPVACTSTD = 1080;
  GetSystemContext().keys[115].pressed = 1, GetSystemContext().keys[75].pressed = 1;
  roles.calls.clear();
  SendMessage(aux, UM_INPUT_KEY, 0, 0);
  GetSystemContext().keys[115].pressed = 0, GetSystemContext().keys[75].pressed = 0;
  EXPECT_EQ(loop.auxLoopIndex[1], 0);
  EXPECT_EQ(loop.auxLoopFlag[1], 2);
  const auto selected = roles.Of("SelectInputTile");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].b, 1);
}

TEST_F(AuxInputs, ASearchAnswerForgetsTheSelectedLoopEntry) {
  aux->RebuildLoopCells();
  SendMessage(aux, WM_COMMAND, IDC_AUX_MODE_LOOP);
  SendMessage(aux, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(aux->LoopBox(1)));
  aux->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  RecordingLink::Clear();
  aux->PutInput(2);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(State().auxLoop.auxLoopIndex[1], 0);
  EXPECT_NE(aux->LoopBox(1), nullptr);  // the boxes stay
}

TEST_F(AuxInputs, TileDroppedOnThePageTakesTheTopLayerOrOpensOneOnlyInLayerEdit) {
  // Slot 0 spans x 0..400 and slot 2 x 200..600 (y 0..300). The canvas window sits at (4, 112)
  // of the page; a page point p is the wall point ((p.x - 4 - 7) * 6, (p.y - 112 - 33) * 6).
  struct Case {
    const char* what;
    int mode;
    QPoint page;     // release point in page client pixels
    int partIndex;   // -1: a whole-input tile, else the quarter or half index
    int slot;        // the slot that takes the input, -1 none
    Rect opened;     // a new layer's rectangle, when it opens one
  } cases[] = {
      {"both layers under the point: the higher slot", IDC_AUX_MODE_LAYER, {61, 162}, -1, 2, {}},
      {"only slot 0 under the point", IDC_AUX_MODE_LAYER, {30, 162}, -1, 0, {}},
      {"a quarter tile over slot 2", IDC_AUX_MODE_LAYER, {95, 162}, 2, 2, {}},
      {"no layer under the point: slot 1 opens there", IDC_AUX_MODE_LAYER, {211, 245}, -1, 1, {1200, 600, 1456, 856}},
      {"Output Edit ignores the drop", IDC_AUX_MODE_OUTPUT, {61, 162}, -1, -1, {}},
      {"Aux Loop ignores the drop", IDC_AUX_MODE_LOOP, {61, 162}, -1, -1, {}},
      {"a release outside the page", IDC_AUX_MODE_LAYER, {1500, 162}, -1, -1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int s = 0; s < 8; ++s) AuxLayer(s) = LayerRecord{}, AuxLayer(s).VSKEY = std::uint8_t(s);
    SendMessage(aux, WM_COMMAND, IDC_AUX_MODE_LAYER);
    OpenAuxLayers({0, 2});
    State().inputs[1].IPBOARDTYPE = kInputType4K, State().inputs[1].IPBOARDCAPHACTSTD = 3840;
    State().inputs[1].IPBOARDCAPVACTSTD = 2160;
    SendMessage(aux, WM_COMMAND, k.mode);
    RecordingLink::Clear();
    const QPoint at = aux->mapToGlobal(k.page);
    if (k.partIndex < 0) aux->InputDropped({InputPiece::Whole, 1, 0}, Point{at.x(), at.y()});
    else aux->InputDropped({InputPiece::Quarter, 1, k.partIndex}, Point{at.x(), at.y()});

    const auto c = Commands();
    if (k.slot < 0) {
      EXPECT_TRUE(c.empty());
      for (int s = 0; s < 8; ++s) EXPECT_EQ(AuxLayer(s).VSBOARDINDEX, 0) << s;
      continue;
    }
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 17);
    EXPECT_EQ(c[0].p[30], k.slot);
    EXPECT_EQ(c[0].p[0], 2);  // input 1: slot 2, index 1
    EXPECT_EQ(c[0].p[1], 1);
    const LayerRecord& l = AuxLayer(k.slot);
    EXPECT_EQ(+l.VSBOARDINDEX, 1);
    EXPECT_EQ(+l.VSAREA, k.partIndex + 1);
    EXPECT_EQ(+l.VSONOFF, 1);
    for (int s : {0, 2}) {
      if (s != k.slot) {
        EXPECT_EQ(AuxLayer(s).VSBOARDINDEX, 0) << s;
      }
    }
    if (k.opened.Width() > 0) {
      EXPECT_EQ(LayerRectIn(c[0]), k.opened);
    } else {
      EXPECT_EQ(LayerRectIn(c[0]), (Rect{100 * k.slot, 0, 100 * k.slot + 400, 300}));
    }
  }
}
