// Preset snapshots from preset files, ETH map entries and group members kept
// in the machine's files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/device/command_codes.h"
#include "core/files/machine_files.h"
#include "core/files/project_file.h"
#include "core/files/project_paths.h"
#include "platform/profile.h"
#include "tests/core/device_fixture.h"
#include "tests/core/machine_fixture.h"

namespace {

class MachineFiles : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    QDir().mkpath(Folder() + "Project/Show");
    SetProject("Show");
    machine = &AddMachine("10.0.0.21", 0x21, true, true);
    mac = MacTextOf(machine->mac);
  }
  void SetProject(const QString& name) {
    project = Folder() + "Project/" + name + "/" + name + ".Prj";
    WriteFile("Info.ini", "[Project]\r\nFilePath=" + project.toUtf8() + "\r\n");
  }
  QString Read(const QString& file, const char* section, const QString& key) {
    return zeb::GetPrivateProfileString(QLatin1String(section), key, QStringLiteral("<none>"), 256, file);
  }

  MachineRecord* machine = nullptr;
  QString mac;
  QString project;
};

TEST_F(MachineFiles, PresetSnapshotsComeFromTheProjectsPresetFiles) {
  MachineState preset;
  preset.mainBlocks[0].layers[2].VSHS = -77;
  preset.inputs[0].IPBOARDTYPE = 12;
  preset.inputs[0].preCrop[1].IPBOARD4KVS = 1080;
  preset.mainBlocks[0].blends[1].curveHeader[0] = 9;  // not carried by the file
  ProjectCommonData common;
  for (int n : {0, 7, 299}) {
    preset.auxBlocks[1].outputs[3].OUTPUTDISPVS = uint16_t(n + 1);
    ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFileTo(GetPresetFilePath(n, mac), &preset, common));
  }
  // A file out of the range and a folder in a preset's place are not presets.
  WriteFile("Project/Show/" + mac + "/Preset-300.prt", "[SWDISPCHOICE]\r\n");
  QDir().mkpath(Folder() + "Project/Show/" + mac + "/Preset-8.prt");

  ctx->LoadMachinePresets(machine->mac);
  for (int n = 0; n < 300; ++n) {
    const MachineState* s = machine->presetSnapshots[size_t(n)].get();
    if (n != 0 && n != 7 && n != 299) {
      EXPECT_EQ(nullptr, s) << n;
      continue;
    }
    ASSERT_NE(nullptr, s) << n;
    EXPECT_EQ(n + 1, +s->auxBlocks[1].outputs[3].OUTPUTDISPVS);
    EXPECT_EQ(-77, +s->mainBlocks[0].layers[2].VSHS);
    EXPECT_EQ(1080, +s->inputs[0].preCrop[1].IPBOARD4KVS);
    EXPECT_EQ(0, s->mainBlocks[0].blends[1].curveHeader[0]);
  }

  // Loading again refills the same snapshot objects in place.
  MachineState* held = machine->presetSnapshots[7].get();
  held->mainBlocks[0].blends[1].curveHeader[0] = 5;  // kept: the file does not carry it
  held->mainBlocks[0].layers[2].VSHS = 1;            // refilled from the file
  ctx->LoadMachinePresets(machine->mac);
  EXPECT_EQ(held, machine->presetSnapshots[7].get());
  EXPECT_EQ(-77, +held->mainBlocks[0].layers[2].VSHS);
  EXPECT_EQ(5, held->mainBlocks[0].blends[1].curveHeader[0]);

  // Another project without preset 7: no snapshot shows the old project's data.
  QDir().mkpath(Folder() + "Project/Other");
  SetProject("Other");
  std::shared_ptr<MachineState> keep = machine->presetSnapshots[7];
  ctx->LoadMachinePresets(machine->mac);
  EXPECT_EQ(nullptr, machine->presetSnapshots[7]);
  EXPECT_EQ(-77, +keep->mainBlocks[0].layers[2].VSHS);  // a holder's pointer stays valid
  EXPECT_FALSE(QFileInfo(Folder() + "Project/Other/" + mac).exists()) << "a lookup makes no folder";

  // An unknown MAC changes nothing.
  const uint8_t unknown[6] = {1, 2, 3, 4, 5, 6};
  ctx->LoadMachinePresets(unknown);
}

TEST_F(MachineFiles, EthEntriesKeepStateFilesAndMachineInStep) {
  zeb::test::RecordingLink link;
  SetInput(machine->state, 6, 2, 1, 5);  // a DP input at slot 2, index 1
  SetInput(machine->state, 7, 3, 0, 1);
  for (int e = 0; e < 18; ++e) machine->state.ethMap[e].ETHID = uint8_t(e);
  const QString map = GetEthMapFilePath(mac);

  ctx->WriteEthEntry(3, true, 3, 0, 0);
  ctx->WriteEthEntry(4, true, 2, 1, 0);
  const char* keys[5] = {"ETHSLOT", "ETHINDEX", "ETHAREA", "ETHONOFF", "ETHID"};
  const char* entry3[5] = {"3", "0", "0", "1", "3"};
  const char* entry4[5] = {"2", "1", "2", "1", "4"};  // the DP rule, in both files
  for (int k = 0; k < 5; ++k) {
    for (const QString& file : {map, project}) {
      const char* section = file == map ? "ETHMPIP" : "SWDISPCHOICE";
      EXPECT_EQ(entry3[k], Read(file, section, QString::fromLatin1(keys[k]) + "3")) << keys[k];
      EXPECT_EQ(entry4[k], Read(file, section, QString::fromLatin1(keys[k]) + "4")) << keys[k];
    }
  }
  EXPECT_EQ(2, machine->state.ethMap[4].ETHAREA);
  EXPECT_EQ(2u, zeb::test::RecordingLink::Commands().size());
  for (const auto& c : zeb::test::RecordingLink::Commands()) EXPECT_EQ(CMD_ETH_MAP, c.code);

  // The map read back from its file finds the DP entry with area 2.
  MachineState fromFile;
  ctx->ReadEthMap(map, &fromFile);
  EXPECT_EQ(2, fromFile.ethMap[4].ETHAREA);

  // Off: written to both files, nothing sent.
  zeb::test::RecordingLink::Clear();
  ctx->WriteEthEntry(3, false, 3, 0, 0);
  EXPECT_EQ("0", Read(map, "ETHMPIP", "ETHONOFF3"));
  EXPECT_EQ("0", Read(project, "SWDISPCHOICE", "ETHONOFF3"));
  EXPECT_TRUE(zeb::test::RecordingLink::Commands().empty());

  // Entries that do not exist change nothing at all.
  QFile f(map);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray mapBytes = f.readAll();
  f.close();
  const MachineState stateBefore = machine->state;
  for (int bad : {-1, 18, 1000}) ctx->WriteEthEntry(bad, true, 3, 0, 0);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(mapBytes, f.readAll());
  EXPECT_EQ(0, std::memcmp(stateBefore.ethMap, machine->state.ethMap, sizeof stateBefore.ethMap));
  EXPECT_TRUE(zeb::test::RecordingLink::Commands().empty());
}

TEST_F(MachineFiles, GroupMembersAreWrittenByMacText) {
  AddMachine("10.0.1.25", 0x25);
  ASSERT_EQ(ProjectWriteResult::NoState, WriteProjectFileTo(project, nullptr, ProjectCommonData{}));
  EXPECT_TRUE(AddMachineToGroup(*ctx, "192.168.1.25", 2));
  EXPECT_EQ(25, ctx->groupMembers[2][0]);
  EXPECT_EQ("001a2b3c4d25", Read(project, "GROUP2", "MAC0"));
  int place = -1;
  EXPECT_TRUE(ReadMachineGroup(2, "001a2b3c4d25", place));
  EXPECT_EQ(0, place);
  EXPECT_FALSE(ReadMachineGroup(2, "001A2B3C4D25", place));  // case counts

  // No listed machine with that octet: the place is taken, the key empty.
  EXPECT_TRUE(AddMachineToGroup(*ctx, "10.0.0.77", 2));
  EXPECT_EQ("", Read(project, "GROUP2", "MAC1"));
  for (const char* bad : {"10.0.0", "10.0.0.1234", "host", "10.0.0.0"}) EXPECT_FALSE(AddMachineToGroup(*ctx, bad, 2)) << bad;
  EXPECT_FALSE(AddMachineToGroup(*ctx, "10.0.0.5", 6));
  for (int p = 2; p < 16; ++p) ctx->groupMembers[2][p] = uint8_t(100 + p);
  EXPECT_FALSE(AddMachineToGroup(*ctx, "10.0.0.5", 2));  // full
  EXPECT_EQ("<none>", Read(project, "GROUP2", "MAC2"));
}

}  // namespace
