// The Destination page and the status strip as a user sees them, written to
// <build>/gallery/: the current card amber, online and offline outlines, the
// group view with its ticks, and the strip's lamps.
#include "core/files/project_paths.h"
#include "machines/destination_dlg.h"
#include "machines_fixture.h"
#include "mainwindow/status_strip.h"
#include "tests/ui/gallery.h"
#include "ui/gdip_button.h"

using machines_test::MachinesTest;

namespace {

QRgb Rgb(zeb::ColorRef c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TEST_F(MachinesTest, DestinationPageCardsAndGroupView) {
  AddMachine("127.0.0.3", 1, {0x02, 0, 0, 0, 0, 0x03}, "127.0.0.103", true, true, "K8-Hall");
  AddMachine("127.0.0.4", 2, {0x02, 0, 0, 0, 0, 0x04}, "127.0.0.104", false, true, "K6-Stage");
  AddMachine("127.0.0.5", 3, {0x02, 0, 0, 0, 0, 0x05}, "", false, false, "K8-Foyer");
  ZEB_DestinationDlg page;
  page.resize(1208, 840);
  page.EnableGroupButtons();
  QImage img = gallery::Render(&page, "destination_cards");
  const zeb::Rect a = ZEB_DestinationDlg::PageArea(1208, 840);
  const zeb::Rect c0 = ZEB_DestinationDlg::CardRect(a, 0), c1 = ZEB_DestinationDlg::CardRect(a, 1),
                  c2 = ZEB_DestinationDlg::CardRect(a, 2);
  const int mid = c0.top + 65;
  EXPECT_EQ(img.pixel(c0.left + 100, c0.bottom - 8), Rgb(0x4080C0));  // current: amber
  EXPECT_EQ(img.pixel(c1.left + 100, c1.bottom - 8), Rgb(0x404040));  // other: dark grey
  EXPECT_EQ(img.pixel(c1.left, mid), Rgb(0x00FF00));                 // online: green outline
  EXPECT_EQ(img.pixel(c2.left, mid), Rgb(0x0000FF));                 // offline: red outline
  EXPECT_EQ(img.pixel(c2.left + 1, mid), Rgb(0x0000FF));             // 3 px wide
  EXPECT_NE(img.pixel(c1.left + 1, mid), Rgb(0x00FF00));             // 2 px: not as far in

  GetSystemContext().groupMembers[1][0] = 3;
  page.OnGroupCommand(1537);
  page.OnLButtonDown({c1.right - 12, c1.top + 14});
  const QImage group = gallery::Render(&page, "destination_group_view");
  // The group view marks each card in its top-right corner: a tick for the
  // group's member (the machine whose IP ends in .3) and for the card just clicked, an
  // empty box for the others; the normal view has no marks.
  auto tickPixels = [](const QImage& img, const zeb::Rect& card) {
    int n = 0;
    for (int y = card.top + 2; y < card.top + 26; ++y)
      for (int x = card.right - 24; x < card.right; ++x) {
        const QRgb p = img.pixel(x, y);
        if (qRed(p) > 200 && qGreen(p) > 100 && qGreen(p) < 200 && qBlue(p) < 80) ++n;
      }
    return n;
  };
  EXPECT_GT(tickPixels(group, c0), 20) << "the member is ticked";
  EXPECT_GT(tickPixels(group, c1), 20) << "the clicked card is ticked";
  EXPECT_EQ(tickPixels(group, c2), 0) << "a card outside the group stays unticked";
  EXPECT_EQ(tickPixels(img, c1), 0) << "the normal view shows no marks";
}

TEST_F(MachinesTest, StatusStripLamps) {
  CurrentProjectPath = "/x/Project/Concert Hall Main Stage Show/Concert Hall Main Stage Show.Prj";
  ZEB_MStateDlg strip;
  strip.resize(1000, 31);
  strip.SetMachineLamp(true);
  strip.SetPanelLinkState(1);
  strip.SetHardwareLamp(false);
  strip.SetUsbKeyboardLamp(true);
  gallery::Shoot(&strip, "status_strip_faults");
  strip.SetPanelLinkState(3);
  strip.SetPanelLinkState(5);
  strip.SetHardwareLamp(true);
  strip.SetMachineLamp(false);
  strip.resize(420, 31);
  gallery::Shoot(&strip, "status_strip_narrow_offline");
  CurrentProjectPath.clear();
}

}  // namespace
