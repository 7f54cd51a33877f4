// What the presets page keeps on disk and in memory when a save or a rename
// cannot be written: no file made, no snapshot changed, the tile as it was, the
// other group members' files as they were, the failure box shown; and what a
// save that succeeds writes (the flags being saved). Also the rename box's
// first Enter, and the picture worker that sleeps while nothing is asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "platform/file_io.h"
#include "presets/presets_dlg.h"
#include "tests/presets/presets_page_fixture.h"
#include "tests/support/box_answers.h"
#include "tests/support/file_size_limit.h"
#include "ui/kitctl_messages.h"

namespace {

const QString kMacA = QStringLiteral("02000000000a"), kMacB = QStringLiteral("02000000000b");

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

int FilesIn(const QString& folder) {
  return int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
}

class PresetStore : public zeb::test::PresetsPageFixture {
 protected:
  void SetUp() override {
    PresetsPageFixture::SetUp();
    CSystemContext& c = GetSystemContext();
    c.currentGroup = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
    c.presetMainLoad = 1;
    const QString project = dir_.path() + "/Project/Day/Day.Prj";
    Put(project, "\xFF\xFE");
    IniWrite(GetModuleFolder() + "Info.ini", "Project", "FilePath", project);
    AddMachine(10, true);
  }
  void TearDown() override {
    PresetsPageFixture::TearDown();
    CSystemContext& c = GetSystemContext();
    c.groupMode = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
  }
  static void AddMachine(uint8_t octet, bool current) {
    MachineRecord m{};
    const uint8_t mac[6] = {2, 0, 0, 0, 0, octet};
    std::memcpy(m.mac, mac, 6);
    std::snprintf(m.ipText, sizeof m.ipText, "127.0.0.%d", octet);
    m.current = current ? 1 : 0;
    m.state.mainProgramBlock = octet;  // each machine's state is its own
    GetSystemContext().machines.push_back(m);
  }
  // Machines .10 (current) and .11 in group 0.
  static void MakeGroup() {
    AddMachine(11, false);
    CSystemContext& c = GetSystemContext();
    c.groupMode = 1;
    c.groupMembers[0][0] = 10;
    c.groupMembers[0][3] = 11;
  }
  static MachineRecord& Machine(int k) { return GetSystemContext().machines[size_t(k)]; }
  // Preset n saved as the keyboard's save key does it (no question first).
  void Save(int n) {
    Page().OnSelectPreset(n, PSEL_ABSOLUTE);
    GetSystemContext().presetMainLoad = 1;
    GetSystemContext().presetAuxLoad = 0;
    Page().DoPresetAction(1);
    QCoreApplication::processEvents();
  }

};

// A first save on a full disk: the box, no file made, no snapshot, the tile
// empty. The next save, with room, writes the file with the flags being saved
// (and the other tiles' flags) and only then takes the snapshot.
TEST_F(PresetStore, AFailedSaveMakesNoFileAndChangesNoSnapshotAndTheNextSaveCarriesItsFlags) {
  ZEB_PresetsDlg& page = Page();
  page.MarkStored(3, 0, 2);
  const QString file = GetPresetFilePath(6, kMacA);
  const QString folder = QFileInfo(file).absolutePath();
  const int filesBefore = FilesIn(folder);
  zeb::test::BoxAnswers boxes;
  {
    zeb::test::ScopedFileSizeLimit full(64);
    ASSERT_TRUE(full.Ok());
    Save(6);
  }
  EXPECT_EQ(boxes.texts, std::vector<QString>{SIDS_212});
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(FilesIn(folder), filesBefore) << "a file was left behind";
  EXPECT_EQ(Machine(0).presetSnapshots[6], nullptr);
  EXPECT_EQ(page.Cell(6)->GetState(), 0);

  Machine(0).state.mainProgramBlock = 1;
  Save(6);
  EXPECT_EQ(boxes.texts.size(), 1u) << "no box for a save that worked";
  ASSERT_TRUE(QFileInfo(file).isFile());
  EXPECT_EQ(IniRead(file, "PRESETMAINLOAD", "Preset-6"), QStringLiteral("1"));
  EXPECT_EQ(IniRead(file, "PRESETAUXLOAD", "Preset-6"), QString());
  EXPECT_EQ(IniRead(file, "PRESETAUXLOAD", "Preset-3"), QStringLiteral("2"));
  ASSERT_NE(Machine(0).presetSnapshots[6], nullptr);
  EXPECT_EQ(Machine(0).presetSnapshots[6]->mainProgramBlock, 1);
  EXPECT_EQ(page.Cell(6)->GetState(), 1);
  EXPECT_EQ(page.Cell(6)->GetMainFlag(), 1);

  // A later failed save of the same preset keeps the file and the snapshot as the last save left them.
  const QByteArray saved = Bytes(file);
  Machine(0).state.mainProgramBlock = 0;
  {
    zeb::test::ScopedFileSizeLimit full(64);
    Save(6);
  }
  EXPECT_EQ(boxes.texts.size(), 2u);
  EXPECT_EQ(Bytes(file), saved);
  EXPECT_EQ(Machine(0).presetSnapshots[6]->mainProgramBlock, 1);
}

// A group save where one member's file cannot be written: every member's file
// is as it was before (the old content, or none), no snapshot changed.
TEST_F(PresetStore, AGroupSaveIsAllOrNone) {
  MakeGroup();
  ZEB_PresetsDlg& page = Page();
  const struct {
    int preset;
    bool oldFileOfA;
  } cases[] = {{4, false}, {5, true}};
  zeb::test::BoxAnswers boxes;
  for (const auto& k : cases) {
    const QString a = GetPresetFilePath(k.preset, kMacA), b = GetPresetFilePath(k.preset, kMacB);
    if (k.oldFileOfA) Put(a, "[PRESETMAINLOAD]\r\nPreset-5=1\r\n");
    const QByteArray before = Bytes(a);
    ASSERT_TRUE(QDir().mkpath(b));  // no file can go there
    Save(k.preset);
    EXPECT_EQ(Bytes(a), before) << "preset " << k.preset;
    EXPECT_TRUE(QFileInfo(b).isDir());
    EXPECT_EQ(Machine(0).presetSnapshots[size_t(k.preset)], nullptr);
    EXPECT_EQ(Machine(1).presetSnapshots[size_t(k.preset)], nullptr);
    EXPECT_EQ(page.Cell(k.preset)->GetState(), 0);
  }
  EXPECT_EQ(boxes.texts, std::vector<QString>(2, SIDS_213));
  EXPECT_EQ(FilesIn(QFileInfo(GetPresetFilePath(0, kMacA)).absolutePath()), 1) << "only preset 5's old file";

  // With both writable, both members' files are written and both snapshots taken.
  Save(7);
  EXPECT_TRUE(QFileInfo(GetPresetFilePath(7, kMacA)).isFile());
  EXPECT_TRUE(QFileInfo(GetPresetFilePath(7, kMacB)).isFile());
  ASSERT_NE(Machine(1).presetSnapshots[7], nullptr);
  EXPECT_EQ(Machine(1).presetSnapshots[7]->mainProgramBlock, 11);
}

// A rename whose name file cannot be written (a folder in its place, a full
// disk, a file at its bound that a longer name would take beyond it): the box a
// failed save shows, the tile keeps its name, and the name picture (of every
// member) is as it was.
TEST_F(PresetStore, ARenameThatCannotBeStoredKeepsTheOldNameAndPicture) {
  const struct {
    const char* name;
    bool group, fullDisk, atBound;
    int preset;
  } cases[] = {{"one machine, a folder in place of the name file", false, false, false, 8},
               {"one machine, a full disk", false, true, false, 10},
               {"one machine, a name file at its bound", false, false, true, 11},
               {"group, a folder in place of the second member's name file", true, false, false, 9}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const bool group = k.group;
    if (group) MakeGroup();
    ZEB_PresetsDlg& page = Page();
    const int n = k.preset;
    const QString pictureA = GetPresetBitmapPath(n, kMacA);
    Put(pictureA, "old picture");
    IniWrite(GetPresetNamesFilePath(kMacA), "PRESETREMARKNAME", QStringLiteral("Preset-%1").arg(n), "Old");
    if (k.atBound) {
      QFile names(GetPresetNamesFilePath(kMacA));
      ASSERT_TRUE(names.open(QIODevice::Append));
      const qint64 pad = zeb::kSettingsFileLimit - names.size() - 3;
      ASSERT_GT(pad, 0);
      names.write("\r\n;" + QByteArray(pad, 'x'));
    }
    page.RequestReload();
    QCoreApplication::processEvents();
    ASSERT_EQ(page.Cell(n)->GetName(), QStringLiteral("Old"));
    // The failing file: the only machine's, or the second member's (written after the first's).
    const QString failing = GetPresetNamesFilePath(group ? kMacB : kMacA);
    if (!group && !k.fullDisk && !k.atBound) {
      ASSERT_TRUE(QFile::remove(failing));
    }
    if (!k.fullDisk && !k.atBound) {
      ASSERT_TRUE(QDir().mkpath(failing));
    }

    const QByteArray namesA = Bytes(GetPresetNamesFilePath(kMacA));
    zeb::test::BoxAnswers boxes;
    page.OnSelectPreset(n, PSEL_ABSOLUTE);
    page.OnPresetButton(IDC_PRESET_RENAME);
    page.RenameDialog().Edit().setText(QStringLiteral("Newer"));
    {
      zeb::test::ScopedFileSizeLimit full(k.fullDisk ? 8 : RLIM_INFINITY);
      page.RenameDialog().OnOk();
    }
    EXPECT_EQ(boxes.texts, std::vector<QString>{group ? SIDS_213 : SIDS_212});
    EXPECT_EQ(page.Cell(n)->GetName(), QStringLiteral("Old"));
    EXPECT_EQ(page.RenameDialog().GetName(), QStringLiteral("Old"));
    EXPECT_EQ(Bytes(pictureA), QByteArray("old picture"));
    EXPECT_EQ(Bytes(GetPresetNamesFilePath(kMacA)), namesA);
    if (group) {
      EXPECT_FALSE(QFileInfo::exists(GetPresetBitmapPath(n, kMacB)));
    }
    if (k.atBound) QFile::remove(failing);
    else if (!k.fullDisk) QDir(failing).removeRecursively();
  }
}

// Enter in the name box commits at once, also the first time in a run; the
// focus loss that follows the commit commits nothing more.
TEST_F(PresetStore, TheFirstEnterInTheRenameBoxCommits) {
  ZEB_PresetsDlg& page = Page();
  page.OnSelectPreset(2, PSEL_ABSOLUTE);
  page.OnPresetButton(IDC_PRESET_RENAME);
  ZEB_RenameDlg& dlg = page.RenameDialog();
  ASSERT_TRUE(dlg.isVisible());
  dlg.Edit().setText(QStringLiteral("Intro"));
  QTest::keyClick(&dlg.Edit(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(page.Cell(2)->GetName(), QStringLiteral("Intro"));
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(kMacA), "PRESETREMARKNAME", "Preset-2"), QStringLiteral("Intro"));
  page.OnSelectPreset(3, PSEL_ABSOLUTE);
  zeb::SendMessage(&dlg, UM_EDIT_FINISH, 512, ZEB_RenameDlg::IDC_RENAME_EDIT);
  EXPECT_EQ(page.Cell(2)->GetName(), QStringLiteral("Intro"));
  EXPECT_EQ(page.Cell(3)->GetName(), QStringLiteral("4"));
  EXPECT_EQ(IniRead(GetPresetNamesFilePath(kMacA), "PRESETREMARKNAME", "Preset-3"), QString());
}

// The worker sleeps until a page of pictures is asked for: no wake-up while
// nothing happens, one run per request.
TEST_F(PresetStore, ThePictureWorkerWakesOnlyForWork) {
  ZEB_PresetsDlg& page = Page();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.PictureRuns() >= 1; }, 5000));
  QTest::qWait(50);
  const int wakes = page.WorkerWakes();
  QTest::qWait(450);  // four and a half of the old time-outs
  EXPECT_EQ(page.WorkerWakes(), wakes);
  const int runs = page.PictureRuns();
  page.ShowPage(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.PictureRuns() > runs; }, 5000));
  EXPECT_GE(page.WorkerWakes(), wakes + 1);
  QTest::qWait(50);
  const int after = page.WorkerWakes();
  QTest::qWait(450);
  EXPECT_EQ(page.WorkerWakes(), after);
}

}  // namespace
