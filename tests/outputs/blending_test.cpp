// The edge-blending popup: the band rule, the edge and table controls, and
// what "Send Data" and a curve drag send. Expected payloads come from the
// blend command's layout (flag byte, then six bytes per edge, high byte first).
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "outputs/blending_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"
#include "ui/kitctl_messages.h"

using zeb::test::RecordingLink;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A real click: press and release on the button's face.
void Click(QAbstractButton& b) { QTest::mouseClick(&b, Qt::LeftButton, {}, b.rect().center()); }

TEST(BlendBand, StartAndWidthStayInsideTheOutput) {
  struct Case {
    int value, other, size, want;
  } cases[] = {
      {1800, 200, 1920, 1720},  // position of a 200-wide band
      {200, 1000, 1080, 80},    // width from position 1000
      {100, 100, 1920, 100},
      {1720, 200, 1920, 1720},  // just fits
      {100, 2000, 1920, 0},     // wider than the output: 0, not a 16-bit wrap
  };
  for (const Case& k : cases)
    EXPECT_EQ(ZEB_BlendingDlg::FitBand(k.value, k.other, k.size), k.want) << k.value << " " << k.other;
}

TEST(BlendCurve, PixelsAndValuesMapBothWays) {
  const zeb::Rect a{100, 50, 355, 305};  // 255 x 255
  EXPECT_EQ(ZEB_BlendingDlg::CurvePixel(a, 0, 0).x, 100);
  EXPECT_EQ(ZEB_BlendingDlg::CurvePixel(a, 0, 0).y, 305);
  EXPECT_EQ(ZEB_BlendingDlg::CurvePixel(a, 255, 255).x, 355);
  EXPECT_EQ(ZEB_BlendingDlg::CurvePixel(a, 255, 255).y, 50);
  int x = -1, y = -1;
  ZEB_BlendingDlg::CurveValue(a, {355, 50}, &x, &y);
  EXPECT_EQ(x, 255);
  EXPECT_EQ(y, 255);
  ZEB_BlendingDlg::CurveValue(a, {100, 305}, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

class Blending : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
    for (DisplayBlock& b : s.mainBlocks) b.outputs[3].OPPANELHACT = 1920, b.outputs[3].OPPANELVACT = 1080;
    dlg = new ZEB_BlendingDlg();
    dlg->Create();
    dlg->LoadOutput(3, 0);
    RecordingLink::Clear();
  }
  void TearDown() override {
    delete dlg;
    zeb::test::ResetContext();
  }
  void Commit(int id, int value) {
    dlg->Edit(id).SetValue(float(value));
    zeb::SendMessage(dlg, UM_NUMEDIT_COMMIT, zeb::WPARAM(id), 0);
  }
  static BlendRecord& Bank(int b) { return GetSystemContext().GetCurrentState()->mainBlocks[b].blends[3]; }

  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  ZEB_BlendingDlg* dlg = nullptr;
};

// H1 on, width 200, position 1800 (cut to 1720), gamma 2.5, table 1, "Send
// Data": both banks hold the copy and code 34 carries it.
TEST_F(Blending, SendDataStoresBothBanksAndSendsTheEdges) {
  EXPECT_EQ(dlg->Title(), QStringLiteral("Edge Blending     MAIN  OutputID:4"));
  Click(dlg->Button(ZEB_BlendingDlg::IDC_ENABLE));
  EXPECT_TRUE(dlg->Edit(ZEB_BlendingDlg::IDC_HPOS).isEnabled());
  EXPECT_FALSE(dlg->Edit(ZEB_BlendingDlg::IDC_VPOS).isEnabled());
  Commit(ZEB_BlendingDlg::IDC_HACT, 200);
  Commit(ZEB_BlendingDlg::IDC_HPOS, 1800);
  EXPECT_EQ(int(dlg->Edit(ZEB_BlendingDlg::IDC_HPOS).GetValue()), 1720);
  zeb::SendMessage(dlg, UM_DROP_SELECT, ZEB_BlendingDlg::IDC_GAMMA, 15);  // "2.5"
  EXPECT_EQ(+dlg->Copy().edges[0].edgeGamma, 25);
  Click(dlg->Button(ZEB_BlendingDlg::IDC_TABLE_0 + 1));
  EXPECT_TRUE(dlg->CurveEditing());
  EXPECT_TRUE(RecordingLink::Commands().empty());  // nothing before "Send Data"

  Click(dlg->Button(ZEB_BlendingDlg::IDC_SEND));
  const auto cmds = RecordingLink::Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].code, CMD_EDGE_BLEND);
  const Bytes& p = cmds[0].bytes;
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 9), (Bytes{0x03, 0x00, 0x01, 0x19, 0x01, 0x06, 0xB8, 0x00, 0xC8}));
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(+Bank(b).edges[0].edgeParam1, 1720) << b;
    EXPECT_EQ(+Bank(b).edges[0].edgeTable, 1) << b;
  }
}

// Switching edges moves the enabled edit pair; a table another edge uses is
// greyed for this one.
TEST_F(Blending, EdgesEnableTheirOwnControlsAndShareNoTable) {
  BlendRecord r{};
  r.edges[0].edgeOn = 1, r.edges[0].edgeTable = 2;
  r.edges[1].edgeOn = 1;
  r.edges[2].edgeOn = 1;
  Bank(1) = r;
  dlg->LoadOutput(3, 0);
  Click(dlg->Button(ZEB_BlendingDlg::IDC_EDGE_0 + 2));  // V1
  EXPECT_TRUE(dlg->Edit(ZEB_BlendingDlg::IDC_VPOS).isEnabled());
  EXPECT_FALSE(dlg->Edit(ZEB_BlendingDlg::IDC_HPOS).isEnabled());
  EXPECT_EQ(dlg->Button(ZEB_BlendingDlg::IDC_DIRECTION_0).text(), QStringLiteral("Top To Bottom"));
  Click(dlg->Button(ZEB_BlendingDlg::IDC_EDGE_0 + 1));  // H2
  EXPECT_FALSE(dlg->Button(ZEB_BlendingDlg::IDC_TABLE_0 + 2).isEnabled());
  EXPECT_TRUE(dlg->Button(ZEB_BlendingDlg::IDC_TABLE_0 + 1).isEnabled());
  EXPECT_TRUE(dlg->Button(ZEB_BlendingDlg::IDC_TABLE_0).isEnabled());
  Click(dlg->Button(ZEB_BlendingDlg::IDC_EDGE_0 + 3));  // V2, off
  EXPECT_FALSE(dlg->Edit(ZEB_BlendingDlg::IDC_VPOS).isEnabled());
  EXPECT_FALSE(dlg->Button(ZEB_BlendingDlg::IDC_DIRECTION_0).isEnabled());
  EXPECT_FALSE(dlg->Gamma().isEnabled());
}

// Dragging a control point past the curve area stops at its border; the
// release sends the user curves only, with output and side at P20 and P21.
TEST_F(Blending, CurveDragSendsOnlyTheCurves) {
  Click(dlg->Button(ZEB_BlendingDlg::IDC_ENABLE));
  Click(dlg->Button(ZEB_BlendingDlg::IDC_TABLE_0 + 2));
  const zeb::Rect c = dlg->CurveArea();
  const zeb::Point start = dlg->HandleCentre(1);
  EXPECT_EQ(start.x, c.left);
  EXPECT_EQ(start.y, c.bottom);
  QTest::mousePress(dlg, Qt::LeftButton, {}, QPoint(start.x, start.y));
  QTest::mouseMove(dlg, QPoint(c.right + 40, c.top - 40));
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(c.right + 40, c.top - 40), QPointF(c.right + 40, c.top - 40),
                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(dlg, &up);
  // Table 2 is curve entry 2: record bytes 40..43, the second point at 42, 43.
  const auto* rec = reinterpret_cast<const std::uint8_t*>(&dlg->Copy());
  EXPECT_EQ(+rec[42], 255);
  EXPECT_EQ(+rec[43], 255);
  const auto cmds = RecordingLink::Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].code, CMD_EDGE_BLEND_CURVE);
  EXPECT_EQ(+cmds[0].bytes[6], 255);  // P0..P15 are curve entries 1 to 4
  EXPECT_EQ(+cmds[0].bytes[7], 255);
  EXPECT_EQ(+cmds[0].bytes[20], 3);
  EXPECT_EQ(+cmds[0].bytes[21], 0);
  // The edge changes not yet sent are stored with the curve.
  EXPECT_EQ(+Bank(0).edges[0].edgeOn, 1);
}

}  // namespace
