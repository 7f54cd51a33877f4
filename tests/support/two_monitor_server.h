#pragma once
// An Xvfb of its own with one 3840 x 1080 screen split into two RandR
// monitors (made with xrandr --setmonitor); DISPLAY points to it once it has
// started. The application must be made after Start(), in a process of its own.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <unistd.h>

namespace zeb::test {

class TwoMonitorServer {
 public:
  TwoMonitorServer() = default;
  TwoMonitorServer(const TwoMonitorServer&) = delete;
  TwoMonitorServer& operator=(const TwoMonitorServer&) = delete;

  // False when Xvfb or xrandr is missing or the server did not come up.
  bool Start() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xrandr").isEmpty())
      return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("3840x1080x24"), QStringLiteral("-noreset"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ::close(fds[1]);
    char buf[16] = {};
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n <= 0) return false;
    qputenv("DISPLAY", (QStringLiteral(":") + QString::fromLatin1(buf).trimmed()).toLatin1());
    return Xrandr({"--setmonitor", "ONE", "1920/508x1080/286+0+0", "screen"}) &&
           Xrandr({"--setmonitor", "TWO", "1920/508x1080/286+1920+0", "none"});
  }
  // Takes the second monitor away, as unplugging it does.
  bool RemoveSecond() { return Xrandr({"--delmonitor", "TWO"}); }

  ~TwoMonitorServer() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      server_.waitForFinished(3000);
    }
  }

 private:
  static bool Xrandr(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xrandr"), args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
  }

  QProcess server_;
};

}  // namespace zeb::test
