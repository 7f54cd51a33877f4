// The built program on the X server, asked to end (SIGTERM) while one of its
// message boxes waits for an answer: the box must not keep it alive.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"

namespace {

// The message box's size and the status strip's place on a 1920 x 1080 screen:
// the strip runs from x 587 (bar 237 + 350) to 1888, one pixel below the top;
// its machine lamp is 144 pixels left of its right end.
constexpr char kBoxSize[] = "463x288";
constexpr char kStripGeometry[] = "1301x31+587+1";
constexpr int kLampX = 1888 - 144, kLampY = 1 + 16;

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// True when a viewable top-level window of that geometry ("WxH" or "WxH+X+Y") exists.
bool WindowShown(const QString& geometry) {
  const QString tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
  static const QRegularExpression row(QStringLiteral("^\\s*(0x[0-9a-f]+) .*\\s(\\d+x\\d+\\+-?\\d+\\+-?\\d+)\\s"));
  for (const QString& line : tree.split('\n')) {
    const auto m = row.match(line);
    if (!m.hasMatch() || !m.captured(2).startsWith(geometry)) continue;
    if (RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m.captured(1)}).contains(QStringLiteral("IsViewable")))
      return true;
  }
  return false;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (done()) return true;
    QThread::msleep(100);
  }
  return done();
}

// A program folder with the English language file and a private runtime
// folder (where the instance lock lies), and the program's environment for them on X.
struct ProgramFolders {
  ProgramFolders() {
    QDir().mkpath(folder.path() + "/Language");
    QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), folder.path() + "/Language/English.ini");
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEB_PROGRAM_DIR", folder.path() + "/");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
  }
  QTemporaryDir folder, runtime;
};

TEST(TerminationE2E, SigtermWithAMessageBoxOpenEndsTheProgram) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
  if (!zeb::test::HaveXPointer() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
    GTEST_SKIP() << "needs the X test extension and xwininfo";
  const QString screen = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
  if (!screen.contains(QStringLiteral("Width: 1920")) || !screen.contains(QStringLiteral("Height: 1080")))
    GTEST_SKIP() << "needs one 1920 x 1080 screen";

  ProgramFolders folders;
  const QTemporaryDir& folder = folders.folder;

  QProcess p;
  QProcessEnvironment env = folders.Environment();
  env.insert("ZEB_LINK_LOOPBACK_ONLY", "1");
  env.insert("ZEB_LINK_PORT", QString::number(41000 + getpid() % 2000 * 8));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral(ZEB_BIN_DIR "/zeb"), {});
  ASSERT_TRUE(p.waitForStarted(5000));

  // With no machine found the machine lamp is off; a click on it explains so in a box.
  ASSERT_TRUE(WaitUntil([] { return WindowShown(QString::fromLatin1(kStripGeometry)); }, 30000)) << "no status strip";
  const bool boxOpen = WaitUntil(
      [] {
        zeb::test::XClickAt(QPoint(kLampX, kLampY));
        return WaitUntil([] { return WindowShown(QString::fromLatin1(kBoxSize)); }, 1500);
      },
      15000);
  if (!boxOpen) {
    p.kill();
    p.waitForFinished(5000);
    FAIL() << "no message box opened";
  }

  ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
  const bool ended = p.waitForFinished(10000);
  if (!ended) {
    p.kill();
    p.waitForFinished(5000);
  }
  ASSERT_TRUE(ended) << "the program still runs 10 s after SIGTERM with a box open";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  // The window closed as its close button closes it: the project was saved.
  EXPECT_TRUE(QFile::exists(folder.path() + "/Info.ini"));
}

// An X server of the test's own, on a display number no other server holds.
class OwnXServer {
 public:
  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) return false;
    for (int n = 400 + getpid() % 500; n < 1400; n += 7) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        continue;
      display_ = QStringLiteral(":%1").arg(n);
      server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      server_.start(xvfb, {display_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server_.waitForStarted(5000)) return false;
      if (WaitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 10000)) return true;
      Stop();
    }
    return false;
  }
  // Ends the server at once, as a display that goes away does.
  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(server_.processId()), SIGKILL);
    server_.waitForFinished(5000);
  }
  ~OwnXServer() { Stop(); }
  QString Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// The display goes away under the running program (its X server is killed),
// with the live previews of the machine's inputs shown: the program ends at
// once, says why, and leaves no crash dump. Several runs: the exit-time
// teardown it must not run crashed in some runs only.
TEST(TerminationE2E, ALostDisplayEndsTheProgramWithoutACrashDump) {
  zeb::test::SimRunner sim({zeb::test::SimMachine{"127.0.0.2", 8, "02:00:00:00:00:02", 12, 4}},
                           zeb::test::SimRunner::Mode::Process);
  ASSERT_TRUE(sim.Start());
  constexpr int kRuns = 4;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    OwnXServer x;
    if (!x.Start()) GTEST_SKIP() << "needs Xvfb";
    ProgramFolders folders;
    const QTemporaryDir& folder = folders.folder;
    QProcess p;
    QProcessEnvironment env = folders.Environment();
    env.insert("DISPLAY", x.Display());
    env.insert("QT_LOGGING_RULES", "zeb.platform=true");
    for (const std::string& e : sim.ProgramEnvironment()) {
      const std::size_t eq = e.find('=');
      env.insert(QString::fromStdString(e.substr(0, eq)), QString::fromStdString(e.substr(eq + 1)));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ZEB_BIN_DIR "/zeb"), {});
    ASSERT_TRUE(p.waitForStarted(5000));
    QByteArray log;
    const auto logHas = [&](const char* text) {
      p.waitForReadyRead(50);
      log += p.readAll();
      return log.contains(text);
    };
    // The window is up and has found the machine (it inquires it).
    ASSERT_TRUE(WaitUntil([&] { return logHas("crash dump: ready"); }, 30000)) << log.constData();
    ASSERT_FALSE(sim.WaitForLog("127.0.0.2 CMD 94 ").empty());
    QThread::msleep(1000 + 500 * run);

    x.Stop();
    const bool ended = p.waitForFinished(15000);
    if (!ended) {
      p.kill();
      p.waitForFinished(5000);
    }
    log += p.readAll();
    ASSERT_TRUE(ended) << "the program still runs 15 s after its display went away";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << log.constData();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(log.contains("the X display is gone; the program ends")) << log.constData();
    EXPECT_FALSE(QFile::exists(folder.path() + "/DInfo/Exception.dmp")) << "a crash dump was left";
  }
}

}  // namespace
