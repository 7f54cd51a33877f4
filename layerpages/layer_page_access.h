#pragma once
// What the algorithms shared by the two layer pages read and write of a page:
// its boxes, selections, edit mode and messages to the main window. One place
// names the pages' members, so the shared code is written once over the page
// type and its traits.
#include <type_traits>

#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/aux_set_dlg.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/main_dlg.h"
#include "ui/gdip_button.h"

namespace zeb::layerpages {

// The twin table of one page as compile-time constants, for code written once
// over the page type.
template <const LayerPageTraits& X>
struct StaticTraits {
  static constexpr const LayerPageTraits& kTable = X;
  static constexpr bool kMain = X.main;
  static constexpr int kLayers = X.layers;
  static constexpr int kOutputs = X.outputs;
  static constexpr const std::uint16_t (&kLayerCmd)[2] = X.layerCmd;
  static constexpr const std::uint16_t (&kSourceCmd)[2] = X.sourceCmd;
  static constexpr const std::uint16_t (&kOutputCmd)[2] = X.outputCmd;
  static constexpr int kLastLayerKey = X.lastLayerKey;
  static constexpr int kClearKeyMode = X.clearKeyMode;
  static constexpr const std::uint8_t (&kSourcesChanged)[2] = X.sourcesChanged;
  static constexpr std::uint8_t kBlendSide = X.blendSide;
};
using MainTraits = StaticTraits<kMainPage>;
using AuxTraits = StaticTraits<kAuxPage>;

template <class Page>
struct TraitsOf;
template <>
struct TraitsOf<ZEB_MainDlg> {
  using type = MainTraits;
};
template <>
struct TraitsOf<ZEB_AuxSetDlg> {
  using type = AuxTraits;
};

// The edited bank of the page's pair: 0 or 1, -1 without one.
template <class T>
int EditedBankOf() {
  return EditedBankOf(T::kTable);
}

template <class T>
DisplayBlock* BlocksOf(MachineState& s) {
  return BlocksOf(s, T::kTable);
}

// The edited display block of the current machine, or null.
template <class T>
DisplayBlock* EditedBlockOf() {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBankOf<T>();
  return st && bank >= 0 ? &BlocksOf<T>(*st)[bank] : nullptr;
}

// The slot of a layer box from its layer id (bank x slots + slot).
template <class T>
int SlotOfLayerId(int id) {
  return id >= T::kLayers ? id - T::kLayers : id;
}

struct PageAccess {
  template <class P>
  static CPictureCtrl* Canvas(P& p) {
    return p.canvas_;
  }
  template <class P>
  static CCell*& Box(P& p, int slot) {
    return p.layerBoxes_[static_cast<std::size_t>(slot)];
  }
  template <class P>
  static CCell* OutputBox(P& p, int bank, int o) {
    return p.outputBoxes_[bank][o];
  }
  template <class P>
  static int& SelectedLayer(P& p, int bank) {
    return p.selLayer_[bank];
  }
  template <class P>
  static int& SelectedOutput(P& p, int bank) {
    return p.selOutput_[bank];
  }
  // The bank's selected layer box, or null.
  template <class P>
  static CCell* SelectedLayerBox(P& p, int bank) {
    return bank < 0 ? nullptr : Box(p, p.selLayer_[bank]);
  }
  template <class P>
  static LRESULT SendToMain(P& p, unsigned msg, WPARAM w = 0, LPARAM l = 0) {
    return p.SendToMain(msg, w, l);
  }
  template <class P>
  static void PostToMain(P& p, unsigned msg, WPARAM w = 0, LPARAM l = 0) {
    p.PostToMain(msg, w, l);
  }
  template <class P>
  static PageHost* RoleHost(P& p) {
    return p.RoleHost();
  }
  template <class P>
  static void ShowLayerOnPanel(P& p, int slot, bool keyerFollows) {
    p.ShowLayerOnPanel(slot, keyerFollows);
  }
  // The page takes new layers: Main not in OUTPUT mode, AUX in Layer Edit mode.
  template <class P>
  static bool LayerMode(P& p) {
    if constexpr (std::is_same_v<P, ZEB_MainDlg>) return p.editMode_ != MAIN_MODE_OUTPUTS;
    else return p.editMode_ == ZEB_AuxSetDlg::kLayerEdit;
  }
  static bool LockChecked(ZEB_MainDlg& p) { return p.tools_[22]->IsChecked() != 0; }
  static CCell* SelectedLoop(ZEB_AuxSetDlg& p) { return p.selLoop_; }
  // Repaint after an assignment: the canvas (Main) or the whole page (AUX).
  template <class P>
  static void Repaint(P& p) {
    if (p.canvas_) p.canvas_->update();
  }
};

}  // namespace zeb::layerpages
