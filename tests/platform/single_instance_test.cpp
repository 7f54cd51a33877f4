#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

namespace {

TEST(SingleInstance, SecondHolderOfTheSameNameIsRefused) {
  QTemporaryDir dir;
  qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
  ASSERT_TRUE(zeb::AcquireSingleInstance("ZEB_TEST_LOCK"));
  // Another process of the same user is refused while this one runs.
  const pid_t child = fork();
  if (child == 0) _exit(zeb::AcquireSingleInstance("ZEB_TEST_LOCK") ? 0 : 3);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // Another name is another instance.
  EXPECT_TRUE(zeb::AcquireSingleInstance("ZEB_TEST_OTHER"));
  qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
