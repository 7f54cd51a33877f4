// The one table of event callbacks, assembled from the families' rows.
#include "core/device/device_events.h"

#include <array>

#include "core/device/device_event_helpers.h"

namespace zeb {

// One instance for the whole program, created on the first call. It holds no lock, so each member
// stays with one thread.
DeviceEventState& EventState() {
  static DeviceEventState state;
  return state;
}

namespace {

// Ids without a row stay null. Were an id in two rows, the later family would win without notice.
std::array<LinkCallback, EVT_COUNT> BuildTable() {
  std::array<LinkCallback, EVT_COUNT> table{};
  for (auto family : {events::DiscoveryCallbacks(), events::KeyboardCallbacks(), events::RecordCallbacks(),
                      events::ValueRequestCallbacks(), events::FirmwareCallbacks()})
    for (const events::CallbackRow& row : family)
      if (row.id < EVT_COUNT) table[row.id] = row.callback;
  return table;
}

}  // namespace

LinkCallback DeviceCallback(std::uint16_t id) {
  static const std::array<LinkCallback, EVT_COUNT> table = BuildTable();
  return id < EVT_COUNT ? table[id] : nullptr;
}

void RegisterDeviceCallbacks() {
  // Ids whose callback is null are skipped, so the link gets no registration for them.
  for (std::uint16_t id = 0; id < EVT_COUNT; ++id)
    if (LinkCallback cb = DeviceCallback(id)) LinkRegisterCallback(cb, id);
}

}  // namespace zeb
