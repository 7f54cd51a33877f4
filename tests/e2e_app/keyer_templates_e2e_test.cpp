// Key settings kept as templates, end to end, with the program started as a
// user starts it (the colour keyer page is made on its first use): the main
// window in this process on the real X server, the real link and a zeb-sim
// process; clicks go through the X pointer. Expected bytes follow the key
// command's layout (P0 keyer 1 on, P1..P6 its bounds, P7..P12 keyer 2's, P13
// keyer 2 on, P30 the record position, 0x55 elsewhere), written out here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "layers/color_keyer_dlg.h"
#include "layers/layer_temp_cell.h"
#include "layers/layer_temp_dlg.h"
#include "layers/layer_template_files.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/sim_runner.h"

namespace {

using zeb::layout::Win;
using zeb::test::Pump;
using zeb::test::SimMachine;
using Logged = zeb::test::LoggedCommand;

const std::string kIp = "127.0.0.16";
const QString kMac = QStringLiteral("020000000016");

class KeyerTemplatesE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:16", 4, 2}}; }
  bool MakePagesLate() const override { return true; }
  void PrepareSim() override {
    ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
    ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 1 1920 0 1920 1080"));
  }
};

// A key template loaded on the template page before the colour keyer page was
// ever opened keys the layer selected on the LAYER page: the keyer page is
// made by the load, stays hidden, and the machine gets the template's keyers
// for that layer.
TEST_F(KeyerTemplatesE2E, ALoadedKeyTemplateKeysTheSelectedLayerBeforeTheKeyerPageWasOpened) {
  Open();
  if (HasFatalFailure()) return;
  // Template 1 of this machine: keyer 1 on, R 0x11..0x22, G 0x33..0x44, B 0x66..0x77; keyer 2 off,
  // R 0x01..0x02, G 0x03..0x04, B 0x05..0x06. Read at the end of the next start's inquiry.
  LayerTempCell keyers;
  keyers.SetTileStyle(LayerTempCell::TILE_STYLE_KEYER);
  keyers.SetLayerRect({0, 0, 10, 10});
  keyers.SetKeyer1On(true);
  keyers.SetKeyer1Range(0x663311, 0x774422);
  keyers.SetKeyer2On(false);
  keyers.SetKeyer2Range(0x050301, 0x060402);
  keyers.SetBankOption(1);
  const QString file = zeb::layers::TemplateFilePath(TEMPLATE_COLOR_KEY, kMac);
  ASSERT_FALSE(file.isEmpty());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
  zeb::layers::WriteTemplate(file, TEMPLATE_COLOR_KEY, 0, keyers);
  Close();
  Open();
  if (HasFatalFailure()) return;

  // Layer key 53 opens layer 0 in record 0 and selects it.
  ShowPage(PAGE_LAYER);
  std::size_t mark = Commands().size();
  ASSERT_TRUE(zeb::test::TapKey(*sim, 53));
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& x) { return x.code == 7 && x.p[30] == 0; }));
  ASSERT_EQ(main->LayoutWindow(Win::ColorKeyer), nullptr) << "made before its first use";

  ShowPage(PAGE_LAYER_TEMPLATE);
  auto* page = dynamic_cast<ZEB_LayerTempDlg*>(main->LayoutWindow(Win::LayerTemplate));
  ASSERT_NE(page, nullptr);
  Click(&page->KindTab(TEMPLATE_COLOR_KEY));
  ASSERT_EQ(page->ShownKind(), TEMPLATE_COLOR_KEY);
  ASSERT_FALSE(page->Tile(TEMPLATE_COLOR_KEY, 0).IsEmpty());
  const zeb::Rect tile = page->TileOnPage(0);
  Click(page, QPoint(tile.left + 30, tile.top + 30));
  ASSERT_EQ(page->SelectedIndex(), 0);
  mark = Commands().size();
  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_LOAD));
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& x) { return x.code == 33; }, &sent));
  std::vector<int> want(32, 0x55);
  const int head[14] = {0x01, 0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00};
  std::copy(head, head + 14, want.begin());
  want[30] = 0x00;
  EXPECT_EQ(sent.p, want);
  ASSERT_TRUE(Pump([&] { return !main->BusyWindow().isVisible(); }, 5000));
  auto* keyerPage = dynamic_cast<ZEB_ColorKeyerDlg*>(main->LayoutWindow(Win::ColorKeyer));
  ASSERT_NE(keyerPage, nullptr) << "the load made the colour keyer page";
  EXPECT_FALSE(keyerPage->isVisible());
  EXPECT_TRUE(page->isVisible());
}

}  // namespace
