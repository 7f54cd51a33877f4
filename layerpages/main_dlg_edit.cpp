// The Main page's boxes from the machine state, the edits written back, opening a
// layer with automatic placement, the per-screen limit and the tool dispatch.
#include <QThread>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/main_dlg.h"
#include "layerpages/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;
using T = MainTraits;

namespace {
// Right and bottom are the origin plus the size, so x 100 with width 1920 gives a right edge of
// 2020.
Rect WallToRect(const WallRect& w) { return {w.x, w.y, w.x + w.width, w.y + w.height}; }
}  // namespace

QString ZEB_MainDlg::OutputLabel(const MachineState& st, int o, int bank) const {
  const OutputRecord& r = st.mainBlocks[bank].outputs[o];
  // Outputs count from 0 in the records and from 1 on the label, so output 0 reads "Output-1:"
  // followed by the label of the board slot and index stored in its record.
  return QStringLiteral("Output-%1:%2")
      .arg(o + 1)
      .arg(GetSystemContext().GetSourceLabel(r.OPBOARDSLOT, r.OPBOARDINDEX, &st, 0));
}

// ---- machine state to boxes -------------------------------------------------------------

void ZEB_MainDlg::RebuildOutputCells(int B) {
  // Brings one bank's output boxes in line with its records: an output that is on gets a new or
  // refreshed box, one that is off loses its box. Only the edited bank also reloads the edit
  // copies and picks a selection, so rebuilding the other bank leaves both alone.
  if (B < 0 || B > 1) return;
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st) return;
  const int edited = EditedBank();
  const bool passive = editMode_ != MAIN_MODE_OUTPUTS;
  for (int o = 0; o < T::kOutputs; ++o) {
    CCell*& box = outputBoxes_[B][o];
    const OutputRecord& r = st->mainBlocks[B].outputs[o];
    // An output without a present board loses its box and keeps its old edit copy. ToolSendOutputs
    // skips such outputs too, so that copy is not written to the record from there.
    if (!st->boards[o].OPBOARDACKED) {
      if (box) canvas_->RemoveCell(box), box = nullptr;
      continue;
    }
    if (r.OUTPUTONOFF) {
      const QString label = OutputLabel(*st, o, B);
      // An existing box is reused, because its output may now sit on another board. The item id
      // has to follow, since OnCellSelected and OnCellChanged find the record through it.
      if (box) {
        box->SetName(label);
        box->SetItemId(r.OutputId());
      } else {
        box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
      }
      if (box) {
        PlaceBox(box, OutputRectOf(r));
        box->SetLocked(passive);
        box->SetFrameOnly(passive);
      }
      // Both banks have boxes on the same canvas, so the program bank's box is hidden and its
      // counterpart shown, whichever bank is being rebuilt. A choice other than 0 or 1 leaves
      // visibility as it is.
      const int choice = st->mainProgramBlock;
      if (choice == 0 || choice == 1) {
        if (CCell* p = outputBoxes_[choice][o]) p->SetVisible(false);
        if (CCell* e = outputBoxes_[1 - choice][o]) e->SetVisible(true);
      }
    } else if (box) {
      canvas_->RemoveCell(box);
      box = nullptr;
    }
    // ToolSendOutputs writes these copies over the edited bank's records, so they must hold that
    // bank's values before the user sends.
    if (B == edited) {
      OutputGeometry& g = editCopies_[o];
      g.enabled = r.OUTPUTONOFF;
      g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
      g.dispX = r.OUTPUTDISPHS, g.dispY = r.OUTPUTDISPVS, g.dispWidth = r.OUTPUTDISPHACT,
      g.dispHeight = r.OUTPUTDISPVACT;
    }
  }
  if (B != edited) return;
  // The lowest-numbered output with a box becomes the selection. With no box at all, the
  // remembered selection falls back to output 0.
  int first = -1;
  for (int o = 0; o < T::kOutputs && first < 0; ++o)
    if (outputBoxes_[B][o]) first = o;
  if (first >= 0) {
    canvas_->SelectCell(outputBoxes_[B][first]);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[B][first]));
  } else {
    selOutput_[B] = 0;
  }
  UpdateOutputKeyLamps();
}

// Turns the edited bank's layer records into boxes. The single set of layer boxes serves both
// banks, so each box is reassigned to the edited bank, and boxes of closed layers are hidden, not
// removed. The pass can also correct a record's input and area before drawing it.
void ZEB_MainDlg::RebuildLayerCells() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  DisplayBlock& block = st->mainBlocks[bank];
  for (int p = 0; p < T::kLayers; ++p) {
    LayerRecord& l = block.layers[p];
    CCell*& box = layerBoxes_[static_cast<std::size_t>(p)];
    // The bank is part of the id: slot 3 of bank 1 gets 1 * 16 + 3 = 19. OnInputChanged subtracts
    // 16 again to get back to the slot.
    const int layerId = bank * 16 + p;
    if (l.VSONOFF) {
      int input = -1;
      if (sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, input)) {
        const std::uint8_t type = st->inputs[input].IPBOARDTYPE;
        // Only 4K and DisplayPort inputs keep an area; for another type a leftover area is reset
        // to 0 in the record, so label and crop treat the input as whole.
        if (type != kInputType4K && type != kInputTypeDisplayPort) l.VSAREA = 0;
      } else {
        std::uint8_t slot = 0, index = 0;
        // A layer whose input the machine no longer lists is moved to the first input with a
        // signal. If there is none, the record keeps its old input and the box is still built.
        if (sys.GetFirstSignalInput(slot, index)) {
          l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;
        }
      }
      const QString label = FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
      // Slot in the low byte, index in the next: slot 3 with index 1 gives 3 + 256 = 259.
      // OnInputChanged compares the same packing to find layers of a changed input.
      const int itemId = l.VSBOARDSLOT | (l.VSBOARDINDEX << 8);
      if (box) {
        canvas_->AssignCellLayer(box, layerId);
        box->SetItemId(itemId);
        canvas_->InsertCellInLayerOrder(box);
      } else {
        box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, layerId, itemId, 1);
      }
      // The canvas may return no box; the record then stays open without one, which
      // EnforceScreenLayerLimit allows for.
      if (!box) continue;
      canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(l.VSBOARDSLOT, l.VSBOARDINDEX, 0), box);
      box->SetName(label);
      PlaceBox(box, LayerRectOf(l));
      box->SetVisible(ModeRule(block, p));
      box->SetLocked(tools_[22]->IsChecked() != 0);
      UpdateLayerCrop(p);
    } else if (box) {
      canvas_->AssignCellLayer(box, layerId);
      canvas_->InsertCellInLayerOrder(box);
      box->SetVisible(false);
    }
  }
  canvas_->RestackCellWindows();
  // The remembered layer stays selected while it is open. If it has been closed, the first open
  // slot that has a box takes over, and if there is none nothing is selected or reported.
  const int s = selLayer_[bank];
  CCell* pick = nullptr;
  if (!block.layers[s].VSONOFF) {
    for (int p = 0; p < T::kLayers && !pick; ++p)
      if (block.layers[p].VSONOFF && layerBoxes_[static_cast<std::size_t>(p)]) pick = layerBoxes_[static_cast<std::size_t>(p)];
  } else {
    pick = layerBoxes_[static_cast<std::size_t>(s)];
  }
  if (pick) {
    canvas_->SelectCell(pick);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(pick));
  }
  UpdateLayerKeyLamps();
}

// Builds the layer boxes from nothing, whereas RebuildLayerCells reuses them. The pointers must be
// cleared after the canvas removes its cells, or the rebuild would reuse boxes that are gone.
void ZEB_MainDlg::ReloadLayerCells() {
  canvas_->RemoveLayerCells();
  layerBoxes_.fill(nullptr);
  RebuildLayerCells();
}

// Follows a change of program bank: the layer boxes take over the records of the newly edited
// bank, the other bank's output boxes are hidden, and the edit copies are refilled. Without a
// machine or an edited bank the canvas stays as it was.
void ZEB_MainDlg::OnScreenChoiceChanged() {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0) return;
  const int P = 1 - E;
  canvas_->SetLayerCellsHidden(true);
  RebuildLayerCells();
  const DisplayBlock& block = st->mainBlocks[E];
  for (int p = 0; p < T::kLayers; ++p)
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(p)]) box->SetVisible(ModeRule(block, p));
  for (int o = 0; o < T::kOutputs; ++o) {
    if (CCell* b = outputBoxes_[P][o]) b->SetVisible(false);
    const OutputRecord& r = block.outputs[o];
    if (CCell* b = outputBoxes_[E][o]) b->SetVisible(r.OUTPUTONOFF != 0);
    OutputGeometry& g = editCopies_[o];
    g.enabled = r.OUTPUTONOFF, g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
    // Only the output mode selects the remembered output again; in other modes the layer picked by
    // RebuildLayerCells stays selected.
    if (editMode_ == MAIN_MODE_OUTPUTS && outputBoxes_[E][o] && o == selOutput_[E]) {
      canvas_->SelectCell(outputBoxes_[E][o]);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[E][o]));
    }
  }
  UpdateLayerKeyLamps();
  UpdateOutputKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}

// Switches one output of the edited bank on or off in the record, the edit copy and the canvas,
// then sends that one record. A box switched off is only hidden, so switching the output on again
// reuses it.
void ZEB_MainDlg::SetOutputEnabled(int o, int on, int /*send*/) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0 || o < 0 || o >= T::kOutputs) return;
  // Without a board nothing changes, but the lamps are redrawn so that the pressed key shows the
  // real state again.
  if (!st->boards[o].OPBOARDACKED) {
    UpdateOutputKeyLamps();
    return;
  }
  OutputRecord& r = st->mainBlocks[E].outputs[o];
  r.OUTPUTONOFF = static_cast<std::uint8_t>(on);
  // The edit copy must change with the record, because Send Output Data would otherwise write the
  // old on/off state back.
  editCopies_[o].enabled = static_cast<std::uint8_t>(on);
  CCell*& box = outputBoxes_[E][o];
  if (on) {
    const QString label = OutputLabel(*st, o, E);
    if (box) {
      box->SetName(label);
      box->SetItemId(r.OutputId());
    } else {
      box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
      if (box) {
        const bool passive = editMode_ != MAIN_MODE_OUTPUTS;
        box->SetLocked(passive);
        box->SetFrameOnly(passive);
      }
    }
    if (box) {
      box->SetVisible(true);
      PlaceBox(box, OutputRectOf(r));
      canvas_->SelectCell(box);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    OutputGeometry& g = editCopies_[o];
    g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
  } else {
    if (box) box->SetVisible(false);
    bool anyOn = false;
    CCell* pick = nullptr;
    // Once the box is hidden the selection has to move: it goes to the lowest-numbered output
    // still on, provided the first one found has a box. When no output is on, tool 1 is run
    // instead.
    for (int i = 0; i < T::kOutputs; ++i) {
      if (!st->mainBlocks[E].outputs[i].OUTPUTONOFF) continue;
      anyOn = true;
      if (!pick) pick = outputBoxes_[E][i];
    }
    if (pick) {
      canvas_->SelectCell(pick);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(pick));
    }
    if (!anyOn) SendMessage(this, WM_COMMAND, IDC_TOOL_FIRST + 1);
  }
  SendIndexed(T::kOutputCmd[E], o);
  UpdateOutputKeyLamps();
  canvas_->update();
  PostToMain(UM_OUTPUT_STATE_CHANGED, static_cast<WPARAM>(o), ROUTE_SIDE);
  PostToMain(UM_LAYOUT_CHANGED);
}

// Selects the box on the canvas and reports it as UM_CELL_SELECTED, so that OnCellSelected updates
// the remembered output, the geometry display and the lamps. An output without a box is ignored.
void ZEB_MainDlg::SelectOutputCell(int o) {
  const int E = EditedBank();
  if (E < 0 || o < 0 || o >= T::kOutputs || !outputBoxes_[E][o]) return;
  canvas_->SelectCell(outputBoxes_[E][o]);
  SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[E][o]));
}

// Switches off every layer and output in both banks of the current machine, then empties the
// canvas. The boxes go even without a current machine, and no command is sent to the machine from
// here.
void ZEB_MainDlg::ClearLayout() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (st)
    for (DisplayBlock& b : st->mainBlocks) {
      for (LayerRecord& l : b.layers) l.VSONOFF = 0;
      for (OutputRecord& o : b.outputs) o.OUTPUTONOFF = 0;
    }
  canvas_->RemoveAllCells();
  // The canvas has removed the cells, so both pointer tables must be emptied before another method
  // looks for a box to reuse.
  layerBoxes_.fill(nullptr);
  std::memset(outputBoxes_, 0, sizeof outputBoxes_);
  canvas_->update();
}

// ---- selection and edits written back ---------------------------------------------------

void ZEB_MainDlg::OnCellSelected(CCell* box) {
  // Plain boxes are outputs and the others are layers. Either way the slot is remembered for the
  // edited bank, so a later rebuild can return to it, and the main window is told what to show.
  if (!box) return;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  if (box->IsPlain()) {
    int o = -1;
    OutputRecord* r = sys.FindMainOutput(static_cast<std::uint16_t>(box->GetItemId()), o);
    if (!r || o < 0 || o >= T::kOutputs) return;
    selOutput_[bank] = o;
    // Position and size come from the box as it stands on the canvas, while the display window and
    // the on/off state come from the record.
    const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
    OutputGeometry g;
    g.x = w.x, g.y = w.y, g.width = static_cast<std::uint16_t>(w.width), g.height = static_cast<std::uint16_t>(w.height);
    g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
    g.enabled = r->OUTPUTONOFF;
    SendToMain(UM_SHOW_OUTPUT_GEOMETRY, reinterpret_cast<WPARAM>(&g), o);
    UpdateOutputKeyLamps();
    return;
  }
  const int s = SlotOfBox(box);
  if (s < 0 || s >= T::kLayers) return;
  selLayer_[bank] = s;
  // Keeps the rectangle from the moment of selection as the place EnforceScreenLayerLimit can put
  // the layer back to when a change is refused.
  box->SetPrevDeviceRect(box->GetDeviceRect());
  const LayerRecord& l = st->mainBlocks[bank].layers[s];
  int input = -1;
  if (sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, input))
    SendToMain(UM_SELECT_INPUT, static_cast<WPARAM>(l.VSBOARDSLOT | (l.VSBOARDINDEX << 8)), l.VSAREA);
  SendToMain(UM_SELECT_LAYER, static_cast<WPARAM>(s), ROUTE_SIDE);
  UpdateLayerKeyLamps();
}

// Writes a moved or resized box back to its record and sends it, unless the change would put too
// many layers on one screen. Here `plain` tells an output from a layer.
void ZEB_MainDlg::OnCellChanged(CCell* box, bool plain) {
  if (!box) return;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  DisplayBlock& block = st->mainBlocks[bank];
  const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
  if (!plain) {
    const int s = SlotOfBox(box);
    if (s < 0 || s >= T::kLayers) return;
    LayerRecord& l = block.layers[s];
    // The record is written before the check because EnforceScreenLayerLimit reads the new
    // rectangle from it. On refusal that method restores or closes the layer and sends the record
    // itself, hence the bare return.
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    if (EnforceScreenLayerLimit(s, false)) return;
    SendIndexed(T::kLayerCmd[bank], s);
    SendToMain(UM_SELECT_LAYER, static_cast<WPARAM>(s), ROUTE_SIDE);
    PostToMain(UM_LAYOUT_CHANGED);
    return;
  }
  int o = -1;
  OutputRecord* r = sys.FindMainOutput(static_cast<std::uint16_t>(box->GetItemId()), o);
  if (!r || o < 0 || o >= T::kOutputs) return;
  OutputGeometry& g = editCopies_[o];
  g.x = w.x, g.y = w.y, g.width = static_cast<std::uint16_t>(w.width), g.height = static_cast<std::uint16_t>(w.height);
  if (g.enabled) {
    const Rect screen{w.x, w.y, w.x + (w.width & 0xFFFF), w.y + (w.height & 0xFFFF)};
    int count = 0;
    // Moving a screen can bring it under more layers, so open layers touching its new rectangle
    // are counted. Four pass; a fifth refuses the move. An output that is off is not checked.
    for (const LayerRecord& l : block.layers)
      if (l.VSONOFF && Overlaps(LayerRectOf(l), screen)) ++count;
    if (count > 4) {
      // The record still holds the old geometry at this point, so both the edit copy and the box
      // are reset from it.
      g.x = r->OUTPUTHS, g.y = r->OUTPUTVS, g.width = r->OUTPUTHACT, g.height = r->OUTPUTVACT;
      canvas_->SetCellDeviceRect(OutputRectOf(*r), box);
      messageText_ = g_uiTexts[174];
      qCInfo(lcUi) << "output move refused: more than 4 layers on the screen";
      SendToMain(UM_MESSAGE_BOX, reinterpret_cast<WPARAM>(&messageText_), 0);
      return;
    }
  }
  r->OUTPUTHS = w.x, r->OUTPUTVS = w.y;
  r->OUTPUTHACT = static_cast<std::uint16_t>(w.width), r->OUTPUTVACT = static_cast<std::uint16_t>(w.height);
  g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
  SendToMain(UM_SHOW_OUTPUT_GEOMETRY, reinterpret_cast<WPARAM>(&g), o);
  SendIndexed(T::kOutputCmd[bank], o);
  PostToMain(UM_LAYOUT_CHANGED);
}

// ---- per-screen layer limit -------------------------------------------------------------

bool ZEB_MainDlg::CheckScreenLayerLimit(int leaveOut, const int* list) const {
  // True as soon as one enabled output is touched by four open layers, with `leaveOut` not
  // counted. A caller testing a layer leaves that layer out, so four others mean it would be the
  // fifth. Without a list every output is checked.
  const DisplayBlock* block = EditedBlock();
  if (!block) return false;
  for (int k = 0; k < T::kOutputs; ++k) {
    const int o = list ? list[k] : k;
    if (o < 0 || o > 7 || !block->outputs[o].OUTPUTONOFF) continue;
    const Rect screen = OutputRectOf(block->outputs[o]);
    int count = 0;
    for (int s = 0; s < T::kLayers; ++s)
      if (s != leaveOut && block->layers[s].VSONOFF && Overlaps(LayerRectOf(block->layers[s]), screen))
        if (++count >= 4) return true;
  }
  return false;
}

// Refuses a layer that would be the fifth on a screen it touches. The layer is closed, or put back
// to its previous rectangle, and the user is told. True means the refusal is fully handled and the
// caller must stop; false lets it go on.
bool ZEB_MainDlg::EnforceScreenLayerLimit(int slot, bool close) {
  DisplayBlock* block = EditedBlock();
  if (!block || slot < 0 || slot >= T::kLayers) return false;
  const int bank = EditedBank();
  LayerRecord& l = block->layers[slot];
  int list[8];
  int n = 0;
  // Only screens the layer touches matter. A layer spanning outputs 0 and 1 gives 0, 1 and then
  // six entries of 255, which CheckScreenLayerLimit skips as out of range, just as it skips
  // outputs that are off.
  for (int o = 0; o < T::kOutputs; ++o)
    if (Overlaps(LayerRectOf(l), OutputRectOf(block->outputs[o]))) list[n++] = o;
  for (int k = n; k < 8; ++k) list[k] = 255;
  if (!CheckScreenLayerLimit(slot, list)) return false;
  CCell*& box = layerBoxes_[static_cast<std::size_t>(slot)];
  if (close || !box) {
    // A layer without a box has no previous rectangle to go back to: it is closed.
    l.VSONOFF = 0;
    if (box) canvas_->RemoveCell(box), box = nullptr;
  } else {
    const Rect prev = box->GetPrevDeviceRect();
    const WallRect w = WallRectOf(prev, box->GetViewOrigin());
    // Record and box go back together, and the restored rectangle becomes the previous one again,
    // so a further refusal returns to the same place.
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    canvas_->SetCellDeviceRect(WallToRect(w), box);
    box->SetPrevDeviceRect(box->GetDeviceRect());
    box->SetPrevCanvasRect(box->GetCanvasRect());
    SendToMain(UM_SELECT_LAYER, static_cast<WPARAM>(slot), ROUTE_SIDE);
  }
  // The record now holds the closed or restored layer, so the machine receives that state and not
  // the refused one.
  SendIndexed(T::kLayerCmd[bank], slot);
  messageText_ = QStringLiteral("%1\t\t\t\t\t  \r\n%2:%3").arg(g_uiTexts[174], g_uiTexts[176]).arg(l.VSKEY + 1);
  qCInfo(lcUi) << "layer" << slot << "refused: more than 4 layers on a screen";
  SendToMain(UM_MESSAGE_BOX, reinterpret_cast<WPARAM>(&messageText_), 0);
  return true;
}
