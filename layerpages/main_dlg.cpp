// The Main layer page's frame: its canvas, tool bar layout, painting, keys and
// edit modes. Its algorithms are the layer pages' shared ones (layer_page_*.cpp).
#include "layerpages/main_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <cstdint>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "link/link.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "ui/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;

ZEB_MainDlg::ZEB_MainDlg(QWidget* parent) : QWidget(parent), LayerPageCore(kMainPage, this, this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
  CreateCanvas(Rect{0, 0, 10000, 10000});  // fixed for good, clipped by the page
  CreateTools();
}

ZEB_MainDlg::~ZEB_MainDlg() = default;

void ZEB_MainDlg::ApplyLanguage() { RetextTools(); }

// ---- frame ------------------------------------------------------------------------------

bool ZEB_MainDlg::event(QEvent* e) {
  if (DeliverMessageEvent(this, e)) return true;
  return QWidget::event(e);
}

void ZEB_MainDlg::paintEvent(QPaintEvent*) {
  // The page's own background is black; the canvas and the buttons draw the rest.
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
}

void ZEB_MainDlg::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  OnSize();
}

void ZEB_MainDlg::keyPressEvent(QKeyEvent* e) {
  // Return and Escape never close or reset the page.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return;
  QWidget::keyPressEvent(e);
}

void ZEB_MainDlg::OnSize() {
  // The canvas stays where it is; its PREVIEW/PROGRAM frame is the page.
  const Rect r{0, 0, width(), height()};
  canvas_->SetPvwPgmRect(r);
  LayoutTools(r.Width(), r.left + 5, r.right - 8, r.bottom - 8, 20);
}

void ZEB_MainDlg::UpdateCanvasArea() {
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
  update();
}

void ZEB_MainDlg::SetPvwPgmMode(int mode) {
  pvwPgmMode_ = mode;
  canvas_->SetPvwPgmMode(static_cast<std::uint8_t>(mode));
}

LRESULT ZEB_MainDlg::HandleMessage(unsigned msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case UM_CELL_SELECTED: OnCellSelected(reinterpret_cast<CCell*>(w)); return 0;
    case UM_CELL_CHANGED: OnCellChanged(reinterpret_cast<CCell*>(w), l != 0); return 0;
    case UM_OPEN_LAYER: OnOpenLayer(static_cast<int>(w), static_cast<int>(l)); return 0;
    case UM_INPUT_KEY: return OnInputKey(w, l);
    case UM_OUTPUT_SWITCH: OnOutputSwitch(static_cast<int>(w), static_cast<int>(l)); return 0;
    case UM_OUTPUT_DROP: {
      Point at;
      if (l) std::memcpy(&at, reinterpret_cast<const void*>(l), sizeof at);
      OnOutputDropped(w, at);
      return 0;
    }
    case UM_SCREEN_CHOICE_CHANGED: return 0;  // the page follows as a ScreenChoiceFollower
    case WM_COMMAND:
      if (w >= WPARAM(IDC_TOOL_FIRST) && w < WPARAM(IDC_TOOL_FIRST + kToolCount)) OnToolCommand(static_cast<int>(w));
      return 0;
    default: return 0;
  }
}

// ---- modes ------------------------------------------------------------------------------

void ZEB_MainDlg::SwitchEditMode(int mode) {
  if (mode != MAIN_MODE_LAYERS && mode != MAIN_MODE_OUTPUTS && mode != MAIN_MODE_KEYER) return;
  ShowToolsOfMode(mode);
  editMode_ = mode == MAIN_MODE_KEYER ? MAIN_MODE_LAYERS : mode;
}

void ZEB_MainDlg::ShowLayerCells(bool show) {
  layerCellsShown_ = show;
  canvas_->SetPlainCellsPassive(show);
  const DisplayBlock* block = EditedBlock();
  if (!block) return;
  for (int s = 0; s < t_.layers; ++s)
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(s)]) box->SetVisible(show && ModeRule(block->layers[s]));
}

// ---- outputs dropped from the output page ---------------------------------------------------

void ZEB_MainDlg::OnOutputDropped(WPARAM output, Point screen) {
  if (!output || !canvas_) return;
  std::int32_t drop[2];
  std::memcpy(drop, reinterpret_cast<const void*>(output), sizeof drop);
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetStateByMachineNumber(drop[0]);
  if (!st) {
    qCInfo(lcUi) << "output drop ignored: no machine numbered" << drop[0];
    return;
  }
  // The page shows the current machine only: another machine's output would get a box
  // here that none of this machine's records backs.
  if (st != sys.GetCurrentState()) {
    qCInfo(lcUi) << "output drop ignored: machine" << drop[0] << "is not the current machine";
    return;
  }
  const QPoint client = mapFromGlobal(QPoint(screen.x, screen.y));
  const int E = EditedBank();
  const int o = drop[1];
  if (E < 0) {
    qCInfo(lcUi) << "output drop ignored: no edited Main bank";
    return;
  }
  if (o < 0 || o >= t_.outputs) {
    qCInfo(lcUi) << "output drop ignored: output" << o << "out of range";
    return;
  }
  OutputRecord& r = st->mainBlocks[E].outputs[o];
  if (r.OUTPUTONOFF) {
    qCInfo(lcUi) << "output drop ignored: output" << o << "is on already";
    return;
  }
  r.OUTPUTONOFF = 1;
  r.OPBOARDSLOT = st->boards[o].OPBOARDSLOT, r.OPBOARDINDEX = st->boards[o].OPBOARDINDEX;
  const QString label = OutputLabel(*st, o, E);
  CCell*& box = outputBoxes_[E][o];
  if (box) {
    box->SetName(label), box->SetItemId(r.OutputId());
  } else {
    // A new box lands where the output was dropped (device pixels, truncated toward zero).
    r.OUTPUTHS = static_cast<std::int32_t>(client.x() * zoom_);
    r.OUTPUTVS = static_cast<std::int32_t>(client.y() * zoom_);
    box = canvas_->AddCell(r.OUTPUTHACT, r.OUTPUTVACT, label, r.OUTPUTHS, r.OUTPUTVS, r.OutputId());
  }
  if (!box) {
    qCWarning(lcUi) << "dropped output" << o << "has no box: the canvas refused it";
    return;
  }
  box->SetLocked(!OutputMode()), box->SetFrameOnly(!OutputMode());
  box->SetVisible(true);
  PlaceBox(box, OutputRectOf(r));
  // The edit copy follows, as for an output switched on: Send Output Data writes the copies
  // back, and would otherwise switch the dropped output off again.
  OutputGeometry& g = editCopies_[o];
  g.enabled = 1, g.x = r.OUTPUTHS, g.y = r.OUTPUTVS, g.width = r.OUTPUTHACT, g.height = r.OUTPUTVACT;
  SelectAndReport(box);
}

// ---- an input changed ----------------------------------------------------------------------

void ZEB_MainDlg::OnDeviceEvent(int id, int value) {
  // A status report: the canvas shows the banks now edited (not while the inquiry runs).
  if (id == EVT_STATUS && !GetSystemContext().inquiryRunning) FollowScreenChoice();
  if (id == EVT_INPUT_CHANGED) OnInputChanged(value);
  else if (id == EVT_PREVIEW_STATE) SetLivePreview(value == 1);
  else if (id == EVT_MAIN_OUTPUT_0) RebuildOutputCells(0);
  else if (id == EVT_MAIN_OUTPUT_1) RebuildOutputCells(1);
}

void ZEB_MainDlg::OnInputChanged(int i) {
  const MachineState* st = GetSystemContext().GetCurrentState();
  const DisplayBlock* block = EditedBlock();
  if (!st || !block || !canvas_ || i < 0 || i >= MachineState::kInputs) return;
  const InputRecord& in = st->inputs[i];
  if (in.IPBOARDCAPHACTSTD == 0 || in.IPBOARDCAPVACTSTD == 0) return;
  const int key = in.IPBOARDSLOT | (in.IPBOARDINDEX << 8);
  if (CCell* box = SelectedLayerBox(); box && box->GetItemId() == key) {
    const int id = box->GetLayerId();
    ShowLayerOnPanel(id >= 16 ? id - 16 : id, true);
    canvas_->update();
  }
  if (in.IPBOARDTYPE != kInputTypeDisplayPort) return;
  // A DP input's resolution decides its halves or quarters: labels and crops follow it.
  for (int p = 0; p < t_.layers; ++p) {
    const LayerRecord& l = block->layers[p];
    if (l.VSBOARDSLOT != in.IPBOARDSLOT || l.VSBOARDINDEX != in.IPBOARDINDEX) continue;
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(p)]) {
      box->SetName(FormatLayerLabel(l.VSKEY + 1, l.VSBOARDSLOT, l.VSBOARDINDEX, l.VSAREA));
      UpdateLayerCrop(p);
    }
    canvas_->update();
  }
}
