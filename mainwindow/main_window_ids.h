#pragma once
// Every message, command, timer and page value of the main window in one place,
// with a compile-time check that the window's messages, its command ids and
// its timer ids are each distinct. Values the core and the kit share with the
// main window are defined where those layers need them and listed here too.
#include <array>
#include <cstddef>

#include "core/main_window_services.h"
#include "layerpages/layer_page_ids.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"

// Pages: the PAGE_ index is the button's place in both bars and its command offset.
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

// Route codes carried in wParam or lParam of the relays.
inline constexpr int ROUTE_DESTINATION = 1127;
inline constexpr int ROUTE_SIDE = 1128;
inline constexpr int ROUTE_SIDE_ONLY = 1129;
inline constexpr int ROUTE_MAIN = 1130;
inline constexpr int ROUTE_AUX = 1131;
inline constexpr int ROUTE_AUX_FUNCTION = 1132;
inline constexpr int ROUTE_INPUT_PANEL = 1169;

// wParam values of UM_KEYBOARD (KBN_REFRESH_LAMPS 1157 is the core's).
inline constexpr unsigned KBN_KEY_PRESSED = 1158;

// wParam values of UM_REBUILD_LAYER_CELLS.
inline constexpr int REBUILD_MAIN_LAYERS = 1149;
inline constexpr int REBUILD_AUX_LAYERS = 1150;
inline constexpr int REBUILD_AUX_LOOPS = 1151;

// Private messages of the main window (besides UM_FULL_REFRESH, UM_KEYBOARD,
// UM_DEVICE_EVENT, UM_SCREEN_CHOICE_CHANGED of the core and UM_SHOW_INPUT_PANEL,
// UM_BUSY, UM_MESSAGE_BOX, UM_SET_LANGUAGE, UM_PANEL_CLOSED, UM_NUMEDIT_COMMIT of the kit).
inline constexpr unsigned UM_PREVIEW_CHANGED = 0x46D;
inline constexpr unsigned UM_PROJECT_OP = 0x46F;
// Sub-codes of UM_PROJECT_OP (wParam); lParam a QString* path or a number.
inline constexpr int PRJOP_OPEN = 1136;
inline constexpr int PRJOP_SAVE_AS = 1137;
inline constexpr int PRJOP_SET_PATH = 1138;
inline constexpr int PRJOP_LOAD_PRESET = 1139;
inline constexpr int PRJOP_WINDOW_PER_OUTPUT = 1142;
inline constexpr int PRJOP_WINDOW_SPAN = 1143;
inline constexpr int PRJOP_DELETE_FILE = 1145;
inline constexpr unsigned UM_SAVE_PROJECT = 0x471;
inline constexpr unsigned UM_SHOW_PRESET = 0x474;
inline constexpr unsigned UM_CHECK_PRESET = 0x475;
inline constexpr unsigned UM_REBUILD_LAYER_CELLS = 0x47D;
inline constexpr unsigned UM_SHOW_OUTPUT_PANEL = 0x482;
inline constexpr unsigned UM_SHOW_LAYER_PANEL = 0x483;
inline constexpr unsigned UM_SHOW_KEYBOARD = 0x489;
inline constexpr unsigned UM_INPUT_CROP_CHANGED = 0x48B;
inline constexpr unsigned UM_CANVAS_CROP_CHANGED = 0x48C;
inline constexpr unsigned UM_INPUT_MODE_CHANGED = 0x48D;
inline constexpr unsigned UM_PREVIEW_SNAPSHOT = 0x48F;
inline constexpr unsigned UM_MULTIVIEW_CHANGED = 0x490;
inline constexpr unsigned UM_OPEN_SECOND_PAGE = 0x492;
inline constexpr unsigned UM_UPDATE_PAGE_LEDS = 0x495;
inline constexpr unsigned UM_PRESET_NAME_CHANGED = 0x496;
inline constexpr unsigned UM_NUMBER_ENTERED = 0x497;
inline constexpr unsigned UM_TOGGLE_DUAL_SCREEN = 0x499;
inline constexpr unsigned UM_SELECT_MACHINE = 0x49A;
inline constexpr unsigned UM_SHOW_LOCK_SCREEN = 0x49B;
inline constexpr unsigned UM_LAYOUT_CHANGED = 0x49C;
inline constexpr unsigned UM_SEARCH_MACHINES = 0x49D;
inline constexpr unsigned UM_CLEAR_MACHINE_PAGES = 0x49E;
inline constexpr unsigned UM_STOP_INQUIRY_TIMEOUT = 0x49F;
inline constexpr unsigned UM_BLENDING_SENT = 0x4A0;
inline constexpr unsigned UM_SHOW_PRESET_BANK = 0x4A2;
inline constexpr unsigned UM_PANEL_FUNCTION = 0x4A3;
inline constexpr unsigned UM_APPLY_POSITION_TEMPLATE = 0x4A5;
inline constexpr unsigned UM_CAPTURE_POSITION_TEMPLATE = 0x4A6;
inline constexpr unsigned UM_POSITION_TEMPLATE_MAIN = 0x4A7;
inline constexpr unsigned UM_POSITION_TEMPLATE_AUX = 0x4A8;
inline constexpr unsigned UM_KEYER_TEMPLATE_DATA = 0x4A9;
inline constexpr unsigned UM_APPLY_ZOOM_TEMPLATE = 0x4AA;
inline constexpr unsigned UM_APPLY_KEYER_TEMPLATE = 0x4AB;
inline constexpr unsigned UM_CAPTURE_ZOOM_TEMPLATE = 0x4AC;
inline constexpr unsigned UM_ZOOM_TEMPLATE_MAIN = 0x4AD;
inline constexpr unsigned UM_ZOOM_TEMPLATE_AUX = 0x4AE;
inline constexpr unsigned UM_CAPTURE_KEYER_TEMPLATE = 0x4AF;
inline constexpr unsigned UM_REFRESH_WINDOWS = 0x4B0;
inline constexpr unsigned UM_MAIN_AUX_SWITCHED = 0x4B3;
inline constexpr unsigned UM_INPUT_IMAGE_CHANGED = 0x4B4;
inline constexpr unsigned UM_LANGUAGE_OPTION_CHANGED = 0x4BC;
inline constexpr unsigned UM_MACHINE_OFFLINE = 0x4C1;
// Messages the pages exchange through the main window's table; no fixed value
// was handed down for these three, so they take free ones.
inline constexpr unsigned UM_HEADER_CLICK = 0x4C2;
inline constexpr unsigned UM_INPUT_KEY = 0x4C3;
inline constexpr unsigned UM_OPEN_LAYER = 0x4C4;
inline constexpr unsigned UM_ENABLE_OUTPUT = 0x5A2;
inline constexpr unsigned UM_ENABLE_AUX_OUTPUT = 0x5A3;
inline constexpr unsigned UM_INPUT_DRAG = 0x5A4;
inline constexpr unsigned UM_INPUT_DROP = 0x5A5;
inline constexpr unsigned UM_INPUT_QUAD_DRAG = 0x5A6;
inline constexpr unsigned UM_INPUT_QUAD_DROP = 0x5A7;
inline constexpr unsigned UM_INPUT_SPLIT_DRAG = 0x5A8;
inline constexpr unsigned UM_INPUT_SPLIT_DROP = 0x5A9;
inline constexpr unsigned UM_OUTPUT_DROP = 0x5AA;
inline constexpr unsigned UM_SELECT_OUTPUT = 0x5AB;
inline constexpr unsigned UM_SELECT_INPUT = 0x5AC;
inline constexpr unsigned UM_OUTPUT_GEOMETRY = 0x5AD;
inline constexpr unsigned UM_SHOW_OUTPUT_GEOMETRY = 0x5AE;
inline constexpr unsigned UM_OUTPUT_STATE_CHANGED = 0x5B0;
inline constexpr unsigned UM_SELECT_LAYER = 0x5B1;

// A command of a control or a command sent by another window: wParam = command id.
inline constexpr unsigned WM_COMMAND = 0x0111;

// Command ids.
inline constexpr int IDC_COLLAPSE_BAR = 1196;
inline constexpr int IDC_SHELL_CLOSE = 1001;  // the close cross while the MISC page is a stand-in
inline constexpr int IDC_PAGE_FIRST = 0x7000;
inline constexpr int IDC_PAGE2_FIRST = 0x7010;  // free value: the screen-2 bar

// Timers of the main window (the core's: IDT_INPUT_REQUERY, IDT_VERSION_QUERY,
// IDT_DEFERRED_TAKE, IDT_DEFERRED_CUT and IDT_MACHINE_WATCHDOG + number).
inline constexpr unsigned IDT_AUTO_SEARCH = 43966;
inline constexpr unsigned IDT_USB_KEYBOARD = 44220;
inline constexpr unsigned IDT_INQUIRY_TIMEOUT = 44241;
inline constexpr unsigned IDT_QUERY_OTHERS = 44242;
inline constexpr unsigned IDT_RELAYOUT = 44245;

namespace zeb::mainwindow_ids {

// Every message the main window handles.
inline constexpr std::array kMessages = {
    WM_COMMAND, UM_PREVIEW_CHANGED, UM_FULL_REFRESH, UM_PROJECT_OP, UM_SAVE_PROJECT, UM_SHOW_PRESET, UM_CHECK_PRESET,
    UM_KEYBOARD, UM_REBUILD_LAYER_CELLS, UM_SHOW_INPUT_PANEL, UM_SHOW_OUTPUT_PANEL, UM_SHOW_LAYER_PANEL,
    UM_SHOW_KEYBOARD, UM_INPUT_CROP_CHANGED, UM_CANVAS_CROP_CHANGED, UM_INPUT_MODE_CHANGED, UM_BUSY,
    UM_PREVIEW_SNAPSHOT, UM_MULTIVIEW_CHANGED, UM_OPEN_SECOND_PAGE, UM_MESSAGE_BOX, UM_UPDATE_PAGE_LEDS,
    UM_PRESET_NAME_CHANGED, UM_NUMBER_ENTERED, UM_DEVICE_EVENT, UM_TOGGLE_DUAL_SCREEN, UM_SELECT_MACHINE,
    UM_SHOW_LOCK_SCREEN, UM_LAYOUT_CHANGED, UM_SEARCH_MACHINES, UM_CLEAR_MACHINE_PAGES, UM_STOP_INQUIRY_TIMEOUT,
    UM_BLENDING_SENT, UM_NUMEDIT_COMMIT, UM_SHOW_PRESET_BANK, UM_PANEL_FUNCTION, UM_APPLY_POSITION_TEMPLATE,
    UM_CAPTURE_POSITION_TEMPLATE, UM_POSITION_TEMPLATE_MAIN, UM_POSITION_TEMPLATE_AUX, UM_KEYER_TEMPLATE_DATA,
    UM_APPLY_ZOOM_TEMPLATE, UM_APPLY_KEYER_TEMPLATE, UM_CAPTURE_ZOOM_TEMPLATE, UM_ZOOM_TEMPLATE_MAIN,
    UM_ZOOM_TEMPLATE_AUX, UM_CAPTURE_KEYER_TEMPLATE, UM_REFRESH_WINDOWS, UM_MAIN_AUX_SWITCHED,
    UM_INPUT_IMAGE_CHANGED, UM_SET_LANGUAGE, UM_LANGUAGE_OPTION_CHANGED, UM_MACHINE_OFFLINE, UM_HEADER_CLICK,
    UM_INPUT_KEY, UM_OPEN_LAYER, UM_PANEL_CLOSED, UM_ENABLE_OUTPUT, UM_ENABLE_AUX_OUTPUT, UM_INPUT_DRAG,
    UM_INPUT_DROP, UM_INPUT_QUAD_DRAG, UM_INPUT_QUAD_DROP, UM_INPUT_SPLIT_DRAG, UM_INPUT_SPLIT_DROP,
    UM_OUTPUT_DROP, UM_SELECT_OUTPUT, UM_SELECT_INPUT, UM_OUTPUT_GEOMETRY, UM_SHOW_OUTPUT_GEOMETRY,
    UM_OUTPUT_STATE_CHANGED, UM_SELECT_LAYER, UM_SCREEN_CHOICE_CHANGED};

inline constexpr std::array kTimers = {IDT_AUTO_SEARCH,   IDT_INPUT_REQUERY, IDT_USB_KEYBOARD, IDT_VERSION_QUERY,
                                       IDT_INQUIRY_TIMEOUT, IDT_QUERY_OTHERS, IDT_DEFERRED_TAKE, IDT_DEFERRED_CUT,
                                       IDT_RELAYOUT};

template <typename T, std::size_t N>
constexpr bool AllDistinct(const std::array<T, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = i + 1; j < N; ++j)
      if (a[i] == a[j]) return false;
  return true;
}

// Command ids: both bars, the collapse button and the title close button.
constexpr bool CommandIdsDistinct() {
  std::array<int, 2 * PAGE_COUNT + 3> ids{};
  for (int i = 0; i < PAGE_COUNT; ++i) {
    ids[static_cast<std::size_t>(i)] = IDC_PAGE_FIRST + i;
    ids[static_cast<std::size_t>(PAGE_COUNT + i)] = IDC_PAGE2_FIRST + i;
  }
  ids[2 * PAGE_COUNT] = IDC_COLLAPSE_BAR;
  ids[2 * PAGE_COUNT + 1] = IDC_TITLE_CLOSE;
  ids[2 * PAGE_COUNT + 2] = IDC_SHELL_CLOSE;
  return AllDistinct(ids);
}

static_assert(AllDistinct(kMessages), "two messages of the main window share a value");
static_assert(AllDistinct(kTimers), "two timers of the main window share an id");
static_assert(CommandIdsDistinct(), "two command ids of the main window share a value");
// The layer pages' own messages stay clear of every message the main window handles.
constexpr bool LayerPageMessagesFree() {
  for (unsigned m : zeb::layerpages::kPageMessages)
    for (unsigned w : kMessages)
      if (m == w) return false;
  return UM_OUTPUT_SWITCH != UM_LAYER_PER_OUTPUT && UM_OUTPUT_SWITCH != UM_OPEN_LAYER &&
         UM_OUTPUT_SWITCH != UM_INPUT_KEY && UM_LAYER_PER_OUTPUT != UM_OPEN_LAYER && UM_LAYER_PER_OUTPUT != UM_INPUT_KEY;
}
static_assert(LayerPageMessagesFree(), "a layer page message shares a value with the main window's");
// Watchdog timers (3005 + machine number) stay below the named timers.
static_assert(IDT_MACHINE_WATCHDOG + 256 < IDT_AUTO_SEARCH);

}  // namespace zeb::mainwindow_ids
