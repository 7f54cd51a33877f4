// The AUX page driven as the main window drives it: geometry at 1440 x 900 in
// Aux Loop, one layer per output, opening layers on free outputs, the zoom guards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstring>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/aux_set_dlg.h"
#include "layerpages/shell_messages.h"
#include "tests/core/device_fixture.h"
#include "ui/gdip_button.h"

using namespace zeb;
using zeb::test::RecordingLink;

namespace {

void EnsureApp() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_layerpages";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

class MainWindow : public QWidget, public MessageTarget {
 public:
  LRESULT HandleMessage(unsigned msg, WPARAM, LPARAM) override {
    got.push_back(msg);
    return 0;
  }
  int Count(unsigned msg) {
    QCoreApplication::processEvents();
    int n = 0;
    for (unsigned m : got) n += m == msg;
    return n;
  }
  std::vector<unsigned> got;

 protected:
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QWidget::event(e); }
};

class AuxPage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetContext();
    CSystemContext& c = GetSystemContext();
    MachineRecord r;
    std::strcpy(r.ipText, "127.0.0.1");
    r.current = 1;
    r.state.auxProgramBlock = 0;  // bank 1 is edited
    for (int i = 0; i < MachineState::kInputs; ++i) {
      r.state.inputs[i].IPBOARDSLOT = i < 4 ? 2 : 255;
      r.state.inputs[i].IPBOARDINDEX = i < 4 ? std::uint8_t(i) : 255;
      if (i < 4) r.state.inputs[i].IPBOARDCAPHACTSTD = 1920, r.state.inputs[i].IPBOARDCAPVACTSTD = 1080;
    }
    for (int k = 0; k < 16; ++k) r.state.auxBlocks[1].layers[k].VSKEY = std::uint8_t(k);
    c.machines.push_back(r);
    c.connected = 1;
    host.resize(1600, 1000);
    host.show();
    page = new ZEB_AuxSetDlg(&host);
    page->setParent(&host, Qt::Widget);
    page->Create();
    page->setGeometry(0, 0, 1440, 900);
    page->ShowPanel(true);
    RecordingLink::Clear();
  }
  void TearDown() override {
    delete page;
    test::ResetContext();
  }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static void Output(int o, int x, int y) {
    MachineState& s = State();
    s.boards[o].OPBOARDACKED = 1;
    OutputRecord& r = s.auxBlocks[1].outputs[o];
    r.OUTPUTHS = x, r.OUTPUTVS = y, r.OUTPUTHACT = 1920, r.OUTPUTVACT = 1080, r.OUTPUTONOFF = 1;
  }

  struct AppInit {
    AppInit() { EnsureApp(); }
  } app_;
  RecordingLink link;
  MainWindow host;
  ZEB_AuxSetDlg* page = nullptr;
};

}  // namespace

TEST_F(AuxPage, GeometryAt1440x900InAuxLoop) {
  page->RebuildLoopCells();
  page->OnModeButton(IDC_AUX_MODE_LOOP);
  EXPECT_EQ(page->GetEditMode(), ZEB_AuxSetDlg::kAuxLoop);
  EXPECT_EQ(page->InfoPanelWidth(), 345);
  EXPECT_EQ(page->Canvas()->geometry(), QRect(4, 112, 1091 - 4, 724 - 112));
  const Rect d = page->GetCanvasDeviceRect();
  EXPECT_EQ(d.left, 42);
  EXPECT_EQ(d.top, 198);
  EXPECT_EQ(d.right, 6486);
  EXPECT_EQ(d.bottom, 3636);
  const Rect expected[3] = {{2472, 0, 4050, 888}, {2472, 1008, 4050, 1896}, {2472, 2016, 4050, 2904}};
  for (int k = 0; k < 3; ++k) {
    ASSERT_NE(page->LoopBox(k), nullptr);
    // The box's device rectangle carries the view origin; the wall rectangle is without it.
    const Point o = page->LoopBox(k)->GetViewOrigin();
    const Rect r = page->LoopBox(k)->GetDeviceRect();
    EXPECT_EQ((Rect{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y}), expected[k]) << k;
    EXPECT_FALSE(page->LoopBox(k)->IsHidden());
  }
  // Every tool is hidden in Aux Loop; the mode button of the current mode changes nothing.
  for (int n = 0; n < kToolCount; ++n) EXPECT_FALSE(page->Tool(n)->isVisible()) << n;
  const int leds = host.Count(UM_UPDATE_PAGE_LEDS);
  page->OnModeButton(IDC_AUX_MODE_LOOP);
  EXPECT_EQ(host.Count(UM_UPDATE_PAGE_LEDS), leds);
}

TEST_F(AuxPage, LayerPerOutputOpensTheLayersOfEnabledOutputs) {
  Output(0, 0, 0);
  Output(2, 1920, 0);
  Output(5, 0, 1080);
  const int before = host.Count(UM_LAYOUT_CHANGED);
  SendMessage(page, UM_LAYER_PER_OUTPUT);
  const auto c = RecordingLink::Commands();
  ASSERT_EQ(c.size(), 3u);
  const int layerSlots[3] = {0, 2, 5};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c[k].code, 17);
    EXPECT_EQ(c[k].bytes[30], layerSlots[k]);
    const LayerRecord& l = State().auxBlocks[1].layers[layerSlots[k]];
    const OutputRecord& o = State().auxBlocks[1].outputs[layerSlots[k]];
    EXPECT_EQ(l.VSONOFF, 1);
    EXPECT_EQ(l.VSHS, o.OUTPUTHS);
    EXPECT_EQ(l.VSVS, o.OUTPUTVS);
    EXPECT_EQ(l.VSHACT, 1920);
  }
  EXPECT_EQ(host.Count(UM_LAYOUT_CHANGED), before + 3);
}

TEST_F(AuxPage, OpeningFillsTheFreeOutputThenRefusesWithTheSlotKey) {
  Output(0, 0, 0);
  Output(1, 1920, 0);
  LayerRecord& first = State().auxBlocks[1].layers[0];
  first.VSONOFF = 1, first.VSHACT = 1920, first.VSVACT = 1080;
  SendMessage(page, UM_OPEN_LAYER, 3, 0);
  const LayerRecord& l = State().auxBlocks[1].layers[3];
  EXPECT_EQ(l.VSHS, 1920);
  EXPECT_EQ(l.VSHACT, 1920);
  auto c = RecordingLink::Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 17);
  RecordingLink::Clear();
  SendMessage(page, UM_OPEN_LAYER, 4, 0);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(GetSystemContext().keys[57].mode, 5);  // 53 + slot 4
  EXPECT_EQ(State().auxBlocks[1].layers[4].VSONOFF, 0);
}
