// The Main page's geometry tools: fill (4, 5), edges (6..13), Send Output Data (14)
// and the four output layouts (15..18).
#include <algorithm>
#include <climits>

#include "canvas/picture_ctrl.h"
#include "core/device/command_codes.h"
#include "core/log.h"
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

// Expects the new geometry to be in layer record s already, since the rectangle is read back from
// there. ToolFill and ToolEdge end here once they have changed the record.
void ZEB_MainDlg::ApplyLayerGeometry(int s, bool limit, bool layoutChanged) {
  const int bank = EditedBank();
  const LayerRecord& l = EditedBlock()->layers[s];
  CCell* box = layerBoxes_[static_cast<std::size_t>(s)];
  canvas_->SetCellDeviceRect(LayerRectOf(l), box);                    // A
  // The box has moved by now, but a true result stops here, before the layer command, the
  // selection message and the layout message go out.
  if (limit && EnforceScreenLayerLimit(s, false)) return;             // B
  SendIndexed(T::kLayerCmd[bank], s);                                 // C
  SendToMain(UM_SELECT_LAYER, static_cast<WPARAM>(s), ROUTE_SIDE);    // D
  if (layoutChanged) PostToMain(UM_LAYOUT_CHANGED);                   // E
}

void ZEB_MainDlg::SetErrorLamp(int key) {
  KeyRecord& k = GetSystemContext().keys[key];
  k.mode = 5, k.lampA = 0, k.lampB = 0, k.changed = 1;
  SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// Stretches the selected layer over the bounding rectangle of the switched-on outputs: all of them
// with wholeWall, else just those the layer overlaps now. A second press finds the layer already
// there and brings the earlier rectangle back.
void ZEB_MainDlg::ToolFill(bool wholeWall) {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
  if (!box) return;
  const int s = SlotOfBox(box);
  LayerRecord& l = block->layers[s];
  if (!wholeWall && EnforceScreenLayerLimit(s, false)) return;
  if (wholeWall && CheckScreenLayerLimit(s, nullptr)) {
    qCInfo(lcUi) << "fill refused: a screen already carries 4 other layers";
    SetErrorLamp(71);
    return;
  }
  // Starts inside out so that the first output sets all four sides. Outputs at 0 and 1920, each
  // 1920 by 1080, give 0, 0, 3840, 1080. If no output is taken, any stays false and these values
  // go unused.
  Rect u{65535, 65535, 0, 0};
  bool any = false;
  for (const OutputRecord& o : block->outputs) {
    if (!o.OUTPUTONOFF) continue;
    const Rect r = OutputRectOf(o);
    if (!wholeWall && !Overlaps(r, LayerRectOf(l))) continue;
    any = true;
    u.left = std::min(u.left, r.left), u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right), u.bottom = std::max(u.bottom, r.bottom);
  }
  if (!any) return;
  if (l.VSHS == u.left && l.VSVS == u.top && l.VSHACT == u.Width() && l.VSVACT == u.Height()) {
    // Pressed again: the rectangle from before the fill comes back.
    const WallRect w = WallRectOf(box->GetPrevDeviceRect(), box->GetViewOrigin());
    l.VSHS = w.x, l.VSVS = w.y, l.VSHACT = w.width, l.VSVACT = w.height;
    ApplyLayerGeometry(s, false, false);
    return;
  }
  l.VSHS = u.left, l.VSVS = u.top, l.VSHACT = u.Width(), l.VSVACT = u.Height();
  ApplyLayerGeometry(s, false, true);
}

void ZEB_MainDlg::ToolEdge(int tool) {
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
  if (!box) return;
  const int s = SlotOfBox(box);
  LayerRecord& l = block->layers[s];
  bool anyOutput = false;
  int minX = INT_MAX, minY = INT_MAX, maxR = INT_MIN, maxB = INT_MIN;
  for (const OutputRecord& o : block->outputs) {
    if (!o.OUTPUTONOFF) continue;
    anyOutput = true;
    minX = std::min(minX, o.OUTPUTHS), minY = std::min(minY, o.OUTPUTVS);
    maxR = std::max(maxR, o.OUTPUTHS + o.OUTPUTHACT), maxB = std::max(maxB, o.OUTPUTVS + o.OUTPUTVACT);
  }
  // Going left or up, outputs offer their left or top edge and layers their right or bottom edge;
  // going right or down it is the reverse. INT_MIN or INT_MAX as the result means that no edge was
  // found.
  auto best = [&](bool horizontal, bool lower, int from) {
    // The nearest edge beyond `from` among the outputs' and the open layers' facing edges.
    int c = lower ? INT_MIN : INT_MAX;
    // The comparisons with from are strict, so an edge the layer already touches is passed over
    // and repeated presses step onward. They also rule out the layer's own opposite edge, so its
    // record needs no exclusion.
    auto consider = [&](int v) {
      if (lower && v > 0 && v < from) c = std::max(c, v);
      if (!lower && v > from && v < 65535) c = std::min(c, v);
    };
    for (const OutputRecord& o : block->outputs)
      if (o.OUTPUTONOFF)
        consider(horizontal ? (lower ? o.OUTPUTHS : o.OUTPUTHS + o.OUTPUTHACT)
                            : (lower ? o.OUTPUTVS : o.OUTPUTVS + o.OUTPUTVACT));
    for (const LayerRecord& r : block->layers)
      if (r.VSONOFF)
        consider(horizontal ? (lower ? r.VSHS + r.VSHACT : r.VSHS) : (lower ? r.VSVS + r.VSVACT : r.VSVS));
    return c;
  };
  switch (tool) {
    case 6: {
      const int c = best(true, true, l.VSHS);
      // With outputs starting at 0 and 1920 and no other edge between, a layer at 2500 goes to
      // 1920. The next press finds nothing, as 0 fails v > 0, and this fallback takes it to 0.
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
      if (c == INT_MAX) return;
      // The right edge lands on c: a layer at 100, 800 wide, meeting an edge at 1920 goes to 1120.
      // The floor of 0 catches a layer wider than c.
      l.VSHS = std::max(0, c - l.VSHACT);
      break;
    }
    case 9: {
      const int c = best(false, false, l.VSVS + l.VSVACT);
      if (c == INT_MAX) return;
      l.VSVS = std::max(0, c - l.VSVACT);
      break;
    }
    default:
      // With no output on, minX and the others still hold INT_MAX and INT_MIN and must not reach
      // the record.
      if (!anyOutput) return;
      if (tool == 10) l.VSHS = minX;
      if (tool == 11) l.VSVS = minY;
      if (tool == 12) l.VSHS = std::max(0, maxR - l.VSHACT);
      if (tool == 13) l.VSVS = std::max(0, maxB - l.VSVACT);
      break;
  }
  ApplyLayerGeometry(s, true, true);
}

// Puts the edited output layout into effect: closes the layers, copies editCopies_ into the bank's
// output records, sends that section and, if an output is on, opens layer 0 again over the whole
// wall.
void ZEB_MainDlg::ToolSendOutputs() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  SendToMain(UM_BUSY, 1, reinterpret_cast<LPARAM>(&g_uiTexts[27]));
  timers_.Set(IDT_HIDE_BUSY, 1000);
  SendIndexed(T::kClearCmd[bank], 0);
  for (LayerRecord& l : block->layers) l.VSONOFF = 0;
  canvas_->RemoveLayerCells();
  layerBoxes_.fill(nullptr);
  bool anyOn = false;
  for (int i = 0; i < T::kOutputs; ++i) {
    if (!st->boards[i].OPBOARDACKED) continue;
    OutputRecord& r = block->outputs[i];
    const OutputGeometry& g = editCopies_[i];
    r.OUTPUTONOFF = g.enabled, r.OUTPUTHS = g.x, r.OUTPUTVS = g.y, r.OUTPUTHACT = g.width, r.OUTPUTVACT = g.height;
    r.OUTPUTDISPHS = g.dispX, r.OUTPUTDISPVS = g.dispY, r.OUTPUTDISPHACT = g.dispWidth, r.OUTPUTDISPVACT = g.dispHeight;
    if (CCell* p = outputBoxes_[1 - bank][i]) p->SetVisible(false);
    anyOn = anyOn || g.enabled;
  }
  sys.SendStateSection(bank == 0 ? SEC_MAIN_OUTPUTS_0 : SEC_MAIN_OUTPUTS_1);
  if (anyOn) {
    // layerBoxes_[0] was emptied above, so it is read only after the open message. Tool 5 fills
    // with the selected layer, so opening and selecting come first.
    SendMessage(this, UM_OPEN_LAYER, 0, block->layers[0].VSKEY);
    CCell* b = layerBoxes_[0];
    canvas_->SelectCell(b);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
    SendMessage(this, WM_COMMAND, IDC_TOOL_FIRST + 5);
  }
  canvas_->SetLayerCellsHidden(true);
  UpdateLayerKeyLamps();
  UpdateOutputKeyLamps();
  PostToMain(UM_LAYOUT_CHANGED);
}

// Places 1920 by 1080 outputs by n, the number of acknowledged boards before this one, so a board
// that is skipped leaves no gap. For n = 5, tool 15 (four to a row) gives 1920, 1080; tool 16 (two
// to a row) gives 1920, 2160; tool 17 gives 9600, 0; tool 18 gives 0, 5400.
void ZEB_MainDlg::ToolLayout(int tool) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  const Rect R = GetCanvasDeviceRect();
  int n = 0;
  for (int i = 0; i < T::kOutputs; ++i) {
    if (!st->boards[i].OPBOARDACKED) continue;
    int x = 0, y = 0;
    switch (tool) {
      case 15: x = (n >= 4 ? n - 4 : n) * 1920, y = (n >= 4 ? 1 : 0) * 1080; break;
      case 16: x = (n % 2) ? 1920 : 0, y = (n / 2) * 1080; break;
      case 17: x = n * 1920; break;
      default: y = n * 1080; break;
    }
    OutputGeometry& g = editCopies_[i];
    g.x = x, g.y = y, g.width = 1920, g.height = 1080, g.dispX = 0, g.dispY = 0, g.dispWidth = 1920,
    g.dispHeight = 1080, g.enabled = 1;
    block->layers[i].VSCOLORKEYONOFF = 0, block->layers[i].VSCOLORKEY1ONOFF = 0;
    CCell*& box = outputBoxes_[bank][i];
    if (!box) {
      const OutputRecord& r = block->outputs[i];
      box = canvas_->AddCell(1920, 1080, OutputLabel(*st, i, bank), x, y, r.OPBOARDSLOT | (r.OPBOARDINDEX << 8));
      if (box) {
        const bool passive = editMode_ != MAIN_MODE_OUTPUTS;
        box->SetLocked(passive);
        box->SetFrameOnly(passive);
        canvas_->SetCellViewOrigin(box, R);
      }
    }
    if (box) {
      box->SetVisible(true);
      canvas_->SetCellDeviceRect({x, y, x + 1920, y + 1080}, box);
    }
    PostToMain(UM_OUTPUT_STATE_CHANGED, static_cast<WPARAM>(n), ROUTE_SIDE);
    ++n;
  }
  // Tool 14 copies editCopies_ into the output records, so it has to wait until the loop has
  // filled them.
  SendMessage(this, WM_COMMAND, IDC_TOOL_FIRST + 14);
  for (int i = 0; i < T::kOutputs; ++i)
    if (CCell* b = outputBoxes_[bank][i]) {
      canvas_->SelectCell(b);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(b));
      break;
    }
  UpdateOutputKeyLamps();
}
