// The dark style of the device dialogs.
#include "devices/device_style.h"

namespace zeb {

QString DeviceDialogStyle() {
  return QStringLiteral(
      "QLineEdit, QComboBox, QPlainTextEdit { background: #101010; color: #EBEBEB; border: 2px solid #EF9C00; }"
      "QComboBox:disabled { background: #808080; } QLabel { color: #EBEBEB; }"
      "QComboBox QAbstractItemView { background: #2E2E2E; color: #EBEBEB; selection-background-color: #FFFF50;"
      " selection-color: #101010; }"
      "QListWidget { background: #101010; color: #EF9C00; }");
}

}  // namespace zeb
