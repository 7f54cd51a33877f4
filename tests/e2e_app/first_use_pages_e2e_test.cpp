// Pages nothing shows at start are made when the user first opens them: the
// program, started as it starts itself (the window shows before its hidden
// pages), holds no such page once the start-up is over; opened later with the
// real pointer, the page shows what the machine reported before it existed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "layers/color_keyer_dlg.h"
#include "layers/layer_temp_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"

namespace {

using zeb::layout::Win;
using zeb::test::Pump;
using zeb::test::SimMachine;

const QString kMac = QStringLiteral("020000000009");

class FirstUsePagesE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{"127.0.0.9", 8, "02:00:00:00:00:09", 4, 2, false}}; }
  bool MakePagesLate() const override { return true; }
};

TEST_F(FirstUsePagesE2E, APageOpenedAfterTheInquiryShowsWhatTheMachineReportedBefore) {
  Open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(main->LayoutWindow(Win::LayerTemplate), nullptr) << "made before its first use";
  EXPECT_EQ(main->LayoutWindow(Win::InputSetting), nullptr) << "made before its first use";
  EXPECT_NE(main->LayoutWindow(Win::Misc), nullptr) << "the start-up's own pages are made";

  // A template of this machine in the program's project, read at the end of the next start's inquiry.
  const QString file = QFileInfo(GetProjectFilePath()).path() + "/" + kMac + "/LayerTemplate.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[LAYERTEMPID0]\r\nLAYERTEMPMAINAUXOPT=1\r\nLAYERTEMPOPNUM=1\r\nLAYERTEMPREMARKS=Kept\r\n"
          "LAYERTEMPOPHPOS0=0\r\nLAYERTEMPOPVPOS0=0\r\nLAYERTEMPOPHACT0=1920\r\nLAYERTEMPOPVACT0=1080\r\n"
          "LAYERTEMPHPOS=10\r\nLAYERTEMPVPOS=20\r\nLAYERTEMPHACT=300\r\nLAYERTEMPVACT=200\r\n");
  f.close();

  Close();
  Open();
  if (HasFatalFailure()) return;
  ASSERT_EQ(main->LayoutWindow(Win::LayerTemplate), nullptr);
  ShowPage(PAGE_LAYER_TEMPLATE);
  auto* page = static_cast<ZEB_LayerTempDlg*>(main->LayoutWindow(Win::LayerTemplate));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 0).GetName(), "Kept");
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 0).GetLayerRect(), (zeb::Rect{10, 20, 310, 220}));
  EXPECT_TRUE(page->Tile(TEMPLATE_POSITION, 1).IsEmpty());
  const QRect pageArea = page->geometry();

  // An input tile chosen on the LAYER page before the Input Setting page exists
  // is the input that page edits when it is first opened, in the page area.
  ShowPage(PAGE_LAYER);
  auto* panel = static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(Win::InputsPanel));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Pump([&] { return panel->isVisible() && panel->Tile(2) != nullptr; }, 10000));
  zeb::Rect tile = panel->Tile(2)->GetCellRect();
  tile.Offset(0, -panel->ScrollY());
  Click(panel, QPoint(tile.left + 10, tile.top + 10));
  EXPECT_EQ(main->LayoutWindow(Win::InputSetting), nullptr) << "a tile chosen makes no page";
  ShowPage(PAGE_INPUT_SETTING);
  auto* inputs = static_cast<ZEB_InputSetDlg*>(main->LayoutWindow(Win::InputSetting));
  ASSERT_NE(inputs, nullptr);
  EXPECT_TRUE(inputs->isVisible());
  EXPECT_EQ(inputs->geometry(), pageArea);
  EXPECT_EQ(inputs->EditedInput(), 2);

  // A layer selected before the colour keyer page exists is the one whose keyer it shows when first opened.
  CSystemContext& c = GetSystemContext();
  const int layer = 3;
  const int keyer = c.GetCurrentState()->mainBlocks[c.GetMainPreviewBlock()].layers[layer].VSKEY;
  ASSERT_LE(keyer, 15);
  zeb::SendMessage(main.get(), UM_SELECT_LAYER, layer, ROUTE_SIDE);
  EXPECT_EQ(main->LayoutWindow(Win::ColorKeyer), nullptr) << "a layer selected makes no page";
  ShowPage(PAGE_COLOR_KEYER);
  auto* keyerPage = static_cast<ZEB_ColorKeyerDlg*>(main->LayoutWindow(Win::ColorKeyer));
  ASSERT_NE(keyerPage, nullptr);
  EXPECT_TRUE(keyerPage->isVisible());
  EXPECT_EQ(keyerPage->SelectedLayer(), keyer);
}

}  // namespace
