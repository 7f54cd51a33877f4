// Control lines that set a simulated machine's outputs and display choices
// and report them as the machine does (an output record event, a status
// record), so tests can set up the layer pages' starting wall.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/machine_state.h"

namespace zeb::sim {

struct LayerControlReports {
  // An event record from the machine (id, record bytes).
  std::function<void(uint16_t id, const std::vector<uint8_t>& record)> event;
  // The machine's status record (display choices and the rest).
  std::function<void()> status;
};

// True for the lines below (the first word).
bool IsLayerControl(const std::string& cmd);

//   output IP main|aux BANK O ON X Y W H   output O of the bank: on/off, place and size; the bank's output
//                                          records of every board (EVT_MAIN_OUTPUT_/AUX_OUTPUT_)
//   outputis IP main|aux BANK O ON X Y W H "ok" when output O of the bank is so, else an error naming it
//   choice IP MAIN AUX                     the display choices (the program banks); EVT_STATUS
//   banks IP                               "ok" when the Main banks 0 and 1 are equal byte for byte
// The rest of the line after the IP is in `in`. Answers "ok..." or "error: ...".
std::string LayerControl(const std::string& cmd, std::istringstream& in, MachineState& state,
                         const LayerControlReports& reports);

// CMD_MAIN_LAYER_ORDER (P0 block, P1 layer key, P2 1 to the top / 0 to the bottom) as a
// machine applies it: the layer with that key moves to the top or bottom slot, the others
// close up, and every layer of the block is reported (`reports.event` gets the index).
void ApplyLayerOrder(MachineState& state, const uint8_t* payload,
                     const std::function<void(uint16_t id, const std::vector<uint8_t>& record, int32_t index)>& report);

}  // namespace zeb::sim
