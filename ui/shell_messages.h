#pragma once
// The message, route, page and project-operation values the pages and the
// main window exchange, in one place below both, with a compile-time check
// that each kind is distinct. Values the core and the kit define where those
// layers need them are listed in the check too.
#include <array>
#include <cstddef>

#include "core/main_window_services.h"
#include "core/page_ids.h"
#include "platform/messages.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"

// Route codes carried in wParam or lParam of the main window's messages.
inline constexpr int ROUTE_AUX = 1131;
inline constexpr int ROUTE_INPUT_PANEL = 1169;

// wParam values of UM_KEYBOARD (KBN_REFRESH_LAMPS 1157 is the core's).
inline constexpr unsigned KBN_KEY_PRESSED = 1158;

// Private messages of the main window (besides UM_FULL_REFRESH, UM_KEYBOARD,
// UM_DEVICE_EVENT, UM_SCREEN_CHOICE_CHANGED of the core and UM_SHOW_INPUT_PANEL,
// UM_BUSY, UM_MESSAGE_BOX, UM_SET_LANGUAGE, UM_PANEL_CLOSED of the kit).
inline constexpr unsigned UM_PROJECT_OP = 0x46F;
// Sub-codes of UM_PROJECT_OP (wParam); lParam a QString* path or a number.
inline constexpr int PRJOP_OPEN = 1136;
inline constexpr int PRJOP_SAVE_AS = 1137;
inline constexpr int PRJOP_SET_PATH = 1138;
inline constexpr int PRJOP_LOAD_PRESET = 1139;
inline constexpr int PRJOP_WINDOW_PER_OUTPUT = 1142;
inline constexpr int PRJOP_WINDOW_SPAN = 1143;
inline constexpr int PRJOP_DELETE_FILE = 1145;
inline constexpr unsigned UM_SHOW_OUTPUT_PANEL = 0x482;
inline constexpr unsigned UM_SHOW_LAYER_PANEL = 0x483;
inline constexpr unsigned UM_SHOW_KEYBOARD = 0x489;
inline constexpr unsigned UM_UPDATE_PAGE_LEDS = 0x495;
inline constexpr unsigned UM_NUMBER_ENTERED = 0x497;
inline constexpr unsigned UM_TOGGLE_DUAL_SCREEN = 0x499;
inline constexpr unsigned UM_SELECT_MACHINE = 0x49A;
inline constexpr unsigned UM_SHOW_LOCK_SCREEN = 0x49B;
inline constexpr unsigned UM_CLEAR_MACHINE_PAGES = 0x49E;
inline constexpr unsigned UM_STOP_INQUIRY_TIMEOUT = 0x49F;
inline constexpr unsigned UM_SHOW_PRESET_BANK = 0x4A2;
inline constexpr unsigned UM_PANEL_FUNCTION = 0x4A3;
inline constexpr unsigned UM_REFRESH_WINDOWS = 0x4B0;
inline constexpr unsigned UM_LANGUAGE_OPTION_CHANGED = 0x4BC;
inline constexpr unsigned UM_MACHINE_OFFLINE = 0x4C1;
// Messages a page sends to itself or to another page directly; no fixed value
// was handed down for these two, so they take free ones.
inline constexpr unsigned UM_INPUT_KEY = 0x4C3;
inline constexpr unsigned UM_OPEN_LAYER = 0x4C4;
inline constexpr unsigned UM_ENABLE_OUTPUT = 0x5A2;
inline constexpr unsigned UM_OUTPUT_DROP = 0x5AA;


// A command of a control or a command sent by another window: wParam = command id.
inline constexpr unsigned WM_COMMAND = 0x0111;
// The MISC page's "Shut Down" asks the main window to close (and save first).
inline constexpr unsigned WM_CLOSE = 0x0010;
// The page bar's commands: IDC_PAGE_FIRST + PAGE_ index shows that page.
inline constexpr int IDC_PAGE_FIRST = 0x7000;

namespace zeb::shell_messages {

template <typename T, std::size_t N>
constexpr bool AllDistinct(const std::array<T, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (a[i] == a[j]) return false;
  return true;
}

// Every message the main window handles.
inline constexpr std::array kMessages = {
    WM_CLOSE, WM_COMMAND, UM_FULL_REFRESH, UM_PROJECT_OP,
    UM_KEYBOARD, UM_SHOW_INPUT_PANEL, UM_SHOW_OUTPUT_PANEL, UM_SHOW_LAYER_PANEL,
    UM_SHOW_KEYBOARD, UM_BUSY,
    UM_MESSAGE_BOX, UM_UPDATE_PAGE_LEDS,
    UM_NUMBER_ENTERED, UM_DEVICE_EVENT, UM_TOGGLE_DUAL_SCREEN, UM_SELECT_MACHINE,
    UM_SHOW_LOCK_SCREEN, UM_CLEAR_MACHINE_PAGES, UM_STOP_INQUIRY_TIMEOUT,
    UM_SHOW_PRESET_BANK, UM_PANEL_FUNCTION,
    UM_REFRESH_WINDOWS,
    UM_SET_LANGUAGE, UM_MACHINE_OFFLINE,
    UM_INPUT_KEY, UM_OPEN_LAYER, UM_PANEL_CLOSED, UM_ENABLE_OUTPUT,
    UM_OUTPUT_DROP, UM_SCREEN_CHOICE_CHANGED};

inline constexpr std::array kRoutes = {ROUTE_AUX, ROUTE_INPUT_PANEL};
inline constexpr std::array kProjectOps = {PRJOP_OPEN,        PRJOP_SAVE_AS,         PRJOP_SET_PATH,    PRJOP_LOAD_PRESET,
                                           PRJOP_WINDOW_PER_OUTPUT, PRJOP_WINDOW_SPAN, PRJOP_DELETE_FILE};
inline constexpr std::array kPages = {PAGE_PROJECT,   PAGE_DESTINATION, PAGE_OUTPUT,          PAGE_LAYER,
                                      PAGE_PRESETS,   PAGE_INPUT_SETTING, PAGE_AUX_SETTING,   PAGE_TRANSITION,
                                      PAGE_COLOR_KEYER, PAGE_BACKGROUND, PAGE_LAYER_TEMPLATE, PAGE_MISC, PAGE_NONE};

static_assert(AllDistinct(kMessages), "two messages of the main window share a value");
static_assert(AllDistinct(kRoutes), "two route codes share a value");
static_assert(AllDistinct(kProjectOps), "two project operations share a value");
static_assert(AllDistinct(kPages) && kPages.size() == PAGE_COUNT + 1, "two pages share an index");
static_assert(KBN_KEY_PRESSED != KBN_REFRESH_LAMPS);

}  // namespace zeb::shell_messages
