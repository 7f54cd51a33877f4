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
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "platform/messages.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"

using zeb::test::RecordingLink;

namespace {

// Keeps the layer messages the panel sends: (layer, route).
class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    if (msg == UM_SELECT_LAYER) got.emplace_back(static_cast<int>(w), static_cast<int>(l));
    return 0;
  }
  std::vector<std::pair<int, int>> got;
};

class LayerPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    zeb::test::AddMachineEditingMain1Aux0();
    GetSystemContext().keyGroup = 6;  // the layer's position and size
    panel = new ZEB_LayerInfoDlg(&window);
  }
  void TearDown() override {
    delete panel;
    GetSystemContext().keyGroup = 0;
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
    window.got.clear();
    RecordingLink::Clear();

    panel->ApplyEnteredNumber(k.value, k.parameter);

    const LayerRecord& l = Record(aux);
    EXPECT_EQ(l.VSHS, k.x);
    EXPECT_EQ(l.VSVS, k.y);
    EXPECT_EQ(l.VSHACT, k.w);
    EXPECT_EQ(l.VSVACT, k.h);
    // The page under the panel sends the record, once (it also holds the per-screen limit).
    EXPECT_TRUE(RecordingLink::Commands().empty());
    EXPECT_EQ(window.got, (std::vector<std::pair<int, int>>{{5, aux ? ROUTE_AUX : ROUTE_MAIN}}));
  }
}

// No layer shown, a layer beyond the bank, another parameter, the zoom
// window's numbers or no machine: nothing is stored or sent.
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
  GetSystemContext().keyGroup = 7;
  panel->ApplyEnteredNumber(300, 8);
  GetSystemContext().keyGroup = 6;
  panel->ShowLayer(255);
  EXPECT_EQ(panel->GetSelectedLayer(), 255);
  panel->ApplyEnteredNumber(300, 8);
  panel->ShowLayer(5);
  GetSystemContext().machines.clear();
  panel->ApplyEnteredNumber(300, 8);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_TRUE(window.got.empty());
}

}  // namespace
