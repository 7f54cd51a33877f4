#pragma once
// Restart of the program by itself. The running program starts a copy of its
// own executable, detached, in a hidden helper mode with its PID and the
// program path as arguments:
//   <program> --restart-helper <pid> <path>
// The helper waits until that process has ended (so its single-instance lock
// is free), then replaces itself with <path>. The old program closes its main
// window right after starting the helper.
#include <QString>

namespace zeb {

inline constexpr char kRestartHelperArg[] = "--restart-helper";

// Starts the helper for this process. False (and a log line) when it did not start.
bool StartRestartHelper(const QString& programPath);

// True when argv asks for the helper mode; main() then returns RunRestartHelper's result.
bool IsRestartHelperCall(int argc, char** argv);

// The helper's work. Waits up to waitSeconds for the PID to end; a PID that
// is still there then is left alone and the program is started anyway.
// Returns only on failure (bad arguments, path not an executable file, exec failed): 2.
int RunRestartHelper(int argc, char** argv, int waitSeconds = 60);

// True while a process with that PID exists and is not a zombie.
bool ProcessIsRunning(long pid);

}  // namespace zeb
