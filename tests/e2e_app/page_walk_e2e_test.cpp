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
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "canvas/cell.h"
#include "canvas/input_src_cell.h"
#include "canvas/picture_ctrl.h"
#include "canvas/sdl_glue.h"
#include "canvas/sdl_view.h"
#include "core/system_context.h"
#include "devices/device_set_dlg.h"
#include "devices/media_server_dlg.h"
#include "inputs/input_src_dlg.h"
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
  SelectOutputOnPage(0);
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

// The AUX page as a user meets it: the program's own application settings
// (live views are native windows, their siblings stay alien), the hidden pages
// made after the window shows, the machine's previews streaming.
class AuxPanelsE2E : public PageWalkE2E {
 protected:
  bool MakePagesLate() const override { return true; }
  void SetUp() override {
    if (!zeb::test::EnsureXProgramApp()) GTEST_SKIP() << "needs an X display";
    zeb::InstallPreviewSdl();
    PageWalkE2E::SetUp();
  }
  void TearDown() override {
    GetSystemContext().StopAllPreviews();
    PageWalkE2E::TearDown();
  }
};

// What the X server shows over `w`, against `w`'s own rendering and the
// rendering of what would show there in its place: of the pixels where the two
// differ, the share the screen shows as `w` draws them.
double ShownShare(QWidget& w, const QImage& instead) {
  const QRect r(w.mapToGlobal(QPoint(0, 0)), w.size());
  const QImage screen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  const QImage own = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage other = instead.convertToFormat(QImage::Format_RGB32);
  const int width = std::min({screen.width(), own.width(), other.width()});
  const int height = std::min({screen.height(), own.height(), other.height()});
  int differ = 0, shown = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (own.pixel(x, y) == other.pixel(x, y)) continue;
      ++differ;
      shown += screen.pixel(x, y) == own.pixel(x, y);
    }
  return differ ? double(shown) / differ : 0.0;
}

// On the Aux Setting page, "Output Edit" puts the output parameter panel (AUX
// mode: no "Image Set") on screen in place of the layer parameter panel, and
// "Layer Edit" brings the layer panel and the inputs with their live views
// back: on every switch, from a fresh start and after visits to other pages,
// the screen shows the panel the page asks for.
TEST_F(AuxPanelsE2E, OutputAndLayerEditShowTheirPanelsOnScreen) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_AUX_SETTING);
  auto& aux = dynamic_cast<ZEB_AuxSetDlg&>(*main->Host().PageWindow(PAGE_AUX_SETTING));
  ZEB_OutputInfoDlg& outputs = main->OutputInfo();
  ZEB_LayerInfoDlg& layers = main->LayerInfo();
  ZEB_InputSrcDlg& inputs = main->InputsPanel();
  ASSERT_EQ(aux.GetEditMode(), ZEB_AuxSetDlg::kLayerEdit);
  InputSrcCell* tile = inputs.Tile(0);
  ASSERT_TRUE(tile && tile->GetPreview()->Host());
  ASSERT_TRUE(Pump([&] { return tile->GetPreview()->View().FramesPresented() >= 10; }, 20000)) << "no live view plays";

  // Output `k` of the AUX block picked on the canvas.
  auto pickOutput = [&](int k) {
    CCell* box = aux.OutputBox(GetSystemContext().GetAuxPreviewBlock(), k);
    ASSERT_TRUE(box);
    const zeb::Rect r = box->GetCanvasRect();
    Click(aux.Canvas(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };

  // kPickOutput1/2 and kLayerZoom change the panel shown in place (a pick on the
  // canvas, the layer panel's zoom switch).
  enum Step { kOutputEdit, kLayerEdit, kPickOutput1, kPickOutput2, kLayerZoom, kOutputPage, kLayerPage, kProjectPage, kAuxPage };
  enum Shows { kOther, kOutputPanel, kLayerPanel };  // kLayerPanel: with the inputs and their live views
  const struct {
    Step step;
    Shows shows;
  } steps[] = {
      {kOutputEdit, kOutputPanel}, {kPickOutput2, kOutputPanel}, {kLayerEdit, kLayerPanel},    {kLayerZoom, kLayerPanel},
      {kOutputEdit, kOutputPanel}, {kLayerEdit, kLayerPanel},    {kOutputPage, kOther},        {kAuxPage, kLayerPanel},
      {kOutputEdit, kOutputPanel}, {kOutputPage, kOther},        {kAuxPage, kOutputPanel},     {kPickOutput1, kOutputPanel},
      {kLayerEdit, kLayerPanel},   {kLayerZoom, kLayerPanel},    {kLayerPage, kOther},         {kAuxPage, kLayerPanel},
      {kOutputEdit, kOutputPanel}, {kProjectPage, kOther},       {kAuxPage, kOutputPanel},     {kLayerEdit, kLayerPanel},
  };
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    const bool outputPanel = s.shows == kOutputPanel;
    QWidget& shown = outputPanel ? static_cast<QWidget&>(outputs) : layers;
    QWidget& hidden = outputPanel ? static_cast<QWidget&>(layers) : outputs;
    // A change in place: what the panel showed before is what must go.
    const bool inPlace = s.step == kPickOutput1 || s.step == kPickOutput2 || s.step == kLayerZoom;
    const QImage before = shown.grab().toImage();
    switch (s.step) {
      case kOutputEdit: Click(aux.ModeButton(ZEB_AuxSetDlg::kOutputEdit)); break;
      case kLayerEdit: Click(aux.ModeButton(ZEB_AuxSetDlg::kLayerEdit)); break;
      case kPickOutput1: pickOutput(0); break;
      case kPickOutput2: pickOutput(1); break;
      case kLayerZoom: Click(&layers.ZoomButton()); break;
      case kOutputPage: ShowPage(PAGE_OUTPUT); break;
      case kLayerPage: ShowPage(PAGE_LAYER); break;
      case kProjectPage: ShowPage(PAGE_PROJECT); break;
      case kAuxPage: ShowPage(PAGE_AUX_SETTING); break;
    }
    if (HasFatalFailure() || s.shows == kOther) continue;
    ASSERT_TRUE(Pump([&] { return shown.isVisible() && !hidden.isVisible(); }, 5000));
    if (outputPanel) {
      EXPECT_FALSE(outputs.Button(ZEB_OutputInfoDlg::IDC_ALL).isVisible()) << "Image Set shows in AUX mode";
    }
    if (inPlace) {
      ASSERT_TRUE(Pump([&] { return shown.grab().toImage() != before; }, 5000)) << "the click left the panel as it was";
    }
    const QImage other = inPlace ? before : hidden.grab().toImage();
    Pump([&] { return ShownShare(shown, other) >= 0.95; }, 5000);
    EXPECT_GE(ShownShare(shown, other), 0.95) << (outputPanel ? "output" : "layer") << " panel not on screen";
    if (!outputPanel) {
      // The inputs are back, tile 1's live view moving on screen.
      ASSERT_TRUE(inputs.isVisible());
      const QRect view(tile->GetPreview()->Host()->mapToGlobal(QPoint(0, 0)), tile->GetPreview()->Host()->size());
      auto grab = [&] { return QGuiApplication::primaryScreen()->grabWindow(0, view.x(), view.y(), view.width(), view.height()).toImage(); };
      const QImage first = grab();
      EXPECT_TRUE(Pump([&] { return grab() != first; }, 5000)) << "tile 1's live view stands still on screen";
    }
  }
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
