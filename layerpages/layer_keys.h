#pragma once
// The control-keyboard keys of the two layer pages, as data: which page action
// each key code stands for on the Main page and on the AUX page. The key
// operations live on the pages (OnLayerKey, OnOutputKey, OnLoopKey); the three
// free functions below send one message to either page.
#include <cstdint>

#include "core/panel/key_state.h"
#include "core/panel/panel_keys.h"
#include "platform/messages.h"

namespace zeb::layerpages {

// The keys by the names of core/panel/panel_keys.h: output keys 1..8, Aux
// Loop keys 1..3, layer keys 1..16 and the tool keys.
using zeb::kKeyBottom;
using zeb::kKeyClear;
using zeb::kKeyFillWall;
using zeb::kKeyFirstLayer;
using zeb::kKeyFirstLoop;
using zeb::kKeyFirstOutput;
using zeb::kKeyLastLayer;
using zeb::kKeyLastLoop;
using zeb::kKeyLastOutput;
using zeb::kKeyLayout;
using zeb::kKeyNew;
using zeb::kKeyReset;
using zeb::kKeyTop;
inline constexpr int kKeyAuxClearAll = zeb::kKeyFirstBackground;  // the AUX page's "Clear All"
inline constexpr int kKeyClearAll = zeb::kKeyLayerClear;

enum class PageKey : std::uint8_t {
  None,
  Output,     // select the output or switch it on
  Loop,       // select the Aux Loop entry
  Layout,     // Main: first Layout tool; AUX: one layer per output
  ClearAll,   // tool "Clear  All  Layer"
  Layer,      // select, open or clear the layer
  DarkLayer,  // AUX: a layer key without a layer shows the error mode, pushed later
  Top,
  FillWall,
  Bottom,
  Input,      // the input into the selected layer or every open layer
  Reset,      // reset the selected layer or output
  New,        // switch on an output or open a layer
  Clear,      // switch off the output or clear the layer
};

struct PageKeyRow {
  std::uint8_t first, last;
  PageKey main, aux;
};

inline constexpr PageKeyRow kPageKeyTable[] = {
    {kKeyFirstOutput, kKeyLastOutput, PageKey::Output, PageKey::Output},
    {kKeyFirstLoop, kKeyLastLoop, PageKey::None, PageKey::Loop},
    {kKeyLayout, kKeyLayout, PageKey::Layout, PageKey::Layout},
    {kKeyAuxClearAll, kKeyAuxClearAll, PageKey::None, PageKey::ClearAll},
    {kKeyFirstLayer, 60, PageKey::Layer, PageKey::Layer},
    {61, kKeyLastLayer, PageKey::Layer, PageKey::DarkLayer},
    {kKeyTop, kKeyTop, PageKey::Top, PageKey::None},
    {kKeyFillWall, kKeyFillWall, PageKey::FillWall, PageKey::FillWall},
    {kKeyClearAll, kKeyClearAll, PageKey::ClearAll, PageKey::ClearAll},
    {kKeyBottom, kKeyBottom, PageKey::Bottom, PageKey::None},
    {kKeyFirstInput, kKeyLastInput, PageKey::Input, PageKey::Input},
    {kKeyReset, kKeyReset, PageKey::Reset, PageKey::Reset},
    {kKeyNew, kKeyNew, PageKey::New, PageKey::New},
    {kKeyClear, kKeyClear, PageKey::Clear, PageKey::Clear},
};

constexpr PageKey PageKeyOf(int key, bool main) {
  for (const PageKeyRow& r : kPageKeyTable)
    if (key >= r.first && key <= r.last) return main ? r.main : r.aux;
  return PageKey::None;
}

// Key modes of the interpreter that the operations tell apart.
inline constexpr int kKeyModeEveryLayer = zeb::kEveryLayerMode;  // an input key goes to every open layer
inline constexpr int kKeyModeAuxEveryLayer = 3;

// One message to the given page (either twin), for the codes of the table only.
void SendLayoutKeyCommand(MessageTarget* page, int key);
void SendLayerKeyCommand(MessageTarget* page, int mode, int key);
void SendAuxKeyCommand(MessageTarget* page, int mode, int key);

}  // namespace zeb::layerpages
