/*
 * Builds the AUX page, lays it out and routes its messages and device events. A mode button or its
 * WM_COMMAND ends in OnModeButton, which stores editMode_ and lets RefreshCanvas show that mode's
 * boxes, panels and zoom. RefreshCanvas reports its selection by sending UM_CELL_SELECTED to the
 * page itself, so selection made by code and by message meet in OnCellSelected through
 * HandleMessage. LayoutControls sets infoWidth_, on which painting and hit testing of the machine
 * strip depend. EditedBank picks the AUX block that is worked on; a negative bank means there is
 * none, and most editing stops there.
 */
#include "layerpages/aux_set_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cstring>

#include "canvas/picture_ctrl.h"
#include "core/color.h"
#include "core/panel/panel_keys.h"
#include "core/log.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "link/link.h"
#include "layerpages/layer_page_traits.h"
#include "layerpages/layer_tools.h"
#include "ui/role_input.h"
#include "ui/shell_messages.h"
#include "ui/gdip_button.h"

using namespace zeb;
using namespace zeb::layerpages;

ZEB_AuxSetDlg::ZEB_AuxSetDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Aux Setting")), LayerPageCore(kAuxPage, this, this) {}

ZEB_AuxSetDlg::~ZEB_AuxSetDlg() = default;

bool ZEB_AuxSetDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  CreateCanvas(Rect{0, 32, 100, 132});  // a placeholder until the first layout places it
  CreateToolButtons();
  // Set directly rather than through OnModeButton, because CreateToolButtons has already checked
  // the Layer Edit button and shown its tools. It must precede LayoutControls, which reads the
  // mode to choose the zoom.
  editMode_ = kLayerEdit;
  LayoutControls();
  return true;
}

void ZEB_AuxSetDlg::CreateToolButtons() {
  // Text numbers by mode; ApplyLanguage holds the same table, and the two must agree or a caption
  // changes its meaning when the language is switched.
  static constexpr int kModeText[3] = {29, 30, 31};
  for (int j = 0; j < 3; ++j) {
    auto* b = new CGdipButton(this);
    // The ids run on from IDC_AUX_MODE_OUTPUT in the order of the Mode enum, so OnModeButton gets
    // the mode back by subtraction. The rectangle is provisional until LayoutControls sets the
    // final one.
    b->Create(g_uiTexts[kModeText[j]], Rect{0, 0, 128, 72}, this, IDC_AUX_MODE_OUTPUT + j);
    b->LoadNormalImage(169);
    b->LoadCheckedImage(170);
    b->SetRadioMode(true);
    b->setFont(ChildFont());
    b->SetChecked(j == kLayerEdit);
    b->SetTextColor(j == kLayerEdit ? zeb::theme::kOrange : zeb::theme::kLightText);
    QObject::connect(b, &QAbstractButton::clicked, this, [this, j] { OnModeButton(IDC_AUX_MODE_OUTPUT + j); });
    modes_[static_cast<std::size_t>(j)] = b;
  }
  CreateTools();
  ShowModeTools(MAIN_MODE_LAYERS);
}

void ZEB_AuxSetDlg::ApplyLanguage() {
  RetextTools();
  static constexpr int kModeText[3] = {29, 30, 31};
  // The entries are null until CreateToolButtons has run, hence the test.
  for (int j = 0; j < 3; ++j)
    if (modes_[static_cast<std::size_t>(j)]) modes_[static_cast<std::size_t>(j)]->SetCaption(g_uiTexts[kModeText[j]]);
  update();
}

void ZEB_AuxSetDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutControls();
}

void ZEB_AuxSetDlg::LayoutControls() {
  // R: the client area less the frame and the title bar.
  const Rect R{4, 36, width() - 4, height() - 4};
  // The strip takes a fifth of the width but at least 345 pixels: a page 1920 wide gives 1912 / 5
  // = 382, one 1000 wide gives 198 and so 345.
  infoWidth_ = std::max(R.Width() / 5, 345);
  const int P = infoWidth_;
  Rect C;
  if (canvas_) {
    // The 76 pixels above the canvas hold the mode buttons, 72 high with 2 above and below. The
    // bottom fifth of R is left for the tools. On a page 1080 high the canvas runs from y 112 to
    // 868.
    C = Rect{R.left, R.top + 76, R.right - P, R.bottom - R.Height() / 5};
    canvas_->setGeometry(C.ToQRect());
    canvas_->SetPvwPgmRect({0, 0, R.right - P, C.Height()});
    FitZoom();
    // FitZoom returns at once in this mode, so the fixed factor is set here. The boxes are placed
    // after setGeometry because their size is computed from the canvas geometry.
    if (editMode_ == kAuxLoop) {
      SetZoom(6.0);
      PlaceLoopBoxes();
    }
  }
  for (int j = 0; j < 3; ++j)
    if (CGdipButton* b = modes_[static_cast<std::size_t>(j)])
      b->setGeometry(R.left + 2 + 148 * j, R.top + 2, 128, 72);
  LayoutTools(C.Width(), R.left + 8, C.right - 8, C.bottom - 8, 15);
}

// Output cells and layer cells have separate scales; both get the same factor so that layers stay
// aligned with the outputs under them. The callers make sure that canvas_ exists.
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
  // QRect::bottom() is the last row inside, so 1 is added to get the edge. With 800 rows between
  // D.top and that edge, H is (720 / 3) * 6 = 1440 and L is 2560, and the boxes start at 0, 1560
  // and 3120.
  const int H = ((W.bottom() + 1 - D.top - 80) / 3) * 6;
  const int L = H * 16 / 9;
  for (int i = 0; i < 3; ++i)
    if (CCell* b = loopBoxes_[static_cast<std::size_t>(i)]) {
      const int left = (W.width() * 6 - L) / 2, top = (H + 120) * i;
      canvas_->SetCellDeviceRect({left, top, left + L, top + H}, b);
    }
}

void ZEB_AuxSetDlg::FitZoom() {
  // Aux Loop keeps its fixed factor of 6. Without an edited block there is nothing to fit, and the
  // former zoom stays.
  if (editMode_ == kAuxLoop || !canvas_) return;
  const DisplayBlock* block = EditedBlock();
  if (!block) return;
  zoom_ = FitAuxZoom(*block, canvas_->ClientRect());
  canvas_->SetPlainCellScale(zoom_, zoom_);
  canvas_->SetLayerCellScale(zoom_, zoom_);
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
}

// Each argument is 1 to show and 0 to hide its panel: Output Edit passes 0, 1, 0, Layer Edit 1, 0,
// 1 and Aux Loop 1, 0, 0.
void ZEB_AuxSetDlg::ShowPanels(int input, int output, int layer) {
  SendToMain(UM_SHOW_INPUT_PANEL, WPARAM(input));
  SendToMain(UM_SHOW_OUTPUT_PANEL, WPARAM(output));
  SendToMain(UM_SHOW_LAYER_PANEL, WPARAM(layer));
}

LRESULT ZEB_AuxSetDlg::HandleMessage(unsigned msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // The cell travels as a raw pointer in w, so it must still exist when the message is handled.
    // A null pointer is accepted and ignored by OnCellSelected and OnCellChanged.
    case UM_CELL_SELECTED: OnCellSelected(reinterpret_cast<CCell*>(w)); return 0;
    case UM_CELL_CHANGED: OnCellChanged(reinterpret_cast<CCell*>(w), l != 0); return 0;
    case UM_OPEN_LAYER: OnOpenLayer(static_cast<int>(w)); return 0;
    case UM_INPUT_KEY: return OnInputKey(w, l);
    case UM_LAYER_PER_OUTPUT: OnLayerPerOutput(); return 0;
    case UM_OUTPUT_SWITCH: OnOutputSwitch(static_cast<int>(w), static_cast<int>(l)); return 0;
    case WM_COMMAND:
      // w is compared as a whole, so a command must carry the bare id with nothing in the higher
      // bits.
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
  // Choosing the active mode again refreshes key lamps at most; the canvas, the panels and the
  // selection stay as they are.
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
    modes_[static_cast<std::size_t>(j)]->SetTextColor(j == mode ? zeb::theme::kOrange : zeb::theme::kLightText);
  }
  // Must come before RefreshCanvas, which branches on the stored mode, as does OnCellSelected when
  // the refresh sends it the selection.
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

void ZEB_AuxSetDlg::ShowModeTools(int mode) { ShowToolsOfMode(mode); }

void ZEB_AuxSetDlg::ShowLayerCells(bool show) {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || !canvas_) return;
  // While the layers are shown the output cells are passive, so that they serve as background.
  canvas_->SetPlainCellsPassive(show);
  const int bank = EditedBank();
  if (bank < 0) return;
  const DisplayBlock& block = st->auxBlocks[bank];
  for (int i = 0; i < 8; ++i) {
    // This pass can reveal output boxes of the edited bank but hides none; hiding them is left to
    // HideEditCells and the rebuild methods.
    if (block.outputs[i].OUTPUTONOFF && outputBoxes_[bank][i]) outputBoxes_[bank][i]->SetVisible(true);
    if (CCell* b = layerBoxes_[static_cast<std::size_t>(i)])
      b->SetVisible(show && ModeRule(block.layers[i]));
  }
}

// Clears the canvas for Aux Loop, including the output boxes of both banks. RefreshCanvas calls it
// before it makes the loop boxes visible. A canvas must exist.
void ZEB_AuxSetDlg::HideEditCells() {
  canvas_->SetLayerCellsHidden(true);
  for (auto& bank : outputBoxes_)
    for (CCell* b : bank)
      if (b) b->SetVisible(false);
}

void ZEB_AuxSetDlg::RefreshCanvas() {
  if (!canvas_) return;
  if (!isVisible()) {
    ShowLayerCells(false);
    HideLoopBoxes();
    return;
  }
  const int bank = EditedBank();
  if (bank < 0) return;
  if (editMode_ == kOutputEdit) {
    ShowLayerCells(false);
    HideLoopBoxes();
    ShowPanels(0, 1, 0);
    // The remembered output may have no box, for instance when its board is absent; the null
    // pointer is then ignored by OnCellSelected.
    SendMessage(this, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(outputBoxes_[bank][selOutput_[bank]]));
    canvas_->ShowPvwPgmFrames(true);
    canvas_->ShowGrid(true);
    FitZoom();
  } else if (editMode_ == kLayerEdit) {
    ShowLayerCells(true);
    HideLoopBoxes();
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
    // Falls back to the first loop box when no selection is remembered, as after
    // ClearLoopSelection. In this mode OnCellSelected then stores the box in selLoop_.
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
  // Shows no box when the page appears; RefreshCanvas does that according to the mode.
  if (!show) {
    ShowLayerCells(false);
    HideLoopBoxes();
  }
  if (editMode_ == kOutputEdit) ShowPanels(0, 1, 0);
  else if (editMode_ == kLayerEdit) ShowPanels(1, 0, 1);
}

// ---- Aux Loop boxes -------------------------------------------------------------------------

void ZEB_AuxSetDlg::RebuildLoopCells() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  if (!st || !canvas_) return;
  const QRect W = canvas_->geometry();
  for (int k = 0; k < 3; ++k) {
    // Three 16:9 boxes at a fixed factor of 6, stacked from the top 20 canvas pixels apart.
    const int h = (W.height() - 80) / 3;
    // With a canvas of 1530 by 800, h is 240, w is 426 and left is 552 * 6 = 3312. The tops are 0,
    // 1560 and 3120.
    const int w = h * 16 / 9;
    const int left = ((W.width() - w) / 2) * 6, top = (h + 20) * k * 6;
    const Rect r{left, top, left + w * 6, top + h * 6};
    const std::uint8_t slot = st->auxLoop.auxLoopSlot[k], index = st->auxLoop.auxLoopIndex[k];
    const std::uint8_t part = st->auxLoop.auxLoopFlag[k];
    const QString label = FormatLayerLabel(k + 1, slot, index, part);
    // The slot fills the low byte and the index the next one: slot 3, index 1 gives 259.
    // OnCellSelected splits the id in the same way.
    const int itemId = slot | (index << 8);
    CCell*& box = loopBoxes_[static_cast<std::size_t>(k)];
    // Layer ids 16 to 18 mark loop boxes, above the 0 to 15 used by the layers of the two banks.
    if (box) canvas_->AssignCellLayer(box, 16 + k);
    else box = canvas_->SetLayerCell(r.Width(), r.Height(), r.left, r.top, label, 16 + k, itemId, 1);
    if (!box) continue;
    canvas_->SetCellPreviewChannel(itemId, sys.FindPreviewChannel(slot, index, 0), box);
    LoadInputPicture(box, slot, index);
    box->SetName(label);
    canvas_->SetCellViewOrigin(box, GetCanvasDeviceRect());
    canvas_->SetCellDeviceRect(r, box);
    // Built hidden whatever the mode; RefreshCanvas reveals the boxes in Aux Loop.
    box->SetVisible(false);
    box->SetLocked(true);
    if (part != 0) ShowInputCrop(RoleHost(), box->GetItemId(), part);
  }
  if (isVisible()) UpdateOutputKeyLamps();
  UpdateLoopKeyLamps();
}

void ZEB_AuxSetDlg::HideLoopBoxes() {
  for (CCell* b : loopBoxes_)
    if (b) b->SetVisible(false);
}

// ---- one layer per output -------------------------------------------------------------------

void ZEB_AuxSetDlg::OnLayerPerOutput() {
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBank();
  if (!st || bank < 0 || !canvas_) return;
  const Rect view = GetCanvasDeviceRect();
  DisplayBlock& block = st->auxBlocks[bank];
  // Output i is paired with layer i. Layers whose output is off are left as they are.
  for (int i = 0; i < t_.outputs; ++i) {
    const OutputRecord& o = block.outputs[i];
    if (!o.OUTPUTONOFF) continue;
    LayerRecord& l = block.layers[i];
    l.VSHS = o.OUTPUTHS, l.VSVS = o.OUTPUTVS, l.VSHACT = o.OUTPUTHACT, l.VSVACT = o.OUTPUTVACT;
    l.VSONOFF = 1;
    if (CCell* box = layerBoxes_[static_cast<std::size_t>(i)]) {
      canvas_->SetCellDeviceRect(LayerRectOf(l), box);  // an existing layer keeps its source
    } else {
      OpenLayerDefaults(l);
      std::uint8_t slot = 0, index = 0;
      if (sys.GetFirstSignalInput(slot, index)) {
        l.VSBOARDSLOT = slot, l.VSBOARDINDEX = index, l.VSAREA = 0;
        MakeLayerBox(bank, i, view);
        UpdateLayerCrop(i);
      }
    }
    SendIndexed(t_.layerCmd[bank], i);
    LayoutChanged();
  }
  if (isVisible()) {
    UpdateLayerKeyLamps();
    UpdateLoopKeyLamps();
  }
}

// ---- machine information strip ----------------------------------------------------------------

InfoPanelGeometry ZEB_AuxSetDlg::InfoGeometry() const {
  InfoPanelGeometry g;
  // The same rectangle as in LayoutControls; the two must change together, or the strip no longer
  // meets the canvas edge.
  g.R = Rect{4, 36, width() - 4, height() - 4};
  g.P = infoWidth_;
  return g;
}

void ZEB_AuxSetDlg::paintEvent(QPaintEvent* e) {
  CHostedPage::paintEvent(e);
  QPainter p(this);
  const InfoPanelGeometry g = InfoGeometry();
  DrawInfoEntries(p, g);
  DrawInfoSeparator(p, g);
}

void ZEB_AuxSetDlg::InvalidateInfoPanel() {
  const InfoPanelGeometry g = InfoGeometry();
  // Covers the columns of the entries and leaves out the separator, which does not depend on
  // machine data.
  update(QRect(g.StripLeft() + 10, g.R.top + 10, g.P - 20, g.R.Height() - 10));
}

void ZEB_AuxSetDlg::PickOutput(int output) {
  // The selection comes first, because switching to Output Edit makes RefreshCanvas select the
  // output remembered in selOutput_.
  SelectOutputCell(output);
  SendMessage(this, WM_COMMAND, IDC_AUX_MODE_OUTPUT);
}

void ZEB_AuxSetDlg::PickLoopFunction(int function) { OnLoopKey(2, function + zeb::kKeyFirstLoop); }

void ZEB_AuxSetDlg::InvalidateMachineEntry(WPARAM) {
  Rect e;
  if (CurrentEntry(InfoGeometry(), &e)) update(e.ToQRect());
}

void ZEB_AuxSetDlg::OnLButtonDblClk(Point p) {
  Rect box;
  const int k = HitInfoBox(InfoGeometry(), p, &box);
  if (k < 0) return;
  // A double-click switches an output on and does not toggle it. SetOutputEnabled works on the
  // current machine's edited bank.
  SetOutputEnabled(k, 1, 0);
  update(box.ToQRect());
}

void ZEB_AuxSetDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  OnLButtonDblClk(Point{e->pos().x(), e->pos().y()});
  CHostedPage::mouseDoubleClickEvent(e);
}

void ZEB_AuxSetDlg::OnDeviceEvent(int id, int value) {
  // A status report: the canvas shows the banks now edited (not while the inquiry runs).
  if (id == EVT_STATUS && !GetSystemContext().inquiryRunning) FollowScreenChoice();
  if (id == EVT_SEARCH_ANSWER) ClearLoopSelection();
  else if (id == EVT_PREVIEW_STATE) SetLivePreview(value == 1);
  else if (id == EVT_AUX_OUTPUT_0) RebuildOutputCells(0);
  else if (id == EVT_AUX_OUTPUT_1) RebuildOutputCells(1);
}
