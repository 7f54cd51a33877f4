// The AUX page's boxes from the machine state, its edits written back, opening
// layers (one at a time or one per output) and its tool dispatch.
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "layerpages/aux_set_dlg.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;
using T = AuxTraits;

QString ZEB_AuxSetDlg::OutputLabel(const MachineState& st, int o, int bank) const {
  // The bank is passed in because both banks get labels, not just the edited one. Outputs count
  // from 0 in the code and from 1 in the label: o = 0 reads "Output-1:" followed by its source.
  const OutputRecord& r = st.auxBlocks[bank].outputs[o];
  return QStringLiteral("Output-%1:%2")
      .arg(o + 1)
      .arg(GetSystemContext().GetSourceLabel(r.OPBOARDSLOT, r.OPBOARDINDEX, &st, 0));
}

void ZEB_AuxSetDlg::PlaceBox(CCell* box, const Rect& wall) {
  canvas_->SetCellViewOrigin(box, GetCanvasDeviceRect());
  canvas_->SetCellDeviceRect(wall, box);
}

// Brings the output boxes of bank B in line with the machine state: a box exists afterwards just
// for outputs that are present and on. Both banks keep their own boxes, with one bank's visible at
// a time; the edit copies, the selection and the zoom are touched for the edited bank alone.
void ZEB_AuxSetDlg::RebuildOutputCells(int B) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || !canvas_ || B < 0 || B > 1) return;
  const int edited = EditedBank();
  // Outside Output Edit the outputs are a backdrop: locked against moving and drawn as frames.
  const bool passive = editMode_ != kOutputEdit;
  for (int o = 0; o < T::kOutputs; ++o) {
    CCell*& box = outputBoxes_[B][o];
    const OutputRecord& r = st->auxBlocks[B].outputs[o];
    if (!st->boards[o].OPBOARDACKED) {
      // The pointer is cleared together with the removal, since the other methods take a non-null
      // entry as a usable cell.
      if (box) canvas_->RemoveCell(box), box = nullptr;
      continue;
    }
    if (r.OUTPUTONOFF) {
      const QString label = OutputLabel(*st, o, B);
      // An existing box is renamed and kept, so pointers to it stay good across a rebuild.
      if (box) box->SetName(label), box->SetItemId(r.OutputId());
      else box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
      if (box) {
        PlaceBox(box, OutputRectOf(r));
        box->SetLocked(passive);
        box->SetFrameOnly(passive);
      }
      const int choice = st->auxProgramBlock;
      // Display choice 0 means bank 1 is edited, and the other way round, so the box of bank 1 -
      // choice is shown and its twin hidden. With another choice the visibility is left alone.
      if (choice == 0 || choice == 1) {
        if (CCell* p = outputBoxes_[choice][o]) p->SetVisible(false);
        if (CCell* e = outputBoxes_[1 - choice][o]) e->SetVisible(true);
      }
    } else if (box) {
      canvas_->RemoveCell(box);
      box = nullptr;
    }
    if (B == edited) {
      OutputGeometry& g = editCopies_[o];
      g.enabled = r.OUTPUTONOFF, g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
      g.dispX = r.OUTPUTDISPHS, g.dispY = r.OUTPUTDISPVS, g.dispWidth = r.OUTPUTDISPHACT, g.dispHeight = r.OUTPUTDISPVACT;
    }
  }
  // What follows concerns the selection and the zoom, which belong to the edited bank.
  if (B != edited) return;
  int first = -1;
  // Finds the lowest output that is on and has a box: with outputs 0 and 1 off and 2 on, first
  // becomes 2. OnCellSelected then records it in selOutput_.
  for (int o = 0; o < T::kOutputs && first < 0; ++o)
    if (st->auxBlocks[B].outputs[o].OUTPUTONOFF && outputBoxes_[B][o]) first = o;
  // The AUX page reports the output without moving the canvas selection.
  if (first >= 0) SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[B][first]));
  else selOutput_[B] = 0;
  if (isVisible()) UpdateOutputKeyLamps();
  UpdateLoopKeyLamps();
  // Comes last, because the fit depends on the output geometry of the block.
  FitZoom();
}

// Brings the eight layer boxes in line with the edited bank. There is one set of boxes for both
// banks, so after a change of bank the same boxes get new ids, labels and places. A layer that is
// off keeps its box hidden for later use.
void ZEB_AuxSetDlg::RebuildLayerCells() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_) return;
  DisplayBlock& block = st->auxBlocks[bank];
  for (int p = 0; p < T::kLayers; ++p) {
    LayerRecord& l = block.layers[p];
    CCell*& box = layerBoxes_[static_cast<std::size_t>(p)];
    if (l.VSONOFF) {
      // Zero sizes are replaced in the machine state itself, not just for drawing, so later edits
      // start from a usable size.
      if (l.VSHACT == 0) l.VSHACT = 256;
      if (l.VSVACT == 0) l.VSVACT = 256;
      if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
      if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;
      int input = -1;
      // A source that is found keeps its part if its input is 4K or DisplayPort; other types are
      // reset to the whole input. If it is not found but an input number of 0 or more comes back,
      // the layer is moved to that input as a whole.
      if (sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, input)) {
        const std::uint8_t type = st->inputs[input].IPBOARDTYPE;
        if (type != kInputType4K && type != kInputTypeDisplayPort) l.VSAREA = 0;
      } else if (input >= 0) {
        l.VSBOARDSLOT = st->inputs[input].IPBOARDSLOT, l.VSBOARDINDEX = st->inputs[input].IPBOARDINDEX, l.VSAREA = 0;
      }
      // The label shows the layer number from VSKEY, which can differ from the slot p: slot 0 with
      // VSKEY 4 is labelled as layer 5.
      const QString label = FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
      const int itemId = l.VSBOARDSLOT | (l.VSBOARDINDEX << 8);
      if (box) {
        // The id holds bank and slot together: bank 1, slot 3 gives 11. Readers get the slot back
        // by taking off 8 from ids of 8 and above.
        box->SetLayerId(bank * 8 + p);  // an AUX box keeps the colour it was made with
        box->SetItemId(itemId);
        canvas_->InsertCellInLayerOrder(box);
      } else {
        box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, bank * 8 + p, itemId, 1);
      }
      if (!box) continue;
      canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(l.VSBOARDSLOT, l.VSBOARDINDEX, 0), box);
      canvas_->RestackCellWindows();
      box->SetName(label);
      PlaceBox(box, LayerRectOf(l));
      box->SetVisible(isVisible() && editMode_ == kLayerEdit);
      UpdateLayerCrop(p);
    } else if (box) {
      box->SetVisible(false);
    }
  }
  // Selects the remembered layer's box again, even if the layer is now off, since its hidden box
  // still exists.
  if (CCell* b = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])]) {
    canvas_->SelectCell(b);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
  }
  if (isVisible()) UpdateLayerKeyLamps();
  // Runs last, because it settles the final visibility by mode and by ModeRule, over what the loop
  // has set.
  RefreshCanvas();
}

void ZEB_AuxSetDlg::RebuildLoopCells() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  if (!st || !canvas_) return;
  const QRect W = canvas_->geometry();
  for (int k = 0; k < 3; ++k) {
    const int h = (W.height() - 80) / 3;
    const int w = h * 16 / 9;
    // Sizes are computed in canvas pixels first and then multiplied by 6, the zoom of Aux Loop, so
    // that each box fills its share of the canvas at that zoom.
    const int left = ((W.width() - w) / 2) * 6, top = (h + 20) * k * 6;
    const Rect r{left, top, left + w * 6, top + h * 6};
    const std::uint8_t slot = st->auxLoop.auxLoopSlot[k], index = st->auxLoop.auxLoopIndex[k];
    const std::uint8_t part = st->auxLoop.auxLoopFlag[k];
    const QString label = FormatLayerLabel(k + 1, slot, index, part);
    const int itemId = slot | (index << 8);
    CCell*& box = loopBoxes_[static_cast<std::size_t>(k)];
    // An existing box keeps its cell and is tied again to its id, 16 + k. Ids from 16 up are how
    // OnCellChanged recognises loop boxes.
    if (box) canvas_->AssignCellLayer(box, 16 + k);
    else box = canvas_->SetLayerCell(r.Width(), r.Height(), r.left, r.top, label, 16 + k, itemId, 1);
    if (!box) continue;
    canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(slot, index, 0), box);
    box->SetName(label);
    canvas_->SetCellViewOrigin(box, GetCanvasDeviceRect());
    canvas_->SetCellDeviceRect(r, box);
    // The box stays hidden here even in Aux Loop mode; callers follow with RefreshCanvas to show
    // it, as ReloadLayerCells does.
    box->SetVisible(false);
    box->SetLocked(true);
    // Part 0 is the whole input and needs no crop.
    if (part != 0) SendToMain(UM_CANVAS_CROP_CHANGED, WPARAM(box->GetItemId()), part);
  }
  if (isVisible()) UpdateOutputKeyLamps();
  UpdateLoopKeyLamps();
}

// Removes the layer and loop boxes and makes them again, which also renews what a reused box would
// keep, such as its colour.
void ZEB_AuxSetDlg::ReloadLayerCells() {
  if (!canvas_) return;
  for (CCell*& b : layerBoxes_)
    if (b) canvas_->RemoveCell(b), b = nullptr;
  for (CCell*& b : loopBoxes_)
    if (b) canvas_->RemoveCell(b), b = nullptr;
  // The remembered loop box was one of those just removed, so it must be forgotten before
  // RefreshCanvas can select it.
  selLoop_ = nullptr;
  RebuildLayerCells();
  RebuildLoopCells();
  // RebuildLayerCells has refreshed the canvas already, but before the loop boxes existed; this
  // call covers them too.
  RefreshCanvas();
}

void ZEB_AuxSetDlg::OnScreenChoiceChanged() {
  if (!canvas_ || EditedBank() < 0) return;
  // Goes back to Layer Edit through the usual command, so the buttons, tools and panels follow the
  // mode.
  if (editMode_ != kLayerEdit) SendMessage(this, WM_COMMAND, IDC_AUX_MODE_LAYER);
  canvas_->SetLayerCellsHidden(true);
  // Both banks are rebuilt, since the change of choice swaps which bank's output boxes are
  // visible. The layers come after them and are rebuilt once, for the bank now edited.
  RebuildOutputCells(0);
  RebuildOutputCells(1);
  RebuildLayerCells();
  PostToMain(UM_LAYOUT_CHANGED);
}

// Switches output o of the edited bank on or off in the machine state, on the canvas and by
// command to the machine. The third argument has no effect; the command goes out in any case once
// the output is found present.
void ZEB_AuxSetDlg::SetOutputEnabled(int o, int on, int /*send*/) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0 || !canvas_ || o < 0 || o >= T::kOutputs) return;
  if (!st->boards[o].OPBOARDACKED) {
    // Nothing is switched for an absent board, but the lamps are set again so that the keys show
    // the true state.
    if (isVisible()) UpdateOutputKeyLamps();
    return;
  }
  OutputRecord& r = st->auxBlocks[E].outputs[o];
  // The record and the edit copy are changed together, because other code reads the one or the
  // other.
  r.OUTPUTONOFF = static_cast<std::uint8_t>(on);
  editCopies_[o].enabled = static_cast<std::uint8_t>(on);
  CCell*& box = outputBoxes_[E][o];
  if (on) {
    const QString label = OutputLabel(*st, o, E);
    if (box) box->SetName(label), box->SetItemId(r.OutputId());
    else box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
    if (box) {
      const bool passive = editMode_ != kOutputEdit;
      box->SetLocked(passive);
      box->SetFrameOnly(passive);
      box->SetVisible(true);
      PlaceBox(box, OutputRectOf(r));
      canvas_->SelectCell(box);
      // Posted, not sent, so OnCellSelected runs after this method has finished and the record,
      // lamps and zoom agree.
      PostMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    OutputGeometry& g = editCopies_[o];
    g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
  } else {
    // The box is hidden and kept, so switching the output on again finds it; RebuildOutputCells
    // would remove it.
    if (box) box->SetVisible(false);
    const int P = 1 - E;
    if (CCell* pb = outputBoxes_[P][o]) pb->SetVisible(false);
    bool anyOn = false;
    CCell* pick = nullptr;
    // Looks for the first output still on that has a box, to take over the selection, and notes
    // whether one is on at all.
    for (int i = 0; i < T::kOutputs; ++i) {
      if (!st->auxBlocks[E].outputs[i].OUTPUTONOFF) continue;
      anyOn = true;
      if (!pick) pick = outputBoxes_[E][i];
    }
    if (pick) {
      canvas_->SelectCell(pick);
      PostMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(pick));
    }
    // Tool 1 is ToolClearAll: once the last output of the bank is off, its layers are cleared as
    // well.
    if (!anyOn) SendMessage(this, WM_COMMAND, IDC_TOOL_FIRST + 1);
  }
  canvas_->update();
  // Sent after the record is complete, in both directions of the switch.
  SendIndexed(T::kOutputCmd[E], o);
  if (isVisible()) UpdateOutputKeyLamps();
  UpdateLoopKeyLamps();
  PostToMain(UM_OUTPUT_STATE_CHANGED, WPARAM(o), ROUTE_SIDE_ONLY);
  PostToMain(UM_LAYOUT_CHANGED);
  FitZoom();
}

void ZEB_AuxSetDlg::SelectOutputCell(int o) {
  const int E = EditedBank();
  // Does nothing without a box, so the former selection stays.
  if (E < 0 || o < 0 || o >= T::kOutputs || !outputBoxes_[E][o]) return;
  canvas_->SelectCell(outputBoxes_[E][o]);
  // Selecting on the canvas is followed by the message, so that OnCellSelected updates selOutput_,
  // the geometry panel and the lamps.
  SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[E][o]));
}

void ZEB_AuxSetDlg::ClearLayout() {
  MachineState* st = GetSystemContext().GetCurrentState();
  // The flags of both banks are cleared even when there is no canvas yet. Positions and sizes stay
  // in the records, and no command goes to the machine from here.
  if (st)
    for (DisplayBlock& b : st->auxBlocks) {
      for (LayerRecord& l : b.layers) l.VSONOFF = 0;
      for (OutputRecord& o : b.outputs) o.OUTPUTONOFF = 0;
    }
  if (!canvas_) return;
  canvas_->RemoveAllCells();
  // RemoveAllCells has taken the cells away, so the pointers to them, selLoop_ included, have to
  // be cleared before other code runs.
  layerBoxes_.fill(nullptr);
  loopBoxes_.fill(nullptr);
  selLoop_ = nullptr;
  std::memset(outputBoxes_, 0, sizeof outputBoxes_);
  canvas_->update();
}

// ---- opening layers ---------------------------------------------------------------------

void ZEB_AuxSetDlg::OnOpenLayer(int s) {
  // The mutex is recursive, so a message handled within this call may take it again on the same
  // thread.
  std::lock_guard<std::recursive_mutex> lock(pageLock_);
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_ || s < 0 || s >= T::kLayers) return;
  const Rect view = GetCanvasDeviceRect();
  std::uint8_t slot = 0, index = 0;
  // Without an input that has a signal the layer is not opened and its record is unchanged.
  if (!sys.GetFirstSignalInput(slot, index)) return;
  DisplayBlock& block = st->auxBlocks[bank];
  LayerRecord& l = block.layers[s];
  l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;
  const Placement p = PlaceAuxLayer(block);
  // The key was pressed for a layer that cannot open, so its lamps are put out and the record is
  // marked as changed before the keyboard is told to refresh.
  if (p.result == PlaceResult::Refused) {
    KeyRecord& kr = sys.keys[T::kFirstLayerKey + s];  // the slot's key, not the layer number's
    kr.mode = 5, kr.lampA = 0, kr.lampB = 0, kr.changed = 1;
    qCInfo(lcUi) << "AUX layer" << s << "not opened: every output has a layer";
    SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
    return;
  }
  // A result other than Placed or Refused keeps the position and size already in the record.
  if (p.result == PlaceResult::Placed) l.VSHS = p.x, l.VSVS = p.y, l.VSHACT = p.width, l.VSVACT = p.height;
  // Covers a record that has no size yet: a width and height of 0 become 256 by 256.
  if (l.VSHACT == 0) l.VSHACT = 256;
  if (l.VSVACT == 0) l.VSVACT = 256;
  if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
  if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;
  const QString label = FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
  const int itemId = l.VSBOARDSLOT | (l.VSBOARDINDEX << 8);
  CCell*& box = layerBoxes_[static_cast<std::size_t>(s)];
  // A layer that was switched off may still have its hidden box, which is then reused under its
  // new source.
  if (box) {
    box->SetLayerId(bank * 8 + s);
    box->SetItemId(itemId);
    canvas_->InsertCellInLayerOrder(box);
  } else {
    box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, bank * 8 + s, itemId, 1);
  }
  // Set after the early returns, so a refused opening leaves this flag as it was.
  l.VSONOFF = 1;
  if (box) {
    // The selection is stored directly here; the main window learns of it through UM_SELECT_LAYER
    // below.
    selLayer_[bank] = s;
    canvas_->SelectCell(box);
    canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(l.VSBOARDSLOT, l.VSBOARDINDEX, 0), box);
    canvas_->RestackCellWindows();
    box->SetName(label);
    canvas_->SetCellViewOrigin(box, view);
    canvas_->SetCellDeviceRect(LayerRectOf(l), box);
    box->SetVisible(isVisible() && editMode_ == kLayerEdit);
    // The command follows the placement, so the machine gets the layer with its final source and
    // rectangle.
    SendIndexed(T::kLayerCmd[bank], s);
    UpdateLayerCrop(s);
    if (isVisible()) SendToMain(UM_SELECT_LAYER, WPARAM(s), ROUTE_SIDE_ONLY);
    PostToMain(UM_LAYOUT_CHANGED);
  }
  if (isVisible()) {
    UpdateLayerKeyLamps();
    UpdateLoopKeyLamps();
  }
}

void ZEB_AuxSetDlg::OnLayerPerOutput() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_) return;
  const Rect view = GetCanvasDeviceRect();
  DisplayBlock& block = st->auxBlocks[bank];
  // Gives each output that is on a layer of the same number and the same rectangle: an output at
  // 1920, 0 of 1920 by 1080 puts its layer exactly there. Layers of outputs that are off are not
  // touched.
  for (int i = 0; i < 8; ++i) {
    const OutputRecord& o = block.outputs[i];
    if (!o.OUTPUTONOFF) continue;
    LayerRecord& l = block.layers[i];
    l.VSHS = o.OUTPUTHS, l.VSVS = o.OUTPUTVS, l.VSHACT = o.OUTPUTHACT, l.VSVACT = o.OUTPUTVACT;
    l.VSONOFF = 1;
    CCell*& box = layerBoxes_[static_cast<std::size_t>(i)];
    if (box) {
      // An open layer is moved and keeps its source; just a layer without a box gets the first
      // input with a signal.
      canvas_->SetCellDeviceRect(LayerRectOf(l), box);
    } else {
      // The size was just copied from the output, so this applies to an output whose own width or
      // height is 0.
      if (l.VSHACT == 0) l.VSHACT = 256;
      if (l.VSVACT == 0) l.VSVACT = 256;
      if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
      if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;
      std::uint8_t slot = 0, index = 0;
      if (sys.GetFirstSignalInput(slot, index)) {
        l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;
        const QString label = FormatLayerLabel(l.VSKEY + 1, slot, index, 0);
        const int itemId = slot | (index << 8);
        box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, bank * 8 + i, itemId, 1);
        if (box) {
          canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(slot, index, 0), box);
          canvas_->RestackCellWindows();
          box->SetName(label);
          canvas_->SetCellViewOrigin(box, view);
          canvas_->SetCellDeviceRect(LayerRectOf(l), box);
          // In the other modes the new box stays hidden until RefreshCanvas shows the layers.
          box->SetVisible(isVisible() && editMode_ == kLayerEdit);
        }
        UpdateLayerCrop(i);
      }
    }
    // Sent once per output in use, after the record is filled, so the machine receives each layer
    // in turn.
    SendIndexed(T::kLayerCmd[bank], i);
    PostToMain(UM_LAYOUT_CHANGED);
  }
  if (isVisible()) {
    UpdateLayerKeyLamps();
    UpdateLoopKeyLamps();
  }
}

// ---- selection and edits ----------------------------------------------------------------

void ZEB_AuxSetDlg::OnCellSelected(CCell* box) {
  // Null is normal here: RefreshCanvas sends the remembered box without testing whether it exists.
  if (!box) return;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  // Plain cells are outputs and carry an output id; the rest are layer or loop boxes told apart by
  // layer id.
  if (box->IsPlain()) {
    int o = -1;
    OutputRecord* r = sys.FindAuxOutput(static_cast<std::uint16_t>(box->GetItemId()), o);
    if (!r || o < 0 || o >= T::kOutputs) return;
    selOutput_[bank] = o;
    // Position and size come from the cell as it stands on the canvas, the display values from the
    // record.
    const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
    OutputGeometry g;
    g.x = w.x, g.y = w.y, g.width = std::uint16_t(w.width), g.height = std::uint16_t(w.height);
    g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
    g.enabled = r->OUTPUTONOFF;
    // g is a local, so the pointer is good just for the length of this call and the receiver must
    // not keep it.
    SendToMain(UM_SHOW_OUTPUT_GEOMETRY, reinterpret_cast<WPARAM>(&g), o);
    if (isVisible()) UpdateOutputKeyLamps();
    UpdateLoopKeyLamps();
    return;
  }
  const int id = box->GetLayerId();
  if (editMode_ == kLayerEdit) {
    // Takes the bank off the id: 11 becomes slot 3. A loop box, 16 to 18, gives 8 to 10 and is
    // turned away by the range test.
    const int s = id < 8 ? id : id - 8;
    if (s < 0 || s >= T::kLayers) return;
    selLayer_[bank] = s;
    if (isVisible()) SendToMain(UM_SELECT_LAYER, WPARAM(s), ROUTE_SIDE_ONLY);
  } else if (editMode_ == kAuxLoop) {
    // Remembered so that RefreshCanvas can select the same loop box when the mode is entered
    // again.
    selLoop_ = box;
  }
  if (isVisible() && (editMode_ == kLayerEdit || editMode_ == kAuxLoop)) {
    const std::uint8_t slot = std::uint8_t(box->GetItemId() & 0xFF), index = std::uint8_t(box->GetItemId() >> 8);
    int input = -1;
    if (sys.FindInputIndex(slot, index, input)) {
      if (editMode_ == kLayerEdit) {
        // The source is read from the layer record, since the part is stored there and not in the
        // box's item id.
        const LayerRecord& l = st->auxBlocks[bank].layers[id < 8 ? id : id - 8];
        SendToMain(UM_SELECT_INPUT, WPARAM(l.VSBOARDSLOT | (l.VSBOARDINDEX << 8)), l.VSAREA);
      } else {
        const int k = id - 16;
        int part = (k >= 0 && k < 3) ? st->auxLoop.auxLoopFlag[k] : 0;
        // For DisplayPort the stored flag is one higher than the part to select from 2 on: 3
        // becomes 2, while 0 and 1 stay.
        if (st->inputs[input].IPBOARDTYPE == kInputTypeDisplayPort && part >= 2) --part;
        SendToMain(UM_SELECT_INPUT, WPARAM(box->GetItemId()), part);
      }
    }
    UpdateLayerKeyLamps();
  }
}

void ZEB_AuxSetDlg::OnCellChanged(CCell* box, bool plain) {
  if (!box) return;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return;
  // Turns the moved cell back into wall coordinates, the unit of the records.
  const WallRect w = WallRectOf(box->GetDeviceRect(), box->GetViewOrigin());
  if (!plain) {
    const int id = box->GetLayerId();
    if (id >= 16) return;  // loop boxes are locked and never move
    const int s = id < 8 ? id : id - 8;
    LayerRecord& l = st->auxBlocks[bank].layers[s];
    // Just the rectangle changes; source, crop and layer number stay as they were.
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    SendIndexed(T::kLayerCmd[bank], s);
    if (isVisible()) SendToMain(UM_SELECT_LAYER, WPARAM(s), ROUTE_SIDE_ONLY);
    PostToMain(UM_LAYOUT_CHANGED);
    return;
  }
  int o = -1;
  OutputRecord* r = sys.FindAuxOutput(static_cast<std::uint16_t>(box->GetItemId()), o);
  if (!r || o < 0 || o >= T::kOutputs) return;
  // A reference to the kept copy, so it is updated in place and the pointer sent below outlives
  // this call.
  OutputGeometry& g = editCopies_[o];
  r->OUTPUTHS = w.x, r->OUTPUTVS = w.y;
  r->OUTPUTHACT = std::uint16_t(w.width), r->OUTPUTVACT = std::uint16_t(w.height);
  g.x = w.x, g.y = w.y, g.width = r->OUTPUTHACT, g.height = r->OUTPUTVACT;
  g.dispX = r->OUTPUTDISPHS, g.dispY = r->OUTPUTDISPVS, g.dispWidth = r->OUTPUTDISPHACT, g.dispHeight = r->OUTPUTDISPVACT;
  SendToMain(UM_SHOW_OUTPUT_GEOMETRY, reinterpret_cast<WPARAM>(&g), o);
  SendIndexed(T::kOutputCmd[bank], o);
  PostToMain(UM_LAYOUT_CHANGED);
}

// ---- tools --------------------------------------------------------------------------------

void ZEB_AuxSetDlg::OnToolCommand(int id) {
  const int tool = id - IDC_TOOL_FIRST;
  if (tool < 0 || tool >= kToolCount || !canvas_) return;
  // The clearing tools use the edited bank and block without testing them and rely on this check.
  if (!GetSystemContext().GetCurrentState() || EditedBank() < 0) return;
  switch (tool) {
    case 0: ToolClearLayer(); break;
    case 1: ToolClearAll(); break;
    case 2:
    case 3:
    case 22: break;  // no stacking order and no lock on the AUX page
    case 19:
    case 20: {
      // Tool 19 lowers the zoom by 0.5 and tool 20 raises it. At 0.5 a further step down would
      // give 0 and is refused. The next FitZoom replaces the chosen value.
      const double z = zoom_ + (tool == 19 ? -0.5 : 0.5);
      if (z > 0.0) SetZoom(z);
      break;
    }
    default: qCInfo(lcUi) << "AUX tool" << tool << "is not available on this page yet"; break;
  }
}

void ZEB_AuxSetDlg::ToolClearLayer() {
  std::lock_guard<std::recursive_mutex> lock(pageLock_);
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  // Works on the box of the remembered selection; without a box there is nothing to clear.
  CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
  if (!box) return;
  const int id = box->GetLayerId();
  const int s = id < 8 ? id : id - 8;
  // The flag is cleared and sent before the box goes, and the slot was taken from the box's id
  // while it still existed.
  block->layers[s].VSONOFF = 0;
  SendIndexed(T::kLayerCmd[bank], s);
  canvas_->RemoveCell(box);
  layerBoxes_[static_cast<std::size_t>(s)] = nullptr;
  // Slot 0 is the fallback. If another layer is still open, the lowest one is selected below, and
  // in Layer Edit OnCellSelected stores its slot instead.
  selLayer_[bank] = 0;
  for (int p = 0; p < T::kLayers; ++p)
    if (block->layers[p].VSONOFF && layerBoxes_[static_cast<std::size_t>(p)]) {
      canvas_->SelectCell(layerBoxes_[static_cast<std::size_t>(p)]);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(layerBoxes_[static_cast<std::size_t>(p)]));
      break;
    }
  canvas_->update();
  if (isVisible()) UpdateLayerKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}

void ZEB_AuxSetDlg::ToolClearAll() {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  for (int s = 0; s < T::kLayers; ++s) {
    LayerRecord& l = block->layers[s];
    // The keyer flags stay: the AUX layers have no colour keys.
    l.VSONOFF = 0, l.VSKEY = std::uint8_t(s), l.VSZOOMONOFF = 0, l.VSZOOMHS = 0, l.VSZOOMVS = 0;
    // Position stays, while size and crop go back to a full 1920 by 1080 picture, so a layer
    // opened later does not start from an old crop.
    l.VSZOOMHACT = 1920, l.VSZOOMVACT = 1080, l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080;
    l.VSHACT = 1920, l.VSVACT = 1080;
  }
  // One command clears the whole bank, in place of one command per layer.
  SendIndexed(T::kClearCmd[bank], 0);
  // Loop boxes are kept: they belong to the Aux Loop entries and not to the bank's layers.
  for (CCell*& b : layerBoxes_)
    if (b) canvas_->RemoveCell(b), b = nullptr;
  selLayer_[bank] = 0;
  canvas_->update();
  if (isVisible()) UpdateLayerKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}
