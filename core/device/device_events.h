#pragma once
// The event side of the device link: one callback per event id, registered
// before the link starts. Callbacks run where the link's dispatcher puts them
// (the UI thread in the program). The callbacks live in one file per family:
// discovery and machine status, keyboards, records, value requests, firmware.
#include <cstdint>

#include "link/link.h"

namespace zeb {

// Registers the 66 callbacks (ids 0..67 without 45 and 63) with the link.
void RegisterDeviceCallbacks();

// The callback of one id; null for ids without one.
LinkCallback DeviceCallback(std::uint16_t id);

// State the event side keeps for itself. The online-list part belongs to the
// link's poll thread, where the value requests are answered.
struct DeviceEventState {
  std::uint8_t mvBusChanged = 0;
  std::uint32_t versionRetries = 0;
  bool groupPolled = false;           // a first online-list request came
  std::int64_t lastGroupPollTick = 0;  // ms of a steady clock
  std::uint8_t groupOnline[16] = {};   // the online list as last answered
};
DeviceEventState& EventState();

}  // namespace zeb
