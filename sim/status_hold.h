#pragma once
// Held status reports: a test can keep a machine's status reports (its answer
// to a take, a cut or a panel toggle) from reaching the program until it lets
// them go, through the control lines
//   status hold IP|all      the machine's status reports wait, in order
//   status release IP|all   the waiting reports go out, in order, and the
//                           machine's reports flow again
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zeb::sim {

class StatusHold {
 public:
  using Bytes = std::vector<uint8_t>;

  // Whether a status report of the machine at `ip` is to wait; it is kept when so.
  bool Keep(const std::string& ip, const Bytes& record) {
    if (!holding_.count(ip)) return false;
    held_[ip].push_back(record);
    return true;
  }

  // The rest of a "status" line. `ips` are the simulated machines' addresses;
  // `send` sends one released report of a machine.
  std::string Parse(std::istream& in, const std::vector<std::string>& ips,
                    const std::function<void(const std::string& ip, const Bytes& record)>& send) {
    std::string what, target;
    in >> what >> target;
    if ((what != "hold" && what != "release") || target.empty()) return "error: status hold|release IP|all";
    std::vector<std::string> chosen;
    for (const std::string& ip : ips)
      if (target == "all" || target == ip) chosen.push_back(ip);
    if (chosen.empty()) return "error: no machine " + target;
    for (const std::string& ip : chosen) {
      if (what == "hold") {
        holding_.insert(ip);
        continue;
      }
      holding_.erase(ip);  // first, so the reports sent now are not kept again
      const std::vector<Bytes> waiting = std::move(held_[ip]);
      held_.erase(ip);
      for (const Bytes& record : waiting) send(ip, record);
    }
    return "ok";
  }

 private:
  std::set<std::string> holding_;
  std::map<std::string, std::vector<Bytes>> held_;
};

}  // namespace zeb::sim
