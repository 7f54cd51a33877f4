// The Destination page and the status strip as a user sees them, written to
// <build>/gallery/: the current card amber, online and offline outlines, the
// group view with its ticks, and the strip's lamps.
#include "core/files/project_paths.h"
#include "machines/destination_dlg.h"
#include "machines_fixture.h"
#include "mainwindow/status_strip.h"
#include "tests/ui/gallery.h"
#include "ui/gdip_button.h"
#include "ui/image_utils.h"

#include <QPainter>
#include <algorithm>
#include <array>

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

// Two pictures of one size alike to within a step of rounding in every channel.
bool Alike(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2)
        return false;
    }
  return true;
}

// Which picture a lamp of a rendered strip shows: the number of its artwork
// (drawn over the strip's ground), 0 for the bare ground, -1 for anything else.
int LampPicture(const QImage& strip, const zeb::Rect& lamp) {
  const QImage shown = strip.copy(lamp.ToQRect()).convertToFormat(QImage::Format_RGB32);
  QImage expected(shown.size(), QImage::Format_RGB32);
  expected.fill(Rgb(0x484848));
  if (Alike(shown, expected)) return 0;
  for (unsigned id : {289u, 290u, 291u, 292u, 293u, 294u}) {
    ImageHolder art;
    if (!LoadImageFromResource(id, "PNG", &art) || !art.image) continue;
    expected.fill(Rgb(0x484848));
    QPainter p(&expected);
    p.drawImage(expected.rect(), *art.image);
    p.end();
    if (Alike(shown, expected)) return int(id);
  }
  return -1;
}

// The lamps as the user sees them: the machine's lamp blinks between its two
// online pictures, the panel lamp glows green only with all three links up,
// the hardware lamp shows its warning only on a fault, and the USB keyboard
// lamp shows only while the keyboard is open.
TEST_F(MachinesTest, StatusStripLamps) {
  CurrentProjectPath = "/x/Project/Concert Hall Main Stage Show/Concert Hall Main Stage Show.Prj";
  ZEB_MStateDlg strip;
  strip.resize(1000, 31);
  auto shown = [&](const QImage& img) {
    std::array<int, 4> lamps{};
    for (std::size_t i = 0; i < 4; ++i) lamps[i] = LampPicture(img, strip.CurrentGeometry().lamps[i]);
    return lamps;
  };
  strip.SetMachineLamp(true);
  strip.SetPanelLinkState(1);  // OLED 1 up, the others down
  strip.SetHardwareLamp(false);
  strip.SetUsbKeyboardLamp(true);
  const auto first = shown(gallery::Render(&strip, "status_strip_faults"));
  const auto second = shown(gallery::Render(&strip, "status_strip_faults_blink"));
  EXPECT_EQ((std::array{first[1], first[2], first[3]}), (std::array{290, 294, 291}));
  EXPECT_EQ(std::minmax(first[0], second[0]), std::minmax(292, 293)) << "the two online pictures in turn";
  EXPECT_EQ((std::array{second[1], second[2], second[3]}), (std::array{290, 294, 291}));

  strip.SetPanelLinkState(3);
  strip.SetPanelLinkState(5);
  strip.SetHardwareLamp(true);
  strip.SetMachineLamp(false);
  strip.SetUsbKeyboardLamp(false);
  strip.resize(420, 31);
  EXPECT_EQ(shown(gallery::Render(&strip, "status_strip_narrow_offline")), (std::array{289, 291, 0, 0}));
  CurrentProjectPath.clear();
}

}  // namespace
