// The control-keyboard key operations and the key lamps of both layer pages,
// written once over the page type and its traits.
#include "layerpages/layer_keys.h"

#include <algorithm>

#include "core/log.h"
#include "core/panel/key_interpreter.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_access.h"
#include "ui/role_preset_slots.h"
#include "ui/shell_messages.h"

using namespace zeb;
using namespace zeb::layerpages;

namespace {

// SetOutputEnabled in layer_page_boxes.cpp sends IDC_TOOL_FIRST + 1 as a bare number, so
// kToolClearAll has to change together with it.
constexpr int kToolClearLayer = IDC_TOOL_FIRST + 0, kToolClearAll = IDC_TOOL_FIRST + 1, kToolTop = IDC_TOOL_FIRST + 2,
              kToolBottom = IDC_TOOL_FIRST + 3, kToolFillWall = IDC_TOOL_FIRST + 5, kToolFirstLayout = IDC_TOOL_FIRST + 15;

template <class P>
void Select(P& page, CCell* box) {
  // The canvas holds the new selection before the page is told of it, and the repaint comes last
  // so that it also shows what the page's handler changed.
  PageAccess::Canvas(page)->SelectCell(box);
  SendMessage(&page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
  PageAccess::Canvas(page)->update();
}

// Only the record changes here. The changed flag marks it, and the lamps go out with the next
// KBN_REFRESH_LAMPS message, so a caller that needs them at once must push them. The key indexes
// the table directly and must be a valid key code.
void SetLamp(int key, std::uint8_t lampB, std::uint8_t mode) {
  KeyRecord& k = GetSystemContext().keys[key];
  k.lampA = 0, k.lampB = lampB, k.mode = mode, k.changed = 1;
}

// The pressed key shows the error mode; `push` sends the lamps at once.
template <class P>
void ErrorLamp(P& page, int key, bool push) {
  SetLamp(key, 0, 5);
  qCInfo(lcPanel) << "key" << key << "refused on the layer page";
  if (push) PageAccess::SendToMain(page, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

template <class P>
void PushLamps(P& page) {
  PageAccess::SendToMain(page, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// Key 147 on a layer: the selected layer goes below the lowest enabled output, 1920 x 1080.
template <class P>
void ResetLayer(P& page, int bank) {
  using T = typename TraitsOf<P>::type;
  DisplayBlock* block = EditedBlockOf<T>();
  CCell* box = PageAccess::SelectedLayerBox(page, bank);
  if (!block || !box) return;
  // A layer id counts through both banks while the records count slots within one, so id kLayers +
  // 2 becomes slot 2 here.
  const int s = SlotOfLayerId<T>(box->GetLayerId());
  if (s < 0 || s >= T::kLayers) return;
  // The search starts at the far right and at the top, so enabled outputs can only pull the values
  // inwards. Two 1920 x 1080 outputs at x 0 and x 1920, both at y 0, give left 0 and bottom 1080,
  // which puts the layer directly under the first one.
  int left = 65535, bottom = 0;
  for (int o = 0; o < T::kOutputs; ++o) {
    const OutputRecord& r = block->outputs[o];
    if (!r.OUTPUTONOFF) continue;
    left = std::min(left, int(r.OUTPUTHS));  // a copy: the packed field is not aligned
    bottom = std::max<int>(bottom, r.OUTPUTVS + r.OUTPUTVACT);
  }
  LayerRecord& l = block->layers[s];
  l.VSHS = left, l.VSVS = bottom, l.VSHACT = 1920, l.VSVACT = 1080;
  CPictureCtrl* canvas = PageAccess::Canvas(page);
  canvas->SetCellViewOrigin(box, page.GetCanvasDeviceRect());
  canvas->SetCellDeviceRect(LayerRectOf(l), box);
  if constexpr (T::kMain) {
    // A true result ends the reset before the layer command, the panel display and the layout
    // notice. The record and the box have already changed by then.
    if (page.EnforceScreenLayerLimit(s, false)) return;
  }
  SendIndexed(T::kLayerCmd[bank], s);
  // The AUX page writes to the panel only while it is visible, and without the keyer following;
  // the Main page does both regardless.
  if constexpr (T::kMain) PageAccess::ShowLayerOnPanel(page, s, true);
  else if (page.isVisible()) PageAccess::ShowLayerOnPanel(page, s, false);
  PostLayoutChanged(&page);
}

template <class T>
OutputRecord* FindOutput(int id, int& o) {
  // The output's index comes back through o. Callers preset it to -1 and test it as well as the
  // pointer before they use it as an index.
  CSystemContext& sys = GetSystemContext();
  return T::kMain ? sys.FindMainOutput(static_cast<std::uint16_t>(id), o)
                  : sys.FindAuxOutput(static_cast<std::uint16_t>(id), o);
}

// Key 147 on an output: 1920 x 1080 at its place, picture values and edge blending reset.
template <class P>
void ResetOutput(P& page, int bank) {
  using T = typename TraitsOf<P>::type;
  // The selected index leads to a box, and the box's item id leads to the record and its index, so
  // an output without a box ends the reset here.
  CCell* box = PageAccess::OutputBox(page, bank, PageAccess::SelectedOutput(page, bank));
  int o = -1;
  OutputRecord* r = box ? FindOutput<T>(box->GetItemId(), o) : nullptr;
  if (!r || o < 0 || o >= T::kOutputs) return;
  // Only Main outputs get the two picture values back to 128.
  if constexpr (T::kMain) r->OPBRIGHTNESS = 128, r->OPCONTRAST = 128;
  r->OUTPUTHACT = 1920, r->OUTPUTVACT = 1080;
  CPictureCtrl* canvas = PageAccess::Canvas(page);
  canvas->SetCellViewOrigin(box, page.GetCanvasDeviceRect());
  canvas->SetCellDeviceRect(OutputRectOf(*r), box);
  // The send names just the output's index, so the record must already hold the new size.
  SendIndexed(T::kOutputCmd[bank], o);
  CSystemContext& sys = GetSystemContext();
  int at = -1;
  const auto id = static_cast<std::uint16_t>(box->GetItemId());
  if (BlendRecord* b = T::kMain ? sys.FindMainOutputBlend(id, at) : sys.FindAuxOutputBlend(id, at)) {
    for (BlendEdge& e : b->edges) e.edgeOn = 0;
    // Byte 0 carries the output index and byte 1 the page's blend side; the other 30 bytes stay
    // zero. For output 2 the data begins with 2, then kBlendSide.
    std::uint8_t data[32] = {static_cast<std::uint8_t>(o), T::kBlendSide};
    sys.SendCommand(CMD_EDGE_BLEND, data);
  }
  SendMessage(&page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
}

template <class P>
void OnOutputKeyOf(P& page, int key) {
  using T = typename TraitsOf<P>::type;
  zeb::AssertUiThread();
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBankOf<T>();
  if (!st || bank < 0) return;
  const DisplayBlock& block = BlocksOf<T>(*st)[bank];
  switch (PageKeyOf(key, T::kMain)) {
    case PageKey::Output: {
      // The AUX page enters its output mode before the box is looked up, so the lookup sees what
      // the mode change left behind.
      if constexpr (!T::kMain) SendMessage(&page, WM_COMMAND, IDC_AUX_MODE_OUTPUT);
      const int o = key - kKeyFirstOutput;
      CCell* box = PageAccess::OutputBox(page, bank, o);
      // An output that is on but has no box also takes the switch-on path, because there is
      // nothing to select.
      if (block.outputs[o].OUTPUTONOFF && box) Select(page, box);
      else SendMessage(&page, UM_OUTPUT_SWITCH, WPARAM(o), 1);
      break;
    }
    case PageKey::Reset: ResetOutput(page, bank); break;
    case PageKey::New:
      // One press switches on one output, the lowest that is off. With all of them on, the key
      // does nothing.
      for (int o = 0; o < T::kOutputs; ++o)
        if (!block.outputs[o].OUTPUTONOFF) {
          SendMessage(&page, UM_OUTPUT_SWITCH, WPARAM(o), 1);
          break;
        }
      break;
    case PageKey::Clear: {
      CCell* box = PageAccess::OutputBox(page, bank, PageAccess::SelectedOutput(page, bank));
      int o = -1;
      if (box && FindOutput<T>(box->GetItemId(), o) && o >= 0) SendMessage(&page, UM_OUTPUT_SWITCH, WPARAM(o), 0);
      break;
    }
    default: break;
  }
}

// The first slot whose layer number is `number`, or -1.
int SlotOfNumber(const DisplayBlock& block, int count, int number) {
  for (int s = 0; s < count; ++s)
    if (block.layers[s].VSKEY == number) return s;
  return -1;
}

template <class P>
void OnLayerKeyOf(P& page, int mode, int key) {
  using T = typename TraitsOf<P>::type;
  zeb::AssertUiThread();
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBankOf<T>();
  if (!st || bank < 0) return;
  const DisplayBlock& block = BlocksOf<T>(*st)[bank];
  switch (PageKeyOf(key, T::kMain)) {
    case PageKey::Layer: {
      if constexpr (!T::kMain) SendMessage(&page, WM_COMMAND, IDC_AUX_MODE_LAYER);
      const int number = key - kKeyFirstLayer;
      // Main keys follow the layer number and not the slot: if slot 3 carries number 0, the first
      // layer key acts on slot 3, and a number that no slot carries is ignored. On the AUX page
      // the number is the slot.
      const int s = T::kMain ? SlotOfNumber(block, T::kLayers, number) : number;
      if (s < 0) return;
      CCell* box = PageAccess::Box(page, s);
      if (block.layers[s].VSONOFF && box) {
        Select(page, box);
      } else if (T::kMain ? (mode == 0 || mode == kLayerModePicked || mode == kEveryLayerMode)
                          : mode != T::kClearKeyMode) {
        SendMessage(&page, UM_OPEN_LAYER, WPARAM(s), T::kMain ? number : 0);
      }
      // The clear command carries no slot, so the selection above has to come first. The box is
      // read again because the messages sent in between run page handlers.
      if (mode == T::kClearKeyMode) {
        if (PageAccess::Box(page, s)) SendMessage(&page, WM_COMMAND, kToolClearLayer);
        else ErrorLamp(page, key, true);
      }
      break;
    }
    case PageKey::DarkLayer: ErrorLamp(page, key, false); break;
    case PageKey::Top:
    case PageKey::Bottom:
      if (PageAccess::SelectedLayerBox(page, bank)) {
        SendMessage(&page, WM_COMMAND, PageKeyOf(key, T::kMain) == PageKey::Top ? kToolTop : kToolBottom);
      } else {
        // Unlike ErrorLamp, this leaves lampA and lampB alone and changes just the mode.
        KeyRecord& k = sys.keys[key];  // the lamps stay as they are
        k.mode = 5, k.changed = 1;
        qCInfo(lcPanel) << "key" << key << "refused: no layer selected";
        PushLamps(page);
      }
      break;
    case PageKey::FillWall: SendMessage(&page, WM_COMMAND, kToolFillWall); break;
    // The last argument 0 marks a single input key; the free functions below send 1 for the modes
    // that address every open layer.
    case PageKey::Input: SendMessage(&page, UM_INPUT_KEY, WPARAM(key - kKeyFirstInput), 0); break;
    case PageKey::Reset: ResetLayer(page, bank); break;
    case PageKey::New: {
      // On Main the key counts only while the keyboard addresses the Main screen and its layer
      // group; otherwise nothing opens.
      if constexpr (T::kMain)
        if (sys.keyScreen != KeyBus::Main || sys.keyGroup != KeyTarget::Layer) return;
      // The lowest closed slot is opened, and on Main the layer number stored in that slot goes
      // with it.
      for (int s = 0; s < T::kLayers; ++s)
        if (!block.layers[s].VSONOFF) {
          SendMessage(&page, UM_OPEN_LAYER, WPARAM(s), T::kMain ? block.layers[s].VSKEY : 0);
          break;
        }
      break;
    }
    case PageKey::Clear: SendMessage(&page, WM_COMMAND, kToolClearLayer); break;
    default: break;
  }
}

}  // namespace

// ---- the free key functions -------------------------------------------------------------

void zeb::layerpages::SendLayoutKeyCommand(MessageTarget* page, int key) {
  if (page && key == kKeyLayout) SendMessage(page, WM_COMMAND, kToolFirstLayout);
}

void zeb::layerpages::SendLayerKeyCommand(MessageTarget* page, int mode, int key) {
  if (!page) return;
  // Clearing all layers works in any key mode, while an input key is passed on only in the
  // every-layer mode. The first input key sends index 0.
  if (key == kKeyClearAll) SendMessage(page, WM_COMMAND, kToolClearAll);
  else if (key >= kKeyFirstInput && key <= kKeyLastInput && mode == kKeyModeEveryLayer)
    SendMessage(page, UM_INPUT_KEY, WPARAM(key - kKeyFirstInput), 1);
}

void zeb::layerpages::SendAuxKeyCommand(MessageTarget* page, int mode, int key) {
  if (!page) return;
  if (key == kKeyLayout) SendMessage(page, UM_LAYER_PER_OUTPUT, 0, 0);
  else if (key == kKeyAuxClearAll && mode == AuxTraits::kClearKeyMode) SendMessage(page, WM_COMMAND, kToolClearAll);
  else if (key >= kKeyFirstInput && key <= kKeyLastInput && mode == kKeyModeAuxEveryLayer)
    SendMessage(page, UM_INPUT_KEY, WPARAM(key - kKeyFirstInput), 1);
}

// ---- the pages' key operations and lamps ------------------------------------------------

void ZEB_MainDlg::OnLayerKey(int mode, int key) { OnLayerKeyOf(*this, mode, key); }
void ZEB_AuxSetDlg::OnLayerKey(int mode, int key) { OnLayerKeyOf(*this, mode, key); }
void ZEB_MainDlg::OnOutputKey(int key) { OnOutputKeyOf(*this, key); }
void ZEB_AuxSetDlg::OnOutputKey(int key) { OnOutputKeyOf(*this, key); }

void ZEB_AuxSetDlg::OnLoopKey(int /*mode*/, int key) {
  zeb::AssertUiThread();
  // The test comes before the mode change, so a key outside the loop range cannot move the page
  // into loop mode.
  if (PageKeyOf(key, false) != PageKey::Loop) return;
  SendMessage(this, WM_COMMAND, IDC_AUX_MODE_LOOP);
  if (CCell* box = LoopBox(key - kKeyFirstLoop)) Select(*this, box);
}
