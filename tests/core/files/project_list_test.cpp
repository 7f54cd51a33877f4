// The project list in "Info.ini", projects found on disk and deletes that
// never reach outside the project's own folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

class ProjectList : public MachineFixture {
 protected:
  void MakeProject(const QString& name) {
    WriteFile("Project/" + name + "/" + name + ".Prj", "[SWDISPCHOICE]\r\n");
    WriteFile("Project/" + name + "/0200000bff10/Preset-1.prt", "x");
  }
  bool Exists(const QString& relative) const { return QFileInfo::exists(Folder() + relative); }
};

TEST_F(ProjectList, ReadAndWriteTheListKeepingNamesAsTheyAre) {
  WriteFile("Info.ini", "[ProjectNum]\r\nProjectNum=250\r\n[ProjectPath]\r\nProjectPath0=Show\r\n"
                        "ProjectPath1=B\xc3\xbchne 1\r\nProjectPath2=\r\n");
  // A count beyond the keys that are there is cut to them; an empty name stays a row.
  EXPECT_EQ(QStringList({"Show", QString::fromUtf8("B\xc3\xbchne 1"), ""}), ReadProjectList());
  QStringList many;
  for (int i = 0; i < 150; ++i) many << QStringLiteral("p%1").arg(i);  // more than a fixed table of 100
  WriteProjectList(many);
  EXPECT_EQ(many, ReadProjectList());
  WriteProjectList({"Only"});
  EXPECT_EQ(QStringList({"Only"}), ReadProjectList());
  WriteFile("Info.ini", "[ProjectNum]\r\nProjectNum=-4\r\n");
  EXPECT_TRUE(ReadProjectList().isEmpty());
}

// An empty project is made only whole: on a full disk none is left, and a
// file already there is never touched.
TEST_F(ProjectList, AnEmptyProjectFileIsMadeWholeOrNotAtAll) {
  const QString path = Folder() + "New.Prj";
  {
    zeb::test::ScopedFileSizeLimit full(1);
    ASSERT_TRUE(full.Ok());
    EXPECT_FALSE(CreateEmptyProjectFile(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
  ASSERT_TRUE(CreateEmptyProjectFile(path));
  QFile made(path);
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  EXPECT_EQ(made.readAll(), QByteArray("\xFF\xFE"));
  WriteFile("Old.Prj", "[SWDISPCHOICE]\r\n");
  EXPECT_TRUE(CreateEmptyProjectFile(Folder() + "Old.Prj"));
  QFile old(Folder() + "Old.Prj");
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("[SWDISPCHOICE]\r\n"));
}

TEST_F(ProjectList, CollectsProjectFilesBelowTheProjectsFolder) {
  MakeProject("Show");
  MakeProject("Tour");
  WriteFile("Project/Tour/old/Tour.Prj.bak", "");  // holds ".Prj": listed again, as the rescan always did
  WriteFile("Project/x/.Prj", "");                 // no title: not a project name
  WriteFile("Project/Show/~zeb-write-abc123", "");  // a killed writer's leftover
  QDir().mkpath(Folder() + "Elsewhere/Secret");
  WriteFile("Elsewhere/Secret/Secret.Prj", "");
  QFile::link(Folder() + "Elsewhere", Folder() + "Project/link");  // never followed
  // A title with a line end (as a crafted drive may bring in) is skipped.
  WriteFile("Project/Evil/Evil\r\n[Access]\r\nCode=1.Prj", "");
  WriteFile("Project/Evil/Tab\nbed.Prj", "");
  QStringList found = CollectProjectFiles();
  found.sort();
  EXPECT_EQ(QStringList({"Show", "Tour", "Tour"}), found);
}

TEST_F(ProjectList, DeleteRemovesOnlyTheProjectsOwnFolder) {
  MakeProject("Show");
  MakeProject("Keep");
  WriteFile("Info.ini", "[ProjectNum]\r\nProjectNum=1\r\n");
  WriteFile("outside.txt", "x");
  for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                             QStringLiteral("../Project"), QStringLiteral("Keep/.."), QStringLiteral("\\"),
                             QStringLiteral("Ke") + QChar(0) + "ep"})
    EXPECT_FALSE(DeleteProjectFolder(bad)) << bad.toStdString();
  EXPECT_TRUE(Exists("Project/Keep/Keep.Prj"));
  EXPECT_TRUE(Exists("Project/Show/Show.Prj"));
  EXPECT_TRUE(Exists("Info.ini"));
  EXPECT_TRUE(Exists("outside.txt"));

  // Hidden entries do not hold the folder back; a hidden link to the outside goes alone.
  WriteFile("Project/Show/.hold", "x");
  WriteFile("Project/Show/0200000bff10/.meta/.x", "x");
  QFile::link(Folder() + "Project/Keep", Folder() + "Project/Show/.keep-link");
  EXPECT_TRUE(DeleteProjectFolder("Show"));
  EXPECT_FALSE(Exists("Project/Show"));
  EXPECT_TRUE(Exists("Project/Keep/Keep.Prj"));
  EXPECT_TRUE(Exists("Project/Keep/0200000bff10/Preset-1.prt"));
  EXPECT_TRUE(DeleteProjectFolder("Show"));  // already gone

  // A link in a project's place goes, what it points at stays.
  QFile::link(Folder() + "Project/Keep", Folder() + "Project/Alias");
  EXPECT_TRUE(DeleteProjectFolder("Alias"));
  EXPECT_TRUE(Exists("Project/Keep/Keep.Prj"));
}

TEST_F(ProjectList, DeleteAllEmptiesOnlyTheProjectsFolder) {
  MakeProject("Show");
  MakeProject("Tour");
  WriteFile("Project/Tour/.hold", "x");
  WriteFile("Project/.hidden", "x");
  WriteFile("outside.txt", "x");
  EXPECT_TRUE(DeleteAllProjectFolders());
  EXPECT_TRUE(QFileInfo(Folder() + "Project").isDir());
  EXPECT_TRUE(QDir(Folder() + "Project").isEmpty());
  EXPECT_TRUE(Exists("outside.txt"));
}

}  // namespace
