// Machine groups read from the project, online members, and preset
// snapshots owned by the machine list.
#include <gtest/gtest.h>

#include "core/files/project_paths.h"
#include "tests/core/machine_fixture.h"

using Groups = MachineFixture;

TEST_F(Groups, LoadMachineGroupsFromTheProject) {
  WriteFile("Info.ini", "[Project]\r\nFilePath=" + (Folder() + "Project/p/p.Prj").toUtf8() + "\r\n");
  WriteFile("Project/p/p.Prj",
            "[GROUP2]\r\nMAC0=ffffffffffff\r\nMAC3=001a2b3c4d05\r\n"
            "[GROUP5]\r\nMAC0=001a2b3c4d05\r\nMAC1=001a2b3c4d05\r\n"
            "[GROUP1]\r\nMAC0=\r\n");
  ctx->groupMembers[2][0] = 77;
  ctx->groupMembers[2][4] = 78;
  ctx->LoadMachineGroups(QStringLiteral("001a2b3c4d05"), QStringLiteral("192.168.1.42"));
  for (int g = 0; g < 6; ++g)
    for (int p = 0; p < 16; ++p) {
      uint8_t expected = 0;
      if ((g == 2 && p == 3) || (g == 5 && p == 0)) expected = 42;
      if (g == 2 && p == 0) expected = 77;
      if (g == 2 && p == 4) expected = 78;
      EXPECT_EQ(expected, ctx->groupMembers[g][p]) << g << "/" << p;
    }
  // A text that is not IPv4 changes nothing; an empty MAC matches no empty key.
  ctx->LoadMachineGroups(QStringLiteral("001a2b3c4d05"), QStringLiteral("host"));
  ctx->LoadMachineGroups(QString(), QStringLiteral("192.168.1.43"));
  EXPECT_EQ(0, ctx->groupMembers[1][0]);
  EXPECT_EQ(42, ctx->groupMembers[2][3]);
}

TEST_F(Groups, MembershipQueries) {
  ctx->groupMembers[1][15] = 9;
  struct Case {
    const char* ip;
    int group;
    bool in;
  } cases[] = {{"10.0.0.9", 1, true},  {"10.0.0.10", 1, false}, {"10.0.0.0", 1, true},  // a free place is 0
               {"10.0.0.9", 6, false}, {"10.0.0.9", -1, false}, {"10.0.9", 1, false}, {"host", 1, false},
               // Leading numbers: " 9" and "+9" are 9; "-1" matches no place (not even a free one).
               {"10.0.0. 9", 1, true}, {"10.0.0.+9", 1, true}, {"10.0.0.-1", 1, false}};
  for (const Case& c : cases) EXPECT_EQ(c.in, ctx->IsMachineInGroup(QString::fromLatin1(c.ip), c.group)) << c.ip;
  EXPECT_TRUE(ctx->GroupHasMembers(1));
  EXPECT_FALSE(ctx->GroupHasMembers(0));
  EXPECT_FALSE(ctx->GroupHasMembers(6));
  EXPECT_FALSE(ctx->GroupHasMembers(-1));
}

TEST_F(Groups, CollectGroupOnlinePacksOnlineMembersInPlaceOrder) {
  AddMachine("192.168.1.30", 0, false, true);
  AddMachine("192.168.1.31", 1, false, false);
  AddMachine("192.168.1.5", 2, false, true);
  ctx->currentGroup = 3;
  ctx->groupMembers[3][0] = 30;
  ctx->groupMembers[3][7] = 31;  // offline
  ctx->groupMembers[3][15] = 5;
  std::memset(ctx->groupOnline, 0xEE, sizeof ctx->groupOnline);
  ctx->CollectGroupOnline();
  const uint8_t expected[16] = {30, 5};
  EXPECT_EQ(0, std::memcmp(expected, ctx->groupOnline, 16));
}

TEST_F(Groups, StorePresetSnapshots) {
  EXPECT_FALSE(ctx->StorePresetSnapshot(17));
  EXPECT_EQ(nullptr, ctx->GetCurrentPresetState(17));
  AddMachine("192.168.1.30", 0, true, true);
  AddMachine("192.168.1.5", 1, false, true);
  AddMachine("192.168.1.6", 2, false, true);
  MachineRecord* current = ctx->GetCurrentRecord();
  current->state.mainProgramBlock = 1;
  current->state.osdLabels[2].labelText.Assign(u"first");

  ASSERT_TRUE(ctx->StorePresetSnapshot(17));
  MachineState* snapshot = ctx->GetCurrentPresetState(17);
  ASSERT_NE(nullptr, snapshot);
  EXPECT_EQ(1, snapshot->mainProgramBlock);
  current->state.mainProgramBlock = 0;
  current->state.osdLabels[2].labelText.Assign(u"second");
  ASSERT_TRUE(ctx->StorePresetSnapshot(17));
  EXPECT_EQ(snapshot, ctx->GetCurrentPresetState(17));  // created once, overwritten
  EXPECT_EQ(0, snapshot->mainProgramBlock);
  EXPECT_EQ(u"second", snapshot->osdLabels[2].labelText.View());
  EXPECT_EQ(snapshot, ctx->GetPresetStateByLastOctet(17, 30));
  EXPECT_EQ(nullptr, ctx->GetPresetStateByLastOctet(17, 5));
  EXPECT_EQ(nullptr, ctx->GetPresetStateByLastOctet(18, 30));

  ctx->groupMembers[4][0] = 5;
  ctx->groupMembers[4][15] = 30;
  ctx->GetStateByLastOctet(5)->auxProgramBlock = 1;
  EXPECT_TRUE(ctx->StoreGroupPresetSnapshots(40, 4));
  ASSERT_NE(nullptr, ctx->GetPresetStateByLastOctet(40, 5));
  EXPECT_EQ(1, ctx->GetPresetStateByLastOctet(40, 5)->auxProgramBlock);
  EXPECT_NE(nullptr, ctx->GetPresetStateByLastOctet(40, 30));
  EXPECT_EQ(nullptr, ctx->GetPresetStateByLastOctet(40, 6));
  EXPECT_FALSE(ctx->StoreGroupPresetSnapshots(41, 0));  // no members
}

// Records move when the list grows and copies of records leave the list;
// every snapshot stays reachable from exactly one list record and is freed
// once by FreeAllPresetSnapshots. Runs under the sanitizers in CI.
TEST_F(Groups, SnapshotsSurviveListGrowthAndCopiesAndAreFreedOnce) {
  AddMachine("192.168.1.50", 0, true);
  for (int p : {0, 150, 299}) ASSERT_TRUE(ctx->StorePresetSnapshot(p));
  MachineState* before = ctx->GetCurrentPresetState(150);

  MachineRecord copy;
  ASSERT_TRUE(ctx->GetCurrentMachine(copy));  // shares the snapshots
  {
    MachineRecord temporary = copy;  // destroyed at once: must free nothing
  }
  for (int i = 1; i < 40; ++i) {
    char ip[16];
    std::snprintf(ip, sizeof ip, "192.168.1.%d", i);
    AddMachine(ip, i);  // moves the records around
  }
  EXPECT_EQ(before, ctx->GetCurrentPresetState(150));
  int holders = 0;
  for (const MachineRecord& r : ctx->machines)
    for (const PresetSnapshot& s : r.presetSnapshots)
      if (s.get() == before) ++holders;
  EXPECT_EQ(1, holders);

  ctx->FreeAllPresetSnapshots();
  for (const MachineRecord& r : ctx->machines)
    for (const PresetSnapshot& s : r.presetSnapshots) EXPECT_EQ(nullptr, s);
  EXPECT_EQ(nullptr, ctx->GetCurrentPresetState(150));
  // A copy taken before still holds a valid state; freeing again is harmless.
  EXPECT_EQ(before, copy.presetSnapshots[150].get());
  EXPECT_EQ(0, copy.presetSnapshots[150]->mainProgramBlock);
  ctx->FreeAllPresetSnapshots();

  ASSERT_TRUE(ctx->StorePresetSnapshot(150));
  EXPECT_NE(nullptr, ctx->GetCurrentPresetState(150));
  ctx->ClearPresetSnapshots(*ctx->GetCurrentRecord());
  EXPECT_EQ(nullptr, ctx->GetCurrentPresetState(150));
}
