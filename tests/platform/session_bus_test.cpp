/*
 * Checks when SessionBusAddressToSet proposes a bus address and when it returns an empty string.
 * An address is expected only if none is given, the socket is absent and a known PATH holds no
 * executable launcher. The environment is a filled-in struct with file checks answered from a set,
 * so the result does not depend on the machine.
 */
#include "platform/session_bus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(SessionBusAddress, SetOnlyWhereNoBusCanBeReachedOrLaunched) {
  const struct {
    const char* name;
    const char* address;
    const char* runtimeDir;
    const char* path;
    std::set<std::string> files;  // existing files; "x:" marks an executable
    std::string expected;
  } cases[] = {
      {"an address given", "unix:path=/tmp/b", nullptr, "/usr/bin", {}, ""},
      {"the per-user socket exists", nullptr, "/run/user/7", "/usr/bin", {"/run/user/7/bus"}, ""},
      {"the launcher is installed", nullptr, "/run/user/7", "/opt/x:/usr/bin", {"x:/usr/bin/dbus-launch"}, ""},
      {"no PATH: the default search may find the launcher", nullptr, "/run/user/7", nullptr, {}, ""},
      {"neither", nullptr, "/run/user/7", "/usr/local/bin:/usr/bin", {}, "unix:path=/run/user/7/bus"},
      {"an empty address counts as none", "", "/run/user/7", "/usr/bin", {}, "unix:path=/run/user/7/bus"},
      {"a launcher that is no executable", nullptr, "/run/user/7", "/usr/bin", {"/usr/bin/dbus-launch"},
       "unix:path=/run/user/7/bus"},
      {"no runtime folder: the standard one", nullptr, nullptr, "/usr/bin", {}, "unix:path=/run/user/1000/bus"},
      {"the value escaped", nullptr, "/tmp/run dir,1", "/usr/bin", {}, "unix:path=/tmp/run%20dir%2C1/bus"},
  };
  for (const auto& c : cases) {
    zeb::SessionBusEnvironment env;
    env.address = c.address;
    env.runtimeDir = c.runtimeDir;
    env.path = c.path;
    // Differs from the 7 in the runtime folders above, so an expected /run/user/1000 can only come
    // from the user id.
    env.uid = 1000;
    // A file marked "x:" exists and is executable; an unmarked one only exists.
    env.exists = [&](const std::string& p) { return c.files.count(p) || c.files.count("x:" + p); };
    env.executable = [&](const std::string& p) { return c.files.count("x:" + p) > 0; };
    EXPECT_EQ(zeb::SessionBusAddressToSet(env), c.expected) << c.name;
  }
}

}  // namespace
