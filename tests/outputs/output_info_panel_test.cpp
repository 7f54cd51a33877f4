// The output parameter panel as the main window drives it: an output shown,
// then numbers typed on the control keyboard. Expected payloads are written
// from the output command's layout, not from the command builder.
#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <cstring>
#include <vector>

#include "core/system_context.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "outputs/output_info_dlg.h"
#include "platform/messages.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"

using zeb::test::RecordingLink;

namespace {

struct Geometry {
  std::array<unsigned char, 24> bytes;
  zeb::LPARAM route;
};

// Keeps the geometry messages the panel sends.
class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    if (msg == UM_OUTPUT_GEOMETRY) {
      Geometry g{{}, l};
      std::memcpy(g.bytes.data(), reinterpret_cast<const void*>(w), 24);
      got.push_back(g);
    }
    return 0;
  }
  std::vector<Geometry> got;
};

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& p, int at, int v) { p[at] = std::uint8_t(v), p[at + 1] = std::uint8_t(v >> 8); }
void Put32(Bytes& p, int at, int v) {
  for (int b = 0; b < 4; ++b) p[at + b] = std::uint8_t(unsigned(v) >> (8 * b));
}

class OutputPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
    for (DisplayBlock* b : {&s.mainBlocks[1], &s.auxBlocks[0]}) {
      OutputRecord& o = b->outputs[2];
      o.OPBOARDSLOT = 3, o.OPBOARDINDEX = 1, o.OUTPUTONOFF = 1;
      o.OPPANELHACT = 3840, o.OPPANELVACT = 2160;
      o.OUTPUTDISPHACT = 1920, o.OUTPUTDISPVACT = 1080;
      o.OPBRIGHTNESS = 0x80, o.OPCONTRAST = 0x81;
      o.OUTPUTHACT = 1920, o.OUTPUTVACT = 1080;
    }
    panel = new ZEB_OutputInfoDlg(&window);
  }
  void TearDown() override {
    delete panel;
    zeb::test::ResetContext();
  }
  void Show(int output) {
    unsigned char g[24] = {};
    g[8] = 0x80, g[9] = 0x07, g[10] = 0x38, g[11] = 0x04;  // 1920 x 1080
    g[16] = 0x80, g[17] = 0x07, g[18] = 0x38, g[19] = 0x04;
    panel->ShowOutput(g, output);
  }
  static OutputRecord& Record(bool aux) {
    MachineState& s = *GetSystemContext().GetCurrentState();
    return aux ? s.auxBlocks[0].outputs[2] : s.mainBlocks[1].outputs[2];
  }

  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  MainWindow window;
  ZEB_OutputInfoDlg* panel = nullptr;
};

// Each parameter lands in its field of the selected output of the edited
// bank and goes to the page of that bank, which sends it to the machine.
TEST_F(OutputPanel, EnteredNumbersAreStoredSentAndHandedToTheCanvas) {
  struct Case {
    int mode, parameter, value;
    int x, y, w, h;  // the output's mosaic afterwards
  } cases[] = {
      {0, 8, 300, 300, 0, 1920, 1080},
      {0, 9, 70000, 0, 70000, 1920, 1080},
      {0, 8, 120000, 99999, 0, 1920, 1080},  // the field's range
      {0, 10, 50, 0, 0, 64, 1080},           // sizes start at 64
      {0, 11, 2400, 0, 0, 1920, 2400},
      {0, 10, 5000, 0, 0, 5000, 1080},       // Main: not held to the resolution
      {1, 8, 640, 640, 0, 1920, 1080},
      {1, 10, 5000, 0, 0, 3840, 1080},        // AUX: held to the resolution
      {1, 11, 1000, 0, 0, 1920, 1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " parameter " << k.parameter << " value " << k.value);
    const bool aux = k.mode == 1;
    panel->SetMainAux(k.mode);
    OutputRecord& start = Record(aux);
    start.OUTPUTHS = 0, start.OUTPUTVS = 0, start.OUTPUTHACT = 1920, start.OUTPUTVACT = 1080;
    Show(2);
    window.got.clear();
    RecordingLink::Clear();

    panel->SetGeometryValue(k.value, k.parameter);

    const OutputRecord& r = Record(aux);
    EXPECT_EQ(+r.OUTPUTHS, k.x);
    EXPECT_EQ(+r.OUTPUTVS, k.y);
    EXPECT_EQ(+r.OUTPUTHACT, k.w);
    EXPECT_EQ(+r.OUTPUTVACT, k.h);
    // The page under the panel sends the output record, once.
    EXPECT_TRUE(RecordingLink::Commands().empty());
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].route, aux ? ROUTE_AUX : ROUTE_MAIN);
    Bytes g(window.got[0].bytes.begin(), window.got[0].bytes.end());
    Bytes want(24, 0);
    Put32(want, 0, k.x), Put32(want, 4, k.y), Put16(want, 8, k.w), Put16(want, 10, k.h);
    Put16(want, 16, 1920), Put16(want, 18, 1080);  // the output window as shown
    EXPECT_EQ(g, want);
  }
}

// Without an output shown, with another parameter or without a machine the
// panel sends nothing; 255 takes the selection away.
TEST_F(OutputPanel, NothingIsSentWithoutAnOutputOrAField) {
  EXPECT_EQ(panel->GetSelectedOutput(), 255);
  panel->SetGeometryValue(300, 8);
  Show(2);
  EXPECT_EQ(panel->GetSelectedOutput(), 2);
  panel->SetGeometryValue(300, 7);
  Show(8);  // no such output: the selection stays
  EXPECT_EQ(panel->GetSelectedOutput(), 2);
  Show(255);
  EXPECT_EQ(panel->GetSelectedOutput(), 255);
  panel->SetGeometryValue(300, 8);
  Show(2);
  GetSystemContext().machines.clear();
  panel->SetGeometryValue(300, 8);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_TRUE(window.got.empty());
}

}  // namespace
