#pragma once
// The table of monitor rectangles that decides where windows open.
#include <vector>

#include "core/rect.h"
#include "platform/monitors.h"

// Slot 0 the primary monitor, slots 1 and 2 the next two in the order the
// screens are listed; a slot without a monitor is empty. Virtual-desktop
// coordinates. Zero at start; refilled by EnumMonitors. UI thread only.
extern zeb::Rect MonitorRects[3];

// Refills MonitorRects from the screens (or ZEB_MONITORS in tests); true when
// a second monitor exists. Monitors beyond the third are left out.
bool EnumMonitors();

namespace zeb {
// The slot rule of EnumMonitors: the primary to slot 0, the others in list
// order from slot 1 on, wherever the primary stands in the list.
void FillMonitorRects(const std::vector<MonitorArea>& monitors);
}  // namespace zeb
