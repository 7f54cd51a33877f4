#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

// Restores XDG_RUNTIME_DIR when the test ends.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const QString& path)
      : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", path.toLocal8Bit());
  }
  ~RuntimeFolder() {
    if (had_) qputenv("XDG_RUNTIME_DIR", old_);
    else qunsetenv("XDG_RUNTIME_DIR");
  }

 private:
  QByteArray old_;
  bool had_;
};

// A lock name of this test run only, and its file in the private folder under /tmp.
std::string PrivateName(const char* what) { return std::string("ZEB_TEST_") + what + "_" + std::to_string(getpid()); }
std::string PrivateLockFile(const std::string& name) {
  return "/tmp/zeb-" + std::to_string(getuid()) + "/" + name + ".lock";
}

TEST(SingleInstance, SecondHolderOfTheSameNameIsRefused) {
  QTemporaryDir dir;
  RuntimeFolder runtime(dir.path());
  ASSERT_TRUE(zeb::AcquireSingleInstance("ZEB_TEST_LOCK"));
  // Another process of the same user is refused while this one runs.
  const pid_t child = fork();
  if (child == 0) _exit(zeb::AcquireSingleInstance("ZEB_TEST_LOCK") ? 0 : 3);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // Another name is another instance.
  EXPECT_TRUE(zeb::AcquireSingleInstance("ZEB_TEST_OTHER"));
}

// Two processes start at the same moment; each reports whether it may run and,
// when it may, stays up until it is ended. The count of those that may run.
int StartPairAtOnce(const std::string& name) {
  int go[2], result[2];
  if (pipe(go) != 0 || pipe(result) != 0) return -1;
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(result[0]);
      alarm(20);
      char c;
      [[maybe_unused]] const ssize_t r = read(go[0], &c, 1);  // returns when the parent closes its end
      const char mayRun = zeb::AcquireSingleInstance(name.c_str()) ? 1 : 0;
      [[maybe_unused]] const ssize_t w = write(result[1], &mayRun, 1);
      if (!mayRun) _exit(3);  // a second program ends at once
      pause();
      _exit(0);
    }
  }
  close(go[0]);
  close(result[1]);
  close(go[1]);  // both go now
  int running = 0;
  for (int i = 0; i < 2; ++i) {
    char mayRun = 0;
    if (read(result[0], &mayRun, 1) == 1) running += mayRun;
  }
  close(result[0]);
  for (pid_t pid : pids) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return running;
}

TEST(SingleInstance, UnusableRuntimeFolderFallsBackToAPrivateFolderUnderTmp) {
  QTemporaryDir dir;
  const QString notAFolder = dir.filePath("file");
  {
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const struct {
    const char* name;
    QString runtime;
  } cases[] = {{"missing", dir.filePath("missing/run")}, {"a file", notAFolder}};
  for (const auto& c : cases) {
    RuntimeFolder runtime(c.runtime);
    const std::string name = PrivateName("FALLBACK");
    int exactlyOne = 0;
    for (int round = 0; round < 50; ++round) exactlyOne += StartPairAtOnce(name) == 1;
    EXPECT_EQ(exactlyOne, 50) << c.name;
    // The lock lies in this user's own private folder.
    struct stat st {};
    const std::string folder = "/tmp/zeb-" + std::to_string(getuid());
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(unlink(PrivateLockFile(name).c_str()), 0) << c.name;
  }
}

TEST(SingleInstance, ReadOnlyRuntimeFolderStillHoldsOneInstance) {
  QTemporaryDir dir;
  chmod(dir.path().toLocal8Bit().constData(), 0777);
  const QString readOnly = dir.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(readOnly));
  chmod(readOnly.toLocal8Bit().constData(), 0555);
  // As an ordinary user (root passes the folder's permissions), in a child.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(0);
        RuntimeFolder runtime(readOnly);
        const std::string name = PrivateName("READONLY");
        int exactlyOne = 0;
        for (int round = 0; round < 10; ++round) exactlyOne += StartPairAtOnce(name) == 1;
        unlink(PrivateLockFile(name).c_str());
        rmdir(("/tmp/zeb-" + std::to_string(getuid())).c_str());  // only when nothing else lies there
        _exit(exactlyOne == 10 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
