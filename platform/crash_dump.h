#pragma once
// The crash dump: on SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and
// std::terminate the program writes "<program folder>DInfo/Exception.dmp"
// (replacing an old one) and ends at once, with no message. The handler runs
// on an alternate signal stack and uses async-signal-safe calls only; the
// paths are prepared when it is installed.
//
// The dump is text: a header line, the signal, the fault address, the thread
// id, the backtrace (one frame a line) and the process's memory map.
#include <csignal>

namespace zeb {

// programFolder ends with '/'. Later calls replace the paths.
void InstallCrashDump(const char* programFolder);

}  // namespace zeb

// Writes the dump for a signal (info may be null); async-signal-safe. False when the folder
// or the file cannot be made.
bool WriteCrashDump(int signal, const siginfo_t* info);
