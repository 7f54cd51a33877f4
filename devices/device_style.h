#pragma once
// The one dark style of the device dialogs (the device setup, the command
// editor, the configuration files): light text in dark fields with an amber
// frame, a dark open list with the chosen entry on yellow.
#include <QString>

namespace zeb {

QString DeviceDialogStyle();

}  // namespace zeb
