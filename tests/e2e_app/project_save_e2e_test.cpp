// Saving a project as a user does it, on X with the real pointer, where the
// project's folder takes no new file: the page says the save failed and the
// old file stays byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/files/project_paths.h"
#include "projects/project_dlg.h"
#include "tests/e2e_app/hub_e2e_support.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/permission_checks.h"

namespace zeb::test::hub {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProjectSaveE2E, ASaveIntoAReadOnlyFolderSaysSoAndKeepsTheOldFile) {
  if (!OnXServer() || !PointerAvailable()) GTEST_SKIP() << "needs an X server (xcb) and its test extension";
  SimRunner sim({SimMachine{"127.0.0.10", 8, "02:00:00:00:00:0a", 12, 4}});
  ASSERT_TRUE(sim.Start());
  MainWindowRun run(sim);
  ASSERT_TRUE(run.StartAndInquire(1));
  run.AnswerBoxesWithPointer();

  ASSERT_TRUE(ClickWithPointer(run.Main().PageButton(PAGE_PROJECT)));
  ZEB_ProjectDlg& page = run.Main().ProjectPage();
  ASSERT_TRUE(Pump([&] { return page.isVisible(); }, 5000));
  const QString project = CurrentProjectPath;  // the project of the day
  ASSERT_FALSE(project.isEmpty());
  const QByteArray old("\xFF\xFE[SWDISPCHOICE]\r\nSWDISPCHOICE=0\r\n", 35);
  {
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(old);
  }
  const QString folder = QFileInfo(project).absolutePath();
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  {
    ScopedPermissionChecks checked;
    if (!checked.Binding()) {
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      GTEST_SKIP() << "file permissions cannot be made to bind this process";
    }
    // "Save Project", then "OK" with the name the box holds (the current project's).
    ASSERT_TRUE(ClickWithPointer(*page.Button(IDC_PRJ_SAVE)));
    ASSERT_TRUE(Pump([&] { return page.Mode() == ZEB_ProjectDlg::kModeSave; }, 3000));
    ASSERT_TRUE(ClickWithPointer(*page.Button(IDC_PRJ_OK)));
    Pump([&] { return run.Messages().size() >= 2; }, 10000);
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  Settle(300);
  EXPECT_EQ(run.Messages(), (std::vector<QString>{QStringLiteral("The Project is Exist,Overwrite this file?"),
                                                  QStringLiteral("Save Project Failed")}));
  EXPECT_EQ(ReadAll(project), old);
}

}  // namespace
}  // namespace zeb::test::hub
