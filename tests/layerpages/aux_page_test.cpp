// The AUX page driven as the main window drives it: geometry at 1440 x 900 in
// Aux Loop, one layer per output, opening layers on free outputs, the zoom guards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <cstring>
#include <deque>
#include <QTimer>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/aux_set_dlg.h"
#include "tests/support/box_answers.h"
#include "tests/support/preset_slots_probe.h"
#include "ui/shell_messages.h"
#include "tests/core/device_fixture.h"
#include "ui/gdip_button.h"
#include "tests/support/widget_app.h"

using namespace zeb;
using zeb::test::RecordingLink;

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_layerpages"); }

class MainWindow : public QWidget, public MessageTarget {
 public:
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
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
    pages.host.Register(page, PAGE_AUX_SETTING, {});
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

  // Opens AUX layer `slot` at (x, y) w x h on input 0 and selects its box.
  void OpenAt(int slot, int x, int y, int w, int h) {
    LayerRecord& l = State().auxBlocks[1].layers[slot];
    l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 0, l.VSHS = x, l.VSVS = y, l.VSHACT = w, l.VSVACT = h;
    page->RebuildLayerCells();
    SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(slot)));
    RecordingLink::Clear();
  }
  // The canvas area (the client less 7, 33, 6, 6) of the size a case names.
  void CanvasArea(int w, int h) { page->Canvas()->setGeometry(4, 112, w + 13, h + 39); }

  struct AppInit {
    AppInit() { EnsureApp(); }
  } app_;
  RecordingLink link;
  MainWindow host;
  test::ProbedHost pages{&host};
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
  pages.probe.TakeLayoutsShown();
  SendMessage(page, UM_LAYER_PER_OUTPUT);
  const auto c = RecordingLink::Commands();
  ASSERT_EQ(c.size(), 3u);
  const int layerSlots[3] = {0, 2, 5};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c[k].code, 17);
    EXPECT_EQ(c[k].bytes[30], layerSlots[k]);
    const LayerRecord& l = State().auxBlocks[1].layers[layerSlots[k]];
    const OutputRecord& o = State().auxBlocks[1].outputs[layerSlots[k]];
    EXPECT_EQ(+l.VSONOFF, 1);
    EXPECT_EQ(+l.VSHS, +o.OUTPUTHS);
    EXPECT_EQ(+l.VSVS, +o.OUTPUTVS);
    EXPECT_EQ(+l.VSHACT, 1920);
  }
  EXPECT_EQ(pages.probe.TakeLayoutsShown(), 3);
}

TEST_F(AuxPage, OpeningFillsTheFreeOutputThenRefusesWithTheSlotKey) {
  Output(0, 0, 0);
  Output(1, 1920, 0);
  LayerRecord& first = State().auxBlocks[1].layers[0];
  first.VSONOFF = 1, first.VSHACT = 1920, first.VSVACT = 1080;
  SendMessage(page, UM_OPEN_LAYER, 3, 0);
  const LayerRecord& l = State().auxBlocks[1].layers[3];
  EXPECT_EQ(+l.VSHS, 1920);
  EXPECT_EQ(+l.VSHACT, 1920);
  auto c = RecordingLink::Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 17);
  RecordingLink::Clear();
  SendMessage(page, UM_OPEN_LAYER, 4, 0);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(GetSystemContext().keys[57].mode, 5);  // 53 + slot 4
  EXPECT_EQ(+State().auxBlocks[1].layers[4].VSONOFF, 0);
}

namespace {
int Field24(const std::vector<std::uint8_t>& p, int at) { return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16); }

}  // namespace

TEST_F(AuxPage, GeometryToolsAlignToTheOverlappedOutputs) {
  // Outputs 0 and 1 side by side; layer 0 at (2000, 100) 400 x 300 overlaps output 1 only.
  struct Case {
    int tool, x, y, w, h;
  };
  const Case cases[] = {
      {4, 1920, 0, 1920, 1080},  // fill the output it overlaps
      {5, 0, 0, 3840, 1080},     // fill the wall
      {6, 1920, 100, 400, 300},  // left edge of the overlapped outputs
      {7, 2000, 0, 400, 300},    // top edge
      {8, 3440, 100, 400, 300},  // right edge less the width
      {9, 2000, 780, 400, 300},  // bottom edge less the height
      {10, 0, 100, 400, 300},    // outermost left of all enabled outputs
      {11, 2000, 0, 400, 300},
      {12, 3440, 100, 400, 300},
      {13, 2000, 780, 400, 300},
  };
  Output(0, 0, 0);
  Output(1, 1920, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tool);
    OpenAt(0, 2000, 100, 400, 300);
    page->OnToolCommand(IDC_TOOL_FIRST + k.tool);
    const auto c = RecordingLink::Commands();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, 17);
    EXPECT_EQ(c[0].bytes[30], 0);
    EXPECT_EQ(Field24(c[0].bytes, 14), k.x);
    EXPECT_EQ(Field24(c[0].bytes, 17), k.y);
    EXPECT_EQ(Field24(c[0].bytes, 20), k.w);
    EXPECT_EQ(Field24(c[0].bytes, 23), k.h);
  }
  // A layer over no enabled output stays where it is for tools 4 and 6..9.
  for (int tool : {4, 6, 7, 8, 9}) {
    OpenAt(0, 5000, 2000, 100, 100);
    page->OnToolCommand(IDC_TOOL_FIRST + tool);
    EXPECT_TRUE(RecordingLink::Commands().empty()) << tool;
  }
}

TEST_F(AuxPage, FillWithoutASelectionLightsTheKey71ErrorLamp) {
  Output(0, 0, 0);
  GetSystemContext().keys[71] = KeyRecord{1, 1, 0, 0, 0, 0};
  page->OnToolCommand(IDC_TOOL_FIRST + 5);
  const KeyRecord& k = GetSystemContext().keys[71];
  EXPECT_EQ(k.mode, 5);
  EXPECT_EQ(k.lampA, 0);
  EXPECT_EQ(k.lampB, 0);
  EXPECT_EQ(k.changed, 1);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  // Top, Bottom and the lock do nothing on this page.
  OpenAt(3, 0, 0, 100, 100);
  for (int tool : {2, 3, 22}) page->OnToolCommand(IDC_TOOL_FIRST + tool);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_NE(page->LayerBox(3), nullptr);
}

TEST_F(AuxPage, CopyLandsBesideTheSourceInTheFirstClosedSlot) {
  Output(0, 0, 0);
  OpenAt(0, 100, 100, 400, 300);
  State().auxBlocks[1].layers[1].VSKEY = 9;
  page->OnToolCommand(IDC_TOOL_FIRST + 21);
  const auto c = RecordingLink::Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].code, 17);
  EXPECT_EQ(c[0].bytes[30], 1);
  const LayerRecord& copy = State().auxBlocks[1].layers[1];
  EXPECT_EQ(+copy.VSHS, 500);
  EXPECT_EQ(+copy.VSVS, 100);
  EXPECT_EQ(+copy.VSKEY, 9);  // the target slot keeps its own number
  EXPECT_EQ(+copy.VSONOFF, 1);
  ASSERT_NE(page->LayerBox(1), nullptr);
  EXPECT_EQ(page->LayerBox(1)->GetLayerId(), 9);  // bank 1 x 8 + slot 1
  EXPECT_EQ(page->SelectedLayer(1), 1);
}

TEST_F(AuxPage, ZoomToolsKeepToTheFitAndGuardSmallCanvases) {
  // Zoom in stops where the enabled outputs fill the area: 3840 x 1080 on 960 x 600 gives 4.0.
  State().boards[0].OPBOARDACKED = 1;
  OutputRecord& o = State().auxBlocks[1].outputs[0];
  o.OUTPUTHACT = 3840, o.OUTPUTVACT = 1080, o.OUTPUTONOFF = 1;
  CanvasArea(960, 600);
  page->OnToolCommand(IDC_TOOL_FIRST + 20);  // 6.0 + 0.5
  EXPECT_DOUBLE_EQ(page->Zoom(), 6.5);
  for (int k = 0; k < 6; ++k) page->OnToolCommand(IDC_TOOL_FIRST + 19);
  EXPECT_DOUBLE_EQ(page->Zoom(), 4.0);
  // An area 96 high would divide the floor by 0 and make the zoom endless: it stays where it is.
  CanvasArea(960, 96);
  page->OnToolCommand(IDC_TOOL_FIRST + 19);
  EXPECT_DOUBLE_EQ(page->Zoom(), 4.0);

  // The layouts: one row of 3 tiles on an area 1200 wide, one column of 2 on an area 700 high.
  struct Case {
    int tool, outputs, areaW, areaH;
    double zoom;
  };
  const Case cases[] = {{17, 3, 1200, 600, 5760.0 / 1200.0},
                        {18, 2, 1200, 700, double(2160.0f / 604.0f)},
                        {18, 2, 1200, 90, 6.0}};  // area height - 96 below 0: 6.0, not a negative zoom
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tool);
    for (int i = 0; i < 8; ++i) State().boards[i].OPBOARDACKED = i < k.outputs;
    CanvasArea(k.areaW, k.areaH);
    page->OnModeButton(IDC_AUX_MODE_OUTPUT);
    page->OnToolCommand(IDC_TOOL_FIRST + k.tool);
    EXPECT_NEAR(page->Zoom(), k.zoom, 1e-6);
  }
}

TEST_F(AuxPage, CopyProgramDataSendsTheBlockOnOkAndNothingOnCancel) {
  Output(0, 0, 0);
  OpenAt(2, 10, 20, 300, 200);
  DisplayBlock& program = State().auxBlocks[0];
  // On input 0, of a size and zoom window the page keeps when it rebuilds its boxes after the copy.
  LayerRecord& copied = program.layers[5];
  copied.VSONOFF = 1, copied.VSHS = 777, copied.VSBOARDSLOT = 2, copied.VSHACT = 300, copied.VSVACT = 200;
  copied.VSZOOMHACT = copied.VSZOOMVACT = 3840;
  program.outputs[3].OUTPUTONOFF = 1, program.outputs[3].OUTPUTHS = 1234;
  program.blends[1].edges[0].edgeOn = 1;
  {
    test::BoxAnswers box({false});
    page->OnToolCommand(IDC_TOOL_FIRST + 23);
    EXPECT_TRUE(RecordingLink::Of(test::Sent::Section).empty());
    EXPECT_EQ(+State().auxBlocks[1].layers[5].VSHS, 0);
  }
  test::BoxAnswers box({true});
  const int refresh = host.Count(UM_REFRESH_WINDOWS);
  page->OnToolCommand(IDC_TOOL_FIRST + 23);
  const auto sections = RecordingLink::Of(test::Sent::Section);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].code, 6);
  EXPECT_EQ(std::memcmp(&State().auxBlocks[1], &program, sizeof(DisplayBlock)), 0);
  EXPECT_EQ(+page->EditCopy(3).enabled, 1);
  EXPECT_EQ(host.Count(UM_REFRESH_WINDOWS), refresh + 1);
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

TEST_F(AuxPage, MachineStripGeometryAndDoubleClick) {
  // A second machine below the current one, with its output 0 present.
  MachineRecord other;
  std::strcpy(other.ipText, "127.0.0.2");
  other.state.boards[0].OPBOARDACKED = 1;
  GetSystemContext().machines.push_back(other);
  const layerpages::InfoPanelGeometry g = page->InfoGeometry();
  EXPECT_EQ(g.P, 345);
  EXPECT_EQ(g.StripLeft(), 1091);
  const Rect e0 = g.Entry(0), e1 = g.Entry(1);
  EXPECT_EQ(e0, (Rect{1101, 46, 1426, 146}));
  EXPECT_EQ(e1, (Rect{1101, 156, 1426, 256}));
  EXPECT_EQ(layerpages::InfoPanelGeometry::Mid(e0), 1263);
  EXPECT_EQ(layerpages::InfoPanelGeometry::Box(e0, 0), (Rect{1268, 71, 1298, 101}));
  EXPECT_EQ(layerpages::InfoPanelGeometry::Box(e0, 3), (Rect{1388, 71, 1418, 101}));
  EXPECT_EQ(layerpages::InfoPanelGeometry::Box(e0, 4), (Rect{1268, 111, 1298, 141}));
  EXPECT_EQ(layerpages::InfoPanelGeometry::Box(e1, 0), (Rect{1268, 181, 1298, 211}));

  // A picture of the page with its strip, for a person to see.
  Output(1, 1920, 0);
  GetSystemContext().machines.begin()->displayName = QStringLiteral("Wall A");
  page->update();
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/layerpages_aux_machine_strip.png")));

  // Box 0 of the second entry switches output 0 of the current machine's edited bank on
  // (its board is present), without a command.
  State().boards[0].OPBOARDACKED = 1;
  ASSERT_EQ(+State().auxBlocks[1].outputs[0].OUTPUTONOFF, 0);
  page->OnLButtonDblClk({1270, 190});
  EXPECT_EQ(+State().auxBlocks[1].outputs[0].OUTPUTONOFF, 1);
  EXPECT_EQ(+page->EditCopy(0).enabled, 1);
  EXPECT_NE(page->OutputBox(1, 0), nullptr);
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 1u);  // the output's record of the edited bank
  EXPECT_EQ(sent[0].code, CMD_AUX_OUTPUT_1);
  EXPECT_EQ(+sent[0].bytes[0], 0);
  // Box 1 of that machine is absent, and a click between boxes hits nothing.
  const DisplayBlock before = State().auxBlocks[1];
  page->OnLButtonDblClk({1310, 190});
  page->OnLButtonDblClk({1300, 190});
  EXPECT_EQ(std::memcmp(&before, &State().auxBlocks[1], sizeof before), 0);
}

TEST_F(AuxPage, LayerKeyLampsCoverEightSlotsAndLeaveTheRestDark) {
  Output(0, 0, 0);
  OpenAt(2, 0, 0, 100, 100);
  CSystemContext& c = GetSystemContext();
  for (int k = 53; k <= 68; ++k) c.keys[k] = KeyRecord{0, 1, 0, 0, 5, 0};
  page->UpdateLayerKeyLamps();
  for (int k = 53; k <= 68; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.keys[k].lampB, k == 55 ? 1 : 0);
    EXPECT_EQ(c.keys[k].mode, k == 55 ? 4 : 0);
  }
  // A hidden page writes no layer lamps.
  page->ShowPanel(false);
  c.keys[55].changed = 0;
  page->UpdateLayerKeyLamps();
  EXPECT_EQ(c.keys[55].changed, 0);
}

TEST_F(AuxPage, SendOutputDataAndTheFirstTwoLayoutsWriteTheOutputsAndFillTheWall) {
  struct Tile {
    int output, x, y;
  };
  struct Case {
    int tool;
    std::vector<int> present;  // boards present; the rest absent
    std::vector<Tile> tiles;   // the outputs' records afterwards, each 1920 x 1080 and on
    Rect wall;                 // the one layer left open, in slot 0
    double zoom;               // fitted to the outputs on a canvas area of 1200 x 600
  };
  const Case cases[] = {
      // Tool 14 writes the edit copies back (output 1 moved in the state since they were taken).
      {14, {0, 1, 3}, {{0, 0, 0}, {1, 1920, 0}}, {0, 0, 3840, 1080}, 3840.0 / 1200.0},
      // Tool 15: four to a row; tool 16: two to a row. Absent boards leave no gap.
      {15, {0, 1, 2}, {{0, 0, 0}, {1, 1920, 0}, {2, 3840, 0}}, {0, 0, 5760, 1080}, 5760.0 / 1200.0},
      {16, {0, 2, 5}, {{0, 0, 0}, {2, 1920, 0}, {5, 0, 1080}}, {0, 0, 3840, 2160}, double(2160.0f / 504.0f)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tool);
    TearDown();
    SetUp();
    MachineState& s = State();
    // Outputs 0 and 1 on side by side where their boards are present.
    for (int o : k.present) {
      s.boards[o].OPBOARDACKED = 1;
      if (o < 2) Output(o, 1920 * o, 0);
    }
    s.auxBlocks[1].outputs[4].OUTPUTHS = 4444;  // board 4 is absent in every case
    CanvasArea(1200, 600);
    page->RebuildOutputCells(1);
    page->OnModeButton(IDC_AUX_MODE_OUTPUT);
    s.auxBlocks[1].outputs[1].OUTPUTHS = 999;
    OpenAt(2, 10, 20, 300, 200);
    page->OnToolCommand(IDC_TOOL_FIRST + k.tool);

    // Clear the bank (code 19, filler only), the outputs section 11, then layer command 17 twice:
    // slot 0 opened on the first output, then filled over the wall.
    const auto c = RecordingLink::Commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].code, 19);
    EXPECT_EQ(c[0].bytes, std::vector<std::uint8_t>(32, 0x55));
    const Rect firstOutput{0, 0, 1920, 1080};
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(c[i].code, 17);
      EXPECT_EQ(c[i].bytes[30], 0);
      const Rect want = i == 1 ? firstOutput : k.wall;
      EXPECT_EQ(Field24(c[i].bytes, 14), want.left);
      EXPECT_EQ(Field24(c[i].bytes, 17), want.top);
      EXPECT_EQ(Field24(c[i].bytes, 20), want.Width());
      EXPECT_EQ(Field24(c[i].bytes, 23), want.Height());
    }
    const auto sections = RecordingLink::Of(test::Sent::Section);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].code, 11);

    for (const Tile& t : k.tiles) {
      const OutputRecord& r = s.auxBlocks[1].outputs[t.output];
      EXPECT_EQ(+r.OUTPUTONOFF, 1) << t.output;
      EXPECT_EQ(+r.OUTPUTHS, t.x) << t.output;
      EXPECT_EQ(+r.OUTPUTVS, t.y) << t.output;
      EXPECT_EQ(+r.OUTPUTHACT, 1920) << t.output;
      EXPECT_EQ(+r.OUTPUTVACT, 1080) << t.output;
    }
    EXPECT_EQ(+s.auxBlocks[1].outputs[4].OUTPUTHS, 4444);  // an absent board keeps its record
    // Every layer closed at 1920 x 1080 but slot 0, which spans the wall.
    for (int l = 1; l < 8; ++l) {
      const LayerRecord& r = s.auxBlocks[1].layers[l];
      EXPECT_EQ(+r.VSONOFF, 0) << l;
      EXPECT_EQ(+r.VSHACT, 1920) << l;
      EXPECT_EQ(+r.VSVACT, 1080) << l;
    }
    EXPECT_EQ(+s.auxBlocks[1].layers[0].VSONOFF, 1);
    EXPECT_NEAR(page->Zoom(), k.zoom, 1e-6);
  }
}

// An output or a loop function picked from outside (the rear panel) is opened
// on the AUX page: the mode it belongs to, its box selected.
TEST_F(AuxPage, PickedFromOutsideOpensTheOutputOrTheLoopFunction) {
  Output(0, 0, 0);
  Output(1, 1920, 0);
  page->RebuildOutputCells(1);
  page->RebuildLoopCells();
  page->OnModeButton(IDC_AUX_MODE_OUTPUT);
  page->PickOutput(1);
  ASSERT_NE(page->OutputBox(1, 1), nullptr);
  EXPECT_TRUE(page->OutputBox(1, 1)->IsSelected());
  // From another mode the page comes back to Output Edit.
  page->OnModeButton(IDC_AUX_MODE_LAYER);
  ASSERT_EQ(page->GetEditMode(), ZEB_AuxSetDlg::kLayerEdit);
  page->PickOutput(1);
  EXPECT_EQ(page->GetEditMode(), ZEB_AuxSetDlg::kOutputEdit);
  page->PickLoopFunction(2);
  EXPECT_EQ(page->GetEditMode(), ZEB_AuxSetDlg::kAuxLoop);
  ASSERT_NE(page->LoopBox(2), nullptr);
  EXPECT_TRUE(page->LoopBox(2)->IsSelected());
}
