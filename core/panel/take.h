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

// UI text of the notice for a TAKE that did not go out ("Machine Is Offline").
constexpr int kTextMachineOffline = 196;

// A TAKE the user asked for by a key (a CUT, a transition toggle, a group's
// second step), sent as SendTake sends it; one that did not go out is logged
// and the user is told in the program's message box ("Machine Is Offline"),
// after the caller's own work. The caller changes its state only when it went out.
SendResult SendAnnouncedTake(TakeMode mode, std::uint8_t value = 0);

// A TAKE that makes the panel wait for the machine's answer (the keyboard's
// TAKE, the preset panel's Take, a media server's take), sent as SendTake
// sends it. Only when the link took it is the panel marked not ready, until
// the machine's status report, the end of an inquiry or the T-bar at an end
// makes it ready again, or at the latest until the wait of TakeAnswerWaitMs
// runs out (IDT_TAKE_ANSWER of the main window). A TAKE that did not go out
// leaves the ready flag as it was, and the user is told in the program's
// message box, after the caller's own work.
SendResult SendAwaitedTake(TakeMode mode, std::uint8_t value = 0);

// The longest wait for a TAKE's status report: CurrentSeams().takeAnswerTimeoutMs
// plus the project's transition time.
unsigned TakeAnswerWaitMs();

// IDT_TAKE_ANSWER ran out with no status report since the TAKE: the panel is
// ready again (with a log line), unless an inquiry or the T-bar away from its
// ends holds it.
void OnTakeAnswerOverdue();

}  // namespace zeb
