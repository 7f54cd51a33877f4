// Project names and folders, machine folder paths and the small readers of
// the machine's files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/files/project_paths.h"
#include "tests/core/machine_fixture.h"

namespace {

// Each test writes an Info.ini that names the current project, and the path builders work from
// that, so SetProject comes before the first builder call.
class ProjectPaths : public MachineFixture {
 protected:
  // An empty argument gives an empty FilePath instead of the bare test folder, so it stands for
  // having no project at all.
  void SetProject(const QString& relative) {
    WriteFile("Info.ini", "[Project]\r\nFilePath=" + (relative.isEmpty() ? QByteArray() : (Folder() + relative).toUtf8()) +
                              "\r\n[DevCfgFile]\r\nCfgFile=/x/dev.cfg\r\n");
  }
  QString Show() const { return Folder() + "Project/Show/"; }
  const QString mac = QStringLiteral("0200000bff10");
};

TEST_F(ProjectPaths, MachineFilesLieInTheMachineFolder) {
  // Only the project's folder is made here. The machine folder is left out, so that finding it
  // later proves GetPresetFilePath made it.
  QDir().mkpath(Show());
  SetProject("Project/Show/Show.Prj");
  EXPECT_EQ(Folder() + "Project/Show/Show.Prj", GetProjectFilePath());
  EXPECT_EQ("/x/dev.cfg", GetDeviceConfigFile());
  const QString m = Show() + mac + "/";
  EXPECT_EQ(m + "Preset-7.prt", GetPresetFilePath(7, mac));
  EXPECT_TRUE(QFileInfo(m).isDir());  // made by the builder
  // Names are compared letter by letter, so the table pins their exact spelling and case. Presets
  // keep their number (299 gives PFile299.BMP), while input pictures count from one (input 39
  // gives InputSrcImage40.bmp).
  struct Case {
    QString got, name;
  } cases[] = {
      {GetPresetFilePath(0, mac), "Preset-0.prt"},
      {GetPresetBitmapPath(299, mac), "PFile299.BMP"},
      {GetInputNamesFilePath(mac), "InputRenmae.ini"},
      {GetBackgroundNamesFilePath(mac), "BackGroundRenmae.ini"},
      {GetEthMapFilePath(mac), "EthMpip.ini"},
      {GetPresetNamesFilePath(mac), "PresetRename.ini"},
      {GetLayerTemplateFilePath(mac), "LayerTemplate.ini"},
      {GetLayerZoomTemplateFilePath(mac), "LayerZoomTemplate.ini"},
      {GetLayerColorKeyTemplateFilePath(mac), "LayerColorkeyTemplate.ini"},
      {GetInputImagePath(0, mac), "InputSrc/InputSrcImage1.bmp"},
      {GetInputImagePath(39, mac), "InputSrc/InputSrcImage40.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(m + c.name, c.got);
  // Out of range: empty, nothing made.
  for (int n : {-1, 300}) {
    // This MAC is used nowhere earlier in the test, so the check after the loop can tell whether a
    // refused number still made a folder. With mac the folder would already be there.
    EXPECT_TRUE(GetPresetFilePath(n, "0200000bff11").isEmpty());
    EXPECT_TRUE(GetPresetBitmapPath(n, "0200000bff11").isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(Show() + "0200000bff11"));
  // The picture path of a machine without a folder: returned, but no folder made.
  EXPECT_EQ(Show() + "0200000bff12/InputSrc/InputSrcImage3.bmp", GetInputImagePath(2, "0200000bff12"));
  EXPECT_FALSE(QFileInfo::exists(Show() + "0200000bff12"));
  // A MAC text that is not one never reaches a folder operation.
  EXPECT_TRUE(GetEthMapFilePath("../../etc").isEmpty());
  // The preset number is in range, so the capitals alone cause the refusal: a MAC text has to be
  // in lower case.
  EXPECT_TRUE(GetPresetFilePath(1, "0200000BFF10").isEmpty());
}

TEST_F(ProjectPaths, WithoutAProjectNothingIsBuiltOrMade) {
  // With no project folder, a wrongly built path would be relative and land in the working
  // directory. Moving that into the test folder puts such a stray folder where the last check
  // looks. The checks are EXPECT, not ASSERT, so a failure still reaches the line that restores
  // the directory.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(Folder());
  // The second project has a file name but no folder part, and has to count as no project just
  // like the empty one.
  for (const QString& project : {QString(), QStringLiteral("NoFolder.Prj")}) {
    if (project.isEmpty()) SetProject(QString());
    else WriteFile("Info.ini", "[Project]\r\nFilePath=NoFolder.Prj\r\n");
    EXPECT_TRUE(GetPresetFilePath(7, mac).isEmpty());
    EXPECT_TRUE(GetEthMapFilePath(mac).isEmpty());
    EXPECT_TRUE(GetInputImagePath(0, mac).isEmpty());
    EXPECT_TRUE(ReadPresetName(1, mac).isEmpty());
    EXPECT_EQ(0, ReadPresetMainFlag(1, mac));
    int place = -1;
    EXPECT_FALSE(ReadMachineGroup(0, mac, place));
  }
  EXPECT_FALSE(QFileInfo::exists(Folder() + mac));
  QDir::setCurrent(cwd);
}

TEST_F(ProjectPaths, NamesAndFlagsFromTheMachinesFiles) {
  QDir().mkpath(Show());
  SetProject("Project/Show/Show.Prj");
  const QString m = Show() + mac + "/";
  const QByteArray longName(300, 'n');
  WriteFile("Project/Show/" + mac + "/PresetRename.ini", "[PRESETREMARKNAME]\r\nPreset-4=Opening\r\nPreset-5=" + longName + "\r\n");
  WriteFile("Project/Show/" + mac + "/LayerTemplate.ini", "[LAYERTEMPID239]\r\nLAYERTEMPREMARKS=Wide\r\n");
  WriteFile("Project/Show/" + mac + "/Preset-3.prt",
            "[PRESETMAINLOAD]\r\nPreset-3=1\r\n[PRESETAUXLOAD]\r\nPreset-3=257\r\n");
  EXPECT_EQ("Opening", ReadPresetName(4, mac));
  // A name of 300 characters is cut to 255, not refused.
  EXPECT_EQ(QString(255, u'n'), ReadPresetName(5, mac));
  EXPECT_TRUE(ReadPresetName(300, mac).isEmpty());
  EXPECT_EQ("Wide", ReadLayerTemplateName(239, mac));
  EXPECT_TRUE(ReadLayerTemplateName(240, mac).isEmpty());
  EXPECT_TRUE(ReadLayerZoomTemplateName(0, mac).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(m + "LayerZoomTemplate.ini"));  // a reader creates no file
  EXPECT_EQ(1, ReadPresetMainFlag(3, mac));
  EXPECT_EQ(1, ReadPresetAuxFlag(3, mac));  // 257: the low byte
  // There is no file for preset 2, and a missing file reads as flag 0.
  EXPECT_EQ(0, ReadPresetMainFlag(2, mac));
  EXPECT_EQ(0, ReadPresetAuxFlag(300, mac));
  // Inputs end at 39, so 40 is the first number past them.
  EXPECT_TRUE(ReadInputName(40).isEmpty());
  EXPECT_TRUE(ReadBackgroundName(-1).isEmpty());
}

TEST_F(ProjectPaths, UnsafeProjectNamesNeverBecomeFolders) {
  // Only "." and ".." are refused for their dots; "..." is an ordinary name. The zero character is
  // added as a QChar because it would end a plain literal.
  struct Case {
    QString name;
    bool safe;
  } cases[] = {{"", false},      {".", false},         {"..", false},   {"a/b", false},   {"a\\b", false},
               {QString(QStringLiteral("a")) + QChar(0) + "b", false},  {"../x", false}, {"Show", true},
               {"2026-12-16", true}, {"...", true},     {"Bühne 1", true}};
  for (const Case& c : cases) {
    // The name check and both path builders have to agree: a path is empty exactly when the name
    // is refused.
    EXPECT_EQ(c.safe, IsSafeProjectName(c.name)) << c.name.toStdString();
    EXPECT_EQ(c.safe, !GetProjectFolderPath(c.name).isEmpty()) << c.name.toStdString();
    EXPECT_EQ(c.safe, !GetProjectFilePathFor(c.name).isEmpty()) << c.name.toStdString();
  }
  EXPECT_EQ(Folder() + "Project/Show/Show.Prj", GetProjectFilePathFor("Show"));
  // Inside means strictly below the projects folder, with dots resolved first:
  // "Project/Show/../.." comes out above it and is refused. A trailing slash changes nothing.
  struct Inside {
    QString folder;
    bool inside;
  } inside[] = {{Folder() + "Project/Show", true},    {Folder() + "Project/Show/", true},
                {Folder() + "Project", false},        {Folder() + "Project/", false},
                {Folder() + "Project/..", false},     {Folder() + "Project/Show/../..", false},
                {Folder() + "Project/./", false},     {Folder() + "Other/Show", false},
                {"", false},                          {"/", false}};
  for (const Inside& c : inside) EXPECT_EQ(c.inside, IsInsideProjectsFolder(c.folder)) << c.folder.toStdString();
}

// The preset listing's name check: the builder's names and nothing else.
TEST(PresetFileNames, OnlyTheBuildersNamesArePresets) {
  struct Case {
    const char* name;
    int preset;
  };
  // Only the spelling the builder writes counts. If "Preset-07.prt" were taken as 7, two files
  // could claim one preset. U+0661 is a digit in Unicode but not in ASCII, so a general digit test
  // would let it through.
  const Case cases[] = {
      {"Preset-0.prt", 0},    {"Preset-7.prt", 7},       {"Preset-42.prt", 42},    {"Preset-299.prt", 299},
      {"Preset-300.prt", -1}, {"Preset-1000.prt", -1},   {"Preset-07.prt", -1},    {"Preset-00.prt", -1},
      {"Preset-.prt", -1},    {"Preset-prt", -1},        {"Preset-1.prt.bak", -1}, {"Preset-1.PRT", -1},
      {"preset-1.prt", -1},   {"PRESET-1.prt", -1},      {"Preset-1.BMP", -1},     {"Preset1.prt", -1},
      {"XPreset-1.prt", -1},  {"Preset--1.prt", -1},     {"Preset-+1.prt", -1},    {"Preset-1a.prt", -1},
      {"Preset- 1.prt", -1},  {"Preset-\u0661.prt", -1}, {"PFile1.BMP", -1},       {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.preset, PresetNumberOfFileName(QString::fromUtf8(c.name))) << c.name;
}

}  // namespace
