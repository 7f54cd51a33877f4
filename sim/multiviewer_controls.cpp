/*
 * Answers two command codes through the caller's callbacks, skipping empty ones: an apply reports
 * every record, labels last, and a label command reports one label, or none if its number is out
 * of range.
 */
#include "sim/multiviewer_controls.h"

namespace zeb::sim {

bool ReportMultiviewer(uint16_t code, int labelStored, const MultiviewerReports& reports) {
  switch (code) {
    case 86:  // CMD_MV_APPLY
      for (int i = 0; i < 5; ++i)
        if (reports.busWindow) reports.busWindow(i);
      for (int i = 0; i < 10; ++i)
        if (reports.inputWindow) reports.inputWindow(i);
      for (int i = 0; i < 40; ++i)
        if (reports.label) reports.label(i);
      return true;
    case 49:  // CMD_MV_LABEL
      if (labelStored >= 0 && labelStored < 40 && reports.label) reports.label(labelStored);
      return true;
    default:
      return false;
  }
}

}  // namespace zeb::sim
