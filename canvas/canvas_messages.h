#pragma once
// Messages the layout canvas gives its host page, and the canvas's timers.
//
// UM_CELL_SELECTED (posted): wParam = the CCell* that a press grabbed, lParam 0.
// UM_CELL_CHANGED  (posted): wParam = the CCell* whose rectangle changed (after a
//                  drag that moved the mouse, or a double-click fit); lParam 1 for a
//                  plain box, 0 for a layer box. The host reads the box's device
//                  rectangle with CCell::GetDeviceRect.
// WM_HSCROLL / WM_VSCROLL (sent): during a drag past the host's edges; wParam
//                  SB_LINELEFT/SB_LINERIGHT resp. SB_LINEUP/SB_LINEDOWN, lParam 0.
//
// The two UM_ values are ours: a host page also receives the kit's notifications,
// the main window's page messages and the layer pages' own (UM_OPEN_LAYER,
// UM_INPUT_KEY, UM_OUTPUT_SWITCH, UM_LAYER_PER_OUTPUT), so they sit in a range none
// of those uses (0x5C0..).
#include "platform/messages.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"

inline constexpr unsigned UM_CELL_SELECTED = 0x5C0;
inline constexpr unsigned UM_CELL_CHANGED = 0x5C1;

inline constexpr unsigned WM_HSCROLL = 0x114;
inline constexpr unsigned WM_VSCROLL = 0x115;

// The box label overlay blinks its corner marks on this timer (500 ms).
inline constexpr unsigned IDT_OVERLAY_BLINK = 4880;

namespace zeb::canvas_detail {
// The messages a page hosting a canvas receives from the kit and the main window.
inline constexpr unsigned kHostMessages[] = {
    UM_DROP_SELECT, UM_NUMEDIT_COMMIT, UM_EDIT_FINISH, UM_EDIT_CHAR, UM_PANEL_CLOSED, UM_BUSY,
    UM_MESSAGE_BOX, UM_SET_LANGUAGE,  UM_SHOW_INPUT_PANEL,
    0x5B2,  // UM_SCREEN_CHOICE_CHANGED
    0x5B1,  // UM_SELECT_LAYER
    0x111,  // WM_COMMAND
};
constexpr bool CanvasMessagesAreFree() {
  for (unsigned m : kHostMessages)
    if (m == UM_CELL_SELECTED || m == UM_CELL_CHANGED || m == WM_HSCROLL || m == WM_VSCROLL) return false;
  return UM_CELL_SELECTED != UM_CELL_CHANGED && UM_CELL_SELECTED >= zeb::WM_USER;
}
static_assert(CanvasMessagesAreFree(), "a canvas message collides with a message its host page receives");
}  // namespace zeb::canvas_detail
