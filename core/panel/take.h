#pragma once
// The one builder of a TAKE command: every page and the key interpreter send
// their takes through SendTake, which fills the caller's bytes the command
// sender lays out (mode, time or toggle, Main and AUX take flags).
#include <cstdint>

#include "core/device/send_result.h"

namespace zeb {

// What a TAKE asks of the machine; the value is the command's first byte.
enum class TakeMode : std::uint8_t {
  TbarPosition = 0,      // follow the T-bar; the sender adds its position
  TakeOrCut = 1,         // a transition of the given tenths, 0 for a cut
  TransitionToggle = 3,  // the value is the transition toggle (0 or 1)
  GroupPreTake = 4,      // sent to a group before its take, 100 ms ahead
};

// Whether the take carries the Main and AUX take flags of the system context
// (Main when mainTakeFlag is 1, AUX when auxTakeFlag is 2), or leaves both 0.
enum class TakeFlags : std::uint8_t { FromContext, None };

// Tenths of a second of a transition time, rounded to the nearest tenth and
// held to one byte.
std::uint8_t TransitionTenths(float seconds);

// Sends CMD_TAKE to the current machine (or group). value is the transition
// time in tenths for TakeOrCut, the toggle for TransitionToggle, and 0 for the
// other modes.
SendResult SendTake(TakeMode mode, std::uint8_t value = 0, TakeFlags flags = TakeFlags::FromContext);

}  // namespace zeb
