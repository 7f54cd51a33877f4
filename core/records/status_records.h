#pragma once
// Byte places of the two 32-byte status records a machine sends: the status
// record (EVT_STATUS) and its own periodic status report (EVT_HEARTBEAT).
#include <cstddef>

namespace zeb::status {

// EVT_STATUS
constexpr std::size_t kMainProgramBlock = 0;
constexpr std::size_t kToggleA = 7;
constexpr std::size_t kAuxProgramBlock = 8;
constexpr std::size_t kToggleB = 9;
constexpr std::size_t kEffects = 10;  // 6 bytes: the effect status
constexpr std::size_t kEffectsSize = 6;
constexpr std::size_t kPosted = 28;  // posted with the event, kept as statusByte28
constexpr std::size_t kSize = 32;

// EVT_HEARTBEAT
constexpr std::size_t kReportValue = 7;         // 4 bytes: the value posted
constexpr std::size_t kReportMainProgram = 23;  // Main program block
constexpr std::size_t kReportAuxProgram = 24;   // AUX program block
constexpr std::size_t kReportTransition = 25;   // transition toggle
constexpr std::size_t kReportSignals = 27;      // 5 bytes: input i has a signal = bit i

}  // namespace zeb::status
