// The dark style of the device dialogs.
#include "devices/device_style.h"

#include "core/color.h"

namespace zeb {

// The multi-argument arg() call fills %1 to %5 in one pass, so inserted text is not searched for
// markers again. %2 and %3 occur several times and each occurrence is replaced; another theme
// color needs %6 and a sixth argument.
QString DeviceDialogStyle() {
  return QStringLiteral(
             "QLineEdit, QComboBox, QPlainTextEdit { background: %1; color: %2; border: 2px solid %3; }"
             "QComboBox:disabled { background: %4; } QLabel { color: %2; }"
             "QComboBox QAbstractItemView { background: #2E2E2E; color: %2; selection-background-color: #FFFF50;"
             " selection-color: %5; }"
             "QListWidget { background: %1; color: %3; }")
      .arg(StyleSheetColor(theme::kInnerPanel), StyleSheetColor(theme::kLightText), StyleSheetColor(theme::kOrange),
           StyleSheetColor(theme::kMidGrey), StyleSheetColor(theme::kDarkText));
}

}  // namespace zeb
