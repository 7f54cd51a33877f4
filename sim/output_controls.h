// The output commands a simulated machine applies to its outputs' blending and
// AUX clone switches, reported as a machine reports them, and the control lines
// that set and check the clone mask.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/machine_state.h"

namespace zeb::sim {

struct OutputReports {
  // An event record from the machine (id, record bytes, record index).
  std::function<void(uint16_t id, const std::vector<uint8_t>& record, int32_t index)> event;
  // The machine's status record (byte 28 carries the clone mask).
  std::function<void()> status;
};

// CMD_EDGE_BLEND (34), CMD_EDGE_BLEND_CURVE (35) and CMD_AUX_CLONE (46): applied to
// both banks of the side (blending) or the status byte (clone) and reported. True
// when the code is one of these.
bool ApplyOutputCommand(uint16_t code, const uint8_t* payload, MachineState& state, const OutputReports& reports);

// True for the lines below (the first word).
bool IsOutputControl(const std::string& cmd);

//   clone IP MASK                  sets the clone mask (0..255) and reports the status record
//   cloneis IP MASK                "ok" when the clone mask is MASK, else an error naming it
//   outwindow IP main|aux BANK O X Y W H  output O's window in the bank; the bank's output records
//                                  are reported
//   blendis IP main|aux O BYTES..  "ok" when output O's blend record (52 bytes in hex pairs, both
//                                  banks) starts with BYTES, else an error with the record
std::string OutputControl(const std::string& cmd, std::istringstream& in, MachineState& state,
                          const OutputReports& reports);

}  // namespace zeb::sim
