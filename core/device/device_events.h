#pragma once
// The event side of the device link: one callback per event id, registered
// before the link starts. Callbacks run where the link's dispatcher puts them
// (the UI thread in the program).
#include <QString>
#include <cstdint>
#include <functional>

#include "link/link.h"

namespace zeb {

// Registers the 66 callbacks (ids 0..67 without 45 and 63) with the link.
void RegisterDeviceCallbacks();

// The callback of one id; null for ids without one.
LinkCallback DeviceCallback(std::uint16_t id);

// State the event side keeps for itself.
struct DeviceEventState {
  std::uint8_t mvBusChanged = 0;
  std::uint32_t versionRetries = 0;
  bool groupPolled = false;           // a first online-list request came
  std::int64_t lastGroupPollTick = 0;  // ms
};
DeviceEventState& EventState();

// Milliseconds of the clock the online-list throttle reads; a test may replace it.
extern std::function<std::int64_t()> g_tickCount;

// The external devices' table (its owner installs it): marks the first active
// device with that IP text connected or not and returns its index, -1 when none.
extern std::function<int(const QString& ip, bool connected)> g_setDeviceLinkState;

}  // namespace zeb
