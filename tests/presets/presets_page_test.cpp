// The presets page on the offscreen platform: the save choice and the key
// lamps that follow the selection, the rename that stays with its preset,
// nothing written without a machine, the worker's stop, and its gallery picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "presets/presets_dlg.h"
#include "tests/presets/presets_page_fixture.h"
#include "tests/support/recording_host.h"
#include "ui/shell_messages.h"
#include "tests/support/widget_app.h"
#include "tests/ui/gallery.h"

namespace {

using zeb::test::RecordingHostOf;

class PresetsPageTest : public zeb::test::PresetsPageFixture {
 protected:
  void SetUp() override {
    PresetsPageFixture::SetUp();
    for (KeyRecord& k : GetSystemContext().keys) k = KeyRecord{};
  }
  // A project and one current machine with that MAC.
  void MakeMachineAndProject() {
    const QString project = dir_.path() + "/Project/Day/Day.Prj";
    QDir().mkpath(QFileInfo(project).absolutePath());
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xFE", 2);
    f.close();
    IniWrite(GetModuleFolder() + "Info.ini", "Project", "FilePath", project);
    MachineRecord m{};
    const uint8_t mac[6] = {2, 0, 0, 0, 0, 0x0a};
    std::memcpy(m.mac, mac, 6);
    m.current = 1;
    GetSystemContext().machines.push_back(m);
  }
};

TEST_F(PresetsPageTest, TheSelectionSetsTheSaveChoiceAndTheLampsOfBothKeyboards) {
  ZEB_PresetsDlg& page = Page();
  CSystemContext& c = GetSystemContext();
  page.MarkStored(3, 1, 0);
  page.MarkStored(4, 0, 2);
  page.MarkStored(5, 1, 2);
  page.SetPresetMatchState(5, 2);

  page.OnSelectPreset(3, PSEL_ABSOLUTE);
  EXPECT_EQ(c.presetMainLoad, 1);
  EXPECT_EQ(c.presetAuxLoad, 0);
  EXPECT_EQ(+c.keys[35].lampB, 1);
  EXPECT_EQ(+c.keys[38].lampB, 0);
  EXPECT_EQ(+c.keys[3].lampB, 2);  // selected and matching
  EXPECT_EQ(+c.keys[4].lampB, 1);
  EXPECT_EQ(+c.keys[5].lampA, 1);  // differing, not selected
  EXPECT_EQ(+c.keys[0].lampA, 1);  // empty

  page.OnSelectPreset(5, PSEL_ABSOLUTE);
  EXPECT_EQ(+c.keys[5].mode, 3);
  EXPECT_EQ(std::pair(c.presetMainLoad, c.presetAuxLoad), std::pair(1, 2));
  page.OnSelectPreset(0, PSEL_ABSOLUTE);  // empty: the choice is cleared
  EXPECT_EQ(std::pair(c.presetMainLoad, c.presetAuxLoad), std::pair(0, 0));
  EXPECT_EQ(+c.keys[35].lampB, 0);

  // The 79-key keyboard: the argument lights the bank key, the preset bank chooses the presets.
  page.MarkStored(31, 1, 0);
  c.presetBank = 1;
  page.UpdateBankKeyLamps(2);
  EXPECT_EQ(+c.keys[zeb::UsbKey(2)].lampB, 1);
  EXPECT_EQ(+c.keys[zeb::UsbKey(1)].lampA, 1);
  EXPECT_EQ(+c.keys[zeb::UsbKey(13 + 1)].lampB, 1);  // preset 31
  EXPECT_EQ(+c.keys[zeb::UsbKey(13 + 0)].lampA, 1);  // preset 30, empty
}

TEST_F(PresetsPageTest, TheLastSaveChoiceThatIsOnStaysOn) {
  ZEB_PresetsDlg& page = Page();
  CSystemContext& c = GetSystemContext();
  page.MarkStored(0, 1, 0);
  page.OnSelectPreset(0, PSEL_ABSOLUTE);
  page.OnPanelKey(35);  // Main is the only one on
  EXPECT_EQ(c.presetMainLoad, 1);
  page.OnPanelKey(38);
  EXPECT_EQ(c.presetAuxLoad, 2);
  page.OnPanelKey(35);
  EXPECT_EQ(c.presetMainLoad, 0);
  EXPECT_FALSE(page.Button(IDC_PRESET_MAIN)->IsChecked());

  // The buttons: clicking the only one that is on leaves it on.
  CGdipButton& aux = *page.Button(IDC_PRESET_AUX);
  aux.SetChecked(0);  // what the click itself does before the page hears of it
  page.OnPresetButton(IDC_PRESET_AUX);
  EXPECT_TRUE(aux.IsChecked());
  EXPECT_EQ(c.presetAuxLoad, 2);
}

TEST_F(PresetsPageTest, ARenameStaysWithThePresetItWasOpenedFor) {
  MakeMachineAndProject();
  ZEB_PresetsDlg& page = Page();
  page.OnSelectPreset(3, PSEL_ABSOLUTE);
  page.OnPresetButton(IDC_PRESET_RENAME);
  ASSERT_TRUE(page.RenameDialog().isVisible());
  page.RenameDialog().Edit().setText(QStringLiteral("Alpha"));
  // Another tile is clicked while the dialog is open; Rename then commits what was typed.
  page.OnSelectPreset(9, PSEL_ABSOLUTE);
  page.OnPresetButton(IDC_PRESET_RENAME);
  EXPECT_FALSE(page.RenameDialog().isVisible());
  const QString mac = QStringLiteral("02000000000a");
  EXPECT_TRUE(QFileInfo(GetPresetBitmapPath(3, mac)).isFile());
  EXPECT_FALSE(QFileInfo(GetPresetBitmapPath(9, mac)).isFile());

  // The commit itself names the tile and stores the name.
  EXPECT_EQ(page.Cell(3)->GetName(), QStringLiteral("Alpha"));
  EXPECT_EQ(page.Cell(9)->GetName(), QStringLiteral("10"));
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(mac), "PRESETREMARKNAME", "Preset-3"), QStringLiteral("Alpha"));
}

// A stored tile shows whether its preset matches what the machine shows now
// (inputs and output boards); a file without a read preset stays as stored.
TEST_F(PresetsPageTest, AReloadMarksEachStoredPresetMatchedOrChanged) {
  MakeMachineAndProject();
  const QString mac = QStringLiteral("02000000000a");
  for (int p : {2, 4, 6}) {
    QFile f(GetPresetFilePath(p, mac));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  MachineRecord& m = GetSystemContext().machines[0];
  m.state.inputs[0].IPBOARDSLOT = 2;
  m.presetSnapshots[2] = std::make_shared<MachineState>(m.state);
  m.presetSnapshots[4] = std::make_shared<MachineState>(m.state);
  m.presetSnapshots[4]->boards[1].OPBOARDSLOT = 7;
  ZEB_PresetsDlg& page = Page();
  page.RequestReload();
  QCoreApplication::processEvents();
  const std::pair<int, int> states[] = {{2, 1}, {4, 2}, {6, 1}, {8, 0}};
  for (auto [preset, state] : states) EXPECT_EQ(page.Cell(preset)->GetState(), state) << "preset " << preset;
}

TEST_F(PresetsPageTest, WithoutAMachineNothingIsWrittenOrDeletedInTheProjectFolder) {
  MakeMachineAndProject();
  GetSystemContext().machines.clear();  // a project, no machine
  const QString folder = QFileInfo(GetProjectFilePath()).absolutePath();
  const QString stray = folder + "/PFile0.BMP";
  QFile f(stray);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("keep");
  f.close();
  ZEB_PresetsDlg& page = Page();
  page.OnSelectPreset(0, PSEL_ABSOLUTE);
  page.DoPresetAction(3);  // the keyboard clear
  page.OnRenameDone(0, QStringLiteral("Name"));
  page.OnPresetButton(IDC_PRESET_RENAME);
  page.RenameDialog().Edit().setText(QStringLiteral("Name"));
  page.RenameDialog().OnOk();
  EXPECT_TRUE(QFileInfo(stray).isFile());
  EXPECT_FALSE(QFileInfo(folder + "/PresetRename.ini").exists());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);  // the project file and the stray file
}

TEST_F(PresetsPageTest, TheWorkerStopsPromptlyWhilePicturesArePending) {
  ZEB_PresetsDlg& page = Page();
  ASSERT_TRUE(page.WorkerRunning());
  for (int i = 0; i < 5; ++i) page.ShowPage(i % 10);  // picture runs keep being asked for
  QElapsedTimer t;
  t.start();
  page.StopWorker();
  EXPECT_FALSE(page.WorkerRunning());
  EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(PresetsPageTest, PageLooksRightInTheGallery) {
  ZEB_PresetsDlg& page = Page();
  page.MarkStored(0, 1, 2);
  page.MarkStored(1, 1, 0);
  page.MarkStored(2, 0, 2);
  page.SetPresetMatchState(2, 2);
  page.OnRenameDone(1, QStringLiteral("Opening"));
  page.OnRenameDone(2, QStringLiteral("A very long preset name"));
  page.OnSelectPreset(1, PSEL_ABSOLUTE);
  page.UpdateMainAuxButtons(1);
  gallery::Shoot(&page, QStringLiteral("presets_page"));
}

}  // namespace
