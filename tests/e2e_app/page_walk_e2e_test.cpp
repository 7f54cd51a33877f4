// The pages of outputs, effects, presets and external devices as a user walks
// them: the main window in this process on the real X server, modal as the
// program runs it, with no window manager (nothing is activated for the
// program), the real link and a
// zeb-sim process; every click, drag and key goes through the X pointer and
// keyboard. Each case here is something a user met that did not work.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <map>
#include <string>
#include <vector>

#include "core/system_context.h"
#include "devices/device_set_dlg.h"
#include "devices/media_server_dlg.h"
#include "layerpages/aux_set_dlg.h"
#include "layers/layer_info_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/blending_dlg.h"
#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"
#include "presets/presets_dlg.h"
#include "presets/rename_dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/x_pointer.h"
#include "ui/drop_button.h"
#include "ui/page_host.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.14";

class PageWalkE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:14", 4, 4}}; }
  bool RunsModal() const override { return true; }

  ZEB_OutputDlg& OutputPage() { return *dynamic_cast<ZEB_OutputDlg*>(main->Host().PageWindow(PAGE_OUTPUT)); }
  // Output 0 picked on the current machine's card, so the panel shows it.
  void PickOutput0() {
    ShowPage(PAGE_OUTPUT);
    ZEB_OutputDlg& page = OutputPage();
    const zeb::Rect b = ZEB_OutputDlg::BoxRect(ZEB_OutputDlg::CardRect({0, 0, page.width(), page.height()}, 0), 0);
    Click(&page, QPoint(b.left + 15, b.top + 15));
    ASSERT_TRUE(Pump([&] { return main->OutputInfo().Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled(); }, 10000));
  }
  // Entry `index` of an open drop list, clicked where it shows.
  void ClickEntry(CDropButton& drop, int index) {
    CDropList* list = drop.GetDropList();
    ASSERT_TRUE(list && Pump([&] { return list->isVisible(); }, 5000));
    Settle(200);
    ASSERT_TRUE(list->item(index));
    Click(list->viewport(), list->visualItemRect(list->item(index)).center());
  }
  // The MISC page's tab `tab` clicked; its embedded page comes up.
  MBaseDialog& OpenMiscTab(int tab) {
    ShowPage(PAGE_MISC);
    ZEB_MiscDlg& misc = main->Misc();
    Click(&misc.Tab(tab));
    MBaseDialog* page = misc.EmbeddedPage(tab);
    EXPECT_TRUE(page && Pump([&] { return page->isVisible(); }, 5000));
    Settle(300);
    return *page;
  }
};

// Pixels of a row of a list that stand out from the row's own background:
// the row's text as the user sees it.
int ReadablePixels(const QImage& row) {
  std::map<QRgb, int> count;
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) ++count[row.pixel(x, y)];
  QRgb back = 0;
  int most = 0;
  for (const auto& [c, n] : count)
    if (n > most) back = c, most = n;
  int readable = 0;
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) {
      const QRgb c = row.pixel(x, y);
      readable += std::abs(qGray(c) - qGray(back)) > 90;
    }
  return readable;
}

// The gamma list of the blending popup takes the pointer: the entry clicked is
// the edge's gamma and the list closes. A list left open when the popup is
// closed by its close control goes with it.
TEST_F(PageWalkE2E, BlendingGammaListTakesThePointerAndClosesWithThePopup) {
  Open();
  if (HasFatalFailure()) return;
  PickOutput0();
  if (HasFatalFailure()) return;
  ZEB_OutputInfoDlg& panel = main->OutputInfo();
  Click(&panel.Button(ZEB_OutputInfoDlg::IDC_EDGE_BLENDING));
  ZEB_BlendingDlg& blend = panel.Blending();
  ASSERT_TRUE(Pump([&] { return blend.isVisible(); }, 5000));
  Settle(300);
  Click(&blend.Button(ZEB_BlendingDlg::IDC_ENABLE));
  ASSERT_EQ(blend.Copy().edges[0].edgeOn, 1);

  Click(&blend.Gamma());
  ClickEntry(blend.Gamma(), 3);
  EXPECT_TRUE(Pump([&] { return blend.Copy().edges[0].edgeGamma == 13; }, 5000));
  EXPECT_TRUE(Pump([&] { return !blend.Gamma().Popup()->isVisible(); }, 5000));
  EXPECT_EQ(blend.Gamma().text(), QStringLiteral("1.3"));

  // Open again and close the popup by its close control: the list goes too.
  Click(&blend.Gamma());
  ASSERT_TRUE(Pump([&] { return blend.Gamma().Popup()->isVisible(); }, 5000));
  ASSERT_TRUE(blend.CloseButton());
  Click(blend.CloseButton());
  ASSERT_TRUE(Pump([&] { return !blend.isVisible(); }, 5000));
  EXPECT_TRUE(Pump([&] { return !blend.Gamma().Popup()->isVisible(); }, 5000));
  // The page behind takes clicks again.
  Click(&main->PageButton(PAGE_DESTINATION));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_DESTINATION; }, 10000));
}

// On the Aux Setting page, "Output Edit" puts the output parameter panel (AUX
// mode: no "Image Set") in place of the layer parameter panel; "Layer Edit"
// brings the layer panel back.
TEST_F(PageWalkE2E, AuxOutputEditShowsTheOutputPanel) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_AUX_SETTING);
  auto& aux = dynamic_cast<ZEB_AuxSetDlg&>(*main->Host().PageWindow(PAGE_AUX_SETTING));
  ZEB_OutputInfoDlg& outputs = main->OutputInfo();
  ZEB_LayerInfoDlg& layers = main->LayerInfo();
  ASSERT_TRUE(aux.ModeButton(ZEB_AuxSetDlg::kOutputEdit));
  Click(aux.ModeButton(ZEB_AuxSetDlg::kOutputEdit));
  EXPECT_TRUE(Pump([&] { return outputs.isVisible() && !layers.isVisible(); }, 5000))
      << "output panel " << outputs.isVisible() << ", layer panel " << layers.isVisible();
  EXPECT_FALSE(outputs.Button(ZEB_OutputInfoDlg::IDC_ALL).isVisible()) << "Image Set shows in AUX mode";
  Click(aux.ModeButton(ZEB_AuxSetDlg::kLayerEdit));
  EXPECT_TRUE(Pump([&] { return !outputs.isVisible() && layers.isVisible(); }, 5000));
}

// "Rename Preset" opens the rename dialog with its title "Rename WorkSpace"
// centred in the title bar; its close control closes it and the page takes
// clicks again.
TEST_F(PageWalkE2E, RenameDialogTitleIsCentredAndTheDialogCloses) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_PRESETS);
  auto& page = dynamic_cast<ZEB_PresetsDlg&>(*main->Host().PageWindow(PAGE_PRESETS));
  ASSERT_TRUE(page.Button(IDC_PRESET_RENAME));
  Click(page.Button(IDC_PRESET_RENAME));
  ZEB_RenameDlg& rename = page.RenameDialog();
  ASSERT_TRUE(Pump([&] { return rename.isVisible(); }, 5000));
  Settle(300);
  ASSERT_EQ(rename.windowTitle(), QStringLiteral("Rename WorkSpace"));
  // The title's text: the orange pixels of the strip left of the close control.
  const QImage strip = rename.grab(QRect(0, 0, rename.width(), 32)).toImage();
  const int end = rename.CloseButton() ? rename.CloseButton()->x() - 4 : strip.width();
  int left = strip.width(), right = -1;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < end; ++x) {
      const QColor c = strip.pixelColor(x, y);
      if (c.red() > 180 && c.green() > 100 && c.green() < 200 && c.blue() < 80) left = std::min(left, x), right = std::max(right, x);
    }
  ASSERT_GE(right, left) << "no title text";
  EXPECT_NEAR((left + right) / 2, rename.width() / 2, rename.width() / 20) << "title from " << left << " to " << right;

  ASSERT_TRUE(rename.CloseButton());
  Click(rename.CloseButton());
  ASSERT_TRUE(Pump([&] { return !rename.isVisible(); }, 5000));
  Click(page.Button(IDC_PRESET_RENAME));
  EXPECT_TRUE(Pump([&] { return rename.isVisible(); }, 5000));
  Click(rename.CloseButton());
}

// The device setup dialog's type and protocol lists, opened with the pointer,
// show every entry readable (light text on the dark list), and a click on an
// entry chooses it.
TEST_F(PageWalkE2E, DeviceSetupListsShowTheirEntriesAndTakeTheChoice) {
  Open();
  if (HasFatalFailure()) return;
  auto& page = dynamic_cast<ZEB_MediaServerDlg&>(OpenMiscTab(MISC_TAB_MEDIA_SERVER));
  Click(page.Button(ZEB_MediaServerDlg::IDC_ADD_DEVICE));
  ZEB_DeviceSetDlg* setup = page.SetupDialog();
  ASSERT_TRUE(setup && Pump([&] { return setup->isVisible(); }, 5000));
  Settle(300);

  QComboBox* type = setup->TypeList();
  Click(type);
  QAbstractItemView* view = type->view();
  ASSERT_TRUE(Pump([&] { return view->isVisible(); }, 5000));
  Settle(300);
  for (int row = 0; row < 2; ++row) {
    const QRect r = view->visualRect(type->model()->index(row, 0));
    EXPECT_GT(ReadablePixels(view->viewport()->grab(r).toImage()), 20) << "entry " << row << " cannot be read";
  }
  Click(view->viewport(), view->visualRect(type->model()->index(1, 0)).center());
  ASSERT_TRUE(Pump([&] { return !view->isVisible(); }, 5000));
  EXPECT_EQ(type->currentText(), QStringLiteral("Custom"));
  EXPECT_TRUE(setup->ProtocolList()->isEnabled());

  QComboBox* protocol = setup->ProtocolList();
  Click(protocol);
  view = protocol->view();
  ASSERT_TRUE(Pump([&] { return view->isVisible(); }, 5000));
  Settle(300);
  const QRect udp = view->visualRect(protocol->model()->index(1, 0));
  EXPECT_GT(ReadablePixels(view->viewport()->grab(udp).toImage()), 20) << "UDP cannot be read";
  Click(view->viewport(), udp.center());
  ASSERT_TRUE(Pump([&] { return !view->isVisible(); }, 5000));
  EXPECT_EQ(protocol->currentText(), QStringLiteral("UDP"));

  // Closed by its close control; the page behind takes clicks again.
  ASSERT_TRUE(setup->CloseButton());
  Click(setup->CloseButton());
  ASSERT_TRUE(Pump([&] { return !setup->isVisible(); }, 5000));
  Click(page.Button(ZEB_MediaServerDlg::IDC_ADD_DEVICE));
  EXPECT_TRUE(Pump([&] { return setup->isVisible(); }, 5000));
  Click(setup->CloseButton());
}

}  // namespace
