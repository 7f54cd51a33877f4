// Putting inputs on layers, on both layer pages: a tile dropped on the page, a
// tile clicked for the selected layer (or Aux Loop entry), and the input keys
// of the control keyboard for the selected layer or every open layer. Written
// once over the page type and its traits.
#include <QCursor>
#include <algorithm>

#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/state/input_labels.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_access.h"
#include "ui/shell_messages.h"
#include "ui/message_dlg.h"
#include "ui/role_input.h"
#include "ui/role_preset_slots.h"

using namespace zeb;
using namespace zeb::layerpages;

namespace {

// Slot in the low byte, index in the byte above: slot 3 with index 1 gives 259. Boxes carry this
// value as their item id, and the inputs panel is addressed with it.
int SourceIdOf(std::uint8_t slot, std::uint8_t index) { return slot | (index << 8); }

// The input at position j of the current machine, or null (255 and other positions out of range).
const InputRecord* InputAt(const MachineState* st, int j) {
  if (!st || j < 0 || j >= MachineState::kInputs) return nullptr;
  return &st->inputs[j];
}

// Source fields and label of a layer (the input's slot and index, its part).
QString SetLayerSource(LayerRecord& l, const InputRecord& in, std::uint8_t part) {
  // VSONOFF, position and sizes stay as they are, so callers that open or move a layer set those
  // themselves. The label counts from 1, hence VSKEY + 1.
  l.VSAREA = part, l.VSBOARDINDEX = in.IPBOARDINDEX, l.VSBOARDSLOT = in.IPBOARDSLOT;
  return FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
}

// The box's live channel and the input's picture, then its label.
void ShowSource(CPictureCtrl* canvas, CCell* box, int j, const InputRecord& in, const QString& label) {
  // The live channel is looked up by slot and index, but the still picture by the input's position
  // j, so j and `in` must belong to the same input.
  CSystemContext& sys = GetSystemContext();
  canvas->SetCellPreviewChannel(SourceIdOf(in.IPBOARDSLOT, in.IPBOARDINDEX),
                                sys.FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0), box);
  box->LoadBackgroundBmp(GetInputImagePath(static_cast<unsigned>(j), sys.GetCurrentMacText()));
  box->SetName(label);
}

// The slot's box takes the layer's id and source id; a slot without a box gets one.
template <class P>
CCell* BoxForSlot(P& page, int bank, int s, const LayerRecord& l, const QString& label) {
  using T = typename TraitsOf<P>::type;
  CPictureCtrl* canvas = PageAccess::Canvas(page);
  // A reference to the page's own pointer, so a box made below is stored in the page at once.
  CCell*& box = PageAccess::Box(page, s);
  // Layer ids run on through the banks: slot 2 of bank 1 is kLayers + 2. PutIntoSelected turns
  // such an id back into a slot.
  const int layerId = bank * T::kLayers + s;
  const int id = SourceIdOf(l.VSBOARDSLOT, l.VSBOARDINDEX);
  if (box) {
    canvas->AssignCellLayer(box, layerId);
    box->SetItemId(id);
    canvas->InsertCellInLayerOrder(box);
  } else {
    // The new box takes its size and position from the record, so callers fill these in first. A
    // null result is logged and returned, and callers must test for it.
    box = canvas->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, layerId, id, 1);
    if (!box) qCWarning(lcUi) << "layer" << s << "has no box: the canvas made none";
  }
  return box;
}

// The layer of slot s (with box `box`) shows input j; the layer is sent and its crop set.
template <class P>
void ShowAndSend(P& page, int bank, int s, CCell* box, int j, const InputRecord& in, const QString& label) {
  using T = typename TraitsOf<P>::type;
  // Without a box the picture step is skipped, but the layer command still goes out, since the
  // record has changed. The bank indexes the command table and must not be negative.
  if (box) ShowSource(PageAccess::Canvas(page), box, j, in, label);
  SendIndexed(T::kLayerCmd[bank], s);
  page.UpdateLayerCrop(s);
}

template <class P>
void Repaint(P& page) {
  if constexpr (TraitsOf<P>::type::kMain) PageAccess::Canvas(page)->update();
  else page.update();
}

template <class P>
void KeyLampsAfterDrop(P& page) {
  // The AUX page refreshes its key lamps only while it is visible; the Main page does so in any
  // case.
  if (TraitsOf<P>::type::kMain || page.isVisible()) page.UpdateLayerKeyLamps();
}

// ---- dropping at a point ----------------------------------------------------------------

template <class P>
bool DropOnLayer(P& page, Point w, MachineState* st, int j, int part) {
  using T = typename TraitsOf<P>::type;
  // Returns false when no open layer lies under the point, and DragOver then opens a new layer
  // there. A null state or an input out of range also gives false.
  const InputRecord* in = InputAt(st, j);
  const int bank = EditedBankOf<T>();
  if (!in || bank < 0) return false;
  DisplayBlock& block = BlocksOf<T>(*st)[bank];
  // The search runs down from the highest slot, so where open layers overlap the one with the
  // highest slot takes the input.
  int s = T::kLayers - 1;
  for (; s >= 0; --s) {
    const LayerRecord& l = block.layers[s];
    // The right and bottom edges are outside: a layer at 0 with width 1920 holds x 1919 but not
    // 1920.
    if (l.VSONOFF && l.VSHS <= w.x && w.x < l.VSHS + l.VSHACT && l.VSVS <= w.y && w.y < l.VSVS + l.VSVACT) break;
  }
  if (s < 0) return false;
  LayerRecord& l = block.layers[s];
  const bool hadBox = PageAccess::Box(page, s) != nullptr;
  // An open slot without a box moves to the drop point, and this has to happen before BoxForSlot
  // builds the box from the record. A layer that has a box keeps its place and changes its source
  // only.
  if (!hadBox) l.VSHS = w.x, l.VSVS = w.y;
  const QString label = SetLayerSource(l, *in, static_cast<std::uint8_t>(part));
  CCell* box = BoxForSlot(page, bank, s, l, label);
  if (box && !hadBox) {
    // A box made just now gets its view origin and then its wall rectangle, in the same order as
    // in OpenAt.
    PageAccess::Canvas(page)->SetCellViewOrigin(box, page.GetCanvasDeviceRect());
    PageAccess::Canvas(page)->SetCellDeviceRect(LayerRectOf(l), box);
  }
  PageAccess::Canvas(page)->RestackCellWindows();
  ShowAndSend(page, bank, s, box, j, *in, label);
  KeyLampsAfterDrop(page);
  PostLayoutChanged(&page);
  Repaint(page);
  return true;
}

// No open layer under the point: the first closed slot opens there with the input.
template <class P>
void OpenAt(P& page, Point w, int j, int part) {
  using T = typename TraitsOf<P>::type;
  // A slot that is opened again keeps the sizes left in its record, because the defaults replace
  // zeros only. Record, box and picture are completed before the page sends the layer command.
  MachineState* st = GetSystemContext().GetCurrentState();
  const InputRecord* in = InputAt(st, j);
  const int bank = EditedBankOf<T>();
  if (!in || bank < 0) return;
  DisplayBlock& block = BlocksOf<T>(*st)[bank];
  int s = 0;
  while (s < T::kLayers && block.layers[s].VSONOFF) ++s;
  if (s < T::kLayers) {
    LayerRecord& l = block.layers[s];
    if (l.VSHACT == 0) l.VSHACT = 256;
    if (l.VSVACT == 0) l.VSVACT = 256;
    if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
    if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;
    const QString label = SetLayerSource(l, *in, static_cast<std::uint8_t>(part));
    l.VSONOFF = 1;
    // A release in the canvas margin lies left of or above the wall: the layer starts at 0,
    // as the box shows it (the layer command's fields carry no negative position).
    l.VSHS = std::max(w.x, 0), l.VSVS = std::max(w.y, 0);
    CPictureCtrl* canvas = PageAccess::Canvas(page);
    CCell* box = BoxForSlot(page, bank, s, l, label);
    if (box) {
      ShowSource(canvas, box, j, *in, label);
      canvas->RestackCellWindows();
      canvas->SetCellViewOrigin(box, page.GetCanvasDeviceRect());
      canvas->SetCellDeviceRect(LayerRectOf(l), box);
      // The box stays hidden while the page is not shown or not in layer mode, although the layer
      // itself is open.
      box->SetVisible(page.isVisible() && PageAccess::LayerMode(page));
    }
    if constexpr (T::kMain) {
      if (box) box->SetLocked(PageAccess::LockChecked(page));
      // Runs with the layer already open and placed in the record. When it returns true the drop
      // ends here, before the layer command, the selection and the layout message.
      if (page.EnforceScreenLayerLimit(s, true)) return;
      SendIndexed(T::kLayerCmd[bank], s);
      if (box) {
        // The canvas selects the box first, then the page is told with the box as the argument, so
        // its handler runs with the selection in place.
        canvas->SelectCell(box);
        SendMessage(&page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
      }
      page.UpdateLayerCrop(s);
      page.UpdateLayerKeyLamps();
      PostLayoutChanged(&page);
    } else {
      SendIndexed(T::kLayerCmd[bank], s);
      PostLayoutChanged(&page);
      if (box) {
        canvas->SelectCell(box);
        SendMessage(&page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
      }
      if (page.isVisible()) page.UpdateLayerKeyLamps();
      page.UpdateLayerCrop(s);
    }
  } else {
    qCInfo(lcUi) << "input" << j << "not put on a layer: every layer is open";
  }
  // An opened layer can extend the content, so the AUX page fits its zoom again; this also happens
  // when no slot was free.
  if constexpr (!T::kMain) page.FitZoom();
}

// Serves both the moving drag and the release. With j below 0 only the cursor changes; with an
// input the point is converted to wall pixels and the input goes to the layer under it, or else to
// a new one.
template <class P>
void DragOver(P& page, int j, int part, Point screen) {
  using T = typename TraitsOf<P>::type;
  if (!page.isVisible()) return;
  const QPoint at(screen.x, screen.y);
  const bool inside = QRect(page.mapToGlobal(QPoint(0, 0)), page.size()).contains(at);
  // The Main page accepts a drop anywhere inside it, the AUX page only in layer mode.
  const bool takes = inside && (T::kMain || PageAccess::LayerMode(page));
  if (j < 0) {
    page.setCursor(takes ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    return;
  }
  if (!takes) return;
  if constexpr (T::kMain) {
    // The lock is tested at the release, not during the move, so the message appears once per
    // drop.
    if (PageAccess::LockChecked(page)) {
      qCInfo(lcUi) << "input drop refused: the layers are locked";
      ShowMessage(g_uiTexts[172], nullptr, MB_OKCANCEL_FLAG | MB_ICON_FLAGS);
      return;
    }
  }
  page.setCursor(Qt::ArrowCursor);
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || EditedBankOf<T>() < 0) return;
  QPoint c = page.mapFromGlobal(at);
  // On the AUX page the canvas is placed within the page, so its top left corner is taken off to
  // get canvas coordinates.
  if constexpr (!T::kMain) c -= PageAccess::Canvas(page)->geometry().topLeft();
  const Rect R = page.GetCanvasDeviceRect();
  const double z = page.Zoom();
  // R is in wall pixels; dividing by the zoom gives the margin in screen pixels. With R.left 28
  // and zoom 4 the margin is 7, so a cursor at x 107 gives wall x 400. A cursor at x 2, inside the
  // margin, gives -20, which OpenAt raises to 0.
  const int mx = static_cast<int>(R.left / z), my = static_cast<int>(R.top / z);
  const Point w{static_cast<int>((c.x() - mx) * z), static_cast<int>((c.y() - my) * z)};
  if (!page.DropInputOnLayer(w, st, j, part)) OpenAt(page, w, j, part);
}

// ---- the selected layer or loop entry ------------------------------------------------------

// The bank's selected layer takes input j with the given part; returns its slot or -1.
template <class P>
int PutIntoSelected(P& page, int bank, int j, std::uint8_t part) {
  using T = typename TraitsOf<P>::type;
  // Returns -1 before anything is changed when the input is out of range, no box is selected or
  // the box's id gives no valid slot. The caller has to pass a bank of 0 or more.
  MachineState* st = GetSystemContext().GetCurrentState();
  const InputRecord* in = InputAt(st, j);
  CCell* box = PageAccess::SelectedLayerBox(page, bank);
  if (!in || !box) return -1;
  const int s = SlotOfLayerId<T>(box->GetLayerId());
  if (s < 0 || s >= T::kLayers) return -1;
  LayerRecord& l = BlocksOf<T>(*st)[bank].layers[s];
  const QString label = SetLayerSource(l, *in, part);
  ShowAndSend(page, bank, s, box, j, *in, label);
  return s;
}

// The part an input's tile shows for a layer part: a DP input's parts from 2 are reported one lower.
int ReportedPart(const InputRecord& in, int part, bool split) {
  // Without `split`, or for another input type, the part passes through. With it, DP part 1 stays
  // 1 and part 2 becomes 1 as well.
  return split && in.IPBOARDTYPE == kInputTypeDisplayPort && part >= 2 ? part - 1 : part;
}

// Stores the source in the state before the loop command is sent, and asks the inputs panel for
// the crop, since a loop entry has no zoom window to compute one from.
void PutIntoLoop(ZEB_AuxSetDlg& page, int j, std::uint8_t part, bool split) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const InputRecord* in = InputAt(st, j);
  CCell* box = PageAccess::SelectedLoop(page);
  if (!in || !box) return;
  // The loop entries' boxes have layer ids 16 to 18, which gives entries 0 to 2; a box with
  // another id is ignored.
  const int k = box->GetLayerId() - 16;
  if (k < 0 || k > 2) return;
  st->auxLoop.auxLoopFlag[k] = part;
  st->auxLoop.auxLoopSlot[k] = in->IPBOARDSLOT;
  st->auxLoop.auxLoopIndex[k] = in->IPBOARDINDEX;
  ShowSource(PageAccess::Canvas(page), box, j, *in, FormatLayerLabel(k + 1, in->IPBOARDSLOT, in->IPBOARDINDEX, part));
  const int id = SourceIdOf(in->IPBOARDSLOT, in->IPBOARDINDEX);
  ShowInputCrop(PageAccess::RoleHost(page), id, part);
  // The crop request above uses the stored part, while the tile is chosen by the reported one,
  // which can be one lower for a DP input.
  ChooseInputTile(PageAccess::RoleHost(page), id, ReportedPart(*in, part, split));
  SendIndexed(CMD_AUX_LOOP, 0);
  PageAccess::Canvas(page)->update();
}

// Tells AuxPutInput how to update the panel: Whole goes through the selection message, while Quad
// and Split choose the tile directly. Split alone turns on the part shift in ReportedPart.
enum class AuxPut { Whole, Quad, Split };

// The edit mode chooses the target: the selected layer, the selected loop entry, or nothing. The
// input is checked here once, so st->inputs[j] can be read below without another test.
void AuxPutInput(ZEB_AuxSetDlg& page, int j, int part, AuxPut how) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBankOf<AuxTraits>();
  if (!InputAt(st, j) || bank < 0) return;
  const auto p = static_cast<std::uint8_t>(part);
  switch (page.GetEditMode()) {
    case ZEB_AuxSetDlg::kLayerEdit: {
      const int s = PutIntoSelected(page, bank, j, p);
      if (s < 0) return;
      if (how == AuxPut::Whole) {
        // The selection message is sent again for the same box, although the selection has not
        // changed, because its source has.
        SendMessage(&page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page.LayerBox(s)));
      } else {
        if (page.isVisible()) PageAccess::ShowLayerOnPanel(page, s, false);
        const InputRecord& in = st->inputs[j];
        ChooseInputTile(PageAccess::RoleHost(page), SourceIdOf(in.IPBOARDSLOT, in.IPBOARDINDEX),
                        ReportedPart(in, part, how == AuxPut::Split));
      }
      PostLayoutChanged(&page);
      PageAccess::Canvas(page)->update();
      break;
    }
    case ZEB_AuxSetDlg::kAuxLoop: PutIntoLoop(page, j, p, how == AuxPut::Split); break;
    default: break;  // Output Edit takes no input
  }
}

// A part of an input goes to the edited bank, unlike a whole one. When the chosen bank has no
// usable selected layer, the canvas is repainted and nothing is sent.
void MainPutInput(ZEB_MainDlg& page, int j, int part, bool whole) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!InputAt(st, j)) return;
  // A whole input goes to the bank opposite the display choice (bank 0 for a choice other than 0 and 1).
  const int bank = whole ? (st->mainProgramBlock == 0 ? 1 : 0) : EditedBankOf<MainTraits>();
  if (bank < 0) return;
  const int s = PutIntoSelected(page, bank, j, static_cast<std::uint8_t>(part));
  if (s >= 0) {
    const InputRecord& in = st->inputs[j];
    PageAccess::ShowLayerOnPanel(page, s, true);
    ChooseInputTile(PageAccess::RoleHost(page), SourceIdOf(in.IPBOARDSLOT, in.IPBOARDINDEX), part);
    PostLayoutChanged(&page);
  }
  PageAccess::Canvas(page)->update();
}

// ---- input keys ---------------------------------------------------------------------------

template <class P>
void SendSourcesChanged() {
  using T = typename TraitsOf<P>::type;
  const int main = GetSystemContext().GetMainPreviewBlock(), aux = GetSystemContext().GetAuxPreviewBlock();
  // Byte 0 holds this page's preview block and byte 1 the AUX one, so on the AUX page both are
  // equal. The bytes after the two traits values are 0.
  std::uint8_t data[32] = {static_cast<std::uint8_t>(T::kMain ? main : aux), static_cast<std::uint8_t>(aux),
                           T::kSourcesChanged[0], T::kSourcesChanged[1]};
  GetSystemContext().SendCommand(CMD_SOURCES_CHANGED, data);
}

// On the AUX page the edit mode decides: loop mode fills the three loop entries, layer mode fills
// the open layers, and another mode leads to a repaint alone. The Main page goes straight to its
// layers.
template <class P>
void PutIntoOpenLayers(P& page, int j, int part) {
  using T = typename TraitsOf<P>::type;
  MachineState* st = GetSystemContext().GetCurrentState();
  const InputRecord* in = InputAt(st, j);
  const int bank = EditedBankOf<T>();
  if (!in || bank < 0) return;
  const auto p = static_cast<std::uint8_t>(part);
  if constexpr (!T::kMain) {
    if (page.GetEditMode() == ZEB_AuxSetDlg::kAuxLoop) {
      for (int k = 0; k < 3; ++k) {
        CCell* box = page.LoopBox(k);
        if (!box) continue;
        st->auxLoop.auxLoopFlag[k] = p, st->auxLoop.auxLoopSlot[k] = in->IPBOARDSLOT;
        st->auxLoop.auxLoopIndex[k] = in->IPBOARDINDEX;
        ShowSource(PageAccess::Canvas(page), box, j, *in, FormatLayerLabel(k + 1, in->IPBOARDSLOT, in->IPBOARDINDEX, p));
        // A whole 4K input asks for no crop here; its parts do, and so do other input types, even
        // as a whole.
        if (in->IPBOARDTYPE != kInputType4K || p != 0)
          ShowInputCrop(PageAccess::RoleHost(page), SourceIdOf(in->IPBOARDSLOT, in->IPBOARDINDEX), p);
        SendIndexed(CMD_AUX_LOOP, 0);
      }
    }
    // Loop mode leaves here too, so its keys do not touch the layers or send the sources message.
    if (page.GetEditMode() != ZEB_AuxSetDlg::kLayerEdit) {
      PageAccess::Canvas(page)->update();
      return;
    }
  }
  DisplayBlock& block = BlocksOf<T>(*st)[bank];
  for (int s = 0; s < T::kLayers; ++s) {
    CCell* box = PageAccess::Box(page, s);
    if (!block.layers[s].VSONOFF || !box) continue;  // an open layer without a box keeps its source
    ShowSource(PageAccess::Canvas(page), box, j, *in, SetLayerSource(block.layers[s], *in, p));
    page.UpdateLayerCrop(s);
    // The slots send the source command here, not the full layer command used for a drop. One
    // sources message after the loop then covers them all.
    SendIndexed(T::kSourceCmd[bank], s);
  }
  SendSourcesChanged<P>();
  PostLayoutChanged(&page);
  PageAccess::Canvas(page)->update();
}

template <class P>
LRESULT OnInputKeyOf(P& page, WPARAM key, LPARAM target) {
  using T = typename TraitsOf<P>::type;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int k = static_cast<int>(key);
  // Target 0 means the selected layer or loop entry, target 1 every open layer. Another target or
  // a key outside the inputs is ignored, which also keeps inputByNumber[k] in range.
  if (!st || k < 0 || k >= MachineState::kInputs || (target != 0 && target != 1)) return 0;
  // Target 0 needs no such check here, because the put functions look up their bank themselves.
  if (target == 1 && EditedBankOf<T>() < 0) return 0;
  const InputSlotIndex pair = sys.inputByNumber[k];
  // Holding the quad key together with the input's own key asks for the whole of a 4K input.
  const bool whole = sys.keys[kKeyQuad].pressed && sys.keys[kKeyFirstInput + k].pressed;
  for (int j = 0; j < MachineState::kInputs; ++j) {
    const InputRecord& in = st->inputs[j];
    if (!in.IsPresent() || in.IPBOARDSLOT != pair.slot || in.IPBOARDINDEX != pair.index) continue;
    // Several key numbers can lead to one input, and d is the distance from its first. For a 4K
    // input with inputNumber 4, key 6 gives d = 2, the third quarter.
    const int d = k - in.inputNumber;
    const bool is4K = in.IPBOARDTYPE == kInputType4K, isDp = in.IPBOARDTYPE == kInputTypeDisplayPort;
    if (target == 1) {
      // Parts are passed in their stored form here: a 4K quarter is d + 1, a DP part is d, and
      // other inputs have part 0.
      page.PutInputToAllLayers(j, is4K ? (whole ? 0 : d + 1) : isDp ? d : 0);
      continue;
    }
    // The AUX loop takes the right part of a DP input chosen with the quad key held.
    bool loopRight = false;
    if constexpr (!T::kMain) loopRight = isDp && whole && page.GetEditMode() == ZEB_AuxSetDlg::kAuxLoop;
    using zeb::InputPiece;
    // A piece counts its part from 0, and PutPiece adds 1. A 4K quarter d therefore ends as part d
    // + 1, and a DP key with d = 2 becomes piece part 1 and ends as part 2, the same values as in
    // the branch for all layers. A DP input with d = 0 stays whole unless the loop case applies.
    InputPiece piece{InputPiece::Whole, j, 0};
    if (is4K && !whole) piece = {InputPiece::Quarter, j, d};
    else if (loopRight) piece = {InputPiece::RightPart, j, 1};
    else if (isDp && d != 0) piece = {InputPiece::RightPart, j, d - 1};
    page.PutPiece(piece);
  }
  return 0;
}

}  // namespace

// ---- the pages' members ---------------------------------------------------------------------

// The drag moving is input -1. A whole input has part 0, a quarter or a right
// part its part + 1.
void ZEB_MainDlg::InputDraggedOver(Point screen) { DragOver(*this, -1, 0, screen); }
void ZEB_AuxSetDlg::InputDraggedOver(Point screen) { DragOver(*this, -1, 0, screen); }
// The same 0 or part + 1 rule as in PutPiece, so a dropped tile and a clicked one store the same
// VSAREA.
void ZEB_MainDlg::InputDropped(const zeb::InputPiece& piece, Point screen) {
  DragOver(*this, piece.input, piece.kind == zeb::InputPiece::Whole ? 0 : piece.part + 1, screen);
}
void ZEB_AuxSetDlg::InputDropped(const zeb::InputPiece& piece, Point screen) {
  DragOver(*this, piece.input, piece.kind == zeb::InputPiece::Whole ? 0 : piece.part + 1, screen);
}

// The state comes from the caller, but the bank is looked up inside, so `state` should be the
// current machine's.
bool ZEB_MainDlg::DropInputOnLayer(Point wall, MachineState* state, int input, int part) {
  return DropOnLayer(*this, wall, state, input, part);
}
bool ZEB_AuxSetDlg::DropInputOnLayer(Point wall, MachineState* state, int input, int part) {
  return DropOnLayer(*this, wall, state, input, part);
}

void ZEB_MainDlg::PutInput(WPARAM input) { MainPutInput(*this, static_cast<int>(input), 0, true); }
void ZEB_AuxSetDlg::PutInput(WPARAM input) { AuxPutInput(*this, static_cast<int>(input), 0, AuxPut::Whole); }
// A whole input and a part can land in different banks, as the last argument makes MainPutInput
// choose.
void ZEB_MainDlg::PutPiece(const zeb::InputPiece& piece) {
  if (piece.kind == zeb::InputPiece::Whole) MainPutInput(*this, piece.input, 0, true);
  else MainPutInput(*this, piece.input, piece.part + 1, false);
}
// Quarters and right parts both store part + 1; they differ in the tile chosen afterwards. For
// right part 1 of a DP input the stored part is 2 and the tile chosen is part 1.
void ZEB_AuxSetDlg::PutPiece(const zeb::InputPiece& piece) {
  if (piece.kind == zeb::InputPiece::Whole) AuxPutInput(*this, piece.input, 0, AuxPut::Whole);
  else AuxPutInput(*this, piece.input, piece.part + 1, piece.kind == zeb::InputPiece::Quarter ? AuxPut::Quad : AuxPut::Split);
}
// Clicks join the input keys here: both end in PutPiece, so a change there affects mouse and
// keyboard alike.
void ZEB_MainDlg::InputClicked(const zeb::InputPiece& piece) { PutPiece(piece); }
void ZEB_AuxSetDlg::InputClicked(const zeb::InputPiece& piece) { PutPiece(piece); }

void ZEB_MainDlg::PutInputToAllLayers(int input, int part) { PutIntoOpenLayers(*this, input, part); }
void ZEB_AuxSetDlg::PutInputToAllLayers(int input, int part) { PutIntoOpenLayers(*this, input, part); }

LRESULT ZEB_MainDlg::OnInputKey(WPARAM key, LPARAM target) { return OnInputKeyOf(*this, key, target); }
LRESULT ZEB_AuxSetDlg::OnInputKey(WPARAM key, LPARAM target) { return OnInputKeyOf(*this, key, target); }
