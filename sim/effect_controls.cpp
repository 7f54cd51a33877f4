/*
 * The control line stores a hold or a delay in EffectSim, and AnswerCapture reads it when a
 * capture command arrives, so a test must set it before sending that command.
 */
#include "sim/effect_controls.h"

#include <cstring>

namespace zeb::sim {

namespace {
constexpr uint16_t kOutputEffectEvent = 28, kEffectCaptureEvent = 29;
}

void ReportEffects(MachineState& s, const EffectReport& report) {
  for (int o = 0; o < MachineState::kOutputPositions; ++o) {
    if (s.boards[o].OPBOARDACKED == 0) continue;
    EffectRecord& r = s.effects[o];
    r.effectOutput = uint8_t(o);
    std::vector<uint8_t> record(sizeof r);
    std::memcpy(record.data(), &r, sizeof r);
    report(kOutputEffectEvent, record, 0);
  }
}

void AnswerCapture(const EffectSim& e, const uint8_t* payload, const EffectReport& report) {
  if (e.holdCapture) return;
  report(kEffectCaptureEvent, {payload[0]}, e.captureDelayMs);
}

bool IsEffectControl(const std::string& cmd) { return cmd == "capture"; }

std::string EffectControl(const std::string&, std::istringstream& in, EffectSim& e) {
  std::string what;
  in >> what;
  if (what == "hold") {
    e.holdCapture = true;
    return "ok";
  }
  char* end = nullptr;
  const long ms = std::strtol(what.c_str(), &end, 10);
  // strtol alone would take "250ms" as 250, so the text must end where the number does. An empty
  // word ends there too and needs its own test.
  if (what.empty() || *end || ms < 0 || ms > 600000) return "error: capture IP MS|hold";
  e.holdCapture = false;
  e.captureDelayMs = int(ms);
  return "ok";
}

}  // namespace zeb::sim
