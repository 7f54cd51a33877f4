// The one project save: what it reports for each outcome and the data it
// gathers from the pages' sources.
#include <gtest/gtest.h>

#include <QFile>

#include "core/files/project_save.h"
#include "tests/core/machine_fixture.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ProjectSave : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    AddMachine("10.0.0.21", 0x21, true, true);
    ctx->groupMembers[0][2] = 21;  // by the last octet of its address
    // The pages' view: presets 0 and 299 hold Main data, 4 AUX data; input 1
    // is named, input 6 shows the placeholder.
    SetPresetFlagsSource([](int p, uint8_t& m, uint8_t& a) {
      m = (p == 0 || p == 299) ? 1 : 0;
      a = p == 4 ? 2 : 0;
    });
    SetInputNameSource(this, [](int i) {
      return i == 1 ? QStringLiteral("Desk") : i == 6 ? QStringLiteral("Rename") : QString();
    });
    path = Folder() + "Show.Prj";
  }
  void TearDown() override {
    SetPresetFlagsSource({});
    ClearInputNameSource(this);
    MachineFixture::TearDown();
  }
  QString path;
};

TEST_F(ProjectSave, TheFileCarriesWhatThePagesShow) {
  ASSERT_EQ(ProjectSaveResult::Saved, SaveProject(*ctx, path));
  const QByteArray text = ReadAll(path);
  const qsizetype tail = text.indexOf("[PRESETMAINLOAD]");
  ASSERT_GT(tail, 0);
  EXPECT_EQ(text.mid(tail, text.indexOf("[GROUP1]") - tail).toStdString(),
            std::string("[PRESETMAINLOAD]\r\nPreset-0=1\r\nPreset-299=1\r\n"
                       "[PRESETAUXLOAD]\r\nPreset-4=2\r\n"
                       "[IPBOARDREMARKENAME]\r\nIPREMARKNAME1=Desk\r\n"
                       "[GROUP0]\r\nMAC0=\r\nMAC1=\r\nMAC2=001a2b3c4d21\r\nMAC3=\r\nMAC4=\r\nMAC5=\r\nMAC6=\r\nMAC7=\r\n"
                       "MAC8=\r\nMAC9=\r\nMAC10=\r\nMAC11=\r\nMAC12=\r\nMAC13=\r\nMAC14=\r\nMAC15=\r\n"));

  // A group member's file is written from the state given, not the current one.
  MachineState member = *ctx->GetCurrentState();
  member.mainProgramBlock = 1;
  ctx->GetCurrentState()->mainProgramBlock = 0;
  const QString memberPath = Folder() + "Preset-3.prt";
  ASSERT_EQ(ProjectSaveResult::Saved, SaveProject(*ctx, memberPath, &member));
  EXPECT_TRUE(ReadAll(memberPath).startsWith("[SWDISPCHOICE]\r\nSWDISPCHOICE=1\r\n"));
}

// The inputs panel hands its names over and takes them back when it goes; a
// panel going away leaves a newer panel's names in place.
TEST_F(ProjectSave, InputNamesFollowThePanelThatHandedThemOver) {
  int older = 0, newer = 0;
  SetInputNameSource(&older, [](int i) { return i == 2 ? QStringLiteral("Old") : QString(); });
  SetInputNameSource(&newer, [](int i) { return i == 3 ? QStringLiteral("New") : QString(); });
  ClearInputNameSource(&older);
  ProjectCommonData common = GatherProjectCommonData(*ctx);
  EXPECT_EQ(common.inputNames[3], QStringLiteral("New"));
  EXPECT_TRUE(common.inputNames[2].isEmpty());
  ClearInputNameSource(&newer);
  common = GatherProjectCommonData(*ctx);
  for (const QString& name : common.inputNames) EXPECT_TRUE(name.isEmpty()) << "no panel, no names";
}

TEST_F(ProjectSave, EachOutcomeIsReportedAndAFailureKeepsTheOldFile) {
  EXPECT_EQ(ProjectSaveResult::NoProject, SaveProject(*ctx, QString()));
  EXPECT_EQ(kProjectOpNothingToWrite, ProjectOpResultOf(ProjectSaveResult::NoProject));

  // A folder in the file's place: refused, the folder stays.
  const QString folder = Folder() + "Dir.Prj";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(ProjectSaveResult::Failed, SaveProject(*ctx, folder));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(kProjectOpFailed, ProjectOpResultOf(ProjectSaveResult::Failed));

  // No machine: the old file is left as it is.
  WriteFile("Show.Prj", "[OLD]\r\n");
  MachineState* none = nullptr;
  ctx->machines.clear();
  EXPECT_EQ(ProjectSaveResult::NoState, SaveProject(*ctx, path, none));
  EXPECT_EQ(QByteArray("[OLD]\r\n"), ReadAll(path));
}

}  // namespace
