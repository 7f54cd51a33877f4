/*
 * Presets the session bus address when the bus library's own search could only end in a failed
 * launch. SkipImpossibleSessionBusLaunch gathers the environment and two file tests,
 * SessionBusAddressToSet decides from these alone, and a non-empty answer goes back into the
 * environment.
 */
#include "platform/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zeb {

namespace {

// D-Bus address value escaping: bytes outside [-0-9A-Za-z_/.\*] as %XX.
std::string EscapeAddressValue(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned because a negative char would give a negative index into kHex.
  // A blank (0x20) becomes %20, the byte 0xC3 becomes %C3.
  for (const unsigned char c : value) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool LauncherOnPath(const SessionBusEnvironment& env) {
  // An unset PATH searches the C library's default, which may hold the launcher.
  if (!env.path) return true;
  const std::string path = env.path;
  std::string::size_type start = 0;
  // The <= lets an empty last entry count, which means the current folder: "/bin:" has size 5, the
  // second turn starts at 5 and finds it, and start = 6 then ends the loop.
  while (start <= path.size()) {
    const std::string::size_type end = std::min(path.find(':', start), path.size());
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (env.executable(dir + "/dbus-launch")) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string SessionBusAddressToSet(const SessionBusEnvironment& env) {
  if (env.address && *env.address) return {};
  // An empty runtime folder counts as unset; uid 1000 then gives /run/user/1000/bus.
  const std::string runtime =
      env.runtimeDir && *env.runtimeDir ? std::string(env.runtimeDir) : "/run/user/" + std::to_string(env.uid);
  const std::string socket = runtime + "/bus";
  if (env.exists(socket)) return {};  // the library finds it by itself
  if (LauncherOnPath(env)) return {};
  return "unix:path=" + EscapeAddressValue(socket);
}

void SkipImpossibleSessionBusLaunch() {
  SessionBusEnvironment env;
  env.address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  env.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  env.path = std::getenv("PATH");
  env.uid = ::getuid();
  env.exists = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
  };
  env.executable = [](const std::string& p) {
    struct stat st {};
    // X_OK also succeeds on a folder that may be searched, hence the test for a regular file.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  const std::string address = SessionBusAddressToSet(env);
  if (!address.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace zeb
