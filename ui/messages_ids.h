#pragma once
// Window messages of the control kit and of the main window's services to it.
// They keep their numbers; posted ones travel as zeb::MessageEvent.
#include "platform/messages.h"

// Posted to the parent by a page that hid itself with its title close button (wParam = dialog id).
inline constexpr unsigned UM_PANEL_CLOSED = 0x5A1;
// Show (wParam != 0, lParam = const QString* or 0) or hide (wParam 0) the busy window.
inline constexpr unsigned UM_BUSY = 0x48E;
// Show a message box: wParam = const QString* text, lParam = flags.
inline constexpr unsigned UM_MESSAGE_BOX = 0x494;
// wParam 1: English, 2: Chinese.
inline constexpr unsigned UM_SET_LANGUAGE = 0x4B7;
// wParam 0 hides the inputs panel.
inline constexpr unsigned UM_SHOW_INPUT_PANEL = 0x481;

// The controls' own notifications (UM_DROP_SELECT, UM_NUMEDIT_COMMIT, UM_EDIT_FINISH,
// UM_EDIT_CHAR) are in ui/kitctl_messages.h.

// Control ids of the title bar buttons.
inline constexpr int IDC_TITLE_CLOSE = 65019;
inline constexpr int IDC_TITLE_MAXIMIZE = 65020;
