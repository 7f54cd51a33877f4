// The background memory of a simulated machine: the background command (code
// 28) stores, loads, clears and reloads the memory slots of each output, and
// the machine answers with its progress event and its saved-slot masks. A
// control line holds the answers, so tests can see the program give up.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/machine_state.h"

namespace zeb::sim {

using BackgroundReport = std::function<void(uint16_t id, const std::vector<uint8_t>& record)>;

// Code 28 by its operation byte (P31):
//   FB save   P2 block, P3..P10 the slot of each output: slots 0..6 are marked
//             stored; progress 2, then the eight masks (event 43)
//   FA load   the outputs' background slots of block P2 (0xFF: unchanged); progress 3
//   F9 clear  every mask cleared; progress 5, then the masks
//   F7 reload progress 4
//   FC colour output P0's background colour P11..P13 in block P2, slot 7; no answer
// While the machine holds its answers the command is taken and nothing is reported.
void ApplyBackgroundCommand(MachineState& state, const uint8_t* payload, const BackgroundReport& report);

// True for the lines below (the first word).
bool IsBackgroundControl(const std::string& cmd);

//   bkghold IP 1|0          hold (1) or give (0) the answers to code 28
//   bkgslots IP M0 .. M7    set the eight saved-slot masks (decimal) and report them
// The rest of the line after the IP is in `in`. Answers "ok" or "error: ...".
std::string BackgroundControl(const std::string& cmd, std::istringstream& in, MachineState& state,
                              const BackgroundReport& report);

}  // namespace zeb::sim
