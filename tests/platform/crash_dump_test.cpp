// The crash dump, in child processes that crash on purpose.
#include "platform/crash_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <exception>

namespace {

// The folder must end in a slash. A dump that can't be opened reads as empty, so a missing one
// fails the content checks.
QByteArray ReadDump(const QString& folder) {
  QFile f(folder + "DInfo/Exception.dmp");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CrashDumpDeathTest, EachFatalSignalLeavesADumpAndEndsQuietly) {
  const struct {
    int sig;
    const char* line;
  } cases[] = {{SIGSEGV, "signal: 11 SIGSEGV"}, {SIGBUS, "signal: 7 SIGBUS"}, {SIGILL, "signal: 4 SIGILL"},
               {SIGFPE, "signal: 8 SIGFPE"},   {SIGABRT, "signal: 6 SIGABRT"}};
  for (const auto& c : cases) {
    // A fresh folder for each signal, so a dump left by an earlier case can't satisfy the checks.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QByteArray f = folder.toLocal8Bit();
    // The crash happens in a child process. ExitedWithCode fails if the signal itself kills the
    // child, so the handler must write the dump and then exit, with 139 for SIGSEGV (128 + 11).
    // The empty pattern accepts any stderr output.
    EXPECT_EXIT(
        {
          zeb::InstallCrashDump(f.constData());
          raise(c.sig);
        },
        testing::ExitedWithCode(128 + c.sig), "")
        << c.line;
    const QByteArray dump = ReadDump(folder);
    EXPECT_TRUE(dump.startsWith("zeb crash dump\n")) << c.line;
    EXPECT_TRUE(dump.contains(c.line)) << c.line;
    EXPECT_TRUE(dump.contains("\nbacktrace:\n")) << c.line;
    // The memory map names at least the test program itself.
    EXPECT_TRUE(dump.contains("memory map:\n")) << c.line;
    EXPECT_TRUE(dump.contains("test_platform")) << c.line;
  }
}

TEST(CrashDumpDeathTest, TerminateWritesADumpAndReplacesTheOldOne) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  QDir().mkpath(folder + "DInfo");
  {
    // The inner scope closes the file, so the filler is on disk before the child starts. Without
    // truncation, x bytes would remain wherever the new dump is shorter than 200000 bytes.
    QFile old(folder + "DInfo/Exception.dmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200000, 'x'));
  }
  const QByteArray f = folder.toLocal8Bit();
  // std::terminate ends in abort by default, so this crash is reported as SIGABRT with exit code
  // 134.
  EXPECT_EXIT(
      {
        zeb::InstallCrashDump(f.constData());
        std::terminate();
      },
      testing::ExitedWithCode(128 + SIGABRT), "");
  const QByteArray dump = ReadDump(folder);
  EXPECT_TRUE(dump.startsWith("zeb crash dump\nsignal: 6 SIGABRT"));
  EXPECT_FALSE(dump.contains("xxxxxxxx"));
}

TEST(CrashDumpDeathTest, MissingFolderIsCreatedAndAnUnwritableOneStillEnds) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const QByteArray f = folder.toLocal8Bit();
  EXPECT_EXIT(
      {
        zeb::InstallCrashDump(f.constData());
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
  // Nothing here made DInfo beforehand, so a non-empty dump shows that the child created it.
  EXPECT_FALSE(ReadDump(folder).isEmpty());

  // A program folder that is a file: nothing can be written, the process ends all the same.
  const QByteArray bogus = (folder + "DInfo/Exception.dmp/").toLocal8Bit();
  // The path runs through the dump file written by the first crash, so the two halves must stay in
  // this order. No folder can be created below a regular file, whatever the permissions.
  EXPECT_EXIT(
      {
        zeb::InstallCrashDump(bogus.constData());
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(128 + SIGSEGV), "");
}

}  // namespace
