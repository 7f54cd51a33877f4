// The layer pages' boxes from the machine state: output and layer boxes of a
// bank, switching outputs, the bank swap, typed geometry and the layout clear.
#include <QWidget>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "ui/role_input.h"
#include "layerpages/layer_page_core.h"

namespace zeb::layerpages {

namespace {
// With window false the four disp values of the edit copy keep what they held. A full rebuild
// copies them, while a change of the screen choice does not.
void CopyRecordToEdit(const OutputRecord& r, OutputGeometry& g, bool window) {
  g.enabled = r.OUTPUTONOFF;
  g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
  if (window)
    g.dispX = r.OUTPUTDISPHS, g.dispY = r.OUTPUTDISPVS, g.dispWidth = r.OUTPUTDISPHACT, g.dispHeight = r.OUTPUTDISPVACT;
}
}  // namespace

// Brings the output boxes of bank B in line with its records: an output that is on gets a new or
// reused box, and one that is off loses it. Both banks have boxes, but there is one set of edit
// copies and one reported selection, so those parts run only when B is the edited bank.
void LayerPageCore::RebuildOutputCells(int B) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || !canvas_ || B < 0 || B > 1) return;
  const int edited = EditedBank();
  // Outside output mode the boxes are locked and drawn as frames only.
  const bool passive = !OutputMode();
  DisplayBlock* blocks = BlocksOf(*st, t_);
  for (int o = 0; o < t_.outputs; ++o) {
    CCell*& box = outputBoxes_[B][o];
    const OutputRecord& r = blocks[B].outputs[o];
    // An output whose board has not answered has no box, whatever its on flag says. The continue
    // also skips the edit copy, which keeps its former values.
    if (!st->boards[o].OPBOARDACKED) {
      if (box) canvas_->RemoveCell(box), box = nullptr;
      continue;
    }
    if (r.OUTPUTONOFF) {
      const QString label = OutputLabel(*st, o, B);
      if (box) box->SetName(label), box->SetItemId(r.OutputId());
      else box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
      if (box) {
        PlaceBox(box, OutputRectOf(r));
        box->SetLocked(passive);
        box->SetFrameOnly(passive);
      }
      // The chosen bank's box is hidden and the other bank's shown: choice 0 hides the box of bank
      // 0 and shows that of bank 1. This touches both banks whichever one is being rebuilt, and
      // any other choice leaves visibility alone.
      const int choice = ProgramChoiceOf(*st, t_);
      if (choice == 0 || choice == 1) {
        if (CCell* p = outputBoxes_[choice][o]) p->SetVisible(false);
        if (CCell* e = outputBoxes_[1 - choice][o]) e->SetVisible(true);
      }
    } else if (box) {
      canvas_->RemoveCell(box);
      box = nullptr;
    }
    // This runs for outputs that are off too, so the copy's enabled flag follows the record in
    // both directions.
    if (B == edited) CopyRecordToEdit(r, editCopies_[o], true);
  }
  if (B != edited) return;
  CCell* first = nullptr;
  // The first box in index order becomes the selection. The AUX page also requires the output to
  // be on. Without a candidate, the selected index of the bank goes back to 0.
  for (int o = 0; o < t_.outputs && !first; ++o)
    if (outputBoxes_[B][o] && (t_.main || blocks[B].outputs[o].OUTPUTONOFF)) first = outputBoxes_[B][o];
  if (first && t_.main) SelectAndReport(first);
  else if (first) SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(first));  // AUX: report only
  else selOutput_[B] = 0;
  if (t_.main) {
    UpdateOutputKeyLamps();
  } else {
    // The output lamps are left alone while the AUX page is not shown, but the loop lamps are
    // updated regardless.
    if (PageShown()) UpdateOutputKeyLamps();
    UpdateLoopKeyLamps();
    FitZoom();
  }
}

// Creates or refreshes the box of slot p and returns null if the canvas gives none. The caller
// must have checked the machine state, the canvas, the bank and the slot, since none are tested
// here. One array of layer boxes serves both banks, so a box takes on the id of whichever bank is
// built last.
CCell* LayerPageCore::MakeLayerBox(int bank, int p, const Rect& view, bool rebuild) {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  LayerRecord& l = BlocksOf(*st, t_)[bank].layers[p];
  CCell*& box = layerBoxes_[static_cast<std::size_t>(p)];
  // Layer numbers are stored from 0 and shown from 1, so VSKEY 4 is labelled as layer 5.
  const QString label = FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
  const int layerId = bank * t_.layerIdStride + p;
  // The source is packed with the board slot in the low byte and the board index above it: slot 2,
  // index 1 gives 2 + 256 = 258. RefreshLayerPreviews unpacks its key the same way.
  const int itemId = l.VSBOARDSLOT | (l.VSBOARDINDEX << 8);
  if (box) {
    // The Main page recolours a reused box by its place; an AUX box keeps its colours.
    if (t_.main) canvas_->AssignCellLayer(box, layerId);
    else box->SetLayerId(layerId);
    box->SetItemId(itemId);
    canvas_->InsertCellInLayerOrder(box);
  } else {
    // box is a reference into layerBoxes_, so this assignment also stores the new box in its slot.
    box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, layerId, itemId, 1);
  }
  if (!box) {
    qCWarning(lcUi) << "layer" << p << "has no box: the canvas refused it";
    return nullptr;
  }
  canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(l.VSBOARDSLOT, l.VSBOARDINDEX, 0), box);
  LoadInputPicture(box, l.VSBOARDSLOT, l.VSBOARDINDEX);
  // The Main rebuild restacks once after all its layers; everything else restacks per box.
  if (!rebuild || !t_.main) canvas_->RestackCellWindows();
  // A new box already has its name, but a reused one may still carry the label of an earlier
  // source.
  box->SetName(label);
  canvas_->SetCellViewOrigin(box, view);
  canvas_->SetCellDeviceRect(LayerRectOf(l), box);
  box->SetVisible(ModeRule(l));
  // The lock tool (Main only): a rebuild follows it either way, a new box only when it is on.
  if (t_.main && (rebuild || LayersLocked())) box->SetLocked(LayersLocked());
  return box;
}

// Walks through the slots of the edited bank, corrects the source of each open layer, builds its
// box and then restores the selection. It writes to the layer records as well as to the canvas, so
// it is more than a redraw.
void LayerPageCore::RebuildLayerCells() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_) return;
  DisplayBlock& block = BlocksOf(*st, t_)[bank];
  for (int p = 0; p < t_.layers; ++p) {
    LayerRecord& l = block.layers[p];
    CCell*& box = layerBoxes_[static_cast<std::size_t>(p)];
    const int layerId = bank * t_.layerIdStride + p;
    if (l.VSONOFF) {
      if (!t_.main) {
        // The AUX rebuild writes the sizes a layer needs into the state.
        OpenLayerDefaults(l);
      }
      int input = -1;
      // A source that is found keeps its area only if it is a 4K or DisplayPort input; for other
      // types the area is set to 0. When the lookup fails, input may still name a replacement, and
      // if it stays at -1 the record is left untouched.
      if (sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, input)) {
        const std::uint8_t type = st->inputs[input].IPBOARDTYPE;
        if (type != kInputType4K && type != kInputTypeDisplayPort) l.VSAREA = 0;
      } else if (input >= 0 && input < MachineState::kInputs) {
        // The source has gone: the layer shows the first present input, whole.
        l.VSBOARDSLOT = st->inputs[input].IPBOARDSLOT, l.VSBOARDINDEX = st->inputs[input].IPBOARDINDEX;
        l.VSAREA = 0;
      }
      // Without a box there is nothing to crop, so the slot is passed over and the rebuild goes on
      // with the next one.
      if (!MakeLayerBox(bank, p, GetCanvasDeviceRect(), true)) continue;
      UpdateLayerCrop(p);
    } else if (box) {
      // The box of a closed layer is hidden and kept, so reopening the layer can reuse it. On Main
      // it also takes the id of the edited bank, which keeps the layer order consistent after a
      // bank change.
      if (t_.main) canvas_->AssignCellLayer(box, layerId), canvas_->InsertCellInLayerOrder(box);
      box->SetVisible(false);
    }
  }
  CCell* pick = nullptr;
  const int s = selLayer_[bank];
  if (t_.main) {
    canvas_->RestackCellWindows();
    // A closed selection falls back to the first open layer with a box.
    if (!block.layers[s].VSONOFF) {
      for (int p = 0; p < t_.layers && !pick; ++p)
        if (block.layers[p].VSONOFF) pick = layerBoxes_[static_cast<std::size_t>(p)];
    } else {
      pick = layerBoxes_[static_cast<std::size_t>(s)];
    }
  } else {
    pick = layerBoxes_[static_cast<std::size_t>(s)];  // the selected slot only, open or not
  }
  // With no box to pick, nothing is reported and the stored selection stays as it is.
  if (pick) SelectAndReport(pick);
  if (t_.main) {
    UpdateLayerKeyLamps();
  } else {
    if (PageShown()) UpdateLayerKeyLamps();
    RefreshCanvas();
  }
}

void LayerPageCore::ReloadLayerCells() {
  if (!canvas_) return;
  if (t_.main) {
    // Dropping the boxes first forces the rebuild to create every box anew, where it would
    // otherwise reuse them.
    DropLayerBoxes();
    RebuildLayerCells();
    return;
  }
  for (CCell*& b : layerBoxes_)
    if (b) canvas_->RemoveCell(b), b = nullptr;
  for (CCell*& b : loopBoxes_)
    if (b) canvas_->RemoveCell(b), b = nullptr;
  // The selected loop box has just been removed, so the pointer must not outlive it.
  selLoop_ = nullptr;
  RebuildLayerCells();
  RebuildLoopCells();
  RefreshCanvas();
}

// Writes the switch into the record and the edit copy, adjusts the box and the selection, then
// sends the output command. The record changes first because the label, the box and the lamps are
// derived from the state.
void LayerPageCore::SetOutputEnabled(int o, int on, int /*send*/) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0 || !canvas_ || o < 0 || o >= t_.outputs) return;
  // The request is dropped without touching the record. Refreshing the lamps makes the key show
  // the unchanged state again.
  if (!st->boards[o].OPBOARDACKED) {
    if (t_.main || PageShown()) UpdateOutputKeyLamps();
    return;
  }
  DisplayBlock& block = BlocksOf(*st, t_)[E];
  OutputRecord& r = block.outputs[o];
  r.OUTPUTONOFF = static_cast<std::uint8_t>(on);
  editCopies_[o].enabled = static_cast<std::uint8_t>(on);
  CCell*& box = outputBoxes_[E][o];
  // The Main page reports the new selection with a send, the AUX page with a post.
  auto report = [this](CCell* b) {
    canvas_->SelectCell(b);
    if (t_.main) SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
    else PostMessage(self_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
  };
  if (on) {
    const QString label = OutputLabel(*st, o, E);
    // This must be taken before the assignment below, which would make a new box look like an old
    // one.
    const bool made = !box;
    if (box) box->SetName(label), box->SetItemId(r.OutputId());
    else box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
    if (box) {
      // The Main page makes only a new box passive; the AUX page every box.
      if (made || !t_.main) box->SetLocked(!OutputMode()), box->SetFrameOnly(!OutputMode());
      box->SetVisible(true);
      PlaceBox(box, OutputRectOf(r));
    }
    // Position and size are refreshed, while the disp values of the copy stay as they were.
    OutputGeometry& g = editCopies_[o];
    g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
    if (box) report(box);
  } else {
    // Switching off hides the box and keeps it, so switching on again reuses it.
    // RebuildOutputCells, in contrast, removes the boxes of outputs that are off.
    if (box) box->SetVisible(false);
    if (!t_.main)
      if (CCell* pb = outputBoxes_[1 - E][o]) pb->SetVisible(false);
    // The two results can differ: an output that is on but has no box sets anyOn without giving a
    // pick. The selection then stays, and the clear-all tool is not started.
    bool anyOn = false;
    CCell* pick = nullptr;
    for (int i = 0; i < t_.outputs; ++i) {
      if (!block.outputs[i].OUTPUTONOFF) continue;
      anyOn = true;
      if (!pick) pick = outputBoxes_[E][i];
    }
    if (pick) report(pick);
    // With the last output gone, this starts the clear-all tool, the command that layer_keys.cpp
    // calls kToolClearAll.
    if (!anyOn) SendMessage(target_, WM_COMMAND, IDC_TOOL_FIRST + 1);
  }
  if (t_.main) {
    SendIndexed(t_.outputCmd[E], o);
    UpdateOutputKeyLamps();
    canvas_->update();
  } else {
    canvas_->update();
    SendIndexed(t_.outputCmd[E], o);
    if (PageShown()) UpdateOutputKeyLamps();
    UpdateLoopKeyLamps();
  }
  RedrawOutputCardLater();
  LayoutChanged();
  if (!t_.main) FitZoom();
}

void LayerPageCore::OnOutputSwitch(int o, int on) {
  zeb::AssertUiThread();
  // Only the low byte counts as the switch, so 1 means on and 256 means off.
  SetOutputEnabled(o, on & 0xFF, 1);
}

void LayerPageCore::SelectOutputCell(int o) {
  const int E = EditedBank();
  if (E < 0 || o < 0 || o >= t_.outputs || !outputBoxes_[E][o]) return;
  SelectAndReport(outputBoxes_[E][o]);
}

void LayerPageCore::DropLayerBoxes() {
  // The AUX page keeps its boxes here; ReloadLayerCells removes them one by one instead.
  if (!canvas_ || !t_.main) return;
  canvas_->RemoveLayerCells();
  // The canvas has removed the cells, so the slots must be emptied before a rebuild could take
  // them for reusable boxes.
  layerBoxes_.fill(nullptr);
}

// Switches off the layers and outputs of both banks in the state and removes their boxes. It sends
// no layer or output command itself and posts no layout notice, so a caller that needs those has
// to see to them.
void LayerPageCore::ClearLayout() {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0 || !canvas_) return;
  // The banks are 0 and 1, so this gives the other one: with bank 1 edited, P is 0.
  const int P = 1 - E;
  DisplayBlock* blocks = BlocksOf(*st, t_);
  auto clearOutputs = [&](int bank) {
    for (int o = 0; o < t_.outputs; ++o) {
      blocks[bank].outputs[o].OUTPUTONOFF = 0;
      // The edit copies are shared by both banks. Clearing them in either pass is correct because
      // all outputs end up off.
      editCopies_[o].enabled = 0;
      if (CCell*& b = outputBoxes_[bank][o]) canvas_->RemoveCell(b), b = nullptr;
    }
  };
  if (t_.main) {
    for (LayerRecord& l : blocks[P].layers) l.VSONOFF = 0;
    clearOutputs(P);
    UpdateOutputKeyLamps();
    for (LayerRecord& l : blocks[E].layers) l.VSONOFF = 0;
    canvas_->RemoveLayerCells();
    layerBoxes_.fill(nullptr);
    clearOutputs(E);
    UpdateLayerKeyLamps();
    UpdateOutputKeyLamps();
  } else {
    // The AUX page also forgets the selections of both banks and returns the closed layers to 1920
    // x 1080.
    selLayer_[0] = selLayer_[1] = selOutput_[0] = selOutput_[1] = 0;
    for (int bank : {P, E}) {
      for (int s = 0; s < t_.layers; ++s) {
        LayerRecord& l = blocks[bank].layers[s];
        l.VSONOFF = 0, l.VSHACT = 1920, l.VSVACT = 1080;
        // There is one set of layer boxes for both banks, so they are removed only in the pass
        // over the edited bank, which comes second.
        if (CCell*& b = layerBoxes_[static_cast<std::size_t>(s)]; b && bank == E) canvas_->RemoveCell(b), b = nullptr;
      }
      clearOutputs(bank);
    }
    if (PageShown()) UpdateLayerKeyLamps(), UpdateOutputKeyLamps();
    UpdateLoopKeyLamps();
  }
  canvas_->update();
}

// Moves the canvas to the bank that is now edited: the layer boxes are rebuilt from its records,
// its output boxes replace those of the other bank, and the edit copies are refilled.
void LayerPageCore::OnScreenChoiceChanged() {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int E = EditedBank();
  if (!st || E < 0 || !canvas_) return;
  const int P = 1 - E;
  if (t_.main) {
    // Main hides the layer cells before the rebuild, and the loop after it shows those that
    // ModeRule allows. The AUX page goes to its layer mode first, unless it is already there.
    canvas_->SetLayerCellsHidden(true);
  } else if (editMode_ != 1) {
    SendMessage(target_, WM_COMMAND, IDC_AUX_MODE_LAYER);
  }
  RebuildLayerCells();
  const DisplayBlock& block = BlocksOf(*st, t_)[E];
  for (int p = 0; p < t_.layers; ++p)
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(p)]) box->SetVisible(ModeRule(block.layers[p]));
  if (!t_.main) canvas_->update();
  for (int o = 0; o < t_.outputs; ++o) {
    // Each bank has its own output boxes, so both sets could show at once unless the other bank's
    // are hidden.
    if (CCell* b = outputBoxes_[P][o]) b->SetVisible(false);
    const OutputRecord& r = block.outputs[o];
    if (CCell* b = outputBoxes_[E][o]) b->SetVisible(r.OUTPUTONOFF != 0);
    CopyRecordToEdit(r, editCopies_[o], false);
    // In output mode on Main, the selected output of this bank is reported again, so that the page
    // follows the bank change.
    if (t_.main && OutputMode() && outputBoxes_[E][o] && o == selOutput_[E]) SelectAndReport(outputBoxes_[E][o]);
  }
  if (t_.main) {
    UpdateLayerKeyLamps();
    UpdateOutputKeyLamps();
    LayoutChanged();
  } else {
    if (PageShown()) UpdateLayerKeyLamps(), UpdateOutputKeyLamps();
    UpdateLoopKeyLamps();
  }
}

void LayerPageCore::OnLayerGeometryEdited(int p) {
  DisplayBlock* block = EditedBlock();
  const int bank = EditedBank();
  if (!block || !canvas_ || p < 0 || p >= t_.layers) return;
  CCell* box = SelectedLayerBox();
  if (!box) return;
  // The record already holds the edited values; this step only makes the box follow them.
  canvas_->SetCellDeviceRect(LayerRectOf(block->layers[p]), box);
  // If the limit check returns true, neither the layer command nor the layout notice goes out from
  // here.
  if (t_.main && EnforceScreenLayerLimit(p, false)) return;  // no per-screen limit on the AUX page
  SendIndexed(t_.layerCmd[bank], p);
  LayoutChanged();
}

// The typed geometry arrives as raw bytes and passes through the edit copy into the record, then
// to the box and the command. OutputGeometry must not be larger than the 24 bytes, because sizeof
// g bytes are copied.
void LayerPageCore::OnOutputGeometryEdited(const unsigned char (&bytes)[24]) {
  DisplayBlock* block = EditedBlock();
  const int bank = EditedBank();
  if (!block || !canvas_) return;
  CCell* box = outputBoxes_[bank][selOutput_[bank]];
  if (!box) return;
  int o = -1;
  // The index used for the edit copy and the command comes from the box's item id and not from the
  // selection index.
  OutputRecord* r = FindOutputOf(t_, static_cast<std::uint16_t>(box->GetItemId()), o);
  if (!r) return;
  OutputGeometry g;
  std::memcpy(&g, bytes, sizeof g);
  OutputGeometry& e = editCopies_[o];
  // The enabled flag in the bytes is not taken over, so typing a geometry cannot switch an output
  // on or off.
  e.x = g.x, e.y = g.y, e.width = g.width, e.height = g.height;
  e.dispX = g.dispX, e.dispY = g.dispY, e.dispWidth = g.dispWidth, e.dispHeight = g.dispHeight;
  r->OUTPUTHS = e.x, r->OUTPUTVS = e.y, r->OUTPUTHACT = e.width, r->OUTPUTVACT = e.height;
  r->OUTPUTDISPHS = e.dispX, r->OUTPUTDISPVS = e.dispY, r->OUTPUTDISPHACT = e.dispWidth, r->OUTPUTDISPVACT = e.dispHeight;
  // The rectangle takes edges and not sizes: x 100 with width 1920 gives a right edge of 2020.
  canvas_->SetCellDeviceRect({e.x, e.y, e.x + e.width, e.y + e.height}, box);
  SendIndexed(t_.outputCmd[bank], o);
  LayoutChanged();
}

void LayerPageCore::RefreshLayerLabels(int i) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const DisplayBlock* block = EditedBlock();
  if (!st || !block || !canvas_ || i < 0 || i >= MachineState::kInputs) return;
  const InputRecord& in = st->inputs[i];
  auto relabelLayers = [&] {
    for (int p = 0; p < t_.layers; ++p) {
      const LayerRecord& l = block->layers[p];
      CCell* box = layerBoxes_[static_cast<std::size_t>(p)];
      // Several layers can show the same input, so the loop does not stop at the first match.
      if (box && l.VSBOARDSLOT == in.IPBOARDSLOT && l.VSBOARDINDEX == in.IPBOARDINDEX)
        box->SetName(FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA));
    }
  };
  if (t_.main) {
    relabelLayers();
  } else if (editMode_ == 1) {
    relabelLayers();
  } else if (editMode_ == 2) {
    // The AUX page relabels only what its mode works on: layers in mode 1, the three loop entries
    // in mode 2. The loop flag takes the place of the layer area in the label.
    for (int k = 0; k < 3; ++k) {
      CCell* box = loopBoxes_[static_cast<std::size_t>(k)];
      const std::uint8_t slot = st->auxLoop.auxLoopSlot[k], index = st->auxLoop.auxLoopIndex[k];
      if (box && slot == in.IPBOARDSLOT && index == in.IPBOARDINDEX)
        box->SetName(FormatLayerLabel(k + 1, slot, index, st->auxLoop.auxLoopFlag[k]));
    }
  }
  canvas_->update();
}

}  // namespace zeb::layerpages

namespace zeb::layerpages {

void LayerPageCore::LoadInputPicture(CCell* box, std::uint8_t slot, std::uint8_t index) {
  int n = -1;
  // If the input is not found, the box keeps the picture it has.
  if (box && GetSystemContext().FindInputIndex(slot, index, n)) box->LoadBackgroundBmp(GetInputImagePath(n, QString()));
}

void LayerPageCore::SetLivePreview(bool) {
  CSystemContext& sys = GetSystemContext();
  if (!canvas_) return;
  // The flag comes from the system object; the Main page hands the channels over first.
  if (t_.main) {
    canvas_->SetPreviewChannels(sys.GetPreviewChannels());
    canvas_->EnableLivePreview(sys.previewOn != 0);
  } else {
    canvas_->EnableLivePreview(sys.previewOn != 0);
    canvas_->SetPreviewChannels(sys.GetPreviewChannels());
  }
  // The rebuild passes each open layer through MakeLayerBox again, which looks up its preview
  // channel afresh, so it has to follow the channel update.
  RebuildLayerCells();
  if (!t_.main) {
    RebuildLoopCells();
    RefreshCanvas();
  }
}

void LayerPageCore::RefreshLayerPreviews(int key) {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const DisplayBlock* block = EditedBlock();
  if (!st || !block || !canvas_) return;
  // The key has the form of a box's item id: 258 splits into slot 2 and index 1.
  const std::uint8_t slot = std::uint8_t(key & 0xFF), index = std::uint8_t((key >> 8) & 0xFF);
  const int channel = sys.FindPreviewChannel(slot, index, 0);
  for (int p = 0; p < t_.layers; ++p) {
    const LayerRecord& l = block->layers[p];
    CCell* box = layerBoxes_[static_cast<std::size_t>(p)];
    // The comparison uses the record and not the box's own id, and closed layers that still have a
    // box are refreshed too.
    if (!box || (l.VSBOARDSLOT | (l.VSBOARDINDEX << 8)) != key) continue;
    canvas_->SetCellPreviewChannel(key, channel, box);
    LoadInputPicture(box, slot, index);
    box->SetVisible(ModeRule(l));
    UpdateLayerCrop(p);
    if (t_.main) canvas_->update();
  }
  if (t_.main) return;
  for (int k = 0; k < 3; ++k) {
    CCell* box = loopBoxes_[static_cast<std::size_t>(k)];
    if (!box || (st->auxLoop.auxLoopSlot[k] | (st->auxLoop.auxLoopIndex[k] << 8)) != key) continue;
    canvas_->SetCellPreviewChannel(key, channel, box);
    LoadInputPicture(box, slot, index);
    // Loop boxes stay hidden outside mode 2; in mode 2 their visibility is left as it is.
    if (editMode_ != 2) box->SetVisible(false);
    // Flag 0 means the whole input, so only a nonzero part needs a crop.
    if (const int part = st->auxLoop.auxLoopFlag[k]) ShowInputCrop(RoleHost(), box->GetItemId(), part);
  }
}

void LayerPageCore::ReloadLayerPictures(int i) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const DisplayBlock* block = EditedBlock();
  if (!st || !block || i < 0 || i >= MachineState::kInputs) return;
  const InputRecord& in = st->inputs[i];
  // The path depends only on the input, so it is built once and used for every matching box.
  const QString path = GetInputImagePath(unsigned(i), QString());
  for (int p = 0; p < t_.layers; ++p) {
    const LayerRecord& l = block->layers[p];
    CCell* box = layerBoxes_[static_cast<std::size_t>(p)];
    if (box && l.VSBOARDSLOT == in.IPBOARDSLOT && l.VSBOARDINDEX == in.IPBOARDINDEX) box->LoadBackgroundBmp(path);
  }
  if (t_.main) return;
  for (int k = 0; k < 3; ++k) {
    CCell* box = loopBoxes_[static_cast<std::size_t>(k)];
    if (box && st->auxLoop.auxLoopSlot[k] == in.IPBOARDSLOT && st->auxLoop.auxLoopIndex[k] == in.IPBOARDINDEX)
      box->LoadBackgroundBmp(path);
  }
}

void LayerPageCore::ReloadLayerPictures() {
  // Each pass reloads just the boxes whose source is that input, so a box whose source matches no
  // input keeps its picture.
  for (int i = 0; i < MachineState::kInputs; ++i) ReloadLayerPictures(i);
}

}  // namespace zeb::layerpages
