// The machine information page: the board list's texts, the temperature bands
// and the walk that matches status to rows, the hardware error texts, the fans
// by model, the version text, the board's version from the simulated video
// board, and a picture in the gallery.
#include <QTest>

#include "core/text/ui_texts.h"
#include "link/link.h"
#include "machines/machine_info_dlg.h"
#include "machines_fixture.h"
#include "sim/video_board_server.h"
#include "tests/ui/gallery.h"

using machines_test::MachinesTest;

namespace {

// Tests the machine information page against one machine record made by hand. SetUp fills the
// record's board and status data and creates the page. Each test then changes the record or the
// system context, has the page refresh or open, and reads back list cells, fans, version text or a
// rendered picture. The page takes its board data from the shared machine list, so a test must
// write the data before it calls the refresh. Fan animations and the video board's answer arrive
// through the event loop, so tests poll for them with a time limit.
class MachineInfoTest : public MachinesTest {
 protected:
  void SetUp() override {
    // The base empties the machine list, so it must run before the record is added.
    MachinesTest::SetUp();
    m = &AddMachine("127.0.0.3", 1, {2, 0, 0, 0, 0, 3}, "127.0.0.1", true, true, "K");
    MachineState& st = m->state;
    st.controlBoardInfo = {0, 2, 0, 0x8103, 0, 0};
    // A record with slot 0xFF gets no row, so only the four records filled below appear beside the
    // control board.
    for (auto& b : st.outputBoardInfo) b.infoSlot = 0xFF;
    for (auto& b : st.inputBoardInfo) b.infoSlot = 0xFF;
    st.outputBoardInfo[0] = {1, 2, 0, 0x0102, 0x0A0B, 0x0C0D};
    st.outputBoardInfo[3] = {1, 4, 0, 0x0001, 0x0002, 0x0003};  // two output boards, the third record
    st.inputBoardInfo[1] = {2, 5, 0, 0x1234, 0xABCD, 0};
    st.inputBoardInfo[2] = {2, 6, 0, 0x0001, 0x0002, 0};
    st.boardStatus = {};
    // Slot 0xFF matches none of the boards above, so no row starts with a hardware error.
    st.boardStatus.errorSlotA = st.boardStatus.errorSlotB = 0xFF;
    qputenv("ZEB_MONITORS", "0,0,1920,1080");
    info = std::make_unique<ZEB_MachineInfoDlg>();
    info->Create();
    info->resize(1600, 900);
  }
  // Takes the column first, unlike GetItemText, which takes the row first. 0xDEAD stands for a
  // cell without a colour of its own; it equals none of the band colours.
  zeb::ColorRef Cell(int column, int row) {
    zeb::ColorRef c = 0;
    return info->List().GetItemTextColor(column, row, &c) ? c : 0xDEAD;
  }
  // The animations load from a 1 ms timer once the page is first shown.
  void WaitForFans() {
    // Fan 4 is polled for all five. The loop gives up after about 3 seconds without failing, which
    // leaves the verdict to the caller's own checks.
    for (int i = 0; i < 300 && info->Fan(4).FrameCount() == 0; ++i) QTest::qWait(10);
  }
  void TearDown() override {
    // The page goes first, while the machine list and the replaced link port are still in place.
    info.reset();
    qunsetenv("ZEB_MONITORS");
    MachinesTest::TearDown();
  }
  MachineRecord* m = nullptr;
  std::unique_ptr<ZEB_MachineInfoDlg> info;

};

TEST_F(MachineInfoTest, BoardListShowsSlotsTypesAndVersions) {
  info->RefreshBoardList();
  CListCtrlCl& l = info->List();
  // Rows are packed: output records 0 and 3 take rows 1 and 2, then the input boards follow.
  // Versions are four hex digits a part, and input boards leave out the third part.
  struct Row { int row; const char *slot, *type, *version; } rows[] = {
      {0, "2", "Control Board", "X8103"},           // the control board's slot as stored
      {1, "3", "Output Board", "A0102-F0A0B-0C0D"},  // others: slot + 1
      {2, "5", "Output Board", "A0001-F0002-0003"},
      {3, "6", "Input Board", "A1234-FABCD"},
      {4, "7", "Input Board", "A0001-F0002"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(l.GetItemText(r.row, 0), QString::number(r.row));
    EXPECT_EQ(l.GetItemText(r.row, 1), r.slot) << r.row;
    EXPECT_EQ(l.GetItemText(r.row, 2), r.type) << r.row;
    EXPECT_EQ(l.GetItemText(r.row, 3), r.version) << r.row;
  }
  // The list keeps 17 numbered rows, 0 to 16, whatever the number of boards. Clearing empties the
  // texts but removes no row.
  EXPECT_EQ(l.GetItemText(5, 2), "");
  EXPECT_EQ(l.GetItemText(16, 0), "16");
  info->ClearBoardList();
  EXPECT_EQ(l.GetItemCount(), 17);
  EXPECT_EQ(l.GetItemText(1, 2), "");
}

TEST_F(MachineInfoTest, StatusWalkBandsAndHardwareErrors) {
  BoardStatus& bs = m->state.boardStatus;
  bs.controlTemperature[0] = 65;
  bs.controlTemperature[1] = 81;
  // Status is indexed by the stored slot, not by row or by the slot number shown: slots 2, 4, 5
  // and 6 belong to rows 1 to 4.
  bs.slotTemperature[2] = 72;
  bs.slotTemperature[4] = 59;
  bs.slotTemperature[5] = 60;
  bs.slotTemperature[6] = 9;
  bs.slotElectricalError[5] = 1;
  // Both error entries name slot 4, so row 2 must show the two indexes one after the other.
  bs.errorSlotA = 4;
  bs.errorIndexA = 2;
  bs.errorSlotB = 4;
  bs.errorIndexB = 7;
  info->RefreshBoardList();
  info->RefreshBoardStatus();
  CListCtrlCl& l = info->List();
  EXPECT_EQ(l.GetItemText(0, 4), QStringLiteral("65 \u2103,81 \u2103"));
  EXPECT_EQ(Cell(4, 0), 0x0000FFu);  // the higher of the two decides
  EXPECT_EQ(l.GetItemText(0, 5), "Electrical State OK");
  EXPECT_EQ(l.GetItemText(0, 6), " Hardware Status OK");
  // Colours hold red in the low byte. The values sit at the band edges: 59 is green, 60 yellow, 72
  // orange, and 81 above was red.
  struct Row { int row; const char* temp; zeb::ColorRef tempColour; const char *electric, *hardware; zeb::ColorRef hwColour; } rows[] = {
      {1, "72 \u2103", 0x0A80FF, "Electrical State OK", " Hardware Status OK", 0x00FF00},
      {2, "59 \u2103", 0x00FF00, "Electrical State OK",
       " Hardware Status Err-Index:2 Hardware Status Err-Index:7", 0x0000FF},
      {3, "60 \u2103", 0x00FFFF, "Electrical State ERR", " Hardware Status OK", 0x00FF00},
      {4, "9 \u2103", 0xDEAD, "Electrical State OK", " Hardware Status OK", 0x00FF00},  // below 10: no cell colour
  };
  for (const Row& r : rows) {
    EXPECT_EQ(l.GetItemText(r.row, 4), QString::fromUtf8(r.temp)) << r.row;
    EXPECT_EQ(Cell(4, r.row), r.tempColour) << r.row;
    EXPECT_EQ(l.GetItemText(r.row, 5), r.electric) << r.row;
    EXPECT_EQ(l.GetItemText(r.row, 6), r.hardware) << r.row;
    EXPECT_EQ(Cell(6, r.row), r.hwColour) << r.row;
  }
  EXPECT_EQ(Cell(5, 3), 0x0000FFu);
}

TEST_F(MachineInfoTest, FansFollowModelAndFanStates) {
  m->state.boardStatus.fanStopped[1] = 1;
  // Far longer than the 1 ms timer, so a frame count of 0 shows that the hidden page has not
  // started loading.
  QTest::qWait(20);
  EXPECT_EQ(info->Fan(4).FrameCount(), 0) << "the animations wait until the page is first shown";
  for (int model : {6, 8}) {
    // The model is the top four bits of the version: 6 gives 0x6000, 8 gives 0x8000.
    m->state.controlBoardInfo.infoVersionA = static_cast<std::uint16_t>(model << 12);
    info->ShowPanel(true);
    WaitForFans();
    info->RefreshBoardStatus();
    for (int k = 0; k < 5; ++k) {
      // Model 6 shows fans 0 to 2, model 8 all five. Fan 1 is marked stopped, so it stays visible
      // but does not play.
      const bool shown = k < 3 || model == 8;
      EXPECT_EQ(info->Fan(k).isVisible(), shown) << model << " fan " << k;
      if (shown) {
        EXPECT_EQ(info->Fan(k).IsPlaying(), k != 1) << model << " fan " << k;
      }
    }
  }
}

TEST_F(MachineInfoTest, VersionTextAndTheVideoBoardsVersion) {
  CSystemContext& c = GetSystemContext();
  c.firmwareVersions[0] = 0x0102;
  c.firmwareVersions[2] = 0xA0B;
  c.usbKeyboardVersion = 0x33;
  c.ethBoardSeen = 0;
  // Set although no video board is seen, to show that the text then leaves the line out.
  info->SetIpVideoVersion(QStringLiteral("1A.5"));
  EXPECT_EQ(info->VersionText(),
            "System Version:V1.00.00\n\nOled Ver.:0102\nKeyBoard Ver.:0A0B\nUsbKeyBoard Ver:0033\n\n"
            "MAIN_PREV:" + QString(c.GetMainPreviewBlock() == 0 ? "A" : "B") + "\nAUX_PREV:" +
                QString(c.GetAuxPreviewBlock() == 0 ? "A" : "B"));

  // With a video board the page asks it when it opens and shows its answer.
  zeb::sim::VideoBoardServer board;
  // Port 0 lets the system choose a free port, which the page is told below. The address is the
  // video address SetUp gave the machine.
  ASSERT_TRUE(board.Start("127.0.0.1", 0));
  board.SetVersion(0x1A, 0x05);
  c.ethBoardSeen = 1;
  // Emptied so that 1A.5 can only come from the server's answer.
  info->SetIpVideoVersion(QString());
  info->SetVideoBoardPort(board.Port());
  info->ShowPanel(true);
  for (int i = 0; i < 300 && !info->VersionText().contains("Ip Video Ver:1A.5\n"); ++i) QTest::qWait(10);
  EXPECT_TRUE(info->VersionText().contains("UsbKeyBoard Ver:0033\nIp Video Ver:1A.5\n\nMAIN_PREV:")) << info->VersionText().toStdString();
  // The fixture does not reset these fields, so they would carry over into later tests.
  c.ethBoardSeen = 0;
  c.firmwareVersions[0] = c.firmwareVersions[2] = c.usbKeyboardVersion = 0;
}

TEST_F(MachineInfoTest, Gallery) {
  BoardStatus& bs = m->state.boardStatus;
  bs.controlTemperature[0] = 41;
  bs.controlTemperature[1] = 45;
  bs.slotTemperature[2] = 85;
  bs.slotTemperature[4] = 74;
  bs.slotTemperature[5] = 63;
  bs.slotTemperature[6] = 38;
  bs.slotElectricalError[6] = 1;
  bs.errorSlotA = 4;
  bs.errorIndexA = 3;
  bs.fanStopped[2] = 1;
  info->ShowPanel(true);
  WaitForFans();
  info->RefreshBoardList();
  info->RefreshBoardStatus();
  for (int i = 0; i < 5; ++i) info->Fan(0).AdvanceFrame();
  const QImage img = gallery::Render(info.get(), "machine_information");
  // The picture is for reading the boards' health at a glance: the hot slot's
  // temperature, the electrical error and the hardware error stand in red, the
  // cool control board's temperature in green.
  CListCtrlCl& l = info->List();
  // Cell rectangles are relative to the list's viewport and are moved to page coordinates to match
  // the picture. Only exact colour matches count, so blended glyph edges are ignored.
  auto shows = [&](int row, int column, QRgb colour) {
    const QRect cell = l.visualItemRect(l.item(row, column)).translated(l.viewport()->mapTo(info.get(), QPoint()));
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (img.pixel(x, y) == colour) ++n;
    return n > 10;
  };
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
  EXPECT_TRUE(shows(1, 4, red)) << "85 degrees in red";
  EXPECT_TRUE(shows(0, 4, green)) << "41 and 45 degrees in green";
  EXPECT_TRUE(shows(4, 5, red)) << "the electrical error in red";
  EXPECT_TRUE(shows(2, 6, red)) << "the hardware error in red";
  EXPECT_FALSE(shows(1, 6, red)) << "a board without error is not red";
}

}  // namespace
