// The presets page's preview panel in the program against a zeb-sim process:
// a preset dropped on slot 0 is titled and drawn, "Load Preset" (clicked with
// the real pointer) sends only the Main section that differs, "Take" sends the
// transition time and the targets once while the machine has not answered,
// and the live viewers play the machine's PREVIEW and AUX PREVIEW pictures.
// The preset reaches the slot the way a user puts it there: its tile dragged
// from the page with the real pointer.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "canvas/sdl_glue.h"
#include "core/files/ini.h"
#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "mainwindow/screen_layout.h"
#include "presets/preset_detail_dlg.h"
#include "presets/presets_dlg.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/main_window_run.h"
#include "tests/support/x_pointer.h"
#include "ui/gdip_button.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::E2eMainWindow;
using zeb::test::E2eProgramFolder;
using zeb::test::Logged;
using zeb::test::Pump;
using zeb::test::SimMachine;
using zeb::test::SimRunner;

constexpr char kIp[] = "127.0.0.7";
constexpr int kPreset = 7;  // tile 8 of page 1
// Section codes of the link: the layers of Main DisplayBlock 0 / 1 without their outputs.
constexpr int kSecMainLayers0 = 16, kSecMainLayers1 = 17;
constexpr int kCmdTake = 10;

// The first bytes of a logged payload (two hex digits a byte).
std::string Head(const std::string& payload, int bytes) { return payload.substr(0, std::size_t(bytes) * 2); }

class PresetPanelE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zeb::test::EnsureXProgramApp()) GTEST_SKIP() << "needs an X display";
    zeb::InstallPreviewSdl();
    ASSERT_TRUE(sim_.Start());
    prog_ = std::make_unique<E2eProgramFolder>();
    w_ = std::make_unique<E2eMainWindow>(sim_);
    CSystemContext& c = GetSystemContext();
    ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected; }, 30000));
    ASSERT_TRUE(Pump([&] { return c.previewOn == 1; }, 30000)) << "the machine's preview never started";
    SetProjectFilePath(prog_->Path() + "Show/Show.prj");
    QDir().mkpath(prog_->Path() + "Show");

    // The presets page with its panel.
    zeb::SendMessage(&w_->main, WM_COMMAND, IDC_PAGE_FIRST + PAGE_PRESETS);
    presets_ = static_cast<ZEB_PresetsDlg*>(w_->main.LayoutWindow(zeb::layout::Win::Presets));
    ASSERT_NE(presets_, nullptr);
    ASSERT_TRUE(Pump([&] { return presets_->isVisible() && presets_->Cell(kPreset) != nullptr; }, 5000));
    panel_ = &presets_->DetailPanel();
    Pump([] { return false; }, 200);
  }

  void TearDown() override {
    if (w_ && w_->main.LinkRunning()) w_->main.OnClose();
    GetSystemContext().StopAllPreviews();
    w_.reset();
    prog_.reset();
  }

  QPoint StripPoint(int slot) const {
    const zeb::Rect& s = panel_->StripRect(slot);
    return panel_->mapToGlobal(QPoint(s.left + s.Width() / 2, s.top + s.Height() / 2));
  }

  SimRunner sim_{{SimMachine{kIp, 8, "02:00:00:00:00:07", 8, 4}}, SimRunner::Mode::Process};
  std::unique_ptr<E2eProgramFolder> prog_;
  std::unique_ptr<E2eMainWindow> w_;
  ZEB_PresetDetailDlg* panel_ = nullptr;
  ZEB_PresetsDlg* presets_ = nullptr;
};

TEST_F(PresetPanelE2E, DroppedPresetIsTitledDrawnLoadedAndTakenOnce) {
  zeb::test::XPointer pointer;
  ASSERT_TRUE(pointer.Ok()) << "needs the X test extension";
  CSystemContext& c = GetSystemContext();

  // Preset 8 of page 1 holds Main data: its file says so, and its snapshot has
  // one layer that the machine's edited Main bank does not.
  const QString mac = c.GetCurrentMacText();
  ASSERT_FALSE(GetPresetFilePath(kPreset, mac).isEmpty());
  IniWrite(GetPresetFilePath(kPreset, mac), QStringLiteral("PRESETMAINLOAD"), QStringLiteral("Preset-7"),
           QStringLiteral("1"));
  ASSERT_TRUE(c.StorePresetSnapshot(kPreset));
  MachineState* preset = c.GetCurrentPresetState(kPreset);
  ASSERT_NE(preset, nullptr);
  const int mainBlock = c.GetMainPreviewBlock();
  ASSERT_GE(mainBlock, 0);
  const InputRecord& first = c.GetCurrentState()->inputs[0];
  LayerRecord& layer = preset->mainBlocks[mainBlock].layers[0];
  layer.VSKEY = 0, layer.VSBOARDSLOT = first.IPBOARDSLOT, layer.VSBOARDINDEX = first.IPBOARDINDEX;
  layer.VSHS = 200, layer.VSVS = 100, layer.VSHACT = 1600, layer.VSVACT = 900, layer.VSONOFF = 1, layer.VSAREA = 0;

  // Live preview on through the main window; the machine streams its PREVIEW and AUX PREVIEW pictures.
  zeb::SendMessage(&w_->main, UM_FULL_REFRESH, 0, 0);
  ASSERT_TRUE(sim_.Control(std::string("stream ") + kIp + " 8 on 1"));
  ASSERT_TRUE(sim_.Control(std::string("stream ") + kIp + " 17 on 2"));

  // Tile 8 stored with its Main part and selected; dragged onto slot 0 it is
  // titled at once and drawn after the deferral through the main window.
  presets_->MarkStored(kPreset, 1, 0);
  presets_->OnSelectPreset(kPreset, PSEL_ABSOLUTE);
  const QPoint tile = presets_->mapToGlobal(presets_->Cell(kPreset)->GetCellRect().ToQRect().center());
  pointer.Press(tile);
  pointer.MoveTo(tile + QPoint(30, 10));
  pointer.MoveTo((tile + StripPoint(0)) / 2);
  pointer.MoveTo(StripPoint(0));
  pointer.Release();
  // The drop is made when the release reaches the program.
  ASSERT_TRUE(Pump([&] { return panel_->SlotPreset(0) == kPreset; }, 10000)) << panel_->SlotPreset(0);
  EXPECT_EQ(panel_->SlotTitle(0), QStringLiteral("Page:1     Preset:8 - 8"));
  CPictureCtrl* canvas = panel_->Canvas(0);
  auto layerCells = [&] {
    int n = 0;
    for (std::size_t i = 0; i < canvas->Cells().size(); ++i)
      if (!canvas->Cells().at(i)->IsPlain() && !canvas->Cells().at(i)->IsHidden()) ++n;
    return n;
  };
  ASSERT_TRUE(Pump([&] { return layerCells() == 1; }, 5000)) << "the slot's canvas never showed the preset's layer";

  // The live viewers play where the panel shows them.
  auto playing = [&](int v) { return panel_->Viewer(v).View().FramesPresented() >= 10; };
  EXPECT_TRUE(Pump([&] { return playing(0) && playing(1); }, 20000))
      << "viewers presented " << panel_->Viewer(0).View().FramesPresented() << " and "
      << panel_->Viewer(1).View().FramesPresented() << " frames";
  EXPECT_TRUE(panel_->PreviewShown() && panel_->AuxPreviewShown());

  // The keyboard is ready once the T-bar rests at an end.
  ASSERT_TRUE(sim_.Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));

  // "Load Preset": only the Main layers of the edited block, nothing of AUX.
  std::size_t from = sim_.LogLines().size();
  pointer.Click(*panel_->Button(0));
  const int want = mainBlock == 0 ? kSecMainLayers0 : kSecMainLayers1;
  ASSERT_TRUE(Pump([&] { return !Logged(sim_, "SEC", want, from).empty(); }, 10000)) << "no Main section sent; load flags " << c.presetMainLoad << ", traffic:\n" << [&] {
    std::string t;
    for (std::size_t i = from; i < sim_.LogLines().size(); ++i) t += sim_.LogLines()[i] + "\n";
    return t;
  }();
  Pump([] { return false; }, 500);
  std::vector<std::string> sections;
  const std::vector<std::string> lines = sim_.LogLines();
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (const auto at = line.find(" SEC "); at != std::string::npos)
      sections.push_back(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
  }
  EXPECT_EQ(sections, (std::vector<std::string>{std::to_string(want)}));

  // Duration 1.5 s and "Take": code 10 with 01 0F 01 00. The machine's answer is held:
  // a second "Take" before it sends nothing.
  c.transitionTime = 1.5f;
  c.mainTakeFlag = 1, c.auxTakeFlag = 0;
  panel_->SyncTakeButtons();
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));
  ASSERT_TRUE(sim_.Control(std::string("status hold ") + kIp));
  from = sim_.LogLines().size();
  pointer.Click(*panel_->Button(1));
  ASSERT_TRUE(Pump([&] { return !Logged(sim_, "CMD", kCmdTake, from).empty(); }, 10000)) << "no take sent";
  pointer.Click(*panel_->Button(1));
  Pump([] { return false; }, 600);
  const auto takes = Logged(sim_, "CMD", kCmdTake, from);
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(Head(takes[0], 4), "010F0100");
  ASSERT_TRUE(sim_.Control(std::string("status release ") + kIp));

  // The panel with the preset drawn and the viewers playing, for the gallery.
  Pump([] { return false; }, 300);
  QDir().mkpath(QStringLiteral(ZEB_BIN_DIR "/../gallery"));
  const QRect r(panel_->mapToGlobal(QPoint(0, 0)), panel_->size());
  QGuiApplication::primaryScreen()
      ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
      .save(QStringLiteral(ZEB_BIN_DIR "/../gallery/preset_preview_panel.png"));
}

}  // namespace
