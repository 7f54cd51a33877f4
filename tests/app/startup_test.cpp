// Start-up and shut-down of the built program, each run in a program folder
// and a runtime folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "app/zeb_t1app.h"
#include "core/main_window_services.h"
#include "tests/support/special_files.h"
#include "tests/support/widget_app.h"

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_app"); }

// One program folder and one private runtime folder (where the instance lock lies).
class Program {
 public:
  Program() {
    QDir().mkpath(runtime.path());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString Folder() const { return folder.path() + "/"; }
  // With readLog, the program's log lines (zeb.platform and zeb.files on) are kept
  // for WaitForLogLine instead of going to the test's own output.
  std::unique_ptr<QProcess> Start(bool readLog = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEB_PROGRAM_DIR", Folder());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (readLog) env.insert("QT_LOGGING_RULES", "zeb.platform=true;zeb.files=true");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(readLog ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(ZEB_BIN_DIR "/zeb"), {});
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }
  // Waits until "Info.ini" holds the language; the program is then past its language step.
  // Bounds here are generous: a loaded machine running the sanitizers starts
  // and closes the program slowly.
  QByteArray WaitForInfoIni(int ms = 60000) const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QFile f(Folder() + "Info.ini");
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        if (all.contains("Language=")) return all;
      }
      QThread::msleep(20);
    }
    return {};
  }
  QTemporaryDir folder;
  QTemporaryDir runtime;
};

// Waits until the program's log holds text (bounded); all it has logged so far.
QByteArray WaitForLogLine(QProcess* p, const QByteArray& text, QByteArray& log, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!log.contains(text) && t.elapsed() < ms && p->state() == QProcess::Running) {
    p->waitForReadyRead(50);
    log += p->readAll();
  }
  log += p->readAll();
  return log;
}

void Stop(QProcess* p) {
  if (p->state() == QProcess::NotRunning) return;
  p->kill();
  p->waitForFinished(5000);
}

TEST(StartUp, FirstStartWritesInfoIniWithEnglishAndRuns) {
  Program prog;
  ASSERT_FALSE(QFile::exists(prog.Folder() + "Info.ini"));
  auto p = prog.Start();
  const QByteArray ini = prog.WaitForInfoIni();
  EXPECT_TRUE(ini.contains("[Setting]"));
  EXPECT_TRUE(ini.contains("Language=English"));
  // The main window's modal run keeps the program going.
  EXPECT_FALSE(p->waitForFinished(1000));
  Stop(p.get());
}

// True once the process catches sig (its handler is installed), within ms.
bool WaitUntilCaught(qint64 pid, int sig, int ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1)
          return true;
    QThread::msleep(2);
  }
  return false;
}

TEST(StartUp, TerminationSignalAsSoonAsItIsCaughtClosesTheProgramCleanly) {
  // Sent the moment the handler is in place, before the window is up and
  // before the UI thread listens: the signal waits and the program closes.
  Program prog;
  auto p = prog.Start();
  ASSERT_TRUE(WaitUntilCaught(p->processId(), SIGTERM));
  ::kill(pid_t(p->processId()), SIGTERM);
  // The start-up runs to its end before the close: allow for a slow one.
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 0);
}

TEST(StartUp, TheDecoderLibrariesAreNotLoadedToShowTheWindow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizer builds link the libraries at exec";
#endif
  Program prog;
  auto p = prog.Start();
  ASSERT_FALSE(prog.WaitForInfoIni().isEmpty());
  QThread::msleep(300);
  QFile maps(QStringLiteral("/proc/%1/maps").arg(p->processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray all = maps.readAll();
  EXPECT_FALSE(all.contains("libavcodec")) << "loaded at the first decode, not at start-up";
  EXPECT_FALSE(all.contains("libswscale"));
  Stop(p.get());
}

TEST(StartUp, NoDecoderOrSdlLibraryIsLoadedAtExec) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizer builds link the libraries at exec";
#endif
  // The dynamic loader lists what it loads at exec and ends: one function
  // called without its stand-in brings the library and all it needs back.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LD_TRACE_LOADED_OBJECTS", "1");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ZEB_BIN_DIR "/zeb"), {});
  ASSERT_TRUE(p.waitForFinished(10000));
  const QByteArray libs = p.readAllStandardOutput();
  ASSERT_TRUE(libs.contains("libQt6Widgets")) << libs.constData();
  for (const char* lib : {"libSDL2", "libavcodec", "libavutil", "libswscale"})
    EXPECT_FALSE(libs.contains(lib)) << lib << " is loaded at exec";
}

TEST(StartUp, SecondInstanceEndsAtOnceWhileTheFirstRuns) {
  Program prog;
  auto first = prog.Start();
  ASSERT_FALSE(prog.WaitForInfoIni().isEmpty());
  QElapsedTimer t;
  t.start();
  auto second = prog.Start();
  ASSERT_TRUE(second->waitForFinished(2000));
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->state(), QProcess::Running);
  Stop(first.get());
}

TEST(StartUp, SegmentationFaultLeavesADumpAndEndsTheProgram) {
  Program prog;
  QDir().mkpath(prog.Folder() + "DInfo");
  {
    QFile old(prog.Folder() + "DInfo/Exception.dmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old dump");
  }
  auto p = prog.Start(true);
  QByteArray log;
  // The program says when its crash handler is in place.
  ASSERT_TRUE(WaitForLogLine(p.get(), "crash dump: ready", log).contains("crash dump: ready")) << log.data();
  ::kill(pid_t(p->processId()), SIGSEGV);
  ASSERT_TRUE(p->waitForFinished(30000));  // no window or message keeps it alive
  EXPECT_NE(p->exitCode(), 0);
  QFile dump(prog.Folder() + "DInfo/Exception.dmp");
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  const QByteArray text = dump.readAll();
  EXPECT_TRUE(text.startsWith("zeb crash dump\nsignal: 11 SIGSEGV"));
  EXPECT_FALSE(text.contains("an old dump"));
}

TEST(StartUp, SpecialOrHugeSettingsAndLanguageFilesAreIgnored) {
  using zeb::test::SpecialFile;
  const struct {
    const char* name;
    const char* file;  // below the program folder
    SpecialFile kind;
  } cases[] = {
      {"Info.ini links to /dev/zero", "Info.ini", SpecialFile::zeroLink},
      {"Info.ini is a FIFO", "Info.ini", SpecialFile::fifo},
      {"Info.ini has 200 MB", "Info.ini", SpecialFile::huge},
      {"a language file has 200 MB", "Language/Big.ini", SpecialFile::huge},
  };
  for (const auto& c : cases) {
    Program prog;
    const QString path = prog.Folder() + c.file;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(zeb::test::MakeSpecialFile(path, c.kind)) << c.name;
    auto p = prog.Start(true);
    QByteArray log;
    // Past the language step, up and running, and the log names the file it ignored.
    WaitForLogLine(p.get(), "crash dump: ready", log);
    EXPECT_TRUE(log.contains("crash dump: ready")) << c.name << "\n" << log.data();
    EXPECT_TRUE(log.contains("profile file ignored: " + path.toLocal8Bit())) << c.name << "\n" << log.data();
    EXPECT_EQ(p->state(), QProcess::Running) << c.name;
    Stop(p.get());
    EXPECT_TRUE(zeb::test::IsStillSpecialFile(path, c.kind)) << c.name;
  }
}

// Two programs start at once while the runtime folder is missing: the lock falls
// back to the private folder under /tmp and exactly one stays up. Run in a
// private mount namespace with /tmp a fresh tmpfs, so the lock folder of a
// program running on this machine is neither seen nor touched.
TEST(StartUp, TwoProgramsStartedAtOnceWithoutARuntimeFolderLeaveExactlyOneUp) {
  constexpr int kRounds = 50;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(120);
    // The program is opened before /tmp is replaced: the build folder may lie under /tmp.
    const int exe = ::open(ZEB_BIN_DIR "/zeb", O_RDONLY | O_CLOEXEC);
    if (exe < 0) _exit(254);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/tmp", "tmpfs", 0, "size=64m,mode=1777") != 0)
      _exit(255);
    ::mkdir("/tmp/prog", 0755);
    ::setenv("ZEB_PROGRAM_DIR", "/tmp/prog/", 1);
    ::setenv("XDG_RUNTIME_DIR", "/tmp/missing/run", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int devNull = ::open("/dev/null", O_WRONLY);
    int good = 0;
    for (int round = 0; round < kRounds; ++round) {
      pid_t pids[2];
      for (pid_t& pid : pids) {
        pid = fork();
        if (pid == 0) {
          ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the rounds
          ::dup2(devNull, 1);
          ::dup2(devNull, 2);
          char name[] = "zeb";
          char* args[] = {name, nullptr};
          ::fexecve(exe, args, environ);
          _exit(127);
        }
      }
      // The second program ends by itself; the first keeps running until it is ended.
      bool ended[2] = {false, false};
      for (int waited = 0; waited < 500 && !ended[0] && !ended[1]; ++waited) {
        for (int i = 0; i < 2; ++i) ended[i] = ::waitpid(pids[i], nullptr, WNOHANG) == pids[i];
        if (!ended[0] && !ended[1]) ::usleep(10000);
      }
      for (int i = 0; i < 2; ++i)
        if (!ended[i]) ended[i] = ::waitpid(pids[i], nullptr, WNOHANG) == pids[i];
      for (int i = 0; i < 2; ++i) {
        if (ended[i]) continue;
        ::kill(pids[i], SIGKILL);
        ::waitpid(pids[i], nullptr, 0);
      }
      if (ended[0] == ended[1]) break;  // both up or both gone: no need for more rounds
      ++good;
    }
    _exit(good);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the rounds did not end in time";
  if (WEXITSTATUS(status) == 255) GTEST_SKIP() << "no private mount namespace with a tmpfs on /tmp here (needs root)";
  EXPECT_EQ(WEXITSTATUS(status), kRounds) << "rounds in which exactly one program stayed up";
}

TEST(StartUp, MainWindowPointerLivesExactlyAsLongAsTheModalRun) {
  EnsureApp();
  QTemporaryDir programDir;  // the pages make files in the program folder
  qputenv("ZEB_PROGRAM_DIR", (programDir.path() + "/").toUtf8());
  ASSERT_EQ(g_pMainDlg, nullptr);
  CMainWindowServices* during = nullptr;
  bool clearedBeforeDestruction = false;
  QTimer::singleShot(0, [&] {
    during = g_pMainDlg;
    auto* window = dynamic_cast<QWidget*>(g_pMainDlg);
    ASSERT_NE(window, nullptr);
    QObject::connect(window, &QObject::destroyed, [&] { clearedBeforeDestruction = g_pMainDlg == nullptr; });
    window->close();
  });
  CZEB_T1App::RunMainWindow();
  EXPECT_NE(during, nullptr);
  EXPECT_TRUE(clearedBeforeDestruction);
  EXPECT_EQ(g_pMainDlg, nullptr);
  qunsetenv("ZEB_PROGRAM_DIR");
}

}  // namespace
