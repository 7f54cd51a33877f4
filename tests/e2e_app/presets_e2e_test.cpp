// The presets page as a user works it, on X with the real pointer, against
// simulated machines: saving a preset with Main or Aux, naming it, saving for
// a group, loading from the control keyboard and from the panel, and the three
// ways of clearing. Expected file contents and bytes come
// from the record layouts, not from the code that writes them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "presets/presets_dlg.h"
#include "tests/e2e_app/hub_e2e_support.h"
#include "tests/support/log_capture.h"

namespace zeb::test::hub {
namespace {

const QString kMain = QStringLiteral("PRESETMAINLOAD"), kAux = QStringLiteral("PRESETAUXLOAD");
const QString kNames = QStringLiteral("PRESETREMARKNAME");
const QString kMacA = QStringLiteral("02000000000a"), kMacB = QStringLiteral("02000000000b");

QString Key(int preset) { return QStringLiteral("Preset-%1").arg(preset); }

// Preset p stored for the machine with mac as its files hold it: the preset
// file with both load flags, a name picture, and its name; and its flags in
// the project file.
void WriteStoredPreset(const QString& mac, int p, const QString& name) {
  const QString file = GetPresetFilePath(p, mac);
  QDir().mkpath(QFileInfo(file).absolutePath());
  IniWrite(file, kMain, Key(p), QStringLiteral("1"));
  IniWrite(file, kAux, Key(p), QStringLiteral("2"));
  QFile picture(GetPresetBitmapPath(p, mac));
  if (picture.open(QIODevice::WriteOnly)) picture.write("name picture");
  IniWrite(GetPresetNamesFilePath(mac), kNames, Key(p), name);
  IniWrite(GetProjectFilePath(), kMain, Key(p), QStringLiteral("1"));
  IniWrite(GetProjectFilePath(), kAux, Key(p), QStringLiteral("2"));
}

bool PresetFilesThere(const QString& mac, int p) {
  return QFileInfo(GetPresetFilePath(p, mac)).isFile() && QFileInfo(GetPresetBitmapPath(p, mac)).isFile();
}
bool PresetFilesGone(const QString& mac, int p) {
  return !QFileInfo::exists(GetPresetFilePath(p, mac)) && !QFileInfo::exists(GetPresetBitmapPath(p, mac));
}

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
    if (!EnsureXProgramApp() || !PointerAvailable()) GTEST_SKIP() << "needs an X server (xcb) and its test extension";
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

  // Machines .10 (current) and .11 in group 0, and the page shown.
  ZEB_PresetsDlg* StartGroup() {
    CSystemContext& c = GetSystemContext();
    return Start({SimMachine{"127.0.0.10", 8, "02:00:00:00:00:0a", 8, 4},
                  SimMachine{"127.0.0.11", 8, "02:00:00:00:00:0b", 8, 4}},
                 [&] {
                   c.groupMode = 1;
                   c.currentGroup = 0;
                   c.groupMembers[0][0] = 10;
                   c.groupMembers[0][3] = 11;
                 });
  }

  // The group as StartGroup makes it, and presets 1, 2 and 3 ("Alpha",
  // "Beta", "Gamma") and 40 stored for both, read by the page.
  ZEB_PresetsDlg* StartGroupWithStore() {
    ZEB_PresetsDlg* page = StartGroup();
    if (!page) return nullptr;
    if (GetProjectFilePath().isEmpty()) return Failed("no project");
    const QString names[] = {"", "Alpha", "Beta", "Gamma"};
    for (const QString& mac : {kMacB, kMacA})
      for (int p : {1, 2, 3, 40}) WriteStoredPreset(mac, p, p < 4 ? names[p] : QStringLiteral("Forty"));
    page->RequestReload();
    if (!Pump([&] { return page->Cell(40)->GetState() == 1 && page->Cell(2)->GetName() == QStringLiteral("Beta"); }, 10000))
      return Failed("the page did not read the store");
    return page;
  }
  void TearDown() override {
    CSystemContext& c = GetSystemContext();
    c.groupMode = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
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

// Makes the save choice Main alone (main) or Aux alone with the pointer; one
// of the two always stays on, so the wanted one goes on first.
bool ChooseOnly(ZEB_PresetsDlg& page, bool main) {
  CGdipButton& want = *page.Button(main ? IDC_PRESET_MAIN : IDC_PRESET_AUX);
  CGdipButton& other = *page.Button(main ? IDC_PRESET_AUX : IDC_PRESET_MAIN);
  if (!want.IsChecked() && !(ClickWithPointer(want) && Pump([&] { return want.IsChecked(); }, 3000))) return false;
  if (other.IsChecked() && !(ClickWithPointer(other) && Pump([&] { return !other.IsChecked(); }, 3000))) return false;
  CSystemContext& c = GetSystemContext();
  return Pump([&] { return c.presetMainLoad == (main ? 1 : 0) && c.presetAuxLoad == (main ? 0 : 2); }, 3000);
}

// Preset n saved with the pointer, with Main alone or Aux alone.
bool SaveWithOnly(ZEB_PresetsDlg& page, int n, bool main) {
  if (!SelectTile(page, n) || !ChooseOnly(page, main) || !ClickWithPointer(*page.Button(IDC_PRESET_SAVE))) return false;
  const QString file = GetPresetFilePath(n, GetSystemContext().GetCurrentMacText());
  return Pump([&] { return QFileInfo(file).isFile() && page.Cell(n)->GetState() == 1; }, 10000);
}

// The section codes sent to the machine at ip from line `from` on.
std::vector<int> SectionsSent(const std::vector<std::string>& lines, const std::string& ip, int from) {
  std::vector<int> codes;
  for (const std::string& entry : MachineTraffic(lines, ip, from))
    if (entry.rfind(ip + " SEC ", 0) == 0) codes.push_back(std::stoi(entry.substr(ip.size() + 5)));
  return codes;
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
  ZEB_PresetsDlg* page = StartGroup();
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

// A preset file that cannot be written (a folder stands where it goes): the
// save says so, and the tile stays as it was, empty. In a group the same holds
// when one member's file fails: the other member's file, written first, is
// taken back, so no member holds the preset, also after the store is read again.
TEST_F(PresetsE2E, ASaveWhoseFileCannotBeWrittenSaysSoAndLeavesTheTileEmpty) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  const QString file = GetPresetFilePath(7, kMacA);
  ASSERT_TRUE(QDir().mkpath(file));

  ASSERT_TRUE(SelectTile(*page, 7));
  ASSERT_TRUE(MainOn(*page));
  LogCapture log;
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_SAVE)));
  const std::vector<QString> want{QStringLiteral("Save Preset?"), QStringLiteral("Save Preset Failed!")};
  ASSERT_TRUE(Pump([&] { return run->Messages().size() >= 2; }, 10000));
  Settle(1500);  // the failure box answered by its OK, and nothing after it
  EXPECT_EQ(run->Messages(), want);
  EXPECT_EQ(page->Cell(7)->GetState(), 0);
  EXPECT_FALSE(QFileInfo(file).isFile());
  EXPECT_TRUE(log.Text().contains(QStringLiteral("preset 7 not saved"))) << log.Text().toStdString();
  const QImage shot = page->grab().toImage();
  EXPECT_NE(shot.pixel(page->Cell(7)->Bar(1).ToQRect().center()), qRgb(0, 255, 0));
}

TEST_F(PresetsE2E, AGroupSaveWithOneMembersFileFailingSaysSoAndLeavesTheTileEmpty) {
  ZEB_PresetsDlg* page = StartGroup();
  ASSERT_NE(page, nullptr);
  const QString a = GetPresetFilePath(4, kMacA);
  const QString b = GetPresetFilePath(4, kMacB);
  ASSERT_TRUE(QDir().mkpath(b));

  ASSERT_TRUE(SelectTile(*page, 4));
  ASSERT_TRUE(MainOn(*page));
  LogCapture log;
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_SAVE)));
  ASSERT_TRUE(Pump([&] { return run->Messages().size() >= 2; }, 10000));
  Settle(1500);
  EXPECT_EQ(run->Messages(), (std::vector<QString>{QStringLiteral("Save Preset?"),
                                                   QStringLiteral("Save Preset Failed,Please Check The Group Machine")}));
  EXPECT_EQ(page->Cell(4)->GetState(), 0);
  EXPECT_FALSE(QFileInfo(b).isFile());
  EXPECT_TRUE(log.Text().contains(QStringLiteral("group preset 4 not saved for member 11"))) << log.Text().toStdString();
  EXPECT_FALSE(QFileInfo::exists(a)) << "the first member kept a preset the group does not hold";
  EXPECT_EQ(GetSystemContext().GetPresetStateByLastOctet(4, 10), nullptr);
  // What a restart reads: the store of the current machine, tile 4 empty.
  page->RequestReload();
  Settle(300);
  EXPECT_EQ(page->Cell(4)->GetState(), 0);
}

// A rename whose name file cannot be written (a folder stands where it goes):
// the first Enter commits, the box of a failed save shows, the tile keeps its
// name and the name picture its bytes. With the file writable again the next
// Enter stores the name.
TEST_F(PresetsE2E, ARenameThatCannotBeStoredSaysSoAndKeepsTheNameAndPicture) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  const QString names = GetPresetNamesFilePath(kMacA), picture = GetPresetBitmapPath(5, kMacA);
  ASSERT_TRUE(QDir().mkpath(names));
  QFile old(picture);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("name picture");
  old.close();

  ASSERT_TRUE(SelectTile(*page, 5));
  ZEB_RenameDlg& dlg = page->RenameDialog();
  const auto rename = [&](const QString& name) {
    return ClickWithPointer(*page->Button(IDC_PRESET_RENAME)) &&
           Pump([&] { return dlg.isVisible() && dlg.Edit().hasFocus(); }, 5000) && XType(name) &&
           Pump([&] { return dlg.Edit().text() == name; }, 5000) && XKey(QStringLiteral("Return"));
  };
  ASSERT_TRUE(rename(QStringLiteral("Show")));
  ASSERT_TRUE(Pump([&] { return !run->Messages().empty(); }, 5000)) << "the first Enter did nothing";
  Settle(1000);
  EXPECT_EQ(run->Messages(), std::vector<QString>{QStringLiteral("Save Preset Failed!")});
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(page->Cell(5)->GetName(), QStringLiteral("6"));
  QFile kept(picture);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("name picture"));
  kept.close();

  ASSERT_TRUE(QDir(names).removeRecursively());
  ASSERT_TRUE(rename(QStringLiteral("Late")));
  ASSERT_TRUE(Pump([&] { return !dlg.isVisible() && page->Cell(5)->GetName() == QStringLiteral("Late"); }, 5000));
  EXPECT_EQ(IniRead(names, kNames, Key(5)), QStringLiteral("Late"));
  EXPECT_EQ(QFileInfo(picture).size(), 446);
  EXPECT_EQ(run->Messages().size(), 1u);
}

// Preset 3 holds Main data and preset 6 AUX data, and each differs from the
// machine in both parts. With preset 6 selected (the save choice then is Aux
// alone), a keyboard load of preset 3 loads its Main part and nothing of AUX,
// and makes Main the take target.
TEST_F(PresetsE2E, TheKeyboardLoadsAPresetWithItsOwnFlags) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  CSystemContext& c = GetSystemContext();

  ASSERT_TRUE(SaveWithOnly(*page, 2, true));
  ASSERT_TRUE(SaveWithOnly(*page, 5, false));
  for (int p : {2, 5}) {
    MachineState* pre = c.GetCurrentPresetState(p);
    ASSERT_NE(pre, nullptr);
    for (DisplayBlock& b : pre->mainBlocks) b.outputs[1].OUTPUTVACT += 4;
    for (DisplayBlock& b : pre->auxBlocks) b.outputs[1].OUTPUTVACT += 4;
  }
  ASSERT_TRUE(SelectTile(*page, 5));
  ASSERT_TRUE(Pump([&] { return c.presetMainLoad == 0 && c.presetAuxLoad == 2; }, 3000));
  ASSERT_TRUE(Pump([&] { return c.panelReady != 0; }, 10000));

  const int before = static_cast<int>(sim->LogLines().size());
  for (const char* line : {"press 33", "release 33", "press 2", "release 2"}) ASSERT_TRUE(sim->Control(line));
  ASSERT_TRUE(Pump([&] { return FirstLine(sim->LogLines(), " 127.0.0.10 SEC ", before) >= 0; }, 10000))
      << "no section of preset 3 went out";
  Settle(500);
  const std::vector<int> sent = SectionsSent(sim->LogLines(), "127.0.0.10", before);
  auto any = [&](std::initializer_list<int> codes) {
    return std::any_of(sent.begin(), sent.end(), [&](int s) { return std::find(codes.begin(), codes.end(), s) != codes.end(); });
  };
  EXPECT_TRUE(any({0, 2, 16, 17})) << "the Main outputs or layers of the edited bank";
  EXPECT_FALSE(any({4, 6})) << "an AUX block";
  EXPECT_EQ(page->SelectedPreset(), 2);
  EXPECT_EQ(std::pair(c.mainTakeFlag, c.auxTakeFlag), std::pair(1, 0));
}

// What a save stores is what the save choice says, in the tile and in the
// preset's file: Aux alone, then Main alone. Loading the Aux-only preset with
// the panel's "Load Preset" makes AUX alone the take target, and the panel's
// "Take" sends code 10 naming AUX only.
TEST_F(PresetsE2E, MainOrAuxAloneIsStoredAndTakenAsChosen) {
  ZEB_PresetsDlg* page = Start();
  ASSERT_NE(page, nullptr);
  CSystemContext& c = GetSystemContext();
  const QString mac = QStringLiteral("02000000000a");
  struct Case {
    int preset;
    bool main;
    int tileMain, tileAux;
    const char *fileMain, *fileAux;  // the keys of its file; "" absent
  } cases[] = {{3, false, 0, 2, "", "2"}, {4, true, 1, 0, "1", ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.preset);
    ASSERT_TRUE(SaveWithOnly(*page, k.preset, k.main));
    EXPECT_EQ(std::pair(int(page->Cell(k.preset)->GetMainFlag()), int(page->Cell(k.preset)->GetAuxFlag())),
              std::pair(k.tileMain, k.tileAux));
    const QString file = GetPresetFilePath(k.preset, mac), key = QStringLiteral("Preset-%1").arg(k.preset);
    EXPECT_EQ(IniRead(file, kMain, key), QString::fromLatin1(k.fileMain));
    EXPECT_EQ(IniRead(file, kAux, key), QString::fromLatin1(k.fileAux));
  }

  ZEB_PresetDetailDlg& panel = page->DetailPanel();
  ASSERT_TRUE(SelectTile(*page, 3));
  ASSERT_TRUE(ClickWithPointer(*panel.Button(0)));
  ASSERT_TRUE(Pump([&] { return panel.Button(3)->IsChecked() && !panel.Button(2)->IsChecked(); }, 5000))
      << "take targets Main " << c.mainTakeFlag << ", AUX " << c.auxTakeFlag;
  ASSERT_TRUE(sim->Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));
  const int before = static_cast<int>(sim->LogLines().size());
  ASSERT_TRUE(ClickWithPointer(*panel.Button(1)));
  ASSERT_TRUE(Pump([&] { return !Payloads(sim->LogLines(), " 127.0.0.10 CMD 10 ", before).empty(); }, 10000));
  const std::string take = Payloads(sim->LogLines(), " 127.0.0.10 CMD 10 ", before).front();
  EXPECT_EQ(take.substr(0, 2), "01") << take;
  EXPECT_EQ(take.substr(4, 4), "0001") << "P2 Main 0, P3 AUX 1: " << take;
}

// "Clear Preset" empties the tile and deletes the current machine's preset
// file and name picture but keeps the name; the keyboard clear (a preset key
// pressed while Clear is held) also deletes the name and the preset's flags in
// the project file, without a question. The other member's files stay.
TEST_F(PresetsE2E, ClearKeepsTheNameTheKeyboardClearRemovesIt) {
  ZEB_PresetsDlg* page = StartGroupWithStore();
  ASSERT_NE(page, nullptr);
  CSystemContext& c = GetSystemContext();
  const QString project = GetProjectFilePath(), names = GetPresetNamesFilePath(kMacA);

  ASSERT_TRUE(SelectTile(*page, 1));
  ASSERT_TRUE(Pump([&] { return c.presetMainLoad == 1 && c.presetAuxLoad == 2; }, 3000));
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_CLEAR)));
  ASSERT_TRUE(Pump([&] { return page->Cell(1)->GetState() == 0; }, 10000));
  EXPECT_EQ(run->Messages(), std::vector<QString>{QStringLiteral("Clear Preset?")});
  EXPECT_EQ(page->Cell(1)->GetName(), QStringLiteral("2"));
  EXPECT_EQ(std::pair(int(page->Cell(1)->GetMainFlag()), int(page->Cell(1)->GetAuxFlag())), std::pair(0, 0));
  EXPECT_EQ(std::pair(c.presetMainLoad, c.presetAuxLoad), std::pair(0, 0));
  EXPECT_FALSE(page->Button(IDC_PRESET_MAIN)->IsChecked() || page->Button(IDC_PRESET_AUX)->IsChecked());
  EXPECT_TRUE(PresetFilesGone(kMacA, 1));
  EXPECT_EQ(IniRead(names, kNames, Key(1)), QStringLiteral("Alpha")) << "Clear keeps the name";
  EXPECT_EQ(IniRead(project, kMain, Key(1)), QStringLiteral("1"));

  // Preset 3 (key 2) by the keyboard.
  ASSERT_TRUE(Pump([&] { return c.panelReady != 0; }, 10000));
  for (const char* line : {"press 37", "press 2", "release 2", "release 37"}) ASSERT_TRUE(sim->Control(line));
  ASSERT_TRUE(Pump([&] { return page->Cell(2)->GetState() == 0; }, 10000));
  EXPECT_EQ(page->SelectedPreset(), 2);
  EXPECT_EQ(page->Cell(2)->GetName(), QStringLiteral("3"));
  EXPECT_TRUE(PresetFilesGone(kMacA, 2));
  EXPECT_EQ(IniRead(names, kNames, Key(2)), QString()) << "the keyboard clear deletes the name";
  EXPECT_EQ(IniRead(project, kMain, Key(2)), QString());
  EXPECT_EQ(IniRead(project, kAux, Key(2)), QString());
  // Everything else as it was.
  EXPECT_EQ(IniRead(names, kNames, Key(3)), QStringLiteral("Gamma"));
  EXPECT_EQ(IniRead(project, kMain, Key(3)), QStringLiteral("1"));
  EXPECT_EQ(IniRead(project, kAux, Key(3)), QStringLiteral("2"));
  EXPECT_TRUE(PresetFilesThere(kMacA, 3));
  EXPECT_EQ(page->Cell(3)->GetState(), 1);
  for (int p : {1, 2, 3}) EXPECT_TRUE(PresetFilesThere(kMacB, p)) << "the other member's preset " << p;
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(kMacB), kNames, Key(2)), QStringLiteral("Beta"));
  EXPECT_EQ(run->Messages().size(), 1u) << "the keyboard clear asks nothing";
}

// "Clear All Presets" empties every tile of every page, deletes the current
// machine's names, preset files and name pictures and the flags in the
// project file, and leaves the other member's files in place.
TEST_F(PresetsE2E, ClearAllEmptiesTheCurrentMachinesStoreOnly) {
  ZEB_PresetsDlg* page = StartGroupWithStore();
  ASSERT_NE(page, nullptr);
  const QString project = GetProjectFilePath(), names = GetPresetNamesFilePath(kMacA);
  ASSERT_TRUE(SelectTile(*page, 2));
  ASSERT_TRUE(ClickWithPointer(*page->Button(IDC_PRESET_CLEAR_ALL)));
  ASSERT_TRUE(Pump([&] { return page->Cell(40)->GetState() == 0 && page->Cell(1)->GetState() == 0; }, 10000));
  EXPECT_EQ(run->Messages(), std::vector<QString>{QStringLiteral("Clear All Presets?")});
  for (int p : {1, 2, 3, 40}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(page->Cell(p)->GetState(), 0);
    EXPECT_EQ(page->Cell(p)->GetName(), QString::number(p % 30 + 1));
    EXPECT_TRUE(PresetFilesGone(kMacA, p));
    EXPECT_EQ(IniRead(names, kNames, Key(p)), QString());
    EXPECT_EQ(IniRead(project, kMain, Key(p)), QString());
    EXPECT_EQ(IniRead(project, kAux, Key(p)), QString());
    EXPECT_TRUE(PresetFilesThere(kMacB, p)) << "the other member's files";
  }
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(kMacB), kNames, Key(1)), QStringLiteral("Alpha"));
  EXPECT_FALSE(page->Button(IDC_PRESET_MAIN)->IsChecked() || page->Button(IDC_PRESET_AUX)->IsChecked());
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
