// The presets page as a user works it, on X with the real pointer, against
// simulated machines: saving a preset, naming it, saving for a group, and
// loading from the control keyboard. Expected file contents and bytes come
// from the record layouts, not from the code that writes them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "presets/presets_dlg.h"
#include "tests/e2e_app/hub_e2e_support.h"

namespace zeb::test::hub {
namespace {

const QString kMain = QStringLiteral("PRESETMAINLOAD"), kAux = QStringLiteral("PRESETAUXLOAD");

QPoint TileCentre(const ZEB_PresetsDlg& page, int preset) { return page.Cell(preset)->GetCellRect().ToQRect().center(); }

// The page shown with its tiles, the boxes answered by the pointer.
ZEB_PresetsDlg* OpenPresets(MainWindowRun& run) {
  run.AnswerBoxesWithPointer();
  // The page bar takes a click once the start-up's busy window is gone.
  CZEB_T1Dlg& main = run.Main();
  if (!Pump([&] { return !main.PauseRunning() && !main.BusyWindow().isVisible() && main.isEnabled(); }, 60000))
    return nullptr;
  if (!ClickWithPointer(main.PageButton(PAGE_PRESETS))) return nullptr;
  ZEB_PresetsDlg& page = main.PresetsPage();
  if (!Pump([&] { return page.isVisible() && page.Cell(0) != nullptr; }, 10000)) return nullptr;
  return &page;
}

// The machines played and the program started with them inquired; then the
// page shown. Null, with the failure added, when a step did not come about.
class PresetsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnsureXProgramApp() || !PointerAvailable()) GTEST_SKIP() << "needs an X server (xcb) and xdotool";
  }
  ZEB_PresetsDlg* Start(std::vector<SimMachine> machines = {SimMachine{"127.0.0.10", 8, "02:00:00:00:00:0a", 8, 4}},
                        const std::function<void()>& beforePage = nullptr) {
    const std::size_t count = machines.size();
    sim = std::make_unique<SimRunner>(std::move(machines));
    if (!sim->Start()) return Failed("the simulator did not start");
    run = std::make_unique<MainWindowRun>(*sim);
    if (!run->StartAndInquire(count)) return Failed("the machines were not inquired");
    if (beforePage) beforePage();
    ZEB_PresetsDlg* page = OpenPresets(*run);
    return page ? page : Failed("the presets page did not show");
  }

  std::unique_ptr<SimRunner> sim;
  std::unique_ptr<MainWindowRun> run;

 private:
  static ZEB_PresetsDlg* Failed(const char* why) {
    ADD_FAILURE() << why;
    return nullptr;
  }
};

bool SelectTile(ZEB_PresetsDlg& page, int preset) {
  return XClick(&page, TileCentre(page, preset)) && Pump([&] { return page.SelectedPreset() == preset; }, 3000);
}

// Turns the Main save choice on with the pointer (the Aux choice as it is).
bool MainOn(ZEB_PresetsDlg& page) {
  CGdipButton& main = *page.Button(IDC_PRESET_MAIN);
  if (!main.IsChecked() && !ClickWithPointer(main)) return false;
  return Pump([&] { return main.IsChecked() && GetSystemContext().presetMainLoad == 1; }, 3000);
}

// Key k's bit in the hex mask of a lamp line.
bool KeyBit(const std::string& hex, int k) {
  if (static_cast<int>(hex.size()) < 2 * (k / 8 + 1)) return false;
  return (std::stoi(hex.substr(static_cast<size_t>(2 * (k / 8)), 2), nullptr, 16) >> (k % 8)) & 1;
}

// The code of the last lamp line (among codes) that names key k.
int LastLampCode(const std::vector<std::string>& lines, int from, std::initializer_list<int> codes, int k) {
  int last = -1;
  for (size_t i = size_t(from); i < lines.size(); ++i)
    for (int code : codes) {
      const std::string key = " PANEL " + std::to_string(code) + " ";
      const auto at = lines[i].find(key);
      if (at != std::string::npos && KeyBit(lines[i].substr(at + key.size()), k)) last = code;
    }
  return last;
}

TEST_F(PresetsE2E, SavingTileEightWithMainWritesItsFileAndLightsItsKey) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);

  ASSERT_TRUE(SelectTile(*page, 7));
  ASSERT_TRUE(MainOn(*page));
  EXPECT_FALSE(page->Button(IDC_PRESET_AUX)->IsChecked());
  const int before = static_cast<int>(sim->LogLines().size());
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_SAVE)));
  const QString file = GetPresetFilePath(7, QStringLiteral("02000000000a"));
  ASSERT_TRUE(Pump([&] { return QFileInfo(file).isFile() && page->Cell(7)->GetState() == 1; }, 10000));
  Settle(300);
  EXPECT_EQ(run->Messages(), std::vector<QString>{QStringLiteral("Save Preset?")});
  EXPECT_EQ(IniRead(file, kMain, QStringLiteral("Preset-7")), QStringLiteral("1"));
  EXPECT_EQ(IniRead(file, kAux, QStringLiteral("Preset-7")), QString());

  // Bar 2 of the tile: green for a stored preset that matches the machine.
  const QImage shot = page->grab().toImage();
  const QPoint bar = page->Cell(7)->Bar(1).ToQRect().center();
  EXPECT_EQ(shot.pixel(bar), qRgb(0, 255, 0));

  // Selected and stored: lamp A off (183), lamp B second state (187).
  ASSERT_TRUE(Pump([&] { return LastLampCode(sim->LogLines(), before, {182, 183, 184}, 7) == 183; }, 5000));
  EXPECT_EQ(LastLampCode(sim->LogLines(), before, {185, 186, 187}, 7), 187);
}

TEST_F(PresetsE2E, RenamingPresetThirtySevenStoresItsNameAndPictureAndShowsItOnItsKey) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);

  // Page 2, and its pictures out before the rename.
  const int runs = page->PictureRuns();
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_PAGE_UP)));
  ASSERT_TRUE(Pump([&] { return page->ShownPage() == 1 && page->PictureRuns() > runs; }, 10000));
  Settle(500);
  ASSERT_TRUE(SelectTile(*page, 37));
  const int before = static_cast<int>(sim->LogLines().size());
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_RENAME)));
  ZEB_RenameDlg& dlg = page->RenameDialog();
  ASSERT_TRUE(Pump([&] { return dlg.isVisible() && dlg.Edit().hasFocus(); }, 5000));
  ASSERT_TRUE(XType(QStringLiteral("Show")));
  ASSERT_TRUE(Pump([&] { return dlg.Edit().text() == QStringLiteral("Show"); }, 5000));
  ASSERT_TRUE(ClickWithPointer(dlg.OkButton()));
  ASSERT_TRUE(Pump([&] { return !dlg.isVisible() && page->Cell(37)->GetName() == QStringLiteral("Show"); }, 5000));

  const QString mac = QStringLiteral("02000000000a");
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(mac), QStringLiteral("PRESETREMARKNAME"), QStringLiteral("Preset-37")),
            QStringLiteral("Show"));
  QFile bmp(GetPresetBitmapPath(37, mac));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  const QByteArray bytes = bmp.readAll();
  ASSERT_EQ(bytes.size(), 446);
  // Display 0 (the bank byte) and the 48 rows of 8 bytes, top row first.
  QByteArray rows;
  rows.append('\0');
  for (int y = 0; y < 48; ++y) rows.append(bytes.mid(62 + (47 - y) * 8, 8));
  const std::string want = rows.toHex().toUpper().toStdString();
  ASSERT_TRUE(Pump([&] { return !Payloads(sim->LogLines(), " ICON 7 ", before).empty(); }, 5000));
  Settle(300);
  const std::vector<std::string> icons = Payloads(sim->LogLines(), " ICON ", before);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0], "7 " + want);
}

TEST_F(PresetsE2E, AGroupSaveWritesEveryMembersPresetFile) {
  CSystemContext& c = GetSystemContext();
  ZEB_PresetsDlg* page = Start({SimMachine{"127.0.0.10", 8, "02:00:00:00:00:0a", 8, 4},
                                SimMachine{"127.0.0.11", 8, "02:00:00:00:00:0b", 8, 4}},
                               [&] {
                                 c.groupMode = 1;
                                 c.currentGroup = 0;
                                 c.groupMembers[0][0] = 10;
                                 c.groupMembers[0][3] = 11;
                               });
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(SelectTile(*page, 4));
  ASSERT_TRUE(MainOn(*page));
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_SAVE)));
  const QString a = GetPresetFilePath(4, QStringLiteral("02000000000a"));
  const QString b = GetPresetFilePath(4, QStringLiteral("02000000000b"));
  ASSERT_TRUE(Pump([&] { return QFileInfo(a).isFile() && QFileInfo(b).isFile(); }, 10000));
  EXPECT_EQ(IniRead(a, kMain, QStringLiteral("Preset-4")), QStringLiteral("1"));
  EXPECT_EQ(IniRead(b, kMain, QStringLiteral("Preset-4")), QStringLiteral("1"));
  c.groupMode = 0;
  std::memset(c.groupMembers, 0, sizeof c.groupMembers);
}

TEST_F(PresetsE2E, TheKeyboardLoadsAPresetWithItsOwnFlags) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  CSystemContext& c = GetSystemContext();

  // Preset 3 holds Main data; its Main part then differs from the machine's.
  ASSERT_TRUE(SelectTile(*page, 2));
  ASSERT_TRUE(MainOn(*page));
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_SAVE)));
  ASSERT_TRUE(Pump([&] { return page->Cell(2)->GetState() == 1; }, 10000));
  MachineState* pre = c.GetCurrentPresetState(2);
  ASSERT_NE(pre, nullptr);
  for (DisplayBlock& b : pre->mainBlocks) b.outputs[1].OUTPUTVACT += 4;

  // An empty tile selected: the save choice is cleared.
  ASSERT_TRUE(SelectTile(*page, 5));
  ASSERT_TRUE(Pump([&] { return c.presetMainLoad == 0 && c.presetAuxLoad == 0; }, 3000));
  ASSERT_TRUE(Pump([&] { return c.panelReady != 0; }, 10000));
  const int before = static_cast<int>(sim->LogLines().size());
  for (const char* line : {"press 33", "release 33", "press 2", "release 2"}) ASSERT_TRUE(sim->Control(line));
  EXPECT_TRUE(Pump([&] { return FirstLine(sim->LogLines(), " 127.0.0.10 SEC ", before) >= 0; }, 10000))
      << "no section of preset 3 went out";
  EXPECT_EQ(page->SelectedPreset(), 2);
}

TEST_F(PresetsE2E, ATileIsDraggedOnlyWhenStoredAndBeyondFifteenPixels) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  page->MarkStored(1, 1, 0);
  auto press = [&](int preset, QPoint by) {
    const QPoint at = page->mapToGlobal(TileCentre(*page, preset));
    XMoveTo(at);
    Settle(100);
    XButtonDown();
    Settle(100);
    XMoveTo(at + by / 2);
    Settle(100);
    XMoveTo(at + by);
    Settle(200);
  };
  // 15 pixels on a stored tile: a click that selects it.
  press(1, QPoint(15, 0));
  EXPECT_FALSE(page->Dragging());
  XButtonUp();
  EXPECT_TRUE(Pump([&] { return page->SelectedPreset() == 1; }, 3000));
  // An empty tile is never dragged; releasing it selects it.
  press(4, QPoint(60, 0));
  EXPECT_FALSE(page->Dragging());
  XButtonUp();
  EXPECT_TRUE(Pump([&] { return page->SelectedPreset() == 4; }, 3000));
  // A stored tile moved further: the drag image follows until the release.
  press(1, QPoint(0, 40));
  EXPECT_TRUE(page->Dragging());
  XButtonUp();
  EXPECT_TRUE(Pump([&] { return !page->Dragging(); }, 3000));
  EXPECT_EQ(page->SelectedPreset(), 4);
}

}  // namespace
}  // namespace zeb::test::hub
