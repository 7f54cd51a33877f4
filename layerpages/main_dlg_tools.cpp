// The Main page's layer opening with automatic placement and its tool dispatch.
#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/main_dlg.h"
#include "layerpages/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;
using T = MainTraits;

// Opens layer s on the first input with a signal: finds a place for it, reuses or creates its box,
// switches it on and sends it. k is the key's offset from kFirstLayerKey and serves just to mark
// that key when placement is refused.
void ZEB_MainDlg::OnOpenLayer(int s, int k) {
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  std::lock_guard<std::recursive_mutex> lock(pageLock_);
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || s < 0 || s >= T::kLayers) return;
  const Rect view = GetCanvasDeviceRect();
  std::uint8_t slot = 0, index = 0;
  if (!sys.GetFirstSignalInput(slot, index)) return;
  DisplayBlock& block = st->mainBlocks[bank];
  LayerRecord& l = block.layers[s];
  l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;

  const Placement p = PlaceMainLayer(block, st->boards);
  if (p.result == PlaceResult::Refused) {
    const int key = T::kFirstLayerKey + k;
    if (key >= 0 && key < CSystemContext::kKeys) {
      KeyRecord& kr = sys.keys[key];
      kr.mode = 5, kr.lampA = 0, kr.lampB = 0, kr.changed = 1;
    }
    qCInfo(lcUi) << "layer" << s << "not opened: every screen carries 4 layers";
    SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
    return;
  }
  // A result that is neither Refused nor Placed keeps the rectangle already in the record. Sizes
  // of 0 are then filled in, so that neither the layer nor its zoom window starts out empty.
  if (p.result == PlaceResult::Placed) l.VSHS = p.x, l.VSVS = p.y, l.VSHACT = p.width, l.VSVACT = p.height;
  if (l.VSHACT == 0) l.VSHACT = 256;
  if (l.VSVACT == 0) l.VSVACT = 256;
  if (l.VSZOOMHACT == 0) l.VSZOOMHACT = 3840;
  if (l.VSZOOMVACT == 0) l.VSZOOMVACT = 3840;

  const QString label = FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA);
  // Slot 3 of bank 1 gets id 19; ToolTopBottom uses the same formula when layers change slots. The
  // item id below packs slot 2, index 1 as 258.
  const int layerId = bank * 16 + s;
  const int itemId = l.VSBOARDSLOT | (l.VSBOARDINDEX << 8);
  CCell*& box = layerBoxes_[static_cast<std::size_t>(s)];
  if (box) {
    canvas_->AssignCellLayer(box, layerId);
    box->SetItemId(itemId);
    canvas_->InsertCellInLayerOrder(box);
  } else {
    box = canvas_->SetLayerCell(l.VSHACT, l.VSVACT, l.VSHS, l.VSVS, label, layerId, itemId, 1);
  }
  // Set before the count below, so the count includes this layer and 1 means that no other is
  // open.
  l.VSONOFF = 1;
  if (box) {
    canvas_->SelectCell(box);
    selLayer_[bank] = s;
    canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(l.VSBOARDSLOT, l.VSBOARDINDEX, 0), box);
    canvas_->RestackCellWindows();
    box->SetName(label);
    canvas_->SetCellViewOrigin(box, view);
    canvas_->SetCellDeviceRect(LayerRectOf(l), box);
    box->SetVisible(isVisible() && editMode_ != MAIN_MODE_OUTPUTS);
    if (tools_[22]->IsChecked()) box->SetLocked(true);
    int open = 0;
    for (const LayerRecord& r : block.layers) open += r.VSONOFF ? 1 : 0;
    if (open == 1) {
      SendIndexed(T::kLayerCmd[bank], s);
      UpdateLayerCrop(s);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
      PostToMain(UM_LAYOUT_CHANGED);
    } else {
      SendIndexed(T::kSourceCmd[bank], s);
      UpdateLayerCrop(s);
      // Tool 2 moves the selected layer to the top slot, which is why selLayer_ was set above and
      // why slot 15 is selected afterwards. The references l and box still name slot s, which may
      // hold another layer by then, so do not use them below this call for the layer just opened.
      SendMessage(this, WM_COMMAND, IDC_TOOL_FIRST + 2);
      PostToMain(UM_LAYOUT_CHANGED);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(layerBoxes_[15]));
    }
  } else {
    qCWarning(lcUi) << "layer" << s << "opened without a box";
  }
  UpdateLayerKeyLamps();
}

// ---- tools --------------------------------------------------------------------------------

void ZEB_MainDlg::OnToolCommand(int id) {
  const int tool = id - IDC_TOOL_FIRST;
  if (tool < 0 || tool >= kToolCount) return;
  // The tools use the block and the bank index without testing them again, so this check has to
  // stay ahead of RunTool.
  if (!GetSystemContext().GetCurrentState() || EditedBank() < 0) return;
  RunTool(tool);
}

void ZEB_MainDlg::RunTool(int tool) {
  // One table over the 24 tools; an entry of null is a tool that is not built yet.
  using Fn = void (*)(ZEB_MainDlg&);
  // The position in the table is the tool number, so entries cannot be inserted or reordered
  // freely: the page itself sends IDC_TOOL_FIRST plus 2, 5 and 14 and counts on move to top,
  // whole-wall fill and send outputs standing there.
  static constexpr Fn kTable[kToolCount] = {
      [](ZEB_MainDlg& d) { d.ToolClearLayer(); },
      [](ZEB_MainDlg& d) { d.ToolClearAll(); },
      [](ZEB_MainDlg& d) { d.ToolTopBottom(true); },
      [](ZEB_MainDlg& d) { d.ToolTopBottom(false); },
      [](ZEB_MainDlg& d) { d.ToolFill(false); },
      [](ZEB_MainDlg& d) { d.ToolFill(true); },
      [](ZEB_MainDlg& d) { d.ToolEdge(6); },
      [](ZEB_MainDlg& d) { d.ToolEdge(7); },
      [](ZEB_MainDlg& d) { d.ToolEdge(8); },
      [](ZEB_MainDlg& d) { d.ToolEdge(9); },
      [](ZEB_MainDlg& d) { d.ToolEdge(10); },
      [](ZEB_MainDlg& d) { d.ToolEdge(11); },
      [](ZEB_MainDlg& d) { d.ToolEdge(12); },
      [](ZEB_MainDlg& d) { d.ToolEdge(13); },
      [](ZEB_MainDlg& d) { d.ToolSendOutputs(); },
      [](ZEB_MainDlg& d) { d.ToolLayout(15); },
      [](ZEB_MainDlg& d) { d.ToolLayout(16); },
      [](ZEB_MainDlg& d) { d.ToolLayout(17); },
      [](ZEB_MainDlg& d) { d.ToolLayout(18); },
      [](ZEB_MainDlg& d) { d.ToolZoom(-0.5); },
      [](ZEB_MainDlg& d) { d.ToolZoom(+0.5); },
      nullptr,
      [](ZEB_MainDlg& d) {
        const bool lock = d.tools_[22]->IsChecked() != 0;
        d.canvas_->LockLayerCells(lock);
        // Stops at 21 so that tool 22, the lock itself, can still be pressed to unlock.
        for (int n = 0; n <= 21; ++n) d.tools_[static_cast<std::size_t>(n)]->SetEnabled(!lock);
      },
      nullptr,
  };
  if (Fn f = kTable[tool]) f(*this);
  else qCInfo(lcUi) << "tool" << tool << "is not available on this page yet";
}

void ZEB_MainDlg::ToolClearLayer() {
  std::lock_guard<std::recursive_mutex> lock(pageLock_);
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell*& box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
  if (!box) return;
  const int s = SlotOfBox(box);
  LayerRecord& l = block->layers[s];
  l.VSONOFF = 0, l.VSCOLORKEYONOFF = 0, l.VSCOLORKEY1ONOFF = 0;
  SendIndexed(T::kLayerCmd[bank], s);
  SendIndexed(bank == 0 ? CMD_MAIN_LAYER_KEY_0 : CMD_MAIN_LAYER_KEY_1, s);
  canvas_->RemoveCell(box);
  layerBoxes_[static_cast<std::size_t>(s)] = nullptr;
  // Falls back to slot 0 first; the loop then selects the lowest slot that is switched on and has
  // a box.
  selLayer_[bank] = 0;
  for (int p = 0; p < T::kLayers; ++p) {
    CCell* b = layerBoxes_[static_cast<std::size_t>(p)];
    if (block->layers[p].VSONOFF && b) {
      canvas_->SelectCell(b);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
      break;
    }
  }
  if (!layerBoxes_[static_cast<std::size_t>(selLayer_[bank])]) {
    // No layer left to select: the layer numbers start over from the slots.
    for (int p = 0; p < T::kLayers; ++p) block->layers[p].VSKEY = static_cast<std::uint8_t>(p);
    SendIndexed(T::kClearCmd[bank], 0);
  }
  canvas_->update();
  UpdateLayerKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}

// Closes the layers and resets their numbers, keyers and zoom, the zoom to the full 1920 by 1080.
// Position, size and source stay in the records, and one clear command covers the whole bank.
void ZEB_MainDlg::ToolClearAll() {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  for (int s = 0; s < T::kLayers; ++s) {
    LayerRecord& l = block->layers[s];
    l.VSONOFF = 0, l.VSKEY = static_cast<std::uint8_t>(s), l.VSCOLORKEYONOFF = 0, l.VSCOLORKEY1ONOFF = 0;
    l.VSZOOMONOFF = 0, l.VSZOOMHS = 0, l.VSZOOMVS = 0, l.VSZOOMHACT = 1920, l.VSZOOMVACT = 1080;
    l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080;
  }
  SendIndexed(T::kClearCmd[bank], 0);
  canvas_->RemoveLayerCells();
  layerBoxes_.fill(nullptr);
  canvas_->update();
  UpdateLayerKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}

// The slot is the stacking order, so this is a rotation: from slot 3 to the top, the layers in
// slots 4 and up each move down one and the moved layer takes the last slot. Records and boxes
// shift together so that slot p means the same layer in both.
void ZEB_MainDlg::ToolTopBottom(bool top) {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
  if (!box) return;
  const int s = SlotOfBox(box);
  const int to = top ? T::kLayers - 1 : 0;
  if (s == to) return;
  // A copy, not a reference: the first step of the loop overwrites slot s.
  const LayerRecord moved = block->layers[s];
  const int step = top ? 1 : -1;
  for (int p = s; p != to; p += step) {
    block->layers[p] = block->layers[p + step];
    layerBoxes_[static_cast<std::size_t>(p)] = layerBoxes_[static_cast<std::size_t>(p + step)];
  }
  block->layers[to] = moved;
  layerBoxes_[static_cast<std::size_t>(to)] = box;
  selLayer_[bank] = to;
  // Just the slots from s to the target changed hands. Their boxes need the new ids before
  // SortCellsByLayerId orders by them.
  for (int p = std::min(s, to); p <= std::max(s, to); ++p)
    if (CCell* b = layerBoxes_[static_cast<std::size_t>(p)]) canvas_->AssignCellLayer(b, bank * 16 + p);
  canvas_->SortCellsByLayerId();
  canvas_->RestackCellWindows();
  canvas_->update();
  // Names the layer by VSKEY, which moved along with its record, and not by its slot, which has
  // just changed.
  std::uint8_t data[32] = {static_cast<std::uint8_t>(bank), moved.VSKEY, static_cast<std::uint8_t>(top ? 1 : 0)};
  GetSystemContext().SendCommand(CMD_MAIN_LAYER_ORDER, data);
  SendToMain(UM_SELECT_LAYER, static_cast<WPARAM>(to), ROUTE_SIDE);
}

void ZEB_MainDlg::ToolZoom(double delta) {
  // The zoom stays a positive factor (1.0 when it would reach 0); the boxes follow at the new scale.
  double z = zoom_ + delta;
  if (z <= 0.0) z = 1.0;
  zoom_ = z;
  canvas_->SetPlainCellScale(z, z);
  canvas_->SetLayerCellScale(z, z);
  UpdateCanvasArea();
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  // Runs after both scales are set. Output boxes exist per bank, so each is placed from its own
  // bank's block; layerBoxes_ is a single set and follows the edited bank.
  for (int o = 0; o < T::kOutputs; ++o)
    for (int b = 0; b < 2; ++b)
      if (CCell* c = outputBoxes_[b][o]) PlaceBox(c, OutputRectOf(st->mainBlocks[b].outputs[o]));
  for (int p = 0; p < T::kLayers; ++p)
    if (CCell* c = layerBoxes_[static_cast<std::size_t>(p)]) PlaceBox(c, LayerRectOf(st->mainBlocks[bank].layers[p]));
  canvas_->update();
}
