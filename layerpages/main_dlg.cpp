#include "layerpages/main_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/layer_tools.h"
#include "layerpages/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;
using T = MainTraits;

namespace zeb::layerpages {
void SendIndexed(std::uint16_t code, int index) {
  std::uint8_t data[32] = {};
  data[0] = static_cast<std::uint8_t>(index);
  GetSystemContext().SendCommand(code, data);
}
}  // namespace zeb::layerpages

ZEB_MainDlg::ZEB_MainDlg(QWidget* parent)
    : QWidget(parent), timers_(this, [this](unsigned id) {
        if (id == IDT_HIDE_BUSY) {
          timers_.Kill(id);
          SendToMain(UM_BUSY, 0, 0);
        }
      }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
  InitCanvas();
  CreateToolButtons();
}

ZEB_MainDlg::~ZEB_MainDlg() {
  delete toolFont_;
}

void ZEB_MainDlg::InitCanvas() {
  canvas_ = new CPictureCtrl(this);
  canvas_->setGeometry(0, 0, 10000, 10000);
  canvas_->ShowGrid(true);
  canvas_->ShowPvwPgmFrames(true);
  canvas_->show();
}

void ZEB_MainDlg::CreateToolButtons() {
  toolFont_ = new QFont(QStringLiteral("Arial"));
  toolFont_->setPixelSize(18);
  toolFont_->setWeight(QFont::Bold);
  for (int n = 0; n < kToolCount; ++n) {
    auto* b = new CGdipButton(this);
    b->Create(ToolCaption(n), Rect{0, 0, 10, 10}, this, IDC_TOOL_FIRST + n);
    if (n == 22) {
      b->LoadNormalImage(299);
      b->LoadCheckedImage(298);
      b->SetToggleMode(true);
      b->SetChecked(0);
    } else {
      b->LoadNormalImage(kTools[n].png);
      b->SetTextColor(0x009CEF);
      if (n >= 15 && n <= 18) b->SetTextAlign(CGdipButton::kAlignTop);
      b->setFont(*toolFont_);
    }
    if (n == 14) b->hide();
    b->raise();
    QObject::connect(b, &QAbstractButton::clicked, this, [this, n] { OnToolCommand(IDC_TOOL_FIRST + n); });
    tools_[static_cast<std::size_t>(n)] = b;
  }
}

void ZEB_MainDlg::ApplyLanguage() {
  for (int n = 0; n < kToolCount; ++n) tools_[static_cast<std::size_t>(n)]->SetCaption(ToolCaption(n));
}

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
  const Rect r{0, 0, width(), height()};
  const int bw = (r.Width() - 95) / 16;
  const int bh = std::min(2 * bw, 72);
  const int s = std::min(2 * bw, 96);
  const int hw = std::min(bw / 2, 39);
  canvas_->SetPvwPgmRect(r);
  auto place = [this](int n, const Rect& g) { tools_[static_cast<std::size_t>(n)]->setGeometry(g.ToQRect()); };
  for (int n = 0; n <= 13; ++n) {
    const int left = r.left + 5 + n * (bw + 5);
    place(n, {left, r.bottom - 8 - bh, left + bw, r.bottom - 8});
  }
  for (int k = 0; k <= 4; ++k) {
    const int left = r.left + 5 + k * (s + 5);
    place(14 + k, {left, r.bottom - 8 - s, left + s, r.bottom - 8});
  }
  for (int k = 0; k <= 3; ++k) {
    const int right = r.right - 8 - k * (hw + 5);
    place(19 + k, {right - hw, r.bottom - 47, right, r.bottom - 8});
  }
  place(23, {r.right - 28 - 4 * hw, r.bottom - 8 - s, r.right - 8, r.bottom - 52});
}

void ZEB_MainDlg::ShowTool(int n, bool show) { tools_[static_cast<std::size_t>(n)]->setVisible(show); }

Rect ZEB_MainDlg::GetCanvasDeviceRect() const { return CanvasDeviceRect(canvas_->ClientRect(), zoom_); }

void ZEB_MainDlg::UpdateCanvasArea() {
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
  update();
}

void ZEB_MainDlg::SetPvwPgmMode(int mode) {
  pvwPgmMode_ = mode;
  canvas_->SetPvwPgmMode(static_cast<std::uint8_t>(mode));
}

int ZEB_MainDlg::EditedBank() const { return GetSystemContext().GetMainPreviewBlock(); }

DisplayBlock* ZEB_MainDlg::EditedBlock() const {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0) return nullptr;
  return &st->mainBlocks[bank];
}

bool ZEB_MainDlg::ModeRule(const DisplayBlock& block, int slot) const {
  return isVisible() && block.layers[slot].VSONOFF && editMode_ != MAIN_MODE_OUTPUTS;
}

void ZEB_MainDlg::PlaceBox(CCell* box, const Rect& wall) {
  canvas_->SetCellViewOrigin(box, GetCanvasDeviceRect());
  canvas_->SetCellDeviceRect(wall, box);
}

int ZEB_MainDlg::SlotOfBox(const CCell* box) const {
  const int id = box->GetLayerId();
  return id < 16 ? id : id - 16;
}

LRESULT ZEB_MainDlg::SendToMain(unsigned msg, WPARAM w, LPARAM l) {
  return SendMessage(dynamic_cast<MessageTarget*>(parentWidget()), msg, w, l);
}

void ZEB_MainDlg::PostToMain(unsigned msg, WPARAM w, LPARAM l) { PostMessage(parentWidget(), msg, w, l); }

LRESULT ZEB_MainDlg::HandleMessage(unsigned msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case UM_CELL_SELECTED: OnCellSelected(reinterpret_cast<CCell*>(w)); return 0;
    case UM_CELL_CHANGED: OnCellChanged(reinterpret_cast<CCell*>(w), l != 0); return 0;
    case UM_OPEN_LAYER: OnOpenLayer(static_cast<int>(w), static_cast<int>(l)); return 0;
    case UM_INPUT_KEY: return OnInputKey(w, l);
    case UM_OUTPUT_SWITCH: {
      std::lock_guard<std::recursive_mutex> lock(pageLock_);
      SetOutputEnabled(static_cast<int>(w), static_cast<int>(l & 0xFF), 1);
      return 0;
    }
    case UM_SCREEN_CHOICE_CHANGED: return 0;  // the main window calls OnScreenChoiceChanged itself
    case WM_COMMAND:
      if (w >= WPARAM(IDC_TOOL_FIRST) && w < WPARAM(IDC_TOOL_FIRST + kToolCount)) OnToolCommand(static_cast<int>(w));
      return 0;
    default: return 0;
  }
}

// ---- modes ------------------------------------------------------------------------------

void ZEB_MainDlg::SwitchEditMode(int mode) {
  const int bank = EditedBank();
  if (mode == MAIN_MODE_LAYERS || mode == MAIN_MODE_KEYER) {
    for (int n = 0; n <= 13; ++n) ShowTool(n, true);
    for (int n = 14; n <= 18; ++n) ShowTool(n, false);
    if (bank == 0 || bank == 1) {
      CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
      canvas_->SelectCell(box);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    UpdateLayerKeyLamps();
    for (int n = 21; n <= 23; ++n) ShowTool(n, true);
  } else if (mode == MAIN_MODE_OUTPUTS) {
    for (int n = 0; n <= 13; ++n) ShowTool(n, false);
    for (int n = 14; n <= 18; ++n) ShowTool(n, true);
    if (bank == 0 || bank == 1) {
      CCell* box = outputBoxes_[bank][selOutput_[bank]];
      canvas_->SelectCell(box);
      SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    UpdateOutputKeyLamps();
    for (int n = 21; n <= 23; ++n) ShowTool(n, false);
  }
  editMode_ = mode == MAIN_MODE_KEYER ? MAIN_MODE_LAYERS : mode;
  if (mode == MAIN_MODE_KEYER)
    for (int n = 0; n < kToolCount; ++n) ShowTool(n, false);
  ShowTool(19, true);
  ShowTool(20, true);
}

void ZEB_MainDlg::ShowLayerCells(bool show) {
  layerCellsShown_ = show;
  canvas_->SetPlainCellsPassive(show);
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st) return;
  const int choice = st->mainProgramBlock;
  if (choice != 0 && choice != 1) return;
  const DisplayBlock& block = st->mainBlocks[1 - choice];
  for (int s = 0; s < T::kLayers; ++s)
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(s)])
      box->SetVisible(show && block.layers[s].VSONOFF && isVisible() && editMode_ != MAIN_MODE_OUTPUTS);
}
