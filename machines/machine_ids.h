#pragma once
// Window messages, timers and control ids of the machine pages. The main
// window's own messages that these pages send or post carry the values the
// main window handles; they are named here in their own namespace so the
// pages need not see the main window's headers.
namespace zeb::machines {

// To the main window.
inline constexpr unsigned UM_SELECT_MACHINE = 0x49A;       // wParam machine number
inline constexpr unsigned UM_CLEAR_MACHINE_PAGES = 0x49E;  // sent
inline constexpr unsigned UM_STOP_INQUIRY_TIMEOUT = 0x49F;
inline constexpr unsigned UM_MACHINE_OFFLINE = 0x4C1;
inline constexpr unsigned UM_PROJECT_OP = 0x46F;

// The rear panel's page commands (WM_COMMAND IDC_PAGE_FIRST + page) and selections.
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr int IDC_PAGE_FIRST = 0x7000;
inline constexpr int PAGE_OUTPUT = 2;
inline constexpr int PAGE_PRESETS = 4;
inline constexpr int PAGE_INPUT_SETTING = 5;
inline constexpr int PAGE_AUX_SETTING = 6;
inline constexpr unsigned UM_SELECT_OUTPUT = 0x5AB;  // wParam output, lParam route
inline constexpr unsigned UM_SELECT_INPUT = 0x5AC;   // wParam slot | port << 8
inline constexpr int ROUTE_MAIN = 1130;
inline constexpr int ROUTE_AUX = 1131;
inline constexpr int ROUTE_AUX_FUNCTION = 1132;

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
