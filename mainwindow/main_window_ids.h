#pragma once
// The main window's own command and timer ids, with a compile-time check that
// each kind is distinct; the messages, routes and pages it shares with the
// pages are in ui/shell_messages.h.
#include <array>
#include <cstddef>

#include "layerpages/layer_page_ids.h"
#include "ui/shell_messages.h"

// Command ids.
inline constexpr int IDC_COLLAPSE_BAR = 1196;
inline constexpr int IDC_PAGE2_FIRST = 0x7010;  // free value: the screen-2 bar

// Timers of the main window (the core's: IDT_INPUT_REQUERY, IDT_VERSION_QUERY,
// IDT_TAKE_ANSWER and IDT_MACHINE_WATCHDOG + number).
inline constexpr unsigned IDT_DEFERRED_TAKE = 44243;  // 100 ms one-shot: a group's take after its pre-take
inline constexpr unsigned IDT_DEFERRED_CUT = 44244;   // 100 ms one-shot: a group's cut after its pre-take
inline constexpr unsigned IDT_AUTO_SEARCH = 43966;
inline constexpr unsigned IDT_USB_KEYBOARD = 44220;
inline constexpr unsigned IDT_INQUIRY_TIMEOUT = 44241;
inline constexpr unsigned IDT_QUERY_OTHERS = 44242;
inline constexpr unsigned IDT_RELAYOUT = 44245;

namespace zeb::mainwindow_ids {

inline constexpr std::array kTimers = {IDT_AUTO_SEARCH,   IDT_INPUT_REQUERY, IDT_USB_KEYBOARD, IDT_VERSION_QUERY,
                                       IDT_INQUIRY_TIMEOUT, IDT_QUERY_OTHERS, IDT_DEFERRED_TAKE, IDT_DEFERRED_CUT,
                                       IDT_RELAYOUT,      IDT_TAKE_ANSWER};

using shell_messages::AllDistinct;
using shell_messages::kMessages;

// Command ids: both bars, the collapse button and the title close button.
constexpr bool CommandIdsDistinct() {
  std::array<int, 2 * PAGE_COUNT + 2> ids{};
  for (int i = 0; i < PAGE_COUNT; ++i) {
    ids[static_cast<std::size_t>(i)] = IDC_PAGE_FIRST + i;
    ids[static_cast<std::size_t>(PAGE_COUNT + i)] = IDC_PAGE2_FIRST + i;
  }
  ids[2 * PAGE_COUNT] = IDC_COLLAPSE_BAR;
  ids[2 * PAGE_COUNT + 1] = IDC_TITLE_CLOSE;
  return AllDistinct(ids);
}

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
