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

TEST(TerminationE2E, SigtermWithAMessageBoxOpenEndsTheProgram) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
  if (!zeb::test::HaveXPointer() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
    GTEST_SKIP() << "needs the X test extension and xwininfo";
  const QString screen = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
  if (!screen.contains(QStringLiteral("Width: 1920")) || !screen.contains(QStringLiteral("Height: 1080")))
    GTEST_SKIP() << "needs one 1920 x 1080 screen";

  QTemporaryDir folder, runtime;
  QDir().mkpath(folder.path() + "/Language");
  QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), folder.path() + "/Language/English.ini");
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEB_PROGRAM_DIR", folder.path() + "/");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "xcb");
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

}  // namespace
