#pragma once
// Monitor rectangles from the environment, for tests: ZEB_MONITORS lists
// "l,t,r,b;l,t,r,b;..." (right/bottom exclusive), primary first. The screen
// enumeration itself lives with EnumMonitors in core/monitor_utils.h.
#include <optional>
#include <vector>

namespace zeb {

struct MonitorArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool primary = false;
};

// The override when ZEB_MONITORS is set (the first entry is primary);
// std::nullopt otherwise. Malformed entries are skipped.
std::optional<std::vector<MonitorArea>> MonitorsFromEnvironment();

// Parses the ZEB_MONITORS format.
std::vector<MonitorArea> ParseMonitorList(const char* text);

}  // namespace zeb
