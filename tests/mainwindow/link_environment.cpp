// The main window starts the device link when it initialises. In this test
// program it may talk to loopback only, on a port base of its own, so that a
// search it starts never leaves the computer or meets another run's machines.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

const bool kLoopbackOnly = [] {
  setenv("ZEB_LINK_LOOPBACK_ONLY", "1", 1);
  const unsigned base = 20000 + (static_cast<unsigned>(getpid()) % 4000) * 8;
  setenv("ZEB_LINK_PORT", std::to_string(base).c_str(), 1);
  return true;
}();

}  // namespace
