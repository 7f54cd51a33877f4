// The layer pages' tool dispatch and the tools on the selected layer: clear,
// stacking order, fill and give back, edges.
#include <QWidget>
#include <algorithm>
#include <climits>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_core.h"

namespace zeb::layerpages {

void LayerPageCore::OnToolCommand(int id) {
  // Tool numbers count from the first command id, so 7378 is tool 2, the one OpenLayer sends to
  // bring a further layer to the top.
  const int tool = id - IDC_TOOL_FIRST;
  if (tool < 0 || tool >= kToolCount || !canvas_) return;
  // The tools rely on this test: ToolClearAll, for one, uses the edited block without checking it
  // for null.
  if (!GetSystemContext().GetCurrentState() || EditedBank() < 0) return;
  // One table over the 24 tools.
  using Fn = void (*)(LayerPageCore&);
  // The position in the table is the tool number, so entries must stay in order. The numbers
  // passed to ToolEdge and ToolLayout repeat their own positions and have to change along with
  // them.
  static constexpr Fn kTable[kToolCount] = {
      [](LayerPageCore& d) { d.ToolClearLayer(); },
      [](LayerPageCore& d) { d.ToolClearAll(); },
      [](LayerPageCore& d) { d.ToolTopBottom(true); },
      [](LayerPageCore& d) { d.ToolTopBottom(false); },
      [](LayerPageCore& d) { d.ToolFill(false); },
      [](LayerPageCore& d) { d.ToolFill(true); },
      [](LayerPageCore& d) { d.ToolEdge(6); },
      [](LayerPageCore& d) { d.ToolEdge(7); },
      [](LayerPageCore& d) { d.ToolEdge(8); },
      [](LayerPageCore& d) { d.ToolEdge(9); },
      [](LayerPageCore& d) { d.ToolEdge(10); },
      [](LayerPageCore& d) { d.ToolEdge(11); },
      [](LayerPageCore& d) { d.ToolEdge(12); },
      [](LayerPageCore& d) { d.ToolEdge(13); },
      [](LayerPageCore& d) { d.ToolSendOutputs(); },
      [](LayerPageCore& d) { d.ToolLayout(15); },
      [](LayerPageCore& d) { d.ToolLayout(16); },
      [](LayerPageCore& d) { d.ToolLayout(17); },
      [](LayerPageCore& d) { d.ToolLayout(18); },
      [](LayerPageCore& d) { d.ToolZoom(-0.5); },
      [](LayerPageCore& d) { d.ToolZoom(+0.5); },
      [](LayerPageCore& d) { d.ToolCopyLayer(); },
      [](LayerPageCore& d) { d.ToolLock(); },
      [](LayerPageCore& d) { d.ToolCopyProgram(); },
  };
  kTable[tool](*this);
}

// The caller writes the new rectangle into the record first; this carries it to the box, the limit
// check, the device command and the panel, in that order.
void LayerPageCore::ApplyLayerGeometry(int s, bool limit, bool layoutChanged) {
  const int bank = EditedBank();
  const LayerRecord& l = EditedBlock()->layers[s];
  canvas_->SetCellDeviceRect(LayerRectOf(l), layerBoxes_[static_cast<std::size_t>(s)]);  // A
  // A refusal has already restored the record and box and sent the command, so steps C to E are
  // skipped.
  if (t_.main && limit && EnforceScreenLayerLimit(s, false)) return;                      // B (Main only)
  SendIndexed(t_.layerCmd[bank], s);                                                      // C
  ReportLayer(s);                                                                         // D
  if (layoutChanged) LayoutChanged();                                       // E
}

void LayerPageCore::ToolClearLayer() {
  zeb::AssertUiThread();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* box = SelectedLayerBox();
  int s = 0;
  LayerRecord* selected = SelectedRecord(&s);
  if (!selected) return;
  LayerRecord& l = *selected;
  // The sends below pass only the slot number, so the flags have to be changed in the record
  // before them.
  l.VSONOFF = 0;
  if (t_.main) {
    l.VSCOLORKEYONOFF = 0, l.VSCOLORKEY1ONOFF = 0;
    SendIndexed(t_.layerCmd[bank], s);
    SendIndexed(bank == 0 ? CMD_MAIN_LAYER_KEY_0 : CMD_MAIN_LAYER_KEY_1, s);
  } else {
    SendIndexed(t_.layerCmd[bank], s);  // the AUX layers have no colour keys
  }
  canvas_->RemoveCell(box);
  // A null entry is how the other methods tell that a slot has no box; the search below depends on
  // it to pass over the cleared layer.
  layerBoxes_[static_cast<std::size_t>(s)] = nullptr;
  selLayer_[bank] = 0;
  // The lowest open slot that has a box becomes the selection: with slots 2, 5 and 7 open,
  // clearing 5 selects 2. If none is found, the selection stays at slot 0.
  for (int p = 0; p < t_.layers; ++p) {
    CCell* b = layerBoxes_[static_cast<std::size_t>(p)];
    if (block->layers[p].VSONOFF && b) {
      SelectAndReport(b);
      break;
    }
  }
  if (t_.main && !layerBoxes_[static_cast<std::size_t>(selLayer_[bank])]) {
    // No layer left to select: the layer numbers start over from the slots.
    for (int p = 0; p < t_.layers; ++p) block->layers[p].VSKEY = static_cast<std::uint8_t>(p);
    SendIndexed(t_.clearCmd[bank], 0);
  }
  canvas_->update();
  if (t_.main || PageShown()) UpdateLayerKeyLamps();
  LayoutChanged();
}

// Changes records and boxes only; sending the clear command and resetting the selection are left
// to the caller.
void LayerPageCore::CloseBankLayers(DisplayBlock& block) {
  for (int s = 0; s < t_.layers; ++s) {
    block.layers[s].VSONOFF = 0;
    // The AUX page gives closed layers the size of a whole output.
    if (!t_.main) block.layers[s].VSHACT = 1920, block.layers[s].VSVACT = 1080;
  }
  if (t_.main) {
    canvas_->RemoveLayerCells();
    layerBoxes_.fill(nullptr);
  } else {
    for (CCell*& b : layerBoxes_)
      if (b) canvas_->RemoveCell(b), b = nullptr;
  }
}

void LayerPageCore::ToolClearAll() {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  for (int s = 0; s < t_.layers; ++s) {
    LayerRecord& l = block->layers[s];
    l.VSKEY = static_cast<std::uint8_t>(s);
    l.VSZOOMONOFF = 0, l.VSZOOMHS = 0, l.VSZOOMVS = 0, l.VSZOOMHACT = 1920, l.VSZOOMVACT = 1080;
    l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080;
    if (t_.main) l.VSCOLORKEYONOFF = 0, l.VSCOLORKEY1ONOFF = 0;  // the AUX keyer flags stay
  }
  // One clear command covers the whole bank, so no layer command is sent for the single slots.
  SendIndexed(t_.clearCmd[bank], 0);
  CloseBankLayers(*block);
  if (!t_.main) selLayer_[bank] = 0;
  canvas_->update();
  if (t_.main || PageShown()) UpdateLayerKeyLamps();
  LayoutChanged();
}

void LayerPageCore::ToolTopBottom(bool top) {
  if (!t_.main) return;  // no stacking order on the AUX page
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* box = SelectedLayerBox();
  if (!box) return;
  const int s = SlotOfBox(box);
  // The slot number is the stacking position: slot 0 is the bottom and the last slot the top.
  const int to = top ? t_.layers - 1 : 0;
  if (s == to) return;
  // A full copy is needed because the first step of the loop overwrites this slot.
  const LayerRecord moved = block->layers[s];
  const int step = top ? 1 : -1;
  // Records and boxes rotate together so that each box keeps its own layer. With A B C D in slots
  // 0 to 3, sending B to the top gives A C D B; the layers outside the range keep their slots.
  for (int p = s; p != to; p += step) {
    block->layers[p] = block->layers[p + step];
    layerBoxes_[static_cast<std::size_t>(p)] = layerBoxes_[static_cast<std::size_t>(p + step)];
  }
  block->layers[to] = moved;
  layerBoxes_[static_cast<std::size_t>(to)] = box;
  selLayer_[bank] = to;
  for (int p = std::min(s, to); p <= std::max(s, to); ++p)
    if (CCell* b = layerBoxes_[static_cast<std::size_t>(p)]) canvas_->AssignCellLayer(b, bank * t_.layerIdStride + p);
  // The sort goes by layer id, so it has to follow the renumbering of the boxes above.
  canvas_->SortCellsByLayerId();
  canvas_->RestackCellWindows();
  canvas_->update();
  // The layer is named by its VSKEY, which travels with the record, and not by its slot, which has
  // just changed. The remaining bytes are zero.
  std::uint8_t data[32] = {static_cast<std::uint8_t>(bank), moved.VSKEY, static_cast<std::uint8_t>(top ? 1 : 0)};
  GetSystemContext().SendCommand(CMD_MAIN_LAYER_ORDER, data);
  ShowLayerOnPanel(to, true);
}

namespace {
// The union of the enabled outputs (all, or those the layer overlaps); false when none.
bool OutputUnion(const DisplayBlock& block, int outputs, const Rect* overlapping, Rect& u) {
  // The start values are inverted so that the first output taken replaces all four. When the
  // result is false, u still holds them and must not be used.
  u = Rect{65535, 65535, 0, 0};
  bool any = false;
  for (int i = 0; i < outputs; ++i) {
    const OutputRecord& o = block.outputs[i];
    if (!o.OUTPUTONOFF) continue;
    const Rect r = OutputRectOf(o);
    if (overlapping && !Overlaps(r, *overlapping)) continue;
    any = true;
    // The result is one bounding rectangle: outputs at 0..1920 and 1920..3840 give 0..3840, and a
    // gap between outputs is included.
    u.left = std::min(u.left, r.left), u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right), u.bottom = std::max(u.bottom, r.bottom);
  }
  return any;
}
}  // namespace

void LayerPageCore::ToolFill(bool wholeWall) {
  DisplayBlock* block = EditedBlock();
  CCell* box = SelectedLayerBox();
  if (!box) {
    // Only the AUX page tells of a missing selection, with the key 71 error lamp.
    if (!t_.main && wholeWall) {
      qCInfo(lcUi) << "fill refused: no layer is selected";
      SetErrorLamp(71);
    }
    return;
  }
  const int s = SlotOfBox(box);
  LayerRecord& l = block->layers[s];
  // The two fills treat the limit differently. Here a crowded screen sends the layer back to its
  // previous rectangle with a message; the whole wall fill below leaves the layer untouched and
  // lights the error lamp.
  if (t_.main && !wholeWall && EnforceScreenLayerLimit(s, false)) return;
  // The null list means every enabled output is tested, since the fill will reach them all. The
  // layer's own slot is left out of the count, so 4 others on one screen are enough to refuse.
  if (t_.main && wholeWall && CheckScreenLayerLimit(s, nullptr)) {
    qCInfo(lcUi) << "fill refused: a screen already carries 4 other layers";
    SetErrorLamp(71);
    return;
  }
  const Rect layer = LayerRectOf(l);
  Rect u;
  if (!OutputUnion(*block, t_.outputs, wholeWall ? nullptr : &layer, u)) return;
  // The record itself tells whether the layer is already filled; no separate flag is kept. The way
  // back therefore depends on the previous rectangle stored in the box, which OnCellSelected sets
  // on the Main page.
  if (l.VSHS == u.left && l.VSVS == u.top && l.VSHACT == u.Width() && l.VSVACT == u.Height()) {
    // Pressed again: the rectangle from before the fill comes back.
    const WallRect w = WallRectOf(box->GetPrevDeviceRect(), box->GetViewOrigin());
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    ApplyLayerGeometry(s, false, false);
    return;
  }
  l.VSHS = u.left, l.VSVS = u.top, l.VSHACT = u.Width(), l.VSVACT = u.Height();
  // The limit is passed as false because it was tested above, before the record changed.
  ApplyLayerGeometry(s, false, true);
}

void LayerPageCore::ToolEdge(int tool) {
  int s = 0;
  LayerRecord* selected = SelectedRecord(&s);
  if (!selected) return;
  LayerRecord& l = *selected;
  const DisplayBlock* block = EditedBlock();
  if (tool <= 9 && !t_.main) {
    // AUX: align to the outer edge of the outputs the layer overlaps.
    const Rect layer = LayerRectOf(l);
    Rect u;
    // A layer that touches no enabled output has nothing to align to and stays put.
    if (!OutputUnion(*block, t_.outputs, &layer, u)) return;
    if (tool == 6) l.VSHS = u.left;
    if (tool == 7) l.VSVS = u.top;
    // Only the position moves, never the size. A layer 2000 wide against a right edge of 1920
    // would start at -80, so it is held at 0.
    if (tool == 8) l.VSHS = std::max(0, u.right - l.VSHACT);
    if (tool == 9) l.VSVS = std::max(0, u.bottom - l.VSVACT);
    ApplyLayerGeometry(s, false, true);
    return;
  }
  // Main tools 6..9: the nearest edge beyond the layer among the enabled outputs' and the open
  // layers' facing edges.
  auto best = [&](bool horizontal, bool lower, int from) {
    // The start value doubles as the answer for no edge found, which the callers test for.
    int c = lower ? INT_MIN : INT_MAX;
    auto consider = [&](int v) {
      // The strict comparison leaves out the edge the layer already touches, so pressing again
      // goes on to the next one. An edge at 0 is not counted, but cases 6 and 7 fall back to 0
      // anyway.
      if (lower && v > 0 && v < from) c = std::max(c, v);
      if (!lower && v > from && v < 65535) c = std::min(c, v);
    };
    for (int i = 0; i < t_.outputs; ++i) {
      const OutputRecord& o = block->outputs[i];
      if (o.OUTPUTONOFF)
        consider(horizontal ? (lower ? o.OUTPUTHS : o.OUTPUTHS + o.OUTPUTHACT)
                            : (lower ? o.OUTPUTVS : o.OUTPUTVS + o.OUTPUTVACT));
    }
    // The moving layer needs no exclusion: its own right edge is not below its left one. For a
    // layer at 2500, an output starting at 1920 and a layer ending at 2200, moving left stops at
    // 2200.
    for (int p = 0; p < t_.layers; ++p) {
      const LayerRecord& r = block->layers[p];
      if (r.VSONOFF)
        consider(horizontal ? (lower ? r.VSHS + r.VSHACT : r.VSHS) : (lower ? r.VSVS + r.VSVACT : r.VSVS));
    }
    return c;
  };
  switch (tool) {
    case 6: {
      const int c = best(true, true, l.VSHS);
      l.VSHS = c == INT_MIN ? 0 : c;
      break;
    }
    case 7: {
      const int c = best(false, true, l.VSVS);
      l.VSVS = c == INT_MIN ? 0 : c;
      break;
    }
    case 8: {
      const int c = best(true, false, l.VSHS + l.VSHACT);
      // Moving right has no natural end such as 0, so without an edge the layer stays and nothing
      // is sent.
      if (c == INT_MAX) return;
      // The found edge is where the layer's right side goes: 3840 with a width of 640 gives a left
      // of 3200.
      l.VSHS = std::max(0, c - l.VSHACT);
      break;
    }
    case 9: {
      const int c = best(false, false, l.VSVS + l.VSVACT);
      if (c == INT_MAX) return;
      l.VSVS = std::max(0, c - l.VSVACT);
      break;
    }
    default: {
      // Tools 10..13, both pages: the outermost edge of the enabled outputs.
      Rect u;
      if (!OutputUnion(*block, t_.outputs, nullptr, u)) return;
      if (tool == 10) l.VSHS = u.left;
      if (tool == 11) l.VSVS = u.top;
      if (tool == 12) l.VSHS = std::max(0, u.right - l.VSHACT);
      if (tool == 13) l.VSVS = std::max(0, u.bottom - l.VSVACT);
      break;
    }
  }
  // On the Main page the move may bring the layer onto a full screen, so the limit is tested here,
  // after the record has changed; a refusal restores the previous rectangle.
  ApplyLayerGeometry(s, true, true);
}

}  // namespace zeb::layerpages
