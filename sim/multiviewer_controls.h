// The machine's multiviewer answers: after the apply command it reports its
// whole multiviewer (the five bus window records, the ten input window records
// and the forty labels, the last label ending the program's reload), and after
// a label command the label it stored.
#pragma once

#include <cstdint>
#include <functional>

namespace zeb::sim {

struct MultiviewerReports {
  std::function<void(int record)> busWindow;    // EVT_MV_BUS_WINDOW, records 0..4
  std::function<void(int record)> inputWindow;  // EVT_MV_INPUT_WINDOW, records 0..9
  std::function<void(int label)> label;         // EVT_MV_LABEL, labels 0..39
};

// True when the code is one the multiviewer answers (86 CMD_MV_APPLY, 49 CMD_MV_LABEL);
// the reports for it have then been made. A label command's own storing stays with
// the caller; `labelStored` says which label it stored (-1: none).
bool ReportMultiviewer(uint16_t code, int labelStored, const MultiviewerReports& reports);

}  // namespace zeb::sim
