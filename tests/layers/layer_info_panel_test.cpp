// The layer parameter panel as the main window drives it: a layer shown, then
// numbers typed on the control keyboard for its position and size. Expected
// payloads are written from the layer command's layout, not from the command
// builder.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>
#include <utility>
#include <vector>

#include "core/system_context.h"
#include "layers/layer_info_dlg.h"
#include "link/link.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "platform/messages.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/role_recorder.h"
#include "tests/support/widget_app.h"
#include <QTest>

using zeb::test::RecordingLink;

namespace {

using zeb::test::RoleCall;

class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned, zeb::WPARAM, zeb::LPARAM) override { return 0; }
};

// The call the page of a bank (0 Main, 1 AUX) takes when the panel edited one of its layers.
RoleCall Edited(int layer, int bank) {
  RoleCall c{"LayerEdited", layer};
  c.bus = bank;
  return c;
}

class LayerPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    zeb::test::AddMachineEditingMain1Aux0();
    GetSystemContext().keyGroup = zeb::KeyTarget::Layer;  // the layer's position and size
    panel = new ZEB_LayerInfoDlg(&window);
    // The layer pages of both buses, registered before the panel as the main window does.
    pages.Register(&mainPage, -1, {});
    pages.Register(&auxPage, -1, {});
    pages.Register(panel, -1, {});
  }
  void TearDown() override {
    delete panel;
    GetSystemContext().keyGroup = zeb::KeyTarget::None;
    zeb::test::ResetContext();
  }
  static LayerRecord& Record(bool aux) {
    MachineState& s = *GetSystemContext().GetCurrentState();
    return aux ? s.auxBlocks[0].layers[5] : s.mainBlocks[1].layers[5];
  }
  static void Reset(LayerRecord& l) {
    l = LayerRecord{};
    l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 1, l.VSKEY = 5, l.VSONOFF = 1, l.VSALPHA = 0xFF;
    l.VSZOOMHACT = 1920, l.VSZOOMVACT = 1080;
    l.VSHS = 100, l.VSVS = 200, l.VSHACT = 1920, l.VSVACT = 1080;
  }

  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_layers"), true);
  MainWindow window;
  zeb::PageHost pages{&window};
  zeb::test::RoleLog roles;
  zeb::test::MainPageStandIn mainPage{roles};
  zeb::test::AuxPageStandIn auxPage{roles};
  ZEB_LayerInfoDlg* panel = nullptr;
};

// Each parameter is stored as entered into its field of the selected layer
// of the edited bank; the page of the bank is told to place and send the
// layer again.
TEST_F(LayerPanel, EnteredNumbersAreStoredAndSent) {
  struct Case {
    int mode, parameter, value;
    int x, y, w, h;  // the layer afterwards
  } cases[] = {
      {0, 8, 300, 300, 200, 1920, 1080},
      {0, 9, 70000, 100, 70000, 1920, 1080},
      {0, 10, 50, 100, 200, 50, 1080},  // stored as entered, below the field's 64
      {0, 11, 2160, 100, 200, 1920, 2160},
      {1, 8, 640, 640, 200, 1920, 1080},
      {1, 11, 999990, 100, 200, 1920, 999990},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " parameter " << k.parameter << " value " << k.value);
    const bool aux = k.mode == 1;
    Reset(Record(aux));
    panel->SetMainAux(k.mode);
    panel->ShowLayer(5);
    ASSERT_EQ(panel->GetSelectedLayer(), 5);
    roles.calls.clear();
    RecordingLink::Clear();

    panel->ApplyEnteredNumber(k.value, k.parameter);

    const LayerRecord& l = Record(aux);
    EXPECT_EQ(+l.VSHS, k.x);
    EXPECT_EQ(+l.VSVS, k.y);
    EXPECT_EQ(+l.VSHACT, k.w);
    EXPECT_EQ(+l.VSVACT, k.h);
    // The page under the panel sends the record, once (it also holds the per-screen limit).
    EXPECT_TRUE(RecordingLink::Commands().empty());
    EXPECT_EQ(roles.calls, (std::vector<RoleCall>{Edited(5, k.mode)}));
  }
}

// No layer shown yet, a layer beyond the bank, another parameter, another
// target or no machine: nothing is stored or sent.
TEST_F(LayerPanel, NothingIsSentWithoutALayerOrAField) {
  Reset(Record(false));
  Reset(Record(true));
  EXPECT_EQ(panel->GetSelectedLayer(), 255);
  panel->ApplyEnteredNumber(300, 8);
  panel->SetMainAux(1);
  panel->ShowLayer(8);  // AUX banks have 8 layers
  EXPECT_EQ(panel->GetSelectedLayer(), 255);
  panel->SetMainAux(0);
  panel->ShowLayer(5);
  panel->ApplyEnteredNumber(300, 12);
  GetSystemContext().keyGroup = zeb::KeyTarget::Output;  // the outputs' numbers
  panel->ApplyEnteredNumber(300, 8);
  GetSystemContext().keyGroup = zeb::KeyTarget::Layer;
  GetSystemContext().machines.clear();
  panel->ApplyEnteredNumber(300, 8);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_TRUE(roles.calls.empty());
}

// "No layer" greys the panel but keeps the layer shown last: a number typed
// on the keyboard afterwards still goes to that layer.
TEST_F(LayerPanel, NoLayerGreysThePanelAndKeepsTheLastLayer) {
  Reset(Record(false));
  panel->SetMainAux(0);
  panel->ShowLayer(5);
  ASSERT_TRUE(panel->Edit(1204).isEnabled());
  panel->ShowLayer(255);
  EXPECT_FALSE(panel->Edit(1204).isEnabled());
  EXPECT_EQ(panel->GetSelectedLayer(), 5);
  roles.calls.clear();
  panel->ApplyEnteredNumber(300, 8);
  EXPECT_EQ(+Record(false).VSHS, 300);
  EXPECT_EQ(roles.calls, (std::vector<RoleCall>{Edited(5, 0)}));
}

// The zoom window of a layer with a signal: layer 5 of Main bank 1 on input
// 0 (slot 2, port 1, HDMI 1920 x 1080), zoom on, the whole source shown.
class LayerZoom : public LayerPanel {
 protected:
  void SetUp() override {
    LayerPanel::SetUp();
    MachineState& s = *GetSystemContext().GetCurrentState();
    InputRecord& in = s.inputs[0];
    in.IPBOARDSLOT = 2, in.IPBOARDINDEX = 1, in.IPBOARDTYPE = 3;
    in.IPBOARDCAPHACTSTD = 1920, in.IPBOARDCAPVACTSTD = 1080;
    for (int i = 1; i < MachineState::kInputs; ++i) s.inputs[i].IPBOARDSLOT = s.inputs[i].IPBOARDINDEX = 255;
    LayerRecord& l = Record(false);
    Reset(l);
    l.VSZOOMONOFF = 1, l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080;
    panel->resize(1600, 260);
    panel->show();  // laid out as the main window shows it
    panel->ShowLayer(5);
    RecordingLink::Clear();
  }
  // The layer command as the machine reads it: code, then P0..P31.
  static std::vector<uint8_t> LastPayload(int* code = nullptr) {
    const auto sent = RecordingLink::Commands();
    if (sent.empty()) return {};
    if (code) *code = sent.back().code;
    return sent.back().bytes;
  }
  static int U16(const std::vector<uint8_t>& p, int at) { return p[at] | p[at + 1] << 8; }
};

// Typed with "Center" checked: HStart 1000 leaves no room, so the window
// becomes 64 wide, centred at 928; code 7 (Main bank 1) carries the window,
// open | zoom << 4 and the layer's index. Key 159 then switches the zoom off.
TEST_F(LayerZoom, CentredStartTypedOnTheKeyboardAndTheZoomKeys) {
  panel->CenterButton().SetChecked(1);
  GetSystemContext().keyGroup = zeb::KeyTarget::Zoom;
  panel->ApplyEnteredNumber(1000, 8);
  EXPECT_EQ(panel->Edit(1238).GetValue(), 64);
  EXPECT_EQ(panel->Edit(1235).GetValue(), 928);
  int code = 0;
  std::vector<uint8_t> p = LastPayload(&code);
  ASSERT_EQ(p.size(), 32u);
  EXPECT_EQ(code, 7);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3], p[6], p[7], p[26], p[30]}),
            (std::vector<int>{0x02, 0x01, 0xA0, 0x03, 0x40, 0x00, 0x11, 0x05}));
  EXPECT_EQ(U16(p, 10), 1920);  // the source size
  EXPECT_EQ(RecordingLink::Commands().size(), 1u);
  // The Main page's box of the layer shows the new crop; the page is not asked to send.
  RoleCall crop{"RefreshLayerCrop", 5};
  crop.bus = 0;
  EXPECT_EQ(roles.calls, (std::vector<RoleCall>{crop}));

  panel->OnZoomKey(159);
  p = LastPayload();
  ASSERT_EQ(p.size(), 32u);
  EXPECT_EQ(p[26], 0x01);
  EXPECT_EQ(Record(false).VSZOOMONOFF, 0);
  EXPECT_EQ(panel->ZoomButton().IsChecked(), 0);
  panel->OnZoomKey(156);
  EXPECT_EQ(LastPayload()[26], 0x11);
  // Zoom keys act only while the zoom window is the target.
  GetSystemContext().keyGroup = zeb::KeyTarget::Layer;
  RecordingLink::Clear();
  panel->OnZoomKey(159);
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

// A press and release on the picture without moving writes nothing (the
// edits may hold another layer's window); a drag writes the moved window.
TEST_F(LayerZoom, OnlyADragWritesTheWindow) {
  LayerRecord& l = Record(false);
  l.VSZOOMHS = 480, l.VSZOOMVS = 270, l.VSZOOMHACT = 960, l.VSZOOMVACT = 540;
  panel->ShowLayer(5);
  RecordingLink::Clear();
  const zeb::Rect z = panel->ZoomRect();
  ASSERT_FALSE(z.IsEmpty());
  const QPoint mid((z.left + z.right) / 2, (z.top + z.bottom) / 2);
  // Another layer's window in the edits, as after a switch to a layer without signal.
  panel->Edit(1235).SetValue(0);
  QTest::mousePress(panel, Qt::LeftButton, {}, mid);
  QTest::mouseRelease(panel, Qt::LeftButton, {}, mid);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(l.VSZOOMHS, 480);

  panel->ShowLayer(5);
  QTest::mousePress(panel, Qt::LeftButton, {}, mid);
  QTest::mouseMove(panel, mid + QPoint(10, 0));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, mid + QPoint(10, 0));
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_GT(l.VSZOOMHS, 480);
  EXPECT_EQ(l.VSZOOMHACT, 960);
}

// A zoom template scales from the source it was captured on to the layer's;
// a reference without width sends nothing.
TEST_F(LayerZoom, ZoomTemplatesScaleToTheLayersSource) {
  MachineState& s = *GetSystemContext().GetCurrentState();
  s.inputs[0].IPBOARDCAPHACTSTD = 3840, s.inputs[0].IPBOARDCAPVACTSTD = 2160;
  LayerRecord& l = Record(false);
  l.VSZOOMONOFF = 0, l.VSZOOMHORG = 3840, l.VSZOOMVORG = 2160, l.VSZOOMHACT = 3840, l.VSZOOMVACT = 2160;
  panel->ShowLayer(5);
  RecordingLink::Clear();
  panel->ApplyZoomTemplate({0, 0, 100, 100}, {0, 0, 0, 1080});
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(l.VSZOOMONOFF, 0);
  panel->ApplyZoomTemplate({480, 270, 1440, 810}, {0, 0, 1920, 1080});
  EXPECT_EQ((std::vector<int>{l.VSZOOMONOFF, l.VSZOOMHS, l.VSZOOMVS, l.VSZOOMHACT, l.VSZOOMVACT}),
            (std::vector<int>{1, 960, 540, 1920, 1080}));
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_EQ(panel->Edit(1238).GetValue(), 1920);
}

// A source without signal: the position stays editable, the zoom rows go.
TEST_F(LayerZoom, ALayerWhoseSourceHasNoSignalHidesTheZoomRows) {
  GetSystemContext().GetCurrentState()->inputs[0].IPBOARDCAPHACTSTD = 0;
  panel->ShowLayer(255);
  panel->ShowLayer(5);
  EXPECT_TRUE(panel->Edit(1204).isEnabled());
  EXPECT_FALSE(panel->ZoomButton().isEnabled());
  EXPECT_TRUE(panel->Edit(1235).isHidden());
  EXPECT_EQ(panel->Edit(1204).GetValue(), 100);
  // The signal comes back: the machine's report of the input shows the zoom rows again.
  GetSystemContext().GetCurrentState()->inputs[0].IPBOARDCAPHACTSTD = 1920;
  panel->OnDeviceEvent(EVT_INPUT_CHANGED, 0);
  EXPECT_FALSE(panel->Edit(1235).isHidden());
  EXPECT_TRUE(panel->ZoomButton().isEnabled());
}

}  // namespace
