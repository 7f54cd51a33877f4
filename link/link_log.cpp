/*
 * Formats the link's log lines and passes them to one process-wide atomic hook.
 */
#include "link/link_log.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<LinkLogHook> g_hook{nullptr};
}

void LinkSetLogHook(LinkLogHook hook) { g_hook.store(hook, std::memory_order_release); }

void LinkLog(LinkLogLevel level, const char* format, ...) {
  // Read once, so a concurrent reset cannot null it before the call.
  LinkLogHook hook = g_hook.load(std::memory_order_acquire);
  if (!hook) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  hook(level, line);
}
