// The inputs of a simulated machine: control lines that give an input its
// type, resolution and connector and set the link table, and the input
// commands (EDID, picture and crop, pre-crop windows, VGA, LINK) applied and
// reported as a machine does. What was applied stays in the machine state.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/machine_state.h"

namespace zeb::sim {

// An event record from the machine (id, record bytes).
using InputReport = std::function<void(uint16_t id, const std::vector<uint8_t>& record)>;

// The values a machine reports for an input of its own signal type that nobody
// has edited, with a picture of w x h (0 x 0: no signal, taken as 1920 x 1080):
// the whole picture as its crop (crop off), the picture's own timing as its
// EDID, brightness, contrast and saturation at the middle of their range, and
// for a 4K board input its four quarters (1920 x 1080 at most) as its pre-crop
// windows. The place, type and resolution fields are left as they are.
void SetReportedInputValues(InputRecord& r, int w, int h);

// True for the lines below (the first word).
bool IsInputControl(const std::string& cmd);

//   input IP N TYPE W H [CONNECTOR]   input N (0..39) gets signal type TYPE (3 HDMI, 5 DP, 2 DVI,
//                                     1 VGA, 12 4K board, 13 LINK), resolution W x H (0 0: no signal)
//                                     and the 4K connector (0 HDMI, 1 DP); slot N, port 0;
//                                     the rest as SetReportedInputValues; EVT_INPUT_CHANGED
//   inputis IP N HEX                  "ok" when input N's record starts with these bytes
//   linktable IP O0 O1 O2 O3          the last octets of the machines on links 0..3; EVT_LINK_TABLE
// The rest of the line after the IP is in `in`. Answers "ok" or "error: ...".
std::string InputControl(const std::string& cmd, std::istringstream& in, MachineState& state, uint8_t* linkTable,
                         const InputReport& report);

// The machine option --input IP,N,TYPE,W,H[,CONNECTOR]: the same as the control line
// "input IP N TYPE W H CONNECTOR" given before any program connects, so the input is
// in the machine's first inquiry. False, with the reason, for a malformed option.
bool InputOptionLine(const std::string& option, std::string* line, std::string* why);

// Codes 24 (EDID; EVT_INPUT_TIMING), 25 (picture and crop; EVT_INPUT_CHANGED), 27 (one pre-crop
// window; EVT_INPUT_PARTS), 36 and 37 (VGA; EVT_INPUT_VGA) and 47 (the source of a link, on the
// machine at the link's far end; EVT_LINK_TABLE). False for any other code.
bool ApplyInputCommand(uint16_t code, const uint8_t* payload, MachineState& state, uint8_t* linkTable,
                       const InputReport& report);

}  // namespace zeb::sim
