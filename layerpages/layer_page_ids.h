#pragma once
// Message, command and timer values of the two layer pages (the Main page and
// the AUX page). UM_OPEN_LAYER and UM_INPUT_KEY are the main window's values;
// the two below are the pages' own and are listed in the main window's
// distinctness check.
#include <cstdint>

// wParam output index 0..7, lParam 1 on / 0 off (sent by the output keys).
inline constexpr unsigned UM_OUTPUT_SWITCH = 0x5C2;
// AUX page: every enabled output gets the layer of the same number (key 50).
inline constexpr unsigned UM_LAYER_PER_OUTPUT = 0x5C3;

// The 24 tool buttons: tool n has the command id IDC_TOOL_FIRST + n.
inline constexpr int IDC_TOOL_FIRST = 7376;
inline constexpr int kToolCount = 24;
// The AUX page's three mode buttons.
inline constexpr int IDC_AUX_MODE_OUTPUT = 52704;
inline constexpr int IDC_AUX_MODE_LAYER = 52705;
inline constexpr int IDC_AUX_MODE_LOOP = 52706;

// Send Output Data hides the busy window after this timer.
inline constexpr unsigned IDT_HIDE_BUSY = 5385;

// Edit modes of the Main page.
inline constexpr int MAIN_MODE_LAYERS = 14;
inline constexpr int MAIN_MODE_OUTPUTS = 18;
inline constexpr int MAIN_MODE_KEYER = 24;

namespace zeb::layerpages {
inline constexpr unsigned kPageMessages[] = {UM_OUTPUT_SWITCH, UM_LAYER_PER_OUTPUT};
}
