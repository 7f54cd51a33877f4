#pragma once
// A control's own enabled state, as the system keeps it per window: disabled
// only when the control itself was disabled. A disabled ancestor (Qt passes
// its state down to every child) does not grey a control; a window that must
// take no input meanwhile is blocked with ui/input_block.h instead.
#include <QWidget>

namespace zeb {

inline bool IsSelfEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

}  // namespace zeb
