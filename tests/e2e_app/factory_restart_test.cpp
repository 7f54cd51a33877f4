// The self-restart as the program runs it: the helper (the program itself in
// its hidden mode) waits for the old process to end, then becomes the new
// program, which holds the single-instance lock.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

QProcessEnvironment Env(const QString& folder, const QString& runtime) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEB_PROGRAM_DIR", folder);
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(20);
  }
  return true;
}

QByteArray CommandLine(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 && !CommandLine(pid).isEmpty(); }

TEST(FactoryRestart, HelperWaitsForTheOldProgramThenStartsTheNewOneHoldingTheLock) {
  QTemporaryDir folder, runtime;
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString prog = QStringLiteral(ZEB_BIN_DIR "/zeb");
  const auto env = Env(folder.path() + "/", runtime.path());

  QProcess old;
  old.setProcessEnvironment(env);
  old.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  old.start(prog, {});
  ASSERT_TRUE(old.waitForStarted(5000));
  ASSERT_TRUE(WaitFor([&] { QFile f(folder.filePath("Info.ini")); return f.exists() && f.size() > 0; }, 15000));

  QProcess helperStarter;
  helperStarter.setProgram(prog);
  helperStarter.setArguments({"--restart-helper", QString::number(old.processId()), prog});
  helperStarter.setProcessEnvironment(env);
  qint64 helper = 0;
  ASSERT_TRUE(helperStarter.startDetached(&helper));

  // While the old program runs, the helper only waits.
  QThread::msleep(500);
  ASSERT_TRUE(Alive(helper));
  EXPECT_TRUE(CommandLine(helper).contains("--restart-helper"));
  EXPECT_EQ(old.state(), QProcess::Running);

  old.terminate();  // the old program closes
  ASSERT_TRUE(old.waitForFinished(10000));

  // The helper has become the program (same process, plain command line) and stays up.
  ASSERT_TRUE(WaitFor([&] { return Alive(helper) && !CommandLine(helper).contains("--restart-helper"); }, 10000));
  QThread::msleep(1000);
  ASSERT_TRUE(Alive(helper)) << "the new program ended: it did not get the lock";

  // It holds the lock: another start ends at once.
  QProcess third;
  third.setProcessEnvironment(env);
  third.start(prog, {});
  ASSERT_TRUE(third.waitForFinished(5000));
  EXPECT_TRUE(Alive(helper));

  ::kill(pid_t(helper), SIGKILL);
  WaitFor([&] { return !Alive(helper); }, 5000);
}

TEST(FactoryRestart, HelperRefusesBadArguments) {
  const QString prog = QStringLiteral(ZEB_BIN_DIR "/zeb");
  const QStringList cases[] = {
      {"--restart-helper"},
      {"--restart-helper", "abc", prog},
      {"--restart-helper", "1", prog},
      {"--restart-helper", "12x", prog},
      {"--restart-helper", "999999", "relative/zeb"},
      {"--restart-helper", "999999", "/nonexistent/zeb"},
  };
  for (const auto& args : cases) {
    QProcess p;
    p.start(prog, args);
    ASSERT_TRUE(p.waitForFinished(5000)) << args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
  }
}

}  // namespace
