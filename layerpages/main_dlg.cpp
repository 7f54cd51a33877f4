// The Main layer page's frame: its canvas, tool bar layout, painting, keys and
// edit modes. Its algorithms are the layer pages' shared ones (layer_page_*.cpp).
#include "layerpages/main_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/shell_messages.h"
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
    case UM_SCREEN_CHOICE_CHANGED: return 0;  // the main window calls OnScreenChoiceChanged itself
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
