/*
 * Turns a semicolon-separated list of rectangles into monitor areas, keeping a ZEB_MONITORS that
 * is unset (nullopt) apart from one that is set but holds no usable entry (an empty list).
 */
#include "platform/monitors.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zeb {

std::vector<MonitorArea> ParseMonitorList(const char* text) {
  std::vector<MonitorArea> out;
  if (!text) return out;
  std::string all(text);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(start, end - start);
    MonitorArea m;
    int used = 0;
    // "0,0,800,600x" is dropped: %n stops before the x, short of the item's end.
    if (std::sscanf(item.c_str(), " %d , %d , %d , %d %n", &m.left, &m.top, &m.right, &m.bottom, &used) == 4 &&
        static_cast<std::size_t>(used) == item.size()) {
      m.primary = out.empty();
      out.push_back(m);
    }
    start = end + 1;
  }
  return out;
}

std::optional<std::vector<MonitorArea>> MonitorsFromEnvironment() {
  const char* env = std::getenv("ZEB_MONITORS");
  if (!env) return std::nullopt;
  return ParseMonitorList(env);
}

}  // namespace zeb
