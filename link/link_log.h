#pragma once
// Where the link's log lines go. The link has no Qt: the program installs a
// hook (as it installs the dispatcher); without one, lines are dropped.
// The hook may be called from any of the link's threads.
#include <cstdarg>

enum class LinkLogLevel { Debug, Info, Warning };
using LinkLogHook = void (*)(LinkLogLevel level, const char* line);

void LinkSetLogHook(LinkLogHook hook);
// Formats one line (printf style, no newline) and hands it to the hook.
void LinkLog(LinkLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
