#pragma once
// Messages, ids and timers of the kit's edits, drop-down button, slider and keys.
#include <QVariant>
#include <QWidget>

#include "core/text/language.h"
#include "platform/messages.h"

// Posted by a drop-down button to its parent: wParam = the button's control id,
// lParam = the chosen index. Sent by the popup to its button with the index in wParam.
constexpr unsigned UM_DROP_SELECT = 0x466;
// Posted by a numeric edit to its parent: wParam = the edit's control id.
constexpr unsigned UM_NUMEDIT_COMMIT = 0x4A1;
// Posted by a framed edit to its parent: wParam = 13 (Enter), 27 (Escape) or
// 512 (focus lost), lParam = the edit's control id.
constexpr unsigned UM_EDIT_FINISH = 0x720;
// Posted by a framed edit to its parent for every character: wParam = the character.
constexpr unsigned UM_EDIT_CHAR = 0x721;

// The list inside a drop-down button's popup.
constexpr int IDC_DROP_LIST = 1125;
// A blinking key flips its face on this timer.
constexpr unsigned IDT_BUTTON_BLINK = 513;

namespace zeb {

// The control id of a window (the window contract of the language hook; 0 when none was given).
inline int KitCtrlId(const QWidget* w) {
  return w ? w->property(kControlIdProperty).toInt() : 0;
}
inline void SetKitCtrlId(QWidget* w, int id) {
  if (w) w->setProperty(kControlIdProperty, id);
}

}  // namespace zeb
