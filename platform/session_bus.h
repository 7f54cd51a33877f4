#pragma once
// The session bus address before the first connection to it.
#include <functional>
#include <string>

namespace zeb {

struct SessionBusEnvironment {
  const char* address = nullptr;     // DBUS_SESSION_BUS_ADDRESS, null when unset
  const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR, null when unset
  const char* path = nullptr;        // PATH, null when unset
  unsigned uid = 0;
  // Whether a file exists / is an executable file (tests answer from a table).
  std::function<bool(const std::string&)> exists;
  std::function<bool(const std::string&)> executable;
};

// With no address given, the D-Bus library connects to the per-user socket
// (<runtime dir>/bus) and, where that is missing, runs the bus launcher
// ("dbus-launch", a fork and an exec at every start). Where the launcher is not
// installed that attempt can only fail: the address to set then is the per-user
// socket's, so a missing bus fails at once and a bus that comes up there later
// is found. Empty: leave the environment as it is.
std::string SessionBusAddressToSet(const SessionBusEnvironment& env);

// Sets DBUS_SESSION_BUS_ADDRESS as above, from the process's own environment.
// Call it before any other thread runs.
void SkipImpossibleSessionBusLaunch();

}  // namespace zeb
