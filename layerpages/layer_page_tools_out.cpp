// The layer pages' tools on outputs and the whole bank: Send Output Data, the
// four layouts, zoom, copying a layer, the lock and Copy Program Data.
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_core.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

namespace zeb::layerpages {

void LayerPageCore::ToolSendOutputs() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  SendToMain(UM_BUSY, 1, reinterpret_cast<LPARAM>(&g_uiTexts[27]));
  timers_.Set(IDT_HIDE_BUSY, 1000);
  SendIndexed(t_.clearCmd[bank], 0);
  CloseBankLayers(*block);
  bool anyOn = false;
  for (int i = 0; i < t_.outputs; ++i) {
    if (!st->boards[i].OPBOARDACKED) continue;
    OutputRecord& r = block->outputs[i];
    const OutputGeometry& g = editCopies_[i];
    r.OUTPUTONOFF = g.enabled, r.OUTPUTHS = g.x, r.OUTPUTVS = g.y, r.OUTPUTHACT = g.width, r.OUTPUTVACT = g.height;
    r.OUTPUTDISPHS = g.dispX, r.OUTPUTDISPVS = g.dispY, r.OUTPUTDISPHACT = g.dispWidth, r.OUTPUTDISPVACT = g.dispHeight;
    if (CCell* p = outputBoxes_[1 - bank][i]) p->SetVisible(false);
    anyOn = anyOn || g.enabled;
  }
  sys.SendStateSection(t_.outputSection[bank]);
  if (anyOn) {
    // The wall starts with one layer over every enabled output.
    SendMessage(target_, UM_OPEN_LAYER, 0, t_.main ? block->layers[0].VSKEY : 0);
    SelectAndReport(layerBoxes_[0]);
    SendMessage(target_, WM_COMMAND, IDC_TOOL_FIRST + 5);
  }
  canvas_->SetLayerCellsHidden(true);
  if (t_.main) {
    UpdateLayerKeyLamps();
    UpdateOutputKeyLamps();
  } else {
    if (PageShown()) UpdateOutputKeyLamps(), UpdateLayerKeyLamps();
    UpdateLoopKeyLamps();
    FitZoom();
  }
  LayoutChanged();
}

void LayerPageCore::ToolLayout(int tool) {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  if (!t_.main && tool == 15) {
    zoom_ = 6.0;
    canvas_->SetPlainCellScale(zoom_, zoom_);
    canvas_->SetLayerCellScale(zoom_, zoom_);
  }
  const Rect R = GetCanvasDeviceRect();
  int n = 0;
  for (int i = 0; i < t_.outputs; ++i) {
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
    if (t_.main) block->layers[i].VSCOLORKEYONOFF = 0, block->layers[i].VSCOLORKEY1ONOFF = 0;
    CCell*& box = outputBoxes_[bank][i];
    if (!box) {
      const OutputRecord& r = block->outputs[i];
      box = canvas_->AddCell(1920, 1080, OutputLabel(*st, i, bank), x, y, r.OPBOARDSLOT | (r.OPBOARDINDEX << 8));
      if (box) {
        box->SetLocked(!OutputMode());
        box->SetFrameOnly(!OutputMode());
        canvas_->SetCellViewOrigin(box, R);
      }
    }
    if (box) {
      box->SetVisible(true);
      canvas_->SetCellDeviceRect({x, y, x + 1920, y + 1080}, box);
    }
    RedrawOutputCardLater();
    ++n;
  }
  SendMessage(target_, WM_COMMAND, IDC_TOOL_FIRST + 14);
  for (int i = 0; i < t_.outputs; ++i)
    if (CCell* b = outputBoxes_[bank][i]) {
      SelectAndReport(b);
      break;
    }
  if (t_.main) {
    UpdateOutputKeyLamps();
    return;
  }
  // The AUX page fits its zoom to the new arrangement.
  const Rect area = canvas_->ClientRect();
  const int areaW = area.Width() - 13, areaH = area.Height() - 39;
  if (tool == 15) {
    canvas_->SetViewOrigin(R);
  } else if (tool == 16) {
    FitZoom();
  } else if (n > 0) {
    const float sum = tool == 17 ? float(n * 1920) : float(n * 1080);
    const float den = tool == 17 ? float(areaW) : float(areaH - 96);
    const double z = SafeZoom(sum / den, 1.0);
    zoom_ = den > 0 ? z : 6.0;
    canvas_->SetPlainCellScale(zoom_, zoom_);
    canvas_->SetLayerCellScale(zoom_, zoom_);
    canvas_->SetViewOrigin(GetCanvasDeviceRect());
  }
  if (PageShown()) UpdateOutputKeyLamps();
  UpdateLoopKeyLamps();
}

double LayerPageCore::GetOutputsFitZoom() const {
  const DisplayBlock* block = EditedBlock();
  if (!block || !canvas_) return zoom_;
  int X = 0, Y = 0;
  for (int i = 0; i < t_.outputs; ++i) {
    const OutputRecord& o = block->outputs[i];
    if (!o.OUTPUTONOFF) continue;
    X = std::max(X, o.OUTPUTHS + o.OUTPUTHACT);
    Y = std::max(Y, o.OUTPUTVS + o.OUTPUTVACT);
  }
  const Rect c = canvas_->ClientRect();
  const float W = float(c.Width() - 13), H = float(c.Height() - 39);
  // 72 in the comparison, 96 in the division, as the fitted zoom has them. A canvas too small
  // to divide by, or nothing enabled, keeps the zoom where it is.
  if (Y <= 0 || H - 72 <= 0 || W <= 0) return zoom_;
  const float z = float(X) / float(Y) > W / (H - 72) ? float(X) / W : (H - 96 > 0 ? float(Y) / (H - 96) : 0.0f);
  return z > 0 ? double(z) : zoom_;
}

void LayerPageCore::ToolZoom(double delta) {
  double z = zoom_ + delta;
  if (!t_.main && delta < 0) {
    // The AUX wall is never drawn larger than its enabled outputs fit the canvas.
    const double floor = GetOutputsFitZoom();
    if (z <= floor) z = floor;
  }
  if (z <= 0.0) z = 1.0;
  ApplyZoom(z);
}

void LayerPageCore::ToolCopyLayer() {
  CSystemContext& sys = GetSystemContext();
  const int bank = EditedBank();
  DisplayBlock* block = EditedBlock();
  CCell* src = SelectedLayerBox();
  if (!src) return;
  const Rect R = GetCanvasDeviceRect();
  const int s = SlotOfBox(src);
  // The Main page mirrors the copy about half the outputs' span unless preference 1 asks for
  // the copy beside the source.
  bool mirror = false;
  int H = 0;
  if (t_.main && !sys.preferences[1]) {
    int L = 65535, Q = 0;
    for (int i = 0; i < t_.outputs; ++i) {
      const OutputRecord& o = block->outputs[i];
      if (!o.OUTPUTONOFF) continue;
      mirror = true;
      L = std::min(L, int(o.OUTPUTHS));  // a copy: the packed field is not aligned
      Q = std::max(Q, o.OUTPUTHS + o.OUTPUTHACT);
    }
    H = (Q - L) / 2;
  }
  int k = 0;
  while (k < t_.layers && block->layers[k].VSONOFF) ++k;
  if (k == t_.layers) {
    qCInfo(lcUi) << "layer copy refused: every slot is open";
    return;
  }
  const LayerRecord& from = block->layers[s];
  LayerRecord& to = block->layers[k];
  const std::uint8_t key = to.VSKEY;
  to = from;
  to.VSKEY = key;
  const int S = from.VSHS, E = from.VSHS + from.VSHACT;
  to.VSHS = mirror && (H > E || H < S) ? 2 * H - S - from.VSHACT : E;
  CCell* box = MakeLayerBox(bank, k, R);
  if (!box) return;
  if (t_.main && EnforceScreenLayerLimit(k, true)) return;
  SendIndexed(t_.layerCmd[bank], k);
  ReportLayer(k);
  SelectAndReport(box);
  UpdateLayerCrop(k);
  if (t_.main || PageShown()) UpdateLayerKeyLamps();
  LayoutChanged();
  if (!t_.main) FitZoom();
}

void LayerPageCore::ToolLock() {
  if (!t_.main) return;  // the AUX page has no lock
  const bool lock = LayersLocked();
  canvas_->LockLayerCells(lock);
  for (int n = 0; n <= 21; ++n) tools_[static_cast<std::size_t>(n)]->SetEnabled(!lock);
}

void LayerPageCore::ToolCopyProgram() {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  const int program = ProgramChoiceOf(*st, t_);
  if (program != 0 && program != 1) return;
  if (ShowMessage(g_uiTexts[28], nullptr, MB_OKCANCEL_FLAG) != 1) return;
  DisplayBlock* blocks = BlocksOf(*st, t_);
  std::memcpy(&blocks[bank], &blocks[program], sizeof(DisplayBlock));
  for (int o = 0; o < t_.outputs; ++o) editCopies_[o].enabled = blocks[bank].outputs[o].OUTPUTONOFF;
  // Main: the colour keys, then the whole block; AUX: the block alone.
  CSystemContext& sys = GetSystemContext();
  for (std::uint8_t section : t_.copySections[bank])
    if (section != kNoSection) sys.SendStateSection(section);
  // The page shows the copied block; the main window lifts its floating windows again.
  RebuildOutputCells(0);
  RebuildOutputCells(1);
  RebuildLayerCells();
  LayoutChanged();
  SendToMain(UM_REFRESH_WINDOWS, static_cast<WPARAM>(t_.refreshCode), 0);
}

}  // namespace zeb::layerpages
