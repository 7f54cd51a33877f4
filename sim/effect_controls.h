// The transition effects as a machine plays them: after the effects section it
// reports each present output's effect record; it answers an effect picture
// capture with the captured slot after a set delay, or holds the answer (so
// tests can run the program's time-out).
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/machine_state.h"

namespace zeb::sim {

struct EffectSim {
  int captureDelayMs = 0;
  bool holdCapture = false;
};

// (event id, record, delay in ms before it leaves)
using EffectReport = std::function<void(uint16_t id, const std::vector<uint8_t>& record, int delayMs)>;

// Section 14 arrived: event 28 with the 14-byte record of each present output (byte 10 = the output).
void ReportEffects(MachineState& s, const EffectReport& report);

// CMD_CAPTURE_EFFECT_IMAGE (P0 the slot): event 29 carrying P0, unless held.
void AnswerCapture(const EffectSim& e, const uint8_t* payload, const EffectReport& report);

bool IsEffectControl(const std::string& cmd);
//   capture IP MS|hold     answer an effect picture capture after MS ms, or hold every answer
std::string EffectControl(const std::string& cmd, std::istringstream& in, EffectSim& e);

}  // namespace zeb::sim
