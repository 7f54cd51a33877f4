// The Input Setting page against a recording link: the guard, the groups by
// input type, EDID Reset and Confirm, crop and pre-crop windows, quick splits
// and LINK sources. Expected payloads are written from the record layouts.
#include <QTest>

#include "core/device/command_codes.h"
#include "core/text/ui_texts.h"
#include "inputs/input_set_dlg.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "tests/inputs/inputs_fixture.h"
#include "tests/support/role_recorder.h"
#include "ui/dialog_seams.h"
#include "ui/messages_ids.h"

using namespace zeb;

namespace {

class InputSet : public test::InputsFixture {
 protected:
  void SetUp() override {
    InputsFixture::SetUp();
    AddShowMachine();
    host.show();
    page = std::make_unique<ZEB_InputSetDlg>(&host);
    pages.Register(page.get(), PAGE_INPUT_SETTING, {});
    pages.Register(&panels, -1, {});
    page->resize(1600, 1000);
    page->ShowPanel(true);
  }
  // The guard keeps the groups hidden, so the input is chosen once, the guard clicked away if it
  // is up, and the input chosen again with the page open. Whatever that sent or posted is thrown
  // away, so a test counts only its own commands.
  void Open(int input) {
    page->SelectInput(WPARAM(input));
    if (page->GuardShown()) page->OnGuardClick();
    page->SelectInput(WPARAM(input));
    test::RecordingLink::Clear();
    host.Take();
  }
  // The window counts from 0 here, 2 being window C, while the pre-crop commands number the same
  // windows from 1.
  void OpenWindow(int input, int window) {
    Open(input);
    page->ShowChosenInput({InputPiece::Quarter, input, window});
    test::RecordingLink::Clear();
    host.Take();
  }
  // Setting the value does not correct or send anything by itself; that happens in OnEditCommit,
  // as when a user finishes typing.
  void Type(int id, float value) {
    page->Edit(id).SetValue(value);
    page->OnEditCommit(id);
  }
  void Click(int id) { QTest::mouseClick(&page->Button(id), Qt::LeftButton); }
  // isHidden tells whether the control itself was hidden, whatever its parents do. isVisible would
  // also be false when a window above it is not on the screen.
  bool Shown(int id) const { return !page->Control(id)->isHidden(); }
  // The inputs panel the page reaches through its host.
  test::RoleLog roles;
  test::PanelsStandIn panels{roles};
  PageHost pages{&host};
  std::unique_ptr<ZEB_InputSetDlg> page;
};

TEST_F(InputSet, TheGuardHidesEverythingUntilClickedAndComesBackOnEveryShow) {
  page->SelectInput(0);
  EXPECT_TRUE(page->GuardShown());
  EXPECT_FALSE(Shown(ZEB_InputSetDlg::IDC_EDID_GROUP));
  page->OnGuardClick();
  EXPECT_FALSE(page->GuardShown());
  EXPECT_TRUE(Shown(ZEB_InputSetDlg::IDC_EDID_GROUP));
  page->ShowPanel(false);
  page->ShowPanel(true);
  EXPECT_TRUE(page->GuardShown());
  EXPECT_FALSE(Shown(ZEB_InputSetDlg::IDC_CROP_GROUP));
}

TEST_F(InputSet, EachTypeShowsItsGroups) {
  struct Case {
    const char* what;
    int input;
    bool crop, edid, picture, link, connector;
  } cases[] = {
      {"HDMI", 0, true, true, true, false, false},
      {"DP at 3840 x 2160: no crop", 1, false, true, true, false, false},
      {"4K board input", 2, true, true, true, false, true},
      {"LINK", 4, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    Open(c.input);
    EXPECT_EQ(Shown(ZEB_InputSetDlg::IDC_CROP_GROUP), c.crop) << c.what;
    EXPECT_EQ(Shown(ZEB_InputSetDlg::IDC_EDID_GROUP), c.edid) << c.what;
    EXPECT_EQ(Shown(ZEB_InputSetDlg::IDC_PICTURE_GROUP), c.picture) << c.what;
    EXPECT_EQ(Shown(ZEB_InputSetDlg::IDC_LINK_INFO), c.link) << c.what;
    EXPECT_EQ(Shown(ZEB_InputSetDlg::IDC_HDMI20), c.connector) << c.what;
    EXPECT_FALSE(Shown(ZEB_InputSetDlg::IDC_VGA_GROUP)) << c.what;
  }
  // The loop ended on the LINK input, so 4 is what must stay in place when a position outside the
  // table is asked for.
  page->SelectInput(40);  // no such position: nothing changes
  EXPECT_EQ(page->EditedInput(), 4);
}

// The inputs panel, as the page reaches it: it keeps the connector changes it is told.
class ConnectorNotes : public CHostedPage, public InputConnectorFollower {
 public:
  ConnectorNotes() : CHostedPage(900, nullptr, QString()) {}
  void OnInputConnectorChanged(int input) override { told.push_back(input); }
  std::vector<int> told;
};

TEST_F(InputSet, AConnectorButtonTellsTheInputsPanelWhichInputChanged) {
  PageHost pages(&host);
  ConnectorNotes panel;
  pages.Register(&panel, -1, {});
  pages.Register(page.get(), -1, {});
  Open(2);  // the 4K board input, HDMI connector
  // The input starts on HDMI, so both clicks are real changes: to DP and back. That gives two
  // notices for input 2 and leaves the connector at 0.
  QTest::mouseClick(&page->Button(ZEB_InputSetDlg::IDC_DP12), Qt::LeftButton);
  QTest::mouseClick(&page->Button(ZEB_InputSetDlg::IDC_HDMI20), Qt::LeftButton);
  EXPECT_EQ(panel.told, (std::vector<int>{2, 2}));
  EXPECT_EQ(State().inputs[2].IPBOARD4KPort, 0);
  // This page host is local and is gone before the fixture's page, so the page is taken out of it
  // while both still exist.
  pages.Unregister(page.get());
}

// Values travel low byte first: 1920 is 0x0780 and goes out as 80 07, 60.00 Hz is 6000 or 0x1770
// and goes out as 70 17. Without Advance the totals are derived, VTotal 1100 and HSync 64; with it
// Reset sends 1125 and 88. Reset also switches Advance off again, so a second press would send the
// derived timing.
TEST_F(InputSet, EdidResetSendsTheDefaultTimingDerivedUnlessAdvanceIsOn) {
  Open(0);
  Click(ZEB_InputSetDlg::IDC_EDID_RESET);
  auto got = host.Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].msg, UM_BUSY);
  EXPECT_EQ(got[0].w, 1);
  EXPECT_TRUE(page->BusyTimerArmed());
  auto sent = Sent_(CMD_INPUT_EDID);
  ASSERT_EQ(sent.size(), 1u);
  // slot, port, FE, HAct 1920, VAct 1080, 60.00 Hz, gamma 2.20, HTotal 2200, HSync 64, VTotal 1100, VSync 4.
  EXPECT_EQ(sent[0].bytes, Payload({0x00, 0x00, 0xFE, 0x80, 0x07, 0x38, 0x04, 0x70, 0x17, 0xDC, 0x00, 0x98, 0x08, 0x40,
                                    0x00, 0x4C, 0x04, 0x04, 0x00}));
  test::RecordingLink::Clear();
  Click(ZEB_InputSetDlg::IDC_ADVANCE);
  ASSERT_TRUE(page->Button(ZEB_InputSetDlg::IDC_ADVANCE).IsChecked());
  Click(ZEB_InputSetDlg::IDC_EDID_RESET);
  sent = Sent_(CMD_INPUT_EDID);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[11], 0x98);  // HTotal 2200
  EXPECT_EQ(sent[0].bytes[13], 88);    // HSync 88
  EXPECT_EQ(sent[0].bytes[15], 0x65);  // VTotal 1125 = 0x465
  EXPECT_EQ(sent[0].bytes[17], 5);
  EXPECT_FALSE(page->Button(ZEB_InputSetDlg::IDC_ADVANCE).IsChecked());
}

// A width of 2560 is brought down to 2220, so 1920 is typed again before the rate. Rates are
// stored in hundredths of a hertz: the float nearest to 59.94 lies just below it, and cutting off
// instead of rounding could store 5993.
TEST_F(InputSet, TypedEdidValuesAreCorrectedAndConfirmStoresThemRounded) {
  InputRecord& in = State().inputs[0];
  in.IPBOARD_EDIDHACT[0] = 1920, in.IPBOARD_EDIDVACT[0] = 1080, in.IPBOARD_EDIDFPS[0] = 6000;
  in.IPBOARD_EDIDHTOTAL[0] = 2200, in.IPBOARD_EDIDVTOTAL[0] = 1125;
  Open(0);
  Type(ZEB_InputSetDlg::IDC_EDID_HACT, 2560);
  EXPECT_EQ(page->Edit(ZEB_InputSetDlg::IDC_EDID_HACT).GetValue(), 2220);
  Type(ZEB_InputSetDlg::IDC_EDID_HACT, 1920);
  Type(ZEB_InputSetDlg::IDC_EDID_FPS, 59.94f);
  Click(ZEB_InputSetDlg::IDC_EDID_CONFIRM);
  EXPECT_EQ(State().inputs[0].IPBOARD_EDIDFPS[0], 5994);
  const auto sent = Sent_(CMD_INPUT_EDID);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[7] | sent[0].bytes[8] << 8, 5994);
}

TEST_F(InputSet, CropEditsStayInsideThePicture) {
  InputRecord& in = State().inputs[0];
  in.IPBOARDCAPONOFF = 1;
  Open(0);
  // The width is set after Open, straight in the record. A crop of 1920 on a 1920 picture leaves
  // 1920 - 1920 = 0 for the position, so the typed 100 becomes 0. With 5000 the room is -3080,
  // which would turn into 62456 in 16 bits if it were not held at 0.
  in.IPBOARDCAPHACT = 1920;
  Type(ZEB_InputSetDlg::IDC_CROP_HPOS, 100);
  EXPECT_EQ(in.IPBOARDCAPHS, 0) << "no room beside a full-width crop";
  in.IPBOARDCAPHACT = 5000;  // stored from a larger signal
  Type(ZEB_InputSetDlg::IDC_CROP_HPOS, 100);
  EXPECT_EQ(in.IPBOARDCAPHS, 0) << "never wraps below 0";
  const auto sent = Sent_(CMD_INPUT_IMAGE);
  // Both edits send their command although the stored position stays 0.
  ASSERT_EQ(sent.size(), 2u);
  const auto crops = roles.Of("InputCropChanged");
  EXPECT_NE(std::find(crops.begin(), crops.end(), test::RoleCall{"InputCropChanged", 0, 0}), crops.end());
  test::RecordingLink::Clear();
  Click(ZEB_InputSetDlg::IDC_CROP_RESET);
  const auto reset = Sent_(CMD_INPUT_IMAGE);
  ASSERT_EQ(reset.size(), 1u);
  // The first 23 bytes are 0 except the mode in byte 2; the position and size in bytes 3 to 10 and
  // the on flag in byte 22 stay 0 too. The bytes from 23 on carry the filler 0x55.
  std::vector<std::uint8_t> expected(32, 0x55);
  std::fill(expected.begin(), expected.begin() + 23, 0);
  expected[2] = 1;
  EXPECT_EQ(reset[0].bytes, expected) << "the crop Reset carries the mode, not the values";
}

// Whatever crop the machine reported, switching the crop on sends the crop the
// edits show: a crop never reported (0 x 0) is the whole picture, a size below
// the edits' least is raised to it, a crop reaching past the picture is moved in.
TEST_F(InputSet, CropOnSendsTheCropTheEditsShow) {
  struct Case {
    const char* what;
    int x, y, w, h;       // reported crop, on a 1920 x 1080 reference
    int sx, sy, sw, sh;   // shown and sent
  } cases[] = {
      {"never reported", 0, 0, 0, 0, 0, 0, 1920, 1080},
      {"a crop of its own", 100, 50, 800, 600, 100, 50, 800, 600},
      {"smaller than the edits take", 10, 20, 30, 40, 10, 20, 64, 64},
      {"too small at the right edge", 1900, 1070, 10, 5, 1856, 1016, 64, 64},
      {"only the height missing", 8, 0, 1000, 0, 8, 0, 1000, 1080},
  };
  using D = ZEB_InputSetDlg;
  // The size is settled first and the position after it. For the crop at the right edge 10 x 5
  // grows to 64 x 64, and 1900, 1070 then moves back to 1920 - 64 = 1856 and 1080 - 64 = 1016.
  // Settled the other way round, the grown crop would reach past the picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputRecord& in = State().inputs[0];
    in.IPBOARDCAPHS = std::uint16_t(c.x), in.IPBOARDCAPVS = std::uint16_t(c.y);
    in.IPBOARDCAPHACT = std::uint16_t(c.w), in.IPBOARDCAPVACT = std::uint16_t(c.h);
    in.IPBOARDCAPHACTORG = 1920, in.IPBOARDCAPVACTORG = 1080, in.IPBOARDCAPONOFF = 0;
    Open(0);
    EXPECT_EQ(page->Edit(D::IDC_CROP_HPOS).text(), QString::number(c.sx));
    EXPECT_EQ(page->Edit(D::IDC_CROP_VPOS).text(), QString::number(c.sy));
    EXPECT_EQ(page->Edit(D::IDC_CROP_HACT).text(), QString::number(c.sw));
    EXPECT_EQ(page->Edit(D::IDC_CROP_VACT).text(), QString::number(c.sh));
    // The click flips the button, so it is set to off first to make sure that the click turns the
    // crop on.
    page->Button(D::IDC_CROP_ONOFF).SetChecked(0);
    Click(D::IDC_CROP_ONOFF);
    const auto sent = Sent_(CMD_INPUT_IMAGE);
    ASSERT_EQ(sent.size(), 1u);
    const auto& b = sent[0].bytes;
    EXPECT_EQ(b[3] | b[4] << 8, c.sx);
    EXPECT_EQ(b[5] | b[6] << 8, c.sy);
    EXPECT_EQ(b[7] | b[8] << 8, c.sw);
    EXPECT_EQ(b[9] | b[10] << 8, c.sh);
    EXPECT_EQ(b[22], 1) << "crop on";
  }
}

TEST_F(InputSet, SwitchingWindowCOffParksItAndSendsAllFourWindows) {
  OpenWindow(2, 2);
  ASSERT_EQ(page->EditedWindow(), 2);
  page->Button(ZEB_InputSetDlg::IDC_CROP_ONOFF).SetChecked(1);
  Click(ZEB_InputSetDlg::IDC_CROP_ONOFF);  // now off
  const auto sent = Sent_(CMD_INPUT_PRECROP);
  ASSERT_EQ(sent.size(), 4u);
  // Switching one window sends the whole set, in order and numbered from 1. The window switched
  // off is not left out: it is parked as 256 x 256 in the top right corner, at 3840 - 256 = 3584
  // or 0x0E00.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(sent[size_t(w)].bytes[1], w + 1);
  // slot 2, window 3, HPos 3584, VPos 0, 256 x 256, reference 3840 x 2160.
  EXPECT_EQ(sent[2].bytes, Payload({0x02, 0x03, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x0F, 0x70, 0x08}));
  test::RecordingLink::Clear();
  Click(ZEB_InputSetDlg::IDC_CROP_ONOFF);  // on again: nothing sent
  EXPECT_TRUE(Sent_(CMD_INPUT_PRECROP).empty());
}

// Window A starts at 0 and window B at 1800. The typed 2000 is cut to 1920, which still reaches
// 120 pixels into B, so the stored 1000 comes back into the edit and nothing is sent. The height
// of 1200 is cut to 1080, the value already stored, and that edit does send the four windows.
TEST_F(InputSet, TypedWindowSizesAreCutAndOverlapsRefused) {
  InputRecord& in = State().inputs[2];
  in.preCrop[0] = {2, 3, 0, 0, 1000, 1080, 3840, 2160};
  in.preCrop[1] = {2, 4, 1800, 0, 1920, 1080, 3840, 2160};
  OpenWindow(2, 0);
  Type(ZEB_InputSetDlg::IDC_CROP_HACT, 2000);  // cut to 1920, which reaches into window B
  EXPECT_EQ(in.preCrop[0].IPBOARD4KHACT, 1000) << "an overlap is refused: the stored value stays";
  EXPECT_EQ(page->Edit(ZEB_InputSetDlg::IDC_CROP_HACT).GetValue(), 1000);
  EXPECT_TRUE(Sent_(CMD_INPUT_PRECROP).empty());
  Type(ZEB_InputSetDlg::IDC_CROP_VACT, 1200);
  EXPECT_EQ(in.preCrop[0].IPBOARD4KVACT, 1080) << "at most 1080";
  EXPECT_EQ(Sent_(CMD_INPUT_PRECROP).size(), 4u);
}

TEST_F(InputSet, FourStripsSplitTheWholePicture) {
  OpenWindow(2, 2);
  ASSERT_TRUE(page->SplitEnabled(1));
  const Rect box = page->SplitBox(1);
  ASSERT_FALSE(box.IsEmpty()) << page->width() << " x " << page->height();
  // The split boxes are drawn on the page and are no buttons, so the click goes to the page
  // itself, one pixel inside the box.
  QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(box.left + 1, box.top + 1));
  const auto sent = Sent_(CMD_INPUT_PRECROP);
  ASSERT_GE(sent.size(), 4u);
  // Each strip is 3840 / 4 = 960 wide, so they start at 0, 960, 1920 and 2880. They take the full
  // height of 2160, more than the 1080 a typed height is held to.
  for (int w = 0; w < 4; ++w) {
    const auto& b = sent[size_t(w)].bytes;
    EXPECT_EQ(b[2] | b[3] << 8, 960 * w) << w;
    EXPECT_EQ(b[4] | b[5] << 8, 0) << w;
    EXPECT_EQ(b[6] | b[7] << 8, 960) << w;
    EXPECT_EQ(b[8] | b[9] << 8, 2160) << w;
  }
}

TEST_F(InputSet, LinkOkSendsToEveryLinkedMachine) {
  // The second machine has one usable input, HDMI at position 0, and the rest are marked empty
  // with 255. It is filled in completely before push_back, which stores a copy.
  MachineRecord other;
  std::strcpy(other.ipText, "127.0.0.31");
  for (InputRecord& in : other.state.inputs) in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
  other.state.inputs[0].IPBOARDSLOT = 0, other.state.inputs[0].IPBOARDINDEX = 0, other.state.inputs[0].IPBOARDTYPE = 3;
  other.state.inputs[0].IPBOARDCAPHACTSTD = 1920, other.state.inputs[0].IPBOARDCAPVACTSTD = 1080;
  GetSystemContext().machines.push_back(other);
  LinkTable& t = *GetSystemContext().GetCurrentLinkTable();
  t.linkOn[0] = 31;
  t.linkOn[1] = 31;
  page->FillLinkSourceLists();
  EXPECT_EQ(page->LinkList(0).GetItemData(0), 0u);
  Open(4);
  page->OnOpenLinkLists();
  page->LinkList(0).SetCurSel(0);
  page->OnLinkOk(0);
  const auto sent = Sent_(CMD_LINK_INPUT);
  ASSERT_EQ(sent.size(), 2u) << "links 0 and 1 lead to the same machine: it hears twice";
  for (const auto& s : sent) {
    EXPECT_EQ(s.target, "127.0.0.31");
    // The last byte, 0x1F, is 31 again: the machine whose input was picked from the list. The same
    // number is kept in the link table once OK is pressed.
    EXPECT_EQ(s.bytes, Payload({0x00, 0x00, 0x00, 0x00, 0x1F}));
  }
  EXPECT_EQ(t.linkMachineOctet[0], 31);
}

}  // namespace
