#pragma once
// The main window's pages by index, for the pages, the main window and the key
// interpreter alike: the PAGE_ index is the button's place in both page bars
// and its command offset (IDC_PAGE_FIRST + index).

inline constexpr int PAGE_PROJECT = 0;
inline constexpr int PAGE_DESTINATION = 1;
inline constexpr int PAGE_OUTPUT = 2;
inline constexpr int PAGE_LAYER = 3;
inline constexpr int PAGE_PRESETS = 4;
inline constexpr int PAGE_INPUT_SETTING = 5;
inline constexpr int PAGE_AUX_SETTING = 6;
inline constexpr int PAGE_TRANSITION = 7;
inline constexpr int PAGE_COLOR_KEYER = 8;
inline constexpr int PAGE_BACKGROUND = 9;
inline constexpr int PAGE_LAYER_TEMPLATE = 10;
inline constexpr int PAGE_MISC = 11;
inline constexpr int PAGE_COUNT = 12;
inline constexpr int PAGE_NONE = 255;
