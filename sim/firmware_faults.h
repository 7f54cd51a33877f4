#pragma once
// The keyboards' firmware side of the simulator: which erase results and
// block acknowledgements it answers with, and the faults a test can ask for
// through the control line "fwfault ...":
//   fwfault none          every erase and block succeeds
//   fwfault noack         blocks go unanswered (the program's time-out follows)
//   fwfault usberror N    the USB keyboard answers erases and blocks with code N
//   fwfault erasefail T   firmware target T (0, 1 OLED displays, 2 keyboard) fails its erase
#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace zeb::sim {

struct FirmwareFaults {
  bool noAck = false;
  int usbError = 0;
  int eraseFailTarget = -1;

  std::string Parse(std::istream& in) {
    std::string what;
    in >> what;
    if (what == "none") { *this = FirmwareFaults{}; return "ok"; }
    if (what == "noack") { noAck = true; return "ok"; }
    if (what == "usberror") {
      int n = -1;
      in >> n;
      if (n < 1 || n > 255) return "error: fwfault usberror 1..255";
      usbError = n;
      return "ok";
    }
    if (what == "erasefail") {
      int t = -1;
      in >> t;
      if (t < 0 || t > 2) return "error: fwfault erasefail 0..2";
      eraseFailTarget = t;
      return "ok";
    }
    return "error: fwfault none|noack|usberror N|erasefail T";
  }

  // Erase results (target, ok) for an erase command: the OLED erase answers for both displays.
  std::vector<std::pair<uint8_t, uint8_t>> EraseResults(uint16_t code) const {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    auto add = [&](uint8_t t) { out.push_back({t, uint8_t(eraseFailTarget == t ? 0 : 1)}); };
    if (code == 57) { add(0); add(1); }
    if (code == 58) add(2);
    return out;
  }
};

}  // namespace zeb::sim
