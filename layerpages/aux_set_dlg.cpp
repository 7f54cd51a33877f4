#include "layerpages/aux_set_dlg.h"

#include <QResizeEvent>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/layer_tools.h"
#include "layerpages/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;
using T = AuxTraits;

ZEB_AuxSetDlg::ZEB_AuxSetDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Aux Setting")) {}

ZEB_AuxSetDlg::~ZEB_AuxSetDlg() { delete toolFont_; }

bool ZEB_AuxSetDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  InitCanvas();
  CreateToolButtons();
  editMode_ = kLayerEdit;
  LayoutControls();
  return true;
}

void ZEB_AuxSetDlg::InitCanvas() {
  canvas_ = new CPictureCtrl(this);
  canvas_->setGeometry(0, 32, 100, 100);
  canvas_->ShowGrid(true);
  canvas_->ShowPvwPgmFrames(true);
  canvas_->show();
}

void ZEB_AuxSetDlg::CreateToolButtons() {
  static constexpr int kModeText[3] = {29, 30, 31};
  for (int j = 0; j < 3; ++j) {
    auto* b = new CGdipButton(this);
    b->Create(g_uiTexts[kModeText[j]], Rect{0, 0, 128, 72}, this, IDC_AUX_MODE_OUTPUT + j);
    b->LoadNormalImage(169);
    b->LoadCheckedImage(170);
    b->SetRadioMode(true);
    b->setFont(ChildFont());
    b->SetChecked(j == kLayerEdit);
    b->SetTextColor(j == kLayerEdit ? 0x009CEF : 0xEBEBEB);
    QObject::connect(b, &QAbstractButton::clicked, this, [this, j] { OnModeButton(IDC_AUX_MODE_OUTPUT + j); });
    modes_[static_cast<std::size_t>(j)] = b;
  }
  toolFont_ = new QFont(QStringLiteral("Arial"));
  toolFont_->setPixelSize(18);
  toolFont_->setWeight(QFont::Bold);
  for (int n = 0; n < kToolCount; ++n) {
    auto* b = new CGdipButton(this);
    b->Create(ToolCaption(n), Rect{0, 0, 10, 10}, this, IDC_TOOL_FIRST + n);
    // No lock tool here: tool 22 has the plain face.
    b->LoadNormalImage(n == 22 ? 212 : kTools[n].png);
    b->SetTextColor(0x009CEF);
    if (n >= 15 && n <= 18) b->SetTextAlign(CGdipButton::kAlignTop);
    b->setFont(*toolFont_);
    if (n == 2) b->hide();
    b->raise();
    QObject::connect(b, &QAbstractButton::clicked, this, [this, n] { OnToolCommand(IDC_TOOL_FIRST + n); });
    tools_[static_cast<std::size_t>(n)] = b;
  }
  for (int n : {14, 21, 22}) ShowTool(n, false);
  ShowModeTools(MAIN_MODE_LAYERS);
}

void ZEB_AuxSetDlg::ApplyLanguage() {
  for (int n = 0; n < kToolCount; ++n)
    if (tools_[static_cast<std::size_t>(n)]) tools_[static_cast<std::size_t>(n)]->SetCaption(ToolCaption(n));
  static constexpr int kModeText[3] = {29, 30, 31};
  for (int j = 0; j < 3; ++j)
    if (modes_[static_cast<std::size_t>(j)]) modes_[static_cast<std::size_t>(j)]->SetCaption(g_uiTexts[kModeText[j]]);
  update();
}

void ZEB_AuxSetDlg::ShowTool(int n, bool show) {
  if (CGdipButton* b = tools_[static_cast<std::size_t>(n)]) b->setVisible(show);
}

void ZEB_AuxSetDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutControls();
}

void ZEB_AuxSetDlg::LayoutControls() {
  // R: the client area less the frame and the title bar.
  const Rect R{4, 36, width() - 4, height() - 4};
  infoWidth_ = std::max(R.Width() / 5, 345);
  const int P = infoWidth_;
  Rect C;
  if (canvas_) {
    C = Rect{R.left, R.top + 76, R.right - P, R.bottom - R.Height() / 5};
    canvas_->setGeometry(C.ToQRect());
    canvas_->SetPvwPgmRect({0, 0, R.right - P, C.Height()});
    FitZoom();
    if (editMode_ == kAuxLoop) {
      SetZoom(6.0);
      PlaceLoopBoxes();
    }
  }
  for (int j = 0; j < 3; ++j)
    if (CGdipButton* b = modes_[static_cast<std::size_t>(j)])
      b->setGeometry(R.left + 2 + 148 * j, R.top + 2, 128, 72);
  const int bw = (C.Width() - 95) / 16;
  const int bh = std::min(2 * bw, 72), s = std::min(2 * bw, 96), hw = std::min(bw / 2, 39);
  auto place = [this](int n, const Rect& g) {
    if (CGdipButton* b = tools_[static_cast<std::size_t>(n)]) b->setGeometry(g.ToQRect());
  };
  for (int n = 0; n <= 13; ++n) {
    const int left = R.left + 8 + n * (bw + 5);
    place(n, {left, C.bottom - 8 - bh, left + bw, C.bottom - 8});
  }
  for (int k = 0; k <= 4; ++k) {
    const int left = R.left + 8 + k * (s + 5);
    place(14 + k, {left, C.bottom - 8 - s, left + s, C.bottom - 8});
  }
  for (int k = 0; k <= 3; ++k) {
    const int right = C.right - 8 - k * (hw + 5);
    place(19 + k, {right - hw, C.bottom - 47, right, C.bottom - 8});
  }
  place(23, {C.right - 23 - 4 * hw, C.bottom - 8 - s, C.right - 8, C.bottom - 52});
}

Rect ZEB_AuxSetDlg::GetCanvasDeviceRect() const {
  return canvas_ ? CanvasDeviceRect(canvas_->ClientRect(), zoom_) : Rect{};
}

void ZEB_AuxSetDlg::SetZoom(double z) {
  zoom_ = z;
  canvas_->SetPlainCellScale(z, z);
  canvas_->SetLayerCellScale(z, z);
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
  canvas_->update();
}

void ZEB_AuxSetDlg::PlaceLoopBoxes() {
  // Three 16:9 boxes at zoom 6.0, centred and stacked with 120 wall pixels between them.
  const QRect W = canvas_->geometry();
  const Rect D = GetCanvasDeviceRect();
  const int H = ((W.bottom() + 1 - D.top - 80) / 3) * 6;
  const int L = H * 16 / 9;
  for (int i = 0; i < 3; ++i)
    if (CCell* b = loopBoxes_[static_cast<std::size_t>(i)]) {
      const int left = (W.width() * 6 - L) / 2, top = (H + 120) * i;
      canvas_->SetCellDeviceRect({left, top, left + L, top + H}, b);
    }
}

void ZEB_AuxSetDlg::FitZoom() {
  if (editMode_ == kAuxLoop || !canvas_) return;
  const DisplayBlock* block = EditedBlock();
  if (!block) return;
  zoom_ = FitAuxZoom(*block, canvas_->ClientRect());
  canvas_->SetPlainCellScale(zoom_, zoom_);
  canvas_->SetLayerCellScale(zoom_, zoom_);
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
}

int ZEB_AuxSetDlg::EditedBank() const { return GetSystemContext().GetAuxPreviewBlock(); }

DisplayBlock* ZEB_AuxSetDlg::EditedBlock() const {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  return st && bank >= 0 ? &st->auxBlocks[bank] : nullptr;
}

LRESULT ZEB_AuxSetDlg::SendToMain(unsigned msg, WPARAM w, LPARAM l) {
  return SendMessage(dynamic_cast<MessageTarget*>(parentWidget()), msg, w, l);
}

void ZEB_AuxSetDlg::PostToMain(unsigned msg, WPARAM w, LPARAM l) { PostMessage(parentWidget(), msg, w, l); }

void ZEB_AuxSetDlg::ShowPanels(int input, int output, int layer) {
  SendToMain(UM_SHOW_INPUT_PANEL, WPARAM(input));
  SendToMain(UM_SHOW_OUTPUT_PANEL, WPARAM(output));
  SendToMain(UM_SHOW_LAYER_PANEL, WPARAM(layer));
}

LRESULT ZEB_AuxSetDlg::HandleMessage(unsigned msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case UM_CELL_SELECTED: OnCellSelected(reinterpret_cast<CCell*>(w)); return 0;
    case UM_CELL_CHANGED: OnCellChanged(reinterpret_cast<CCell*>(w), l != 0); return 0;
    case UM_OPEN_LAYER: OnOpenLayer(static_cast<int>(w)); return 0;
    case UM_INPUT_KEY: return OnInputKey(w, l);
    case UM_LAYER_PER_OUTPUT: OnLayerPerOutput(); return 0;
    case UM_OUTPUT_SWITCH: SetOutputEnabled(static_cast<int>(w), static_cast<int>(l & 0xFF), 1); return 0;
    case WM_COMMAND:
      if (w >= WPARAM(IDC_TOOL_FIRST) && w < WPARAM(IDC_TOOL_FIRST + kToolCount)) {
        OnToolCommand(static_cast<int>(w));
        return 0;
      }
      if (w >= WPARAM(IDC_AUX_MODE_OUTPUT) && w <= WPARAM(IDC_AUX_MODE_LOOP)) {
        OnModeButton(static_cast<int>(w));
        return 0;
      }
      break;
    default: break;
  }
  return CHostedPage::HandleMessage(msg, w, l);
}

// ---- modes ------------------------------------------------------------------------------

void ZEB_AuxSetDlg::OnModeButton(int id) {
  const int mode = id - IDC_AUX_MODE_OUTPUT;
  if (mode < 0 || mode > 2) return;
  if (mode == editMode_) {
    if (mode == kOutputEdit) {
      if (isVisible()) UpdateOutputKeyLamps();
      UpdateLoopKeyLamps();
    } else if (mode == kLayerEdit && isVisible()) {
      UpdateLayerKeyLamps();
    }
    return;
  }
  for (int j = 0; j < 3; ++j) {
    modes_[static_cast<std::size_t>(j)]->SetChecked(j == mode);
    modes_[static_cast<std::size_t>(j)]->SetTextColor(j == mode ? 0x009CEF : 0xEBEBEB);
  }
  editMode_ = mode;
  if (mode == kLayerEdit) {
    ShowModeTools(MAIN_MODE_LAYERS);
    RefreshCanvas();
  } else {
    RefreshCanvas();
    ShowModeTools(mode == kOutputEdit ? MAIN_MODE_OUTPUTS : MAIN_MODE_KEYER);
  }
  SendToMain(UM_UPDATE_PAGE_LEDS, 0, 0);
}

void ZEB_AuxSetDlg::ShowModeTools(int mode) {
  const int bank = EditedBank();
  if (mode == MAIN_MODE_LAYERS || mode == MAIN_MODE_KEYER) {
    for (int n = 0; n <= 13; ++n) ShowTool(n, true);
    for (int n = 14; n <= 18; ++n) ShowTool(n, false);
    ShowTool(2, false);
    ShowTool(3, false);
    if (bank == 0 || bank == 1) {
      CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
      canvas_->SelectCell(box);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    ShowTool(21, true);
    ShowTool(23, true);
  } else {
    for (int n = 0; n <= 13; ++n) ShowTool(n, false);
    for (int n = 14; n <= 18; ++n) ShowTool(n, true);
    if (bank == 0 || bank == 1) {
      CCell* box = outputBoxes_[bank][selOutput_[bank]];
      canvas_->SelectCell(box);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    ShowTool(21, false);
    ShowTool(23, false);
  }
  ShowTool(19, true);
  ShowTool(20, true);
  if (mode == MAIN_MODE_KEYER)
    for (int n = 0; n < kToolCount; ++n) ShowTool(n, false);
  ShowTool(22, false);
}

void ZEB_AuxSetDlg::ShowLayerCells(bool show) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || !canvas_) return;
  canvas_->SetPlainCellsPassive(show);
  const int bank = EditedBank();
  if (bank < 0) return;
  const DisplayBlock& block = st->auxBlocks[bank];
  for (int i = 0; i < 8; ++i) {
    if (block.outputs[i].OUTPUTONOFF && outputBoxes_[bank][i]) outputBoxes_[bank][i]->SetVisible(true);
    if (CCell* b = layerBoxes_[static_cast<std::size_t>(i)])
      b->SetVisible(show && block.layers[i].VSONOFF && isVisible() && editMode_ == kLayerEdit);
  }
}

void ZEB_AuxSetDlg::HideEditCells() {
  canvas_->SetLayerCellsHidden(true);
  for (auto& bank : outputBoxes_)
    for (CCell* b : bank)
      if (b) b->SetVisible(false);
}

void ZEB_AuxSetDlg::RefreshCanvas() {
  if (!canvas_) return;
  auto hideLoops = [this] {
    for (CCell* b : loopBoxes_)
      if (b) b->SetVisible(false);
  };
  if (!isVisible()) {
    ShowLayerCells(false);
    hideLoops();
    return;
  }
  const int bank = EditedBank();
  if (bank < 0) return;
  if (editMode_ == kOutputEdit) {
    ShowLayerCells(false);
    hideLoops();
    ShowPanels(0, 1, 0);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[bank][selOutput_[bank]]));
    canvas_->ShowPvwPgmFrames(true);
    canvas_->ShowGrid(true);
    FitZoom();
  } else if (editMode_ == kLayerEdit) {
    ShowLayerCells(true);
    hideLoops();
    ShowPanels(1, 0, 1);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(layerBoxes_[static_cast<std::size_t>(selLayer_[bank])]));
    canvas_->ShowPvwPgmFrames(true);
    canvas_->ShowGrid(true);
    FitZoom();
  } else {
    HideEditCells();
    SetZoom(6.0);
    PlaceLoopBoxes();
    for (CCell* b : loopBoxes_)
      if (b) b->SetVisible(true);
    CCell* sel = selLoop_ ? selLoop_ : loopBoxes_[0];
    canvas_->SelectCell(sel);
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(sel));
    canvas_->ShowPvwPgmFrames(false);
    canvas_->ShowGrid(false);
    ShowPanels(1, 0, 0);
  }
  if (isVisible()) {
    UpdateLayerKeyLamps();
    UpdateOutputKeyLamps();
  }
  UpdateLoopKeyLamps();
}

void ZEB_AuxSetDlg::ShowPanel(bool show) {
  CHostedPage::ShowPanel(show);
  if (!show) {
    ShowLayerCells(false);
    for (CCell* b : loopBoxes_)
      if (b) b->SetVisible(false);
  }
  if (editMode_ == kOutputEdit) ShowPanels(0, 1, 0);
  else if (editMode_ == kLayerEdit) ShowPanels(1, 0, 1);
}
