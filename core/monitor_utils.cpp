/*
 * Fills the shared MonitorRects from a list forced by the environment or else from Qt's screens.
 * EnumMonitors gathers the list and FillMonitorRects assigns the slots.
 */
#include "core/monitor_utils.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/monitors.h"

zeb::Rect MonitorRects[3];

bool EnumMonitors() {
  for (auto& r : MonitorRects) r = zeb::Rect{};

  std::vector<zeb::MonitorArea> monitors;
  if (auto forced = zeb::MonitorsFromEnvironment()) {
    monitors = std::move(*forced);
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
      const zeb::Rect r = zeb::Rect::FromQRect(s->geometry());
      monitors.push_back({r.left, r.top, r.right, r.bottom, s == primary});
    }
  }

  zeb::FillMonitorRects(monitors);
  // Slot 1 takes only a screen that did not get slot 0, so a lone primary gives false.
  return !MonitorRects[1].IsEmpty();
}

// The first primary takes slot 0 wherever it stands in the list. Others fill slots 1 and 2 in list
// order, and the rest are dropped.
void zeb::FillMonitorRects(const std::vector<MonitorArea>& monitors) {
  for (auto& r : MonitorRects) r = zeb::Rect{};
  int next = 1;
  for (const auto& m : monitors) {
    const zeb::Rect r{m.left, m.top, m.right, m.bottom};
    if (m.primary && MonitorRects[0].IsEmpty()) {
      MonitorRects[0] = r;
    } else if (next < 3) {
      MonitorRects[next++] = r;
    }
  }
}
