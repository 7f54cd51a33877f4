// The output parameter panel as the main window drives it: an output shown,
// numbers typed on the control keyboard, edits committed and the Image Set
// buttons. Expected payload bytes are written from the output command's
// layout, not from the command builder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QImage>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "outputs/output_info_dlg.h"
#include "platform/messages.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/role_recorder.h"
#include "tests/support/widget_app.h"
#include "ui/shell_messages.h"

using zeb::test::RecordingLink;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A real click: press and release on the button's face.
void Click(QAbstractButton& b) { QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center()); }

class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned, zeb::WPARAM, zeb::LPARAM) override { return 0; }
};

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
      for (OutputRecord& o : b->outputs) o.OPBRIGHTNESS = 0x40, o.OPCONTRAST = 0x41;
      OutputRecord& o = b->outputs[2];
      o.OPBOARDSLOT = 3, o.OPBOARDINDEX = 1, o.OUTPUTONOFF = 1;
      o.OPPANELHACT = 1920, o.OPPANELVACT = 1080;
      o.OUTPUTDISPHACT = 1920, o.OUTPUTDISPVACT = 1080;
      o.OPBRIGHTNESS = 0x80, o.OPCONTRAST = 0x81;
      o.OUTPUTHACT = 1920, o.OUTPUTVACT = 1080;
    }
    panel = new ZEB_OutputInfoDlg(&window);
    // The layer pages of both buses, registered before the panel as the main window does.
    pages.Register(&mainPage, -1, {});
    pages.Register(&auxPage, -1, {});
    pages.Register(panel, -1, {});
    panel->Create();
    panel->resize(1600, 260);
    panel->show();
  }
  void TearDown() override {
    delete panel;
    zeb::test::ResetContext();
  }
  // Output 2 selected on a canvas: mosaic 1920 x 1080 at 0, 0; the window at (wx, 0).
  void Show(int output, int windowX = 0) {
    unsigned char g[24] = {};
    g[8] = 0x80, g[9] = 0x07, g[10] = 0x38, g[11] = 0x04;
    g[12] = std::uint8_t(windowX), g[13] = std::uint8_t(windowX >> 8);
    g[16] = 0x80, g[17] = 0x07, g[18] = 0x38, g[19] = 0x04;
    panel->ShowOutput(g, output);
    roles.calls.clear();
    RecordingLink::Clear();
  }
  static OutputRecord& Record(bool aux, int o = 2) {
    MachineState& s = *GetSystemContext().GetCurrentState();
    return aux ? s.auxBlocks[0].outputs[o] : s.mainBlocks[1].outputs[o];
  }
  void Commit(int id, float value) {
    if (id == ZEB_OutputInfoDlg::IDC_BRIGHTNESS || id == ZEB_OutputInfoDlg::IDC_CONTRAST)
      panel->SliderEdit(id).SetValue(value);
    else
      panel->Edit(id).SetValue(value);
    panel->OnEditCommit(id);
  }

  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  MainWindow window;
  zeb::PageHost pages{&window};
  zeb::test::RoleLog roles;
  zeb::test::MainPageStandIn mainPage{roles};
  zeb::test::AuxPageStandIn auxPage{roles};
  ZEB_OutputInfoDlg* panel = nullptr;
};

// A number typed on the keyboard goes to its mosaic edit and, as the whole
// geometry, to the canvas page of the mode, which writes and sends it: the
// panel itself writes nothing and sends no command.
TEST_F(OutputPanel, EnteredNumbersGoToTheCanvasAsGeometry) {
  struct Case {
    int mode, parameter, value;
    int x, y, w, h;  // the geometry handed on
  } cases[] = {
      {0, 8, 300, 300, 0, 1920, 1080},
      {0, 9, 70000, 0, 70000, 1920, 1080},
      {0, 8, 120000, 99999, 0, 1920, 1080},  // the edit's range
      {0, 10, 50, 0, 0, 64, 1080},           // sizes start at 64
      {0, 10, 5000, 0, 0, 5000, 1080},       // Main: not held to the resolution
      {0, 7, 5000, 0, 0, 1920, 1080},        // no field: the geometry goes all the same
      {1, 8, 640, 640, 0, 1920, 1080},
      {1, 10, 3000, 0, 0, 1920, 1080},       // AUX: held to the resolution
      {1, 11, 1000, 0, 0, 1920, 1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " parameter " << k.parameter << " value " << k.value);
    panel->SetMainAux(k.mode);
    Show(2);
    panel->SetGeometryValue(k.value, k.parameter);

    EXPECT_EQ(+Record(k.mode == 1).OUTPUTHS, 0);
    EXPECT_EQ(+Record(k.mode == 1).OUTPUTHACT, 1920);
    EXPECT_TRUE(RecordingLink::Commands().empty());
    // The page of the panel's bus takes it.
    ASSERT_EQ(roles.calls.size(), 1u);
    EXPECT_EQ(roles.calls[0].what, "TakeOutputGeometry");
    EXPECT_EQ(roles.calls[0].bus, k.mode);
    Bytes want(24, 0);
    Put32(want, 0, k.x), Put32(want, 4, k.y), Put16(want, 8, k.w), Put16(want, 10, k.h);
    Put16(want, 16, 1920), Put16(want, 18, 1080);
    EXPECT_EQ(Bytes(roles.calls[0].bytes.begin(), roles.calls[0].bytes.end()), want);
  }
}

// The output window is cut to the output's resolution; a window that starts
// past the resolution ends at width 0 instead of wrapping round to 65 000-odd.
TEST_F(OutputPanel, WindowSizeIsCutToTheResolution) {
  struct Case {
    int edit, start, value, stored;
  } cases[] = {
      {ZEB_OutputInfoDlg::IDC_WINDOW_HACT, 1800, 300, 120},
      {ZEB_OutputInfoDlg::IDC_WINDOW_HACT, 0, 1920, 1920},
      {ZEB_OutputInfoDlg::IDC_WINDOW_HACT, 2000, 300, 0},
      {ZEB_OutputInfoDlg::IDC_WINDOW_VACT, 1000, 200, 80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "edit " << k.edit << " start " << k.start << " value " << k.value);
    const bool h = k.edit == ZEB_OutputInfoDlg::IDC_WINDOW_HACT;
    Show(2);
    panel->Edit(h ? ZEB_OutputInfoDlg::IDC_WINDOW_HPOS : ZEB_OutputInfoDlg::IDC_WINDOW_VPOS).SetValue(float(k.start));
    Commit(k.edit, float(k.value));

    EXPECT_EQ(h ? +Record(false).OUTPUTDISPHACT : +Record(false).OUTPUTDISPVACT, k.stored);
    EXPECT_EQ(int(panel->Edit(k.edit).GetValue()), std::max(k.stored, 64));
    // The Main output command of the edited bank 1 for output 2, then the geometry.
    const auto cmds = RecordingLink::Commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].code, 9);
    EXPECT_EQ(+cmds[0].bytes[24], 2);
    ASSERT_EQ(roles.calls.size(), 1u);
    EXPECT_EQ(roles.calls[0].what, "TakeOutputGeometry");
  }
  // The payload of the first case, byte by byte where the window lies.
  Show(2);
  panel->Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HPOS).SetValue(1800);
  Record(false).OUTPUTDISPHS = 1800;
  Commit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT, 300);
  const Bytes p = RecordingLink::Commands().at(0).bytes;
  EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 8), (Bytes{0x80, 0x07, 0x38, 0x04}));
  EXPECT_EQ(Bytes(p.begin() + 12, p.begin() + 14), (Bytes{0x78, 0x00}));
}

// Brightness goes to the selected output with its command, or with "All" to
// all eight outputs of the edited bank as one section; "Reset All" likewise.
TEST_F(OutputPanel, BrightnessReachesOneOutputOrAll) {
  Show(2);
  Commit(ZEB_OutputInfoDlg::IDC_CONTRAST, 90);
  EXPECT_EQ(+Record(false).OPCONTRAST, 90);
  EXPECT_EQ(+Record(false, 3).OPCONTRAST, 0x41);
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_EQ(RecordingLink::Commands()[0].code, 9);

  RecordingLink::Clear();
  Click(panel->Button(ZEB_OutputInfoDlg::IDC_ALL));
  EXPECT_EQ(panel->Button(ZEB_OutputInfoDlg::IDC_ALL).TextColor(), 0x009CEFu);
  Commit(ZEB_OutputInfoDlg::IDC_BRIGHTNESS, 200);
  for (int o = 0; o < 8; ++o) EXPECT_EQ(+Record(false, o).OPBRIGHTNESS, 200) << o;
  EXPECT_TRUE(RecordingLink::Commands().empty());
  const auto sections = RecordingLink::Of(zeb::test::Sent::Section);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].code, SEC_MAIN_OUTPUTS_1);

  RecordingLink::Clear();
  panel->OnCommand(ZEB_OutputInfoDlg::IDC_RESET_ALL);
  for (int o = 0; o < 8; ++o) EXPECT_EQ(+Record(false, o).OPBRIGHTNESS + Record(false, o).OPCONTRAST, 256) << o;
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(RecordingLink::Of(zeb::test::Sent::Section).size(), 1u);
  EXPECT_EQ(int(panel->SliderEdit(ZEB_OutputInfoDlg::IDC_BRIGHTNESS).GetValue()), 128);

  // AUX: the Image Set group is hidden and its commits are not acted on.
  panel->SetMainAux(1);
  Show(2);
  EXPECT_TRUE(panel->Button(ZEB_OutputInfoDlg::IDC_RESET_ALL).isHidden());
  Commit(ZEB_OutputInfoDlg::IDC_BRIGHTNESS, 10);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(+Record(true).OPBRIGHTNESS, 0x80);
}

// 255 disables the mosaic edits, the switch and "Edge Blending" and keeps the
// last output; without a machine nothing is sent.
TEST_F(OutputPanel, NoOutputDisablesAndKeepsTheLastOne) {
  Show(2);
  Show(255);
  EXPECT_EQ(panel->GetSelectedOutput(), 2);
  EXPECT_FALSE(panel->Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled());
  EXPECT_FALSE(panel->Button(ZEB_OutputInfoDlg::IDC_SWITCH).isEnabled());
  EXPECT_FALSE(panel->Button(ZEB_OutputInfoDlg::IDC_EDGE_BLENDING).isEnabled());
  Show(2);
  EXPECT_TRUE(panel->Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled());
  EXPECT_EQ(panel->Button(ZEB_OutputInfoDlg::IDC_SWITCH).IsChecked(), 1);
  // The switch asks the page of the bus to turn the output off.
  Click(panel->Button(ZEB_OutputInfoDlg::IDC_SWITCH));
  zeb::test::RoleCall off{"SwitchOutput", 2, 0};
  off.bus = 0;
  EXPECT_EQ(roles.calls, (std::vector<zeb::test::RoleCall>{off}));
  // On the AUX bus, the AUX page is asked.
  panel->SetMainAux(1);
  Show(2);
  Click(panel->Button(ZEB_OutputInfoDlg::IDC_SWITCH));
  off.bus = 1;
  EXPECT_EQ(roles.calls, (std::vector<zeb::test::RoleCall>{off}));

  roles.calls.clear();
  GetSystemContext().machines.clear();
  panel->SetGeometryValue(300, 8);
  Commit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT, 300);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_TRUE(roles.calls.empty());
}

// The resolution list only shows the resolution: a click does not open it,
// and it is drawn without the orange of the controls a user can change.
TEST_F(OutputPanel, TheResolutionListLooksAndActsDisabled) {
  CDropButton& list = panel->ResolutionList();
  ASSERT_TRUE(list.isVisible());
  QTest::mouseClick(&list, Qt::LeftButton, {}, list.rect().center());
  EXPECT_FALSE(list.Popup() && list.Popup()->isVisible());
  const QImage shot = list.grab().toImage();
  int orange = 0, grey = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      orange += c.red() > 180 && c.green() > 100 && c.green() < 190 && c.blue() < 60;
      grey += c.red() > 100 && std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8;
    }
  EXPECT_EQ(orange, 0);
  EXPECT_GT(grey, 20) << "the text and the arrow are drawn";
}

}  // namespace
