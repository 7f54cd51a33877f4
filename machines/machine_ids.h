#pragma once
// Window messages, timers and control ids of the machine pages. The main
// window's messages that these pages send or post come from the shared
// message header.
#include "ui/shell_messages.h"

namespace zeb::machines {

// To the main window: the shared values by their names.
using ::IDC_PAGE_FIRST;
using ::PAGE_AUX_SETTING;
using ::PAGE_INPUT_SETTING;
using ::PAGE_OUTPUT;
using ::PAGE_PRESETS;
using ::UM_CLEAR_MACHINE_PAGES;
using ::UM_MACHINE_OFFLINE;
using ::UM_PROJECT_OP;
using ::UM_SELECT_MACHINE;  // wParam machine number
using ::UM_STOP_INQUIRY_TIMEOUT;
using ::WM_COMMAND;

// To the Destination page: the video-board link walk (lParam 0/1 restart, 2 result in wParam).
inline constexpr unsigned UM_LINK_ADAPTER = 0x467;

// Timers of the Destination page.
inline constexpr unsigned IDT_CONNECT_SELECTED = 60924;
inline constexpr unsigned IDT_NEXT_ADAPTER = 60926;

// Controls of the Destination page.
inline constexpr int IDC_SEARCH_MACHINES = 1276;
inline constexpr int IDC_GROUP_CONFIRM = 1277;
inline constexpr int IDC_GROUP_FIRST = 1536;
inline constexpr int IDC_ALL_DESTINATIONS = 1542;

}  // namespace zeb::machines
