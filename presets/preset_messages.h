#pragma once
// Messages of the presets page that its preview panel sends too.

// Selecting a preset (wParam a preset or key number, lParam the mode).
inline constexpr unsigned UM_SELECT_PRESET = 0x47A;
inline constexpr int PSEL_LOAD_SELECTED = 1139;
inline constexpr int PSEL_ABSOLUTE = 1146;
inline constexpr int PSEL_PAGE_KEY = 1147;
inline constexpr int PSEL_BANK_KEY = 1201;
