// The layer pages' selection and edits written back, opening a layer with
// automatic placement, and the Main page's per-screen layer limit.
#include <array>
#include <cstring>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_core.h"
#include "ui/role_input.h"

namespace zeb::layerpages {

namespace {
Rect WallToRect(const WallRect& w) { return {w.x, w.y, w.x + w.width, w.y + w.height}; }

// The message carries a 24-byte record (the packed geometry, then zero
// padding): the receiver copies 24 bytes, so the sender owns all of them.
using GeometryMessage = std::array<unsigned char, 24>;
static_assert(sizeof(OutputGeometry) <= sizeof(GeometryMessage));
GeometryMessage GeometryMessageOf(const OutputGeometry& g) {
  GeometryMessage m{};
  std::memcpy(m.data(), &g, sizeof g);
  return m;
}

// Only a panel that is made shows it: made later, it is shown the output by the page that shows it.
void ShowOnOutputPanel(const PageHost* host, const GeometryMessage& g, int output) {
  if (OutputPanel* panel = host ? host->Find<OutputPanel>() : nullptr)
    panel->ShowOutput(*reinterpret_cast<const unsigned char(*)[24]>(g.data()), output);
}
}  // namespace

// ---- selection ----------------------------------------------------------------------------

void LayerPageCore::OnCellSelected(CCell* box) {
  if (!box) return;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  DisplayBlock& block = BlocksOf(*st, t_)[bank];
  if (box->IsPlain()) {
    int o = -1;
    OutputRecord* r = FindOutputOf(t_, static_cast<std::uint16_t>(box->GetItemId()), o);
    if (!r) return;
    selOutput_[bank] = o;
    const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
    OutputGeometry g;
    g.x = w.x, g.y = w.y, g.width = static_cast<std::uint16_t>(w.width), g.height = static_cast<std::uint16_t>(w.height);
    g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
    g.enabled = r->OUTPUTONOFF;
    const GeometryMessage shown = GeometryMessageOf(g);
    ShowOnOutputPanel(RoleHost(), shown, o);
    if (t_.main) {
      UpdateOutputKeyLamps();
    } else {
      if (PageShown()) UpdateOutputKeyLamps();
      UpdateLoopKeyLamps();
    }
    return;
  }
  if (t_.main) {
    const int s = SlotOfBox(box);
    if (s < 0 || s >= t_.layers) return;
    selLayer_[bank] = s;
    box->SetPrevDeviceRect(box->GetDeviceRect());  // where the per-screen limit gives the layer back to
    const LayerRecord& l = block.layers[s];
    int input = -1;
    if (sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, input))
      ChooseInputTile(RoleHost(), l.VSBOARDSLOT | (l.VSBOARDINDEX << 8), l.VSAREA);
    ShowLayerOnPanel(s, t_.main);
    UpdateLayerKeyLamps();
    return;
  }
  // AUX: a layer box in Layer Edit, a loop box (layer ids 16..18) in Aux Loop.
  const int id = box->GetLayerId();
  const bool layerEdit = editMode_ == 1, loop = editMode_ == 2;
  const int s = SlotOfBox(box);
  if (layerEdit) {
    if (s < 0 || s >= t_.layers) return;
    selLayer_[bank] = s;
    ReportLayer(s);
  } else if (loop) {
    selLoop_ = box;
  }
  if (!PageShown() || !(layerEdit || loop)) return;
  const std::uint8_t slot = static_cast<std::uint8_t>(box->GetItemId() & 0xFF);
  const std::uint8_t index = static_cast<std::uint8_t>((box->GetItemId() >> 8) & 0xFF);
  int input = -1;
  if (sys.FindInputIndex(slot, index, input)) {
    if (layerEdit) {
      const LayerRecord& l = block.layers[s];
      ChooseInputTile(RoleHost(), l.VSBOARDSLOT | (l.VSBOARDINDEX << 8), l.VSAREA);
    } else {
      const int k = id - 16;
      int part = (k >= 0 && k < 3) ? st->auxLoop.auxLoopFlag[k] : 0;
      if (st->inputs[input].IPBOARDTYPE == kInputTypeDisplayPort && part >= 2) --part;
      ChooseInputTile(RoleHost(), box->GetItemId(), part);
    }
  }
  UpdateLayerKeyLamps();
}

// ---- edits written back -------------------------------------------------------------------

void LayerPageCore::OnCellChanged(CCell* box, bool plain) {
  if (!box) return;
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  DisplayBlock& block = BlocksOf(*st, t_)[bank];
  const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
  if (!plain) {
    if (box->GetLayerId() >= 16 && !t_.main) return;  // loop boxes are locked and never move
    const int s = SlotOfBox(box);
    if (s < 0 || s >= t_.layers) return;
    LayerRecord& l = block.layers[s];
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    if (t_.main && EnforceScreenLayerLimit(s, false)) return;
    SendIndexed(t_.layerCmd[bank], s);
    ReportLayer(s);
    LayoutChanged();
    return;
  }
  int o = -1;
  OutputRecord* r = FindOutputOf(t_, static_cast<std::uint16_t>(box->GetItemId()), o);
  if (!r) return;
  OutputGeometry& g = editCopies_[o];
  g.x = w.x, g.y = w.y, g.width = static_cast<std::uint16_t>(w.width), g.height = static_cast<std::uint16_t>(w.height);
  if (t_.main && g.enabled) {
    // The Main page refuses an output move that would put more than 4 open layers on it.
    const Rect screen{g.x, g.y, g.x + g.width, g.y + g.height};
    int count = 0;
    for (int s = 0; s < t_.layers; ++s)
      if (block.layers[s].VSONOFF && Overlaps(LayerRectOf(block.layers[s]), screen)) ++count;
    if (count > 4) {
      g.x = r->OUTPUTHS, g.y = r->OUTPUTVS, g.width = r->OUTPUTHACT, g.height = r->OUTPUTVACT;
      canvas_->SetCellDeviceRect(OutputRectOf(*r), box);
      messageText_ = g_uiTexts[174];
      qCInfo(lcUi) << "output move refused: more than 4 layers on the screen";
      SendToMain(UM_MESSAGE_BOX, reinterpret_cast<WPARAM>(&messageText_), 0);
      return;
    }
  }
  r->OUTPUTHS = g.x, r->OUTPUTVS = g.y, r->OUTPUTHACT = g.width, r->OUTPUTVACT = g.height;
  g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
  const GeometryMessage shown = GeometryMessageOf(g);
  ShowOnOutputPanel(RoleHost(), shown, o);
  SendIndexed(t_.outputCmd[bank], o);
  LayoutChanged();
}

// ---- opening a layer ----------------------------------------------------------------------

void LayerPageCore::OpenLayer(int s, int k) {
  zeb::AssertUiThread();
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_ || s < 0 || s >= t_.layers) return;
  const Rect view = GetCanvasDeviceRect();
  std::uint8_t slot = 0, index = 0;
  if (!sys.GetFirstSignalInput(slot, index)) return;
  DisplayBlock& block = BlocksOf(*st, t_)[bank];
  LayerRecord& l = block.layers[s];
  l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;

  // Main: graded, up to 4 layers a screen; AUX: one layer per output, filled whole.
  const Placement p = t_.main ? PlaceMainLayer(block, st->boards) : PlaceAuxLayer(block);
  if (p.result == PlaceResult::Refused) {
    // The refused key: the layer number's on the Main page, the slot's on the AUX page.
    qCInfo(lcUi) << "layer" << s << "not opened: no screen has room";
    SetErrorLamp(t_.firstLayerKey + (t_.main ? k : s));
    return;
  }
  if (p.result == PlaceResult::Placed) l.VSHS = p.x, l.VSVS = p.y, l.VSHACT = p.width, l.VSVACT = p.height;
  OpenLayerDefaults(l);
  l.VSONOFF = 1;
  if (!t_.main) selLayer_[bank] = s;  // the AUX page selects the slot before the box
  CCell* box = MakeLayerBox(bank, s, view);
  if (box) {
    canvas_->SelectCell(box);
    selLayer_[bank] = s;
    if (t_.main) {
      int open = 0;
      for (int q = 0; q < t_.layers; ++q) open += block.layers[q].VSONOFF ? 1 : 0;
      if (open == 1) {
        SendIndexed(t_.layerCmd[bank], s);
        UpdateLayerCrop(s);
        SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
        LayoutChanged();
      } else {
        // A further layer goes with its source command and then on top.
        SendIndexed(t_.sourceCmd[bank], s);
        UpdateLayerCrop(s);
        SendMessage(target_, WM_COMMAND, IDC_TOOL_FIRST + 2);
        LayoutChanged();
        SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(layerBoxes_[15]));
      }
    } else {
      SendIndexed(t_.layerCmd[bank], s);
      UpdateLayerCrop(s);
      ReportLayer(s);
      LayoutChanged();
    }
  }
  if (t_.main) {
    UpdateLayerKeyLamps();
  } else if (PageShown()) {
    UpdateLayerKeyLamps();
    UpdateLoopKeyLamps();
  }
}

// ---- per-screen layer limit (Main page) ------------------------------------------------------

bool LayerPageCore::CheckScreenLayerLimit(int leaveOut, const int* list) const {
  const DisplayBlock* block = EditedBlock();
  if (!block) return false;
  for (int k = 0; k < t_.outputs; ++k) {
    const int o = list ? list[k] : k;
    if (o < 0 || o > 7 || !block->outputs[o].OUTPUTONOFF) continue;
    const Rect screen = OutputRectOf(block->outputs[o]);
    int count = 0;
    for (int s = 0; s < t_.layers; ++s)
      if (s != leaveOut && block->layers[s].VSONOFF && Overlaps(LayerRectOf(block->layers[s]), screen))
        if (++count >= 4) return true;
  }
  return false;
}

bool LayerPageCore::EnforceScreenLayerLimit(int slot, bool close) {
  DisplayBlock* block = EditedBlock();
  if (!t_.main || !block || slot < 0 || slot >= t_.layers) return false;
  const int bank = EditedBank();
  LayerRecord& l = block->layers[slot];
  int list[8];
  int n = 0;
  for (int o = 0; o < t_.outputs; ++o)
    if (Overlaps(LayerRectOf(l), OutputRectOf(block->outputs[o]))) list[n++] = o;
  for (int k = n; k < 8; ++k) list[k] = 255;
  if (!CheckScreenLayerLimit(slot, list)) return false;
  CCell*& box = layerBoxes_[static_cast<std::size_t>(slot)];
  if (close || !box) {
    // A layer without a box has no previous rectangle to go back to: it is closed.
    l.VSONOFF = 0;
    if (box) canvas_->RemoveCell(box), box = nullptr;
  } else {
    const WallRect w = WallRectOf(box->GetPrevDeviceRect(), box->GetViewOrigin());
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    canvas_->SetCellDeviceRect(WallToRect(w), box);
    box->SetPrevDeviceRect(box->GetDeviceRect());
    box->SetPrevCanvasRect(box->GetCanvasRect());
    ShowLayerOnPanel(slot, true);
  }
  SendIndexed(t_.layerCmd[bank], slot);
  messageText_ = QStringLiteral("%1\t\t\t\t\t  \r\n%2:%3").arg(g_uiTexts[174], g_uiTexts[176]).arg(l.VSKEY + 1);
  qCInfo(lcUi) << "layer" << slot << "refused: more than 4 layers on a screen";
  SendToMain(UM_MESSAGE_BOX, reinterpret_cast<WPARAM>(&messageText_), 0);
  return true;
}

}  // namespace zeb::layerpages
