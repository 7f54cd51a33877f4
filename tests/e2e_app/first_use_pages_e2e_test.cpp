// Pages nothing shows at start are made when the user first opens them: the
// program, started as it starts itself (the window shows before its hidden
// pages), holds no such page once the start-up is over; opened later with the
// real pointer, the page shows what the machine reported before it existed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_config_dlg.h"
#include "devices/device_ids.h"
#include "devices/device_set_dlg.h"
#include "devices/protocol/device_table.h"
#include "devices/media_server_dlg.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "layers/color_keyer_dlg.h"
#include "layers/layer_temp_dlg.h"
#include "outputs/output_info_dlg.h"
#include "transitions/effect_dlg.h"
#include "transitions/effect_model.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "ui/role_layer.h"
#include "ui/role_output.h"

namespace {

using zeb::layout::Win;
using zeb::test::Pump;
using zeb::test::SimMachine;
using zeb::test::Settle;
using namespace zeb;  // the device table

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
  // Selected as the Main page reports its selection to the pages that follow it.
  zeb::ShowSelectedLayer(&main->Host(), layer, true);
  EXPECT_EQ(main->LayoutWindow(Win::ColorKeyer), nullptr) << "a layer selected makes no page";
  ShowPage(PAGE_COLOR_KEYER);
  auto* keyerPage = static_cast<ZEB_ColorKeyerDlg*>(main->LayoutWindow(Win::ColorKeyer));
  ASSERT_NE(keyerPage, nullptr);
  EXPECT_TRUE(keyerPage->isVisible());
  EXPECT_EQ(keyerPage->SelectedLayer(), keyer);
}

// The output parameter panel is made with the OUTPUT (or AUX) page's first
// showing; an output chosen before that is the one it shows.
TEST_F(FirstUsePagesE2E, TheOutputPanelOpenedLaterShowsTheOutputChosenBefore) {
  Open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(main->LayoutWindow(Win::OutputInfo), nullptr) << "made before its first use";
  // An output other than the first that is on the wall (it has a box on the canvas).
  CSystemContext& c = GetSystemContext();
  const DisplayBlock& block = c.GetCurrentState()->mainBlocks[c.GetMainPreviewBlock()];
  int output = 1;
  while (output < DisplayBlock::kOutputs && !block.outputs[output].OUTPUTONOFF) ++output;
  ASSERT_LT(output, DisplayBlock::kOutputs) << "the machine has a second output on";
  // Picked on the Main page as the output page or the rear panel picks it.
  zeb::BusOutputs* mainOutputs = zeb::BusOutputsOf(&main->Host(), zeb::OutputBus::Main);
  ASSERT_NE(mainOutputs, nullptr);
  mainOutputs->PickOutput(output);
  EXPECT_EQ(main->LayoutWindow(Win::OutputInfo), nullptr) << "an output chosen makes no panel";
  ShowPage(PAGE_OUTPUT);
  auto* panel = static_cast<ZEB_OutputInfoDlg*>(main->LayoutWindow(Win::OutputInfo));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(main->rect().contains(panel->geometry()));
  const OutputRecord& r = block.outputs[output];
  EXPECT_EQ(panel->GetSelectedOutput(), output);
  EXPECT_EQ(panel->Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).GetValue(), float(r.OUTPUTHS));
  EXPECT_EQ(panel->Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HACT).GetValue(), float(r.OUTPUTHACT));
  EXPECT_EQ(panel->Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT).GetValue(), float(r.OUTPUTDISPHACT));
  EXPECT_TRUE(panel->Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled());
}

// The effects page is made when first opened; the effect keys' lamps follow
// the effects the machine reported before, and the page shows them.
TEST_F(FirstUsePagesE2E, TheEffectsPageOpenedLaterShowsTheEffectsWhoseLampsWereLitBefore) {
  Open();
  if (HasFatalFailure()) return;
  EXPECT_EQ(main->LayoutWindow(Win::Transition), nullptr) << "made before its first use";
  CSystemContext& c = GetSystemContext();
  const int effect = c.GetCurrentState()->effects[0].effectType;
  ASSERT_LT(effect, zeb::transitions::kEffects);
  for (int i = 0; i < zeb::transitions::kEffects; ++i)
    EXPECT_EQ(+c.keys[zeb::transitions::kEffectKeys[i]].mode, i == effect ? 4 : 0) << "effect " << i;
  ShowPage(PAGE_TRANSITION);
  auto* page = static_cast<ZEB_EffectDlg*>(main->LayoutWindow(Win::Transition));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->SelectedEffect(), effect);
  EXPECT_TRUE(page->ToolButton(ZEB_EffectDlg::IDC_ADVANCE)->isVisible()) << "the page shows the machine's effects";
  EXPECT_EQ(+c.keys[zeb::transitions::kEffectKeys[effect]].mode, 4);
}

// The media-server page's pop-ups are made when first opened, while the device
// file is opened and its devices connected at start: opened with the pointer
// after a restart, they show the devices and the file opened then.
TEST_F(FirstUsePagesE2E, TheMediaServerPopupsOpenedLaterShowTheDevicesOpenedAtStart) {
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
  Open();
  if (HasFatalFailure()) return;
  ZEB_MediaServerDlg* media = main->Misc().GetMediaServerPage();
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->SetupDialogIfMade(), nullptr) << "made before its first use";
  EXPECT_EQ(media->CommandEditorIfMade(), nullptr) << "made before its first use";
  EXPECT_EQ(media->SceneBrowserIfMade(), nullptr) << "made before its first use";
  EXPECT_EQ(media->ConfigDialogIfMade(), nullptr) << "made before its first use";
  // A device added, kept in the current device file when the program closes.
  DeviceRecord device;
  device.type = DEVICE_CUSTOM;
  device.protocol = DEVICE_UDP;
  device.name = QStringLiteral("Lights");
  SetDeviceIpText(device.ip, QStringLiteral("127.0.0.2"));
  device.port = 18813;
  ASSERT_EQ(zeb::SendMessage(media, UM_ADD_DEVICE, zeb::WPARAM(&device)), 0);
  Close();
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};

  Open();
  if (HasFatalFailure()) return;
  media = main->Misc().GetMediaServerPage();
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(GetDeviceTable()[0].active) << "the device file is opened at start";
  EXPECT_EQ(media->CommandEditorIfMade(), nullptr);
  EXPECT_EQ(media->ConfigDialogIfMade(), nullptr);
  ShowPage(PAGE_MISC);
  Click(&main->Misc().Tab(MISC_TAB_MEDIA_SERVER));
  ASSERT_TRUE(Pump([&] { return media->isVisible(); }, 5000));
  Settle(300);
  ASSERT_NE(media->Tile(0), nullptr);

  // The configuration panel: the file opened at start, named and listed.
  const QString current = GetDeviceConfigFile();
  Click(media->Button(ZEB_MediaServerDlg::IDC_CONFIG_FILES));
  ZEB_DeviceConfigDlg* cfg = media->ConfigDialogIfMade();
  ASSERT_NE(cfg, nullptr);
  ASSERT_TRUE(Pump([&] { return cfg->isVisible(); }, 5000));
  EXPECT_EQ(cfg->CurrentPath(), current);
  EXPECT_EQ(cfg->NameEdit()->text(), zeb::ConfigTitle(current));
  ASSERT_GE(cfg->FileList()->count(), 1);
  EXPECT_EQ(cfg->FileList()->item(0)->text(), zeb::ConfigTitle(current));
  Settle(300);
  Click(cfg->CloseButton());
  ASSERT_TRUE(Pump([&] { return !cfg->isVisible(); }, 5000));

  // The command editor lists the device the file holds.
  Click(media->Button(ZEB_MediaServerDlg::IDC_ADD_COMMAND));
  ZEB_DeviceCMDDlg* editor = media->CommandEditorIfMade();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(Pump([&] { return editor->isVisible(); }, 5000));
  ASSERT_EQ(editor->DeviceList()->count(), 1);
  EXPECT_EQ(editor->DeviceList()->itemText(0), QStringLiteral("Lights"));
  Settle(300);
  Click(editor->CloseButton());
  ASSERT_TRUE(Pump([&] { return !editor->isVisible(); }, 5000));
  // The page behind takes the pointer again.
  Click(media->Button(ZEB_MediaServerDlg::IDC_ADD_DEVICE));
  ASSERT_NE(media->SetupDialogIfMade(), nullptr);
  EXPECT_TRUE(Pump([&] { return media->SetupDialogIfMade()->isVisible(); }, 5000));
  Settle(300);
  Click(media->SetupDialogIfMade()->CloseButton());
  EXPECT_TRUE(Pump([&] { return !media->SetupDialogIfMade()->isVisible(); }, 5000));
  Close();
  for (DeviceRecord& r : GetDeviceTable()) r = DeviceRecord{};
}

}  // namespace
