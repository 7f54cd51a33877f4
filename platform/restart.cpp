/*
 * Carries out the two halves of a restart, which run in different processes. StartRestartHelper,
 * in the old one, checks the path and launches it detached with its own PID; RunRestartHelper, in
 * the new one, polls ProcessIsRunning and then execs the path. The second parses by position what
 * the first puts together, so the argument order must change in both.
 */
#include "platform/restart.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform_log.h"

namespace zeb {

bool StartRestartHelper(const QString& programPath) {
  const QFileInfo info(programPath);
  if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) {
    qCWarning(lcPlatform) << "restart: not an executable program file:" << programPath;
    return false;
  }
  const QStringList args = {QString::fromLatin1(kRestartHelperArg), QString::number(::getpid()), programPath};
  if (!QProcess::startDetached(programPath, args)) {
    qCWarning(lcPlatform) << "restart: the helper process did not start";
    return false;
  }
  return true;
}

bool IsRestartHelperCall(int argc, char** argv) {
  return argc >= 2 && std::strcmp(argv[1], kRestartHelperArg) == 0;
}

bool ProcessIsRunning(long pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only tests the PID. EPERM still means that a process exists, so
  // ESRCH alone counts as ended.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A zombie has ended; it only waits for its parent.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The process name may itself hold ')', so the state is sought after the last one: in "42 (a) b)
  // Z 1" the letter stands two bytes further on.
  const int close = line.lastIndexOf(')');
  return !(close > 0 && close + 2 < line.size() && line[close + 2] == 'Z');
}

int RunRestartHelper(int argc, char** argv, int waitSeconds) {
  if (argc != 4) {
    std::fprintf(stderr, "restart helper: expected <pid> <path>\n");
    return 2;
  }
  char* end = nullptr;
  // strtol reports overflow through errno and never clears it.
  errno = 0;
  const long pid = std::strtol(argv[2], &end, 10);
  if (errno != 0 || end == argv[2] || *end != '\0' || pid <= 1) {
    std::fprintf(stderr, "restart helper: not a process id\n");
    return 2;
  }
  const char* path = argv[3];
  if (path[0] != '/' || ::access(path, X_OK) != 0) {
    std::fprintf(stderr, "restart helper: not an executable program path\n");
    return 2;
  }
  const timespec step{0, 50 * 1000 * 1000};
  // Twenty steps of 50 ms make a second, so waitSeconds = 60 allows up to 1200 polls.
  for (int i = 0; i < waitSeconds * 20 && ProcessIsRunning(pid); ++i) ::nanosleep(&step, nullptr);
  if (ProcessIsRunning(pid)) std::fprintf(stderr, "restart helper: process %ld is still running; starting anyway\n", pid);
  char* const args[] = {const_cast<char*>(path), nullptr};
  ::execv(path, args);
  std::fprintf(stderr, "restart helper: cannot start the program: %s\n", std::strerror(errno));
  return 2;
}

}  // namespace zeb
