/*
 * Checks how entering update mode, restarting and closing treat the UpdateMode key in Info.ini.
 * Each test has its own program folder through ZEB_PROGRAM_DIR, and two hooks count helper starts
 * and main-window closes. Entering writes 1, starts the helper and closes the window only if that
 * worked; closing in update mode writes 0.
 */
#include "system/update_mode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/files/ini.h"
#include "core/system_context.h"
#include "platform/profile.h"

namespace {

class UpdateMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8().constData(), 1);
    zeb::ClearProfileCache();
    zeb::SetCloseMainWindowHook([this] { ++closes; });
    zeb::SetRestartStarterHook([this] { ++starts; return starterWorks; });
  }
  void TearDown() override {
    zeb::SetCloseMainWindowHook(nullptr);
    zeb::SetRestartStarterHook(nullptr);
    GetSystemContext().updateMode = 0;
    unsetenv("ZEB_PROGRAM_DIR");
  }
  // Drops the profile cache first, so that the value comes from the file on disk.
  QString Key() {
    zeb::ClearProfileCache();
    return IniRead(dir.filePath("Info.ini"), "UpdateMode", "UpdateMode");
  }
  QTemporaryDir dir;
  int closes = 0, starts = 0;
  bool starterWorks = true;
};

TEST_F(UpdateMode, EnteringWritesTheKeyThenRestarts) {
  GetSystemContext().updateMode = 0;
  EXPECT_TRUE(zeb::EnterUpdateMode());
  EXPECT_EQ(Key(), "1");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(closes, 1);
  // Entering changes only the file; the running program keeps its mode.
  EXPECT_EQ(GetSystemContext().updateMode, 0);
}

TEST_F(UpdateMode, HelperThatDoesNotStartKeepsTheProgramRunning) {
  starterWorks = false;
  EXPECT_FALSE(zeb::EnterUpdateMode());
  EXPECT_EQ(Key(), "1");  // the next start is in update mode, however it comes
  EXPECT_EQ(closes, 0);
  zeb::SetCloseMainWindowHook(nullptr);
  starterWorks = true;
  // The close hook is checked before the helper is started, so starts stays at the 1 of the failed
  // attempt.
  EXPECT_FALSE(zeb::RestartProgram());  // no main window to close: no helper either
  EXPECT_EQ(starts, 1);
}

TEST_F(UpdateMode, AnyCloseInUpdateModeClearsTheKey) {
  EXPECT_FALSE(zeb::LeaveUpdateModeOnClose());  // normal mode: nothing written
  EXPECT_FALSE(QFile::exists(dir.filePath("Info.ini")));
  GetSystemContext().updateMode = 1;
  EXPECT_TRUE(zeb::LeaveUpdateModeOnClose());
  EXPECT_EQ(Key(), "0");
  EXPECT_EQ(GetSystemContext().updateMode, 0);
}

}  // namespace
