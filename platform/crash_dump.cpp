/*
 * Writes a text crash report from a signal or terminate handler, then ends the process.
 * InstallCrashDump prepares what the handlers need: both paths in static buffers, a first
 * backtrace call, the alternate stack. On a crash, OnSignal or OnTerminate sets g_inHandler and
 * calls WriteCrashDump, which formats its output in stack buffers through the Put helpers.
 */
#include "platform/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>

#include <QString>

#include "platform/platform_log.h"

namespace {

constexpr std::size_t kPathMax = 4096;
char g_folder[kPathMax];
char g_file[kPathMax];
// Set once both paths are complete; until then WriteCrashDump returns false without touching the
// disk.
bool g_ready = false;
volatile std::sig_atomic_t g_inHandler = 0;
// Gives the handler room to run when the fault is an exhausted thread stack.
alignas(16) char g_altStack[1 << 16];

void Put(int fd, const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    const ssize_t w = write(fd, s, n);
    // Nothing can be reported from here, so a failed write just drops the rest of the string.
    if (w <= 0) return;
    s += w;
    n -= std::size_t(w);
  }
}

// Fills buf from its end: -42 stores '2', '4', then '-', and prints from there. 24 bytes hold 19
// digits, the sign and the terminator.
void PutDec(int fd, long long v) {
  char buf[24];
  int i = sizeof buf;
  buf[--i] = 0;
  const bool neg = v < 0;
  // Negating as unsigned keeps the smallest long long well defined, where -v would overflow.
  unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    buf[--i] = char('0' + u % 10);
    u /= 10;
  } while (u && i > 1);
  if (neg) buf[--i] = '-';
  Put(fd, buf + i);
}

void PutHex(int fd, std::uintptr_t v) {
  char buf[2 + 16 + 1];
  buf[0] = '0';
  buf[1] = 'x';
  for (int i = 0; i < 16; ++i) buf[2 + i] = "0123456789abcdef"[(v >> (60 - 4 * i)) & 0xF];
  buf[18] = 0;
  Put(fd, buf);
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

void OnSignal(int sig, siginfo_t* info, void*) {
  if (g_inHandler) _exit(128 + sig);  // a fault while writing the dump: just end
  g_inHandler = 1;
  WriteCrashDump(sig, info);
  // 128 + sig is the shell's convention for death by signal: SIGSEGV (11) ends with 139. _exit
  // skips exit handlers and static destructors, which could fail on damaged state.
  _exit(128 + sig);
}

void OnTerminate() {
  if (!g_inHandler) {
    g_inHandler = 1;
    // A terminate has no siginfo, so address and code are written as zero.
    WriteCrashDump(SIGABRT, nullptr);
  }
  _exit(128 + SIGABRT);
}

}  // namespace

bool WriteCrashDump(int sig, const siginfo_t* info) {
  if (!g_ready) return false;
  struct stat st;
  // The result of mkdir is not needed: if the folder is still missing, the open below fails.
  if (stat(g_folder, &st) != 0 || !S_ISDIR(st.st_mode)) mkdir(g_folder, 0755);
  const int fd = open(g_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  Put(fd, "zeb crash dump\nsignal: ");
  PutDec(fd, sig);
  Put(fd, " ");
  Put(fd, SignalName(sig));
  Put(fd, "\naddress: ");
  PutHex(fd, info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
  Put(fd, "\ncode: ");
  PutDec(fd, info ? info->si_code : 0);
  Put(fd, "\nthread: ");
  PutDec(fd, static_cast<long long>(syscall(SYS_gettid)));
  Put(fd, "\nprocess: ");
  PutDec(fd, static_cast<long long>(getpid()));
  Put(fd, "\nbacktrace:\n");
  void* frames[128];
  const int n = backtrace(frames, 128);
  // Writes straight to fd; backtrace_symbols would allocate from a heap that may be damaged.
  backtrace_symbols_fd(frames, n, fd);
  Put(fd, "memory map:\n");
  // The map shows where each module was loaded, which is needed to resolve raw frame addresses
  // later.
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0) {
    char buf[4096];
    ssize_t r;
    while ((r = read(maps, buf, sizeof buf)) > 0) {
      ssize_t off = 0;
      while (off < r) {
        const ssize_t w = write(fd, buf + off, std::size_t(r - off));
        if (w <= 0) break;
        off += w;
      }
    }
    close(maps);
  }
  close(fd);
  return true;
}

namespace zeb {

void InstallCrashDump(const char* programFolder) {
  const std::size_t len = std::strlen(programFolder);
  static const char kDir[] = "DInfo/";
  static const char kName[] = "Exception.dmp";
  // The two sizes are 7 and 14, terminators included, so a folder path of up to 4074 characters
  // passes.
  if (len + sizeof kDir + sizeof kName >= kPathMax) {
    qCWarning(lcPlatform) << "crash dump: the program folder's path is too long; a crash writes no dump";
    return;
  }
  std::memcpy(g_folder, programFolder, len);
  std::memcpy(g_folder + len, kDir, sizeof kDir);
  // Leaves out the terminator of kDir so that the name can follow: "/opt/zeb/" gives
  // "/opt/zeb/DInfo/Exception.dmp".
  std::memcpy(g_file, g_folder, len + sizeof kDir - 1);
  std::memcpy(g_file + len + sizeof kDir - 1, kName, sizeof kName);
  g_ready = true;

  // backtrace() loads its unwinder on first use; do that now, not in the handler.
  void* warm[2];
  backtrace(warm, 2);

  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof g_altStack;
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
  std::set_terminate(OnTerminate);
  // Tests wait for this line before they make the program crash.
  qCInfo(lcPlatform).noquote() << "crash dump: ready, a crash writes" << QString::fromLocal8Bit(g_file);
}

}  // namespace zeb
