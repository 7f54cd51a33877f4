#include "layers/layer_info_dlg.h"

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/panel/key_interpreter.h"
#include "core/system_context.h"
#include "ui/shell_messages.h"
#include "platform/messages.h"

namespace {

// The edited block of the panel's bank and its number, or null.
DisplayBlock* EditedBlock(int mainAux, int& bank) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state) return nullptr;
  const bool aux = mainAux == 1;
  bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (bank < 0 || bank >= MachineState::kBlocks) return nullptr;
  return aux ? &state->auxBlocks[bank] : &state->mainBlocks[bank];
}

}  // namespace

void ZEB_LayerInfoDlg::ShowLayer(int layer) {
  if (!GetSystemContext().GetCurrentState()) return;
  if (layer == kNoLayer) {
    selected_ = kNoLayer;
    return;
  }
  const int layers = mainAux_ == 1 ? 8 : DisplayBlock::kLayers;
  if (layer < 0 || layer >= layers) {
    qCInfo(lcUi) << "layer panel: no such layer" << layer;
    return;
  }
  int bank = 0;
  if (!EditedBlock(mainAux_, bank)) return;
  selected_ = layer;
}

void ZEB_LayerInfoDlg::ApplyEnteredNumber(int value, int parameter) {
  CSystemContext& c = GetSystemContext();
  if (c.keyGroup != zeb::kTargetLayer) return;  // the zoom window's numbers are not taken yet
  int bank = 0;
  DisplayBlock* block = EditedBlock(mainAux_, bank);
  if (!block) return;
  if (selected_ == kNoLayer) {
    qCInfo(lcUi) << "layer panel: a number arrived with no layer shown";
    return;
  }
  LayerRecord& l = block->layers[selected_];
  switch (parameter) {
    case 8: l.VSHS = value; break;
    case 9: l.VSVS = value; break;
    case 10: l.VSHACT = value; break;
    case 11: l.VSVACT = value; break;
    default: qCInfo(lcUi) << "layer panel: no position field for parameter" << parameter; return;
  }
  const bool aux = mainAux_ == 1;
  // The page under the panel sends the record (and the Main page holds the per-screen limit).
  zeb::SendMessage(dynamic_cast<zeb::MessageTarget*>(parentWidget()), UM_SELECT_LAYER,
                   static_cast<zeb::WPARAM>(selected_), aux ? ROUTE_AUX : ROUTE_MAIN);
}
