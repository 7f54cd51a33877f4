/*
 * Edits the position and size of one layer and the zoom window cut out of its source, by typed
 * numbers, keys, templates or mouse. ShowLayer picks the layer; the other methods then fetch its
 * record through ShownLayer. The source size and drawArea_ give sourceRect_, and this with the
 * record's zoom values gives zoomRect_, so the two must be refreshed in that order. Changes go
 * into the record first: LayerEdited and SendLayerZoom pass on a layer number, not the values.
 */
#include "layers/layer_info_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/panel/key_interpreter.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "link/link.h"
#include "ui/shell_messages.h"
#include "platform/messages.h"
#include "ui/gdi_paint.h"
#include "ui/rect_tracker.h"

namespace {

// Edit order: HPos, VPos, HAct, VAct, HStart, VStart, HSize, VSize.
constexpr int kEditIds[8] = {1204, 1205, 1206, 1207, 1235, 1236, 1238, 1240};
constexpr int kLabelIds[8] = {1208, 1209, 1210, 1211, 1233, 1234, 1237, 1239};
const char* const kLabelTexts[8] = {"HPos", "VPos", "HAct", "VAct", "HStart", "VStart", "HSize", "VSize"};
enum { kHPos, kVPos, kHAct, kVAct, kHStart, kVStart, kHSize, kVSize };

// Turns a control id into its place in edits_. An unknown id gives -1, which OnEditCommit drops
// and Edit() replaces with the first field.
int EditIndex(int id) {
  for (int i = 0; i < 8; ++i)
    if (kEditIds[i] == id) return i;
  return -1;
}

// The edited block of the panel's bank and its number, or null.
DisplayBlock* EditedBlock(int mainAux, int& bank) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state) return nullptr;
  const bool aux = mainAux == 1;
  bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  // The bank number comes from the system context, so it is checked before it indexes the block
  // array. Callers take null as nothing to edit.
  if (bank < 0 || bank >= MachineState::kBlocks) return nullptr;
  return aux ? &state->auxBlocks[bank] : &state->mainBlocks[bank];
}

// A small panel can make a computed width or height negative; it is then placed with size 0.
void Place(QWidget* w, int x, int y, int cx, int cy) {
  if (w) w->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
}

}  // namespace

ZEB_LayerInfoDlg::ZEB_LayerInfoDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Layer")),
      layerGroup_(QStringLiteral("Layer Parameters"), this),
      zoomGroup_(QStringLiteral("Zoom And Pan"), this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is held, and the cursor could not
  // change over the borders of the zoom window.
  setMouseTracking(true);
  SetupControls();
}

ZEB_LayerInfoDlg::~ZEB_LayerInfoDlg() = default;

void ZEB_LayerInfoDlg::SetupControls() {
  zeb::SetKitCtrlId(&layerGroup_, IDC_LAYER_GROUP);
  zeb::SetKitCtrlId(&zoomGroup_, IDC_ZOOM_GROUP);
  // The picture of the source lies inside the zoom group: the boxes leave the mouse to the panel.
  layerGroup_.setAttribute(Qt::WA_TransparentForMouseEvents);
  zoomGroup_.setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int i = 0; i < 8; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kLabelTexts[i]), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    label->setPalette(pal);
    zeb::SetKitCtrlId(label, kLabelIds[i]);
    labels_[i] = label;
    edits_[i].setParent(this);
    zeb::SetKitCtrlId(&edits_[i], kEditIds[i]);
  }
  // Enabled, value, range; frame 2 px orange, grey when disabled.
  struct Set {
    bool on;
    float value, lo, hi;
  } const sets[8] = {{true, 0, 0, 999990},     {true, 0, 0, 999990},     {true, 1920, 64, 99999},
                     {true, 1080, 64, 99999},  {false, 0, 0, 99999},     {false, 0, 0, 99999},
                     {false, 1920, 64, 99999}, {false, 1080, 64, 99999}};
  for (int i = 0; i < 8; ++i)
    edits_[i].Setup(sets[i].on, sets[i].value, sets[i].lo, sets[i].hi, 2, zeb::theme::kOrange, zeb::theme::kEditBack,
                    "%d");

  zoomButton_.Create(QString(), {}, this, IDC_ZOOM);
  zoomButton_.LoadNormalImage(196);
  zoomButton_.LoadCheckedImage(197);
  zoomButton_.SetToggleMode(true);
  centerButton_.Create(QStringLiteral("Center"), {}, this, IDC_CENTER);
  centerButton_.LoadNormalImage(171);
  centerButton_.LoadCheckedImage(172);
  centerButton_.SetToggleMode(true);
  centerButton_.SetTextColor(zeb::theme::kLightText);
  resetButton_.Create(QStringLiteral("Reset"), {}, this, IDC_RESET);
  resetButton_.LoadNormalImage(171);
  resetButton_.SetTextColor(zeb::theme::kLightText);
  connect(&zoomButton_, &QAbstractButton::clicked, this, [this] { OnZoomButton(); });
  connect(&resetButton_, &QAbstractButton::clicked, this, [this] { OnResetButton(); });
  connect(&centerButton_, &QAbstractButton::clicked, this, [this] { OnCenterButton(); });
  EnablePanel(true);
  // EnablePanel(true) has just switched the zoom controls on too, so this call must come second.
  // The panel starts with the position fields usable and zoom off.
  EnableZoomControls(false);
}

bool ZEB_LayerInfoDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  StyleGroupBox(&layerGroup_, 2);
  StyleGroupBox(&zoomGroup_, 2);
  return false;
}

void ZEB_LayerInfoDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  layerGroup_.UpdateCaption();
  zoomGroup_.UpdateCaption();
}

oRealEdit& ZEB_LayerInfoDlg::Edit(int id) {
  const int i = EditIndex(id);
  // An unknown id yields the HPos field, so the index stays within the array.
  return edits_[i < 0 ? 0 : i];
}

// ---- Enabling and showing -------------------------------------------------------------

void ZEB_LayerInfoDlg::EnablePanel(bool on) {
  for (int i = kHPos; i <= kVAct; ++i) edits_[i].setEnabled(on);
  zoomButton_.setEnabled(on);
  centerButton_.setEnabled(on);
  // This also sets the check mark of the zoom button. A caller that knows the layer's real zoom
  // state has to call EnableZoomControls again afterwards.
  EnableZoomControls(on);
}

void ZEB_LayerInfoDlg::EnableZoomControls(bool on) {
  // The check mark doubles as the zoom state of the panel: the mouse handlers read it to decide
  // whether the window may be dragged.
  zoomButton_.SetChecked(on ? 1 : 0);
  resetButton_.SetEnabled(on);
  centerButton_.SetEnabled(on);
  for (int i = kHStart; i <= kVSize; ++i) edits_[i].EnableEdit(on);
}

void ZEB_LayerInfoDlg::ShowZoomControls(bool on) {
  zoomButton_.setVisible(on);
  centerButton_.setVisible(on);
  resetButton_.setVisible(on);
  for (int i = kHStart; i <= kVSize; ++i) {
    edits_[i].setVisible(on);
    labels_[i]->setVisible(on);
  }
}

void ZEB_LayerInfoDlg::ShowZoomEdits(const LayerRecord& l) {
  edits_[kHStart].SetValue(l.VSZOOMHS);
  edits_[kVStart].SetValue(l.VSZOOMVS);
  edits_[kHSize].SetValue(l.VSZOOMHACT);
  edits_[kVSize].SetValue(l.VSZOOMVACT);
}

void ZEB_LayerInfoDlg::InvalidateDrawing(int grow) {
  // The source frame is drawn 4 pixels outside the picture, so the repainted area needs a margin.
  zeb::Rect r = drawArea_;
  r.Inflate(grow, grow);
  update(r.ToQRect());
}

// ---- The shown layer -------------------------------------------------------------------

LayerRecord* ZEB_LayerInfoDlg::ShownLayer(int* blockOut) {
  int bank = 0;
  DisplayBlock* block = EditedBlock(mainAux_, bank);
  // The record is looked up on each call because the preview bank can change between two events.
  // ShowLayer has checked the position against the bank's layer count before storing it in
  // selected_.
  if (!block || selected_ == kNoLayer) return nullptr;
  if (blockOut) *blockOut = bank;
  return &block->layers[selected_];
}

// Looks up the input a layer shows by board slot and board index. When there is no match a
// substitute input is returned, so the caller must read found before it trusts the signal state.
// Without a machine state found is not written, hence callers preset it.
const InputRecord* ZEB_LayerInfoDlg::SourceInput(const LayerRecord& l, bool* found) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state) return nullptr;
  int pos = 0;
  *found = c.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, pos);
  // Not found: the Main bank looks at input 0, the AUX bank at the first present input.
  if (!*found && mainAux_ != 1) pos = 0;
  // Whatever the search left in pos, the index is brought back into the input array; out of range
  // values become 0.
  if (pos < 0 || pos >= MachineState::kInputs) pos = 0;
  return &state->inputs[pos];
}

void ZEB_LayerInfoDlg::FollowSelection(int layer, bool keyerFollows) {
  ShowLayer(layer);
  if (keyerFollows) keyerLayer_ = layer;
}

void ZEB_LayerInfoDlg::ShowLayer(int layer) {
  if (!GetSystemContext().GetCurrentState()) return;
  if (layer == kNoLayer) {
    // No layer to show: the controls go grey, the last layer stays the one a
    // number typed on the keyboard or a zoom key acts on.
    EnablePanel(false);
    return;
  }
  // The limit depends on the bank: position 9 is accepted for the Main bank but refused for the
  // AUX bank, which has positions 0 to 7 here.
  const int layers = mainAux_ == 1 ? 8 : DisplayBlock::kLayers;
  if (layer < 0 || layer >= layers) {
    qCInfo(lcUi) << "layer panel: no such layer" << layer;
    return;
  }
  int bank = 0;
  DisplayBlock* block = EditedBlock(mainAux_, bank);
  if (!block) return;
  // Must be set before LoadLayerZoom, because SyncZoomToSource finds the record through selected_
  // and would otherwise work on the layer shown before.
  selected_ = layer;
  LayerRecord& l = block->layers[layer];
  edits_[kHPos].SetValue(float(l.VSHS));
  edits_[kVPos].SetValue(float(l.VSVS));
  edits_[kHAct].SetValue(float(l.VSHACT));
  edits_[kVAct].SetValue(float(l.VSVACT));
  bool found = false;
  const InputRecord* input = SourceInput(l, &found);
  if (!input) return;
  if (found && !input->HasSignal()) {
    // A source without signal: the position stays editable, the zoom rows go.
    for (int i = kHPos; i <= kVAct; ++i) edits_[i].setEnabled(true);
    EnableZoomControls(false);
    ShowZoomControls(false);
    // EnableZoomControls just clears the check mark; disabling the button as well keeps the user
    // from switching zoom on for a source without signal.
    zoomButton_.setEnabled(false);
    update();
    return;
  }
  // Loading comes before UpdateZoomRect below, which needs the source size and sourceRect_ set
  // here.
  LoadLayerZoom(l, *input);
  ShowZoomControls(true);
  EnablePanel(true);
  // EnablePanel has checked the zoom button regardless of the layer, so the record's own flag is
  // applied after it.
  EnableZoomControls(l.VSZOOMONOFF != 0);
  UpdateZoomRect();
}

void ZEB_LayerInfoDlg::ClearShownLayer() {
  // Unlike ShowLayer(kNoLayer), this forgets the layer: ShownLayer returns null from here on, and
  // typed numbers, zoom keys and templates change nothing until a layer is shown again.
  selected_ = kNoLayer;
  sourceWidth_ = zeb::layers::kDefaultSourceWidth;
  sourceHeight_ = zeb::layers::kDefaultSourceHeight;
  // With an empty sourceRect_, paintEvent draws the background and stops.
  sourceRect_ = zoomRect_ = {};
  dragMode_ = 0;
  for (oRealEdit& e : edits_) e.setText(QString());
  EnablePanel(false);
  update();
}

// Takes the source size from the record, but a window that does not suit the input is reset in the
// record itself and the default size is used instead.
void ZEB_LayerInfoDlg::LoadLayerZoom(LayerRecord& l, const InputRecord& input) {
  sourceWidth_ = l.VSZOOMHORG;
  sourceHeight_ = l.VSZOOMVORG;
  if (zeb::layers::IsZoomWindowBad(l, input)) {
    zeb::layers::ResetZoomWindow(l);
    sourceWidth_ = zeb::layers::kDefaultSourceWidth;
    sourceHeight_ = zeb::layers::kDefaultSourceHeight;
  }
  // May still change the source size, so the picture is fitted and the fields are filled after it.
  SyncZoomToSource();
  sourceRect_ = zeb::layers::FitSource(drawArea_, sourceWidth_, sourceHeight_);
  ShowZoomEdits(l);
}

// Brings the record and the source size in line with the present input. The edit, reset, zoom
// button and drag code call it first, since their arithmetic uses sourceWidth_ and sourceHeight_.
// With no layer shown, or no matching input, it changes nothing and returns false.
bool ZEB_LayerInfoDlg::SyncZoomToSource() {
  LayerRecord* l = ShownLayer();
  if (!l) return false;
  CSystemContext& c = GetSystemContext();
  int pos = 0;
  if (!c.FindInputIndex(l->VSBOARDSLOT, l->VSBOARDINDEX, pos)) return false;
  const InputRecord& input = c.GetCurrentState()->inputs[pos];
  // The machine may have replaced the record since it was shown: a window that
  // no longer fits its source starts again from the default, as at a show.
  const bool bad = zeb::layers::IsZoomWindowBad(*l, input);
  if (bad) {
    zeb::layers::ResetZoomWindow(*l);
    sourceWidth_ = zeb::layers::kDefaultSourceWidth;
    sourceHeight_ = zeb::layers::kDefaultSourceHeight;
  }
  const bool changed = zeb::layers::SyncZoomToSource(*l, input, sourceWidth_, sourceHeight_);
  // The picture is fitted again when its size may have changed. The fields are refilled just after
  // a reset, so a drag in progress keeps its values.
  if (changed || bad) sourceRect_ = zeb::layers::FitSource(drawArea_, sourceWidth_, sourceHeight_);
  if (bad) ShowZoomEdits(*l);
  return changed;
}

void ZEB_LayerInfoDlg::UpdateZoomRect() {
  LayerRecord* l = ShownLayer();
  if (!l) return;
  // Maps the window from source pixels to the screen. It reads the record, not the fields, so new
  // values must have been written there before the call.
  zoomRect_ = zeb::layers::ZoomRectOnScreen(sourceRect_, l->VSZOOMHS, l->VSZOOMVS, l->VSZOOMHACT, l->VSZOOMVACT,
                                             sourceWidth_, sourceHeight_);
  InvalidateDrawing(20);
}

void ZEB_LayerInfoDlg::OnDeviceEvent(int id, int value) {
  // A negative value is dropped before the cast, which would turn it into a large unsigned number.
  if (id == EVT_INPUT_CHANGED && value >= 0) OnInputChanged(unsigned(value));
}

void ZEB_LayerInfoDlg::OnInputChanged(unsigned input) {
  MachineState* state = GetSystemContext().GetCurrentState();
  LayerRecord* l = ShownLayer();
  if (!state || !l || input >= unsigned(MachineState::kInputs)) return;
  const InputRecord& in = state->inputs[input];
  // Inputs are matched by slot and index, as in the layer record. Showing the layer again also
  // switches the zoom rows off or on when the signal goes or returns.
  if (l->VSBOARDSLOT == in.IPBOARDSLOT && l->VSBOARDINDEX == in.IPBOARDINDEX) ShowLayer(selected_);
}

// ---- Edits and the control keyboard -------------------------------------------------------

zeb::LRESULT ZEB_LayerInfoDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_NUMEDIT_COMMIT) {
    OnEditCommit(int(wParam));
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

void ZEB_LayerInfoDlg::OnEditCommit(int id) {
  const int i = EditIndex(id);
  if (i < 0) return;
  const int value = int(edits_[i].GetValue());
  // Relies on the order of the enum: the four zoom fields come last, from kHStart on, and take
  // their own path because start and size can affect each other.
  if (i >= kHStart) {
    EditZoomField(id, value);
    return;
  }
  LayerRecord* l = ShownLayer();
  if (!l) return;
  switch (i) {
    case kHPos: l->VSHS = value; break;
    case kVPos: l->VSVS = value; break;
    case kHAct: l->VSHACT = value; break;
    default: l->VSVACT = value; break;
  }
  // The page receives just the layer number, so the record has to hold the new value by now.
  if (zeb::BusLayers* page = zeb::BusLayersOf(Host(), EditedBus())) page->LayerEdited(selected_);
  InvalidateDrawing(20);
}

// Both axes share this code: the references pick the horizontal or vertical fields of the record
// and the matching edits. The helper gets the typed value, the other field's value and the Center
// state, and returns the pair to store.
void ZEB_LayerInfoDlg::EditZoomField(int id, int value) {
  SyncZoomToSource();
  LayerRecord* l = ShownLayer();
  if (!l) return;
  const bool center = centerButton_.IsChecked() != 0;
  const bool horizontal = id == IDC_HSTART || id == IDC_HSIZE;
  const int S = horizontal ? sourceWidth_ : sourceHeight_;
  oRealEdit& startEdit = edits_[horizontal ? kHStart : kVStart];
  oRealEdit& sizeEdit = edits_[horizontal ? kHSize : kVSize];
  uint16_t& start = horizontal ? l->VSZOOMHS : l->VSZOOMVS;
  uint16_t& size = horizontal ? l->VSZOOMHACT : l->VSZOOMVACT;
  zeb::layers::AxisValues v;
  if (id == IDC_HSTART || id == IDC_VSTART) {
    v = zeb::layers::EditStart(S, center, value, int(sizeEdit.GetValue()));
    // Editing the start rewrites the size just when the helper asks for it; the branch for the
    // size treats the start the same way.
    if (v.sizeWritten) size = uint16_t(v.size), sizeEdit.SetValue(float(v.size));
    start = uint16_t(v.start), startEdit.SetValue(float(v.start));
  } else {
    v = zeb::layers::EditSize(S, center, value, int(startEdit.GetValue()));
    if (v.startWritten) start = uint16_t(v.start), startEdit.SetValue(float(v.start));
    size = uint16_t(v.size), sizeEdit.SetValue(float(v.size));
  }
  // Runs after both values are stored, as the frame on the screen and the sent command depend on
  // the record.
  UpdateZoomRect();
  SendLayerZoom();
  InvalidateDrawing(20);
}

void ZEB_LayerInfoDlg::ApplyEnteredNumber(int value, int parameter) {
  CSystemContext& c = GetSystemContext();
  // The key group decides what a number means: with Layer it sets the position or size on the
  // screen, with Zoom the window within the source.
  if (c.keyGroup != zeb::KeyTarget::Layer && c.keyGroup != zeb::KeyTarget::Zoom) return;
  LayerRecord* l = ShownLayer();
  if (!l) {
    qCInfo(lcUi) << "layer panel: a number arrived with no layer shown";
    return;
  }
  if (c.keyGroup == zeb::KeyTarget::Zoom) {
    // Indexed by the distance from kFieldHPos, so the order matters: a parameter 2 above it
    // selects IDC_HSIZE. The range test below guards the four entries.
    static constexpr int kZoomIds[4] = {IDC_HSTART, IDC_VSTART, IDC_HSIZE, IDC_VSIZE};
    if (parameter >= zeb::kFieldHPos && parameter <= zeb::kFieldVSize)
      EditZoomField(kZoomIds[parameter - zeb::kFieldHPos], value);
    else InvalidateDrawing(20);
    return;
  }
  // The edit shows the value within its range; the layer takes it as entered.
  switch (parameter) {
    case zeb::kFieldHPos: l->VSHS = value; edits_[kHPos].SetValue(float(value)); break;
    case zeb::kFieldVPos: l->VSVS = value; edits_[kVPos].SetValue(float(value)); break;
    case zeb::kFieldHSize: l->VSHACT = value; edits_[kHAct].SetValue(float(value)); break;
    case zeb::kFieldVSize: l->VSVACT = value; edits_[kVAct].SetValue(float(value)); break;
    // Returns at once, so an unknown parameter neither changes the record nor reports an edit.
    default: qCInfo(lcUi) << "layer panel: no position field for parameter" << parameter; return;
  }
  // The page under the panel sends the record (and the Main page holds the per-screen limit).
  if (zeb::BusLayers* page = zeb::BusLayersOf(Host(), EditedBus())) page->LayerEdited(selected_);
  InvalidateDrawing(20);
}

// ---- Zoom on and off, Reset, Center, keys, templates ----------------------------------------

void ZEB_LayerInfoDlg::OnZoomButton() {
  // The window is brought in line with its source before zoom is switched, so the record sent
  // below does not carry an outdated one.
  SyncZoomToSource();
  LayerRecord* l = ShownLayer();
  const bool on = zoomButton_.IsChecked() != 0;
  if (l) l->VSZOOMONOFF = on ? 1 : 0;
  EnableZoomControls(on);
  // With no layer shown this sends nothing; the button and fields still follow the click.
  SendLayerZoom();
}

void ZEB_LayerInfoDlg::OnZoomKey(unsigned key) {
  if (GetSystemContext().keyGroup != zeb::KeyTarget::Zoom) return;
  if (key == zeb::kKeyReset) {
    OnResetButton();
    return;
  }
  // Besides Reset, two keys act here: New switches zoom on and Clear switches it off. Others leave
  // the record alone.
  if (key != zeb::kKeyNew && key != zeb::kKeyClear) return;
  LayerRecord* l = ShownLayer();
  if (!l) return;
  l->VSZOOMONOFF = key == zeb::kKeyNew ? 1 : 0;
  EnableZoomControls(l->VSZOOMONOFF != 0);
  SendLayerZoom();
}

void ZEB_LayerInfoDlg::OnResetButton() {
  SyncZoomToSource();
  LayerRecord* l = ShownLayer();
  if (!l) return;
  // The window becomes the whole source: an original size of 1920 by 1080 gives start 0, 0 and
  // size 1920, 1080. The zoom flag stays as it is.
  l->VSZOOMHS = 0, l->VSZOOMVS = 0;
  l->VSZOOMHACT = l->VSZOOMHORG, l->VSZOOMVACT = l->VSZOOMVORG;
  ShowZoomEdits(*l);
  UpdateZoomRect();
  SendLayerZoom();
}

void ZEB_LayerInfoDlg::OnCenterButton() {
  // Pressing Center does not move the window by itself. Its state is read at the next zoom edit or
  // drag.
  centerButton_.SetTextColor(centerButton_.IsChecked() ? zeb::theme::kOrange : zeb::theme::kLightText);
}

void ZEB_LayerInfoDlg::CenterZoomSize() {
  // Leaves the same margin on both sides: a source 1920 wide with start 240 gives 1920 - 2 * 240 =
  // 1440.
  edits_[kHSize].SetValue(float(sourceWidth_ - 2 * int(edits_[kHStart].GetValue())));
  edits_[kVSize].SetValue(float(sourceHeight_ - 2 * int(edits_[kVStart].GetValue())));
}

void ZEB_LayerInfoDlg::ApplyZoomTemplate(const zeb::Rect& zoom, const zeb::Rect& reference) {
  LayerRecord* l = ShownLayer();
  if (!l) return;
  int v[4];
  // A reference without width or height scales to nothing: the layer keeps its window.
  if (!zeb::layers::ScaleZoomTemplate(zoom, reference, l->VSZOOMHORG, l->VSZOOMVORG, v)) return;
  // Applying a template also switches zoom on.
  l->VSZOOMONOFF = 1;
  l->VSZOOMHS = uint16_t(v[0]), l->VSZOOMVS = uint16_t(v[1]);
  l->VSZOOMHACT = uint16_t(v[2]), l->VSZOOMVACT = uint16_t(v[3]);
  // Showing the layer before the send refreshes fields and frame, and for a source with signal it
  // runs the window check, so a window found bad is reset before it goes out.
  ShowLayer(selected_);
  SendLayerZoom();
}

void ZEB_LayerInfoDlg::SendLayerZoom() {
  int block = -1;
  if (!ShownLayer(&block)) return;
  const bool aux = mainAux_ == 1;
  // Bank and block choose the command, and the data names the layer: position 5 of AUX block 1
  // gives CMD_AUX_LAYER_1 with 5 in the first byte and zeros after it. The zoom values are not in
  // the data.
  const uint16_t code = aux ? (block == 0 ? CMD_AUX_LAYER_0 : CMD_AUX_LAYER_1)
                            : (block == 0 ? CMD_MAIN_LAYER_0 : CMD_MAIN_LAYER_1);
  uint8_t data[32] = {};
  data[0] = uint8_t(selected_);
  GetSystemContext().SendCommand(code, data);
  if (zeb::BusLayers* page = zeb::BusLayersOf(Host(), EditedBus())) page->RefreshLayerCrop(selected_);
}

// ---- Layout and drawing ---------------------------------------------------------------------

void ZEB_LayerInfoDlg::showEvent(QShowEvent* e) {
  // A window of its own: it lies over the lower part of the AUX page, whose
  // window (the canvas's live boxes make it native) would hide it otherwise.
  // Made on the first show, where the layout has placed the panel: a window
  // made before would report its first size late and undo that placing.
  if (!testAttribute(Qt::WA_NativeWindow)) setAttribute(Qt::WA_NativeWindow);
  CHostedPage::showEvent(e);
}

void ZEB_LayerInfoDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  Layout();
}

void ZEB_LayerInfoDlg::Layout() {
  const zeb::Rect R{4, 4, width() - 4, height() - 4};
  const int gl = R.left + R.Width() / 14;
  // The layer group gets a third of the inner width, the zoom group the rest. At a panel width of
  // 708, R is 700 wide, G runs from 54 to 287 and the zoom group from 292 to 699.
  const zeb::Rect G{gl, R.top + 5, gl + R.Width() / 3, R.bottom};
  const int Wg = G.Width(), Hg = G.Height();
  const int tw = Wg / 6 + 20, ew = Wg / 6, h = Hg / 8;
  layerGroup_.setGeometry(G.ToQRect());
  // Centres a label and its edit on the given line, with the edit 2 pixels to the right of the
  // label.
  auto row = [&](int label, int edit, int x, int line) {
    Place(labels_[label], x, line - h / 2, tw, h);
    Place(&edits_[edit], x + tw + 2, line - h / 2, ew, h);
  };
  const int row1 = G.top + Hg / 4 + 5, row2 = G.top + 3 * Hg / 4 + 5;
  row(kHPos, kHPos, G.left + 5, row1);
  row(kHAct, kHAct, G.left + Wg / 2 + 5, row1);
  row(kVPos, kVPos, G.left + 5, row2);
  row(kVAct, kVAct, G.left + Wg / 2 + 5, row2);

  const zeb::Rect Z{G.right + 5, G.top, R.right - 5, G.bottom};
  const int Wz = Z.Width(), Hz = Z.Height();
  zoomGroup_.setGeometry(Z.ToQRect());
  // The right third of the zoom group is left free for the fields and buttons; x below starts from
  // the edge of this area.
  drawArea_ = {Z.left + 15, Z.top + 20, Z.right - Wz / 3, Z.bottom - 15};
  const int x = drawArea_.right + 15;
  auto zrow = [&](int i, int line, CGdipButton* button) {
    row(i, i, x, line);
    if (button) Place(button, x + tw + 2 + ew + 2, line - h / 2, ew, h);
  };
  // The rows sit at 1/8, 3/8, 5/8 and 7/8 of the height. Each is an eighth high, which leaves a
  // gap of one row between neighbours.
  zrow(kHStart, Z.top + Hz / 8, &centerButton_);
  zrow(kVStart, Z.top + 3 * Hz / 8, nullptr);
  zrow(kHSize, Z.top + 5 * Hz / 8, &resetButton_);
  zrow(kVSize, Z.top + 7 * Hz / 8, &zoomButton_);
  // The picture follows the new area at once (the shown layer keeps its window).
  sourceRect_ = zeb::layers::FitSource(drawArea_, sourceWidth_, sourceHeight_);
  if (ShownLayer()) UpdateZoomRect();
  else zoomRect_ = sourceRect_;
  update();
}

void ZEB_LayerInfoDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  FillBackground(&p, false);
  // Nothing to draw for a source of no size.
  if (sourceRect_.IsEmpty()) return;
  zeb::Rect frame = sourceRect_;
  frame.Inflate(4, 4);
  zeb::gdi::Draw3dRect(&p, frame, zeb::theme::kLightText, zeb::theme::kLightText);
  // Drawn last so that the orange window lies over the source frame.
  if (!zoomRect_.IsEmpty()) zeb::gdi::FrameGdi(&p, zoomRect_, zeb::theme::kOrange, 2);
}

// ---- Mouse editing of the zoom window ---------------------------------------------------------

void ZEB_LayerInfoDlg::mousePressEvent(QMouseEvent* e) {
  // Cleared before the tests below, so a press that is refused cannot continue an earlier drag.
  dragMode_ = 0;
  dragged_ = false;
  if (e->button() != Qt::LeftButton) return;
  // Only the shown layer's window while its zoom controls are usable.
  if (!zoomButton_.IsChecked() || !zoomButton_.isEnabled() || !zoomButton_.isVisible() || !ShownLayer() ||
      sourceRect_.IsEmpty())
    return;
  const zeb::Point pt{e->pos().x(), e->pos().y()};
  hitZone_ = TrackerHitTest(pt, &zoomRect_);
  // Mode 1 moves the window, mode 2 resizes it by the zone that was hit. Elsewhere the mode stays
  // 0 and moves just set the cursor.
  if (hitZone_ == TZ_INSIDE) dragMode_ = 1;
  else if (hitZone_ >= 0 && hitZone_ <= 8) dragMode_ = 2;
  lastPoint_ = pt;
}

void ZEB_LayerInfoDlg::mouseMoveEvent(QMouseEvent* e) {
  if (!zoomButton_.IsChecked()) return;
  const zeb::Point pt{e->pos().x(), e->pos().y()};
  if (dragMode_ == 0) {
    setCursor(GetTrackerCursor(TrackerHitTest(pt, &zoomRect_)));
    lastPoint_ = pt;
    return;
  }
  // The input can change during a drag. Since sr refers to the member, the lines below see the
  // refitted picture.
  SyncZoomToSource();
  const zeb::Rect& sr = sourceRect_;
  // An empty picture would also lead to a division by zero below.
  if (sr.IsEmpty()) return;
  if (dragMode_ == 1) {
    // The window is moved first and then pushed back by the amount it sticks out, so its size is
    // kept: 5 pixels beyond the left edge shift it 5 to the right.
    zoomRect_.Offset(pt.x - lastPoint_.x, pt.y - lastPoint_.y);
    if (zoomRect_.left < sr.left) zoomRect_.Offset(sr.left - zoomRect_.left, 0);
    if (zoomRect_.right > sr.right) zoomRect_.Offset(sr.right - zoomRect_.right, 0);
    if (zoomRect_.top < sr.top) zoomRect_.Offset(0, sr.top - zoomRect_.top);
    if (zoomRect_.bottom > sr.bottom) zoomRect_.Offset(0, sr.bottom - zoomRect_.bottom);
  } else {
    TrackerResize(hitZone_, pt, &zoomRect_, &sr, centerButton_.IsChecked() != 0);
    // Screen pixels become source pixels: a window 120 wide in a picture 480 wide, with a source
    // of 1920, gives 120 * 1920 / 480 = 480.
    edits_[kHSize].SetValue(float(zoomRect_.Width()) * float(sourceWidth_) / float(sr.Width()));
    edits_[kVSize].SetValue(float(zoomRect_.Height()) * float(sourceHeight_) / float(sr.Height()));
  }
  // The start is scaled by the free travel, not the full width, so a window at the right edge ends
  // exactly at the source width. With the numbers above and the window 180 from the left, it is
  // 180 * (1920 - 480) / (480 - 120) = 720. A window as wide as the picture has no travel and gets
  // 0, which avoids dividing by zero.
  const float hs = sr.Width() == zoomRect_.Width()
                       ? 0.f
                       : float(zoomRect_.left - sr.left) * (float(sourceWidth_) - edits_[kHSize].GetValue()) /
                             float(sr.Width() - zoomRect_.Width());
  const float vs = sr.Height() == zoomRect_.Height()
                       ? 0.f
                       : float(zoomRect_.top - sr.top) * (float(sourceHeight_) - edits_[kVSize].GetValue()) /
                             float(sr.Height() - zoomRect_.Height());
  edits_[kHStart].SetValue(hs);
  edits_[kVStart].SetValue(vs);
  // Has to follow the new start values, from which it derives a size with equal margins.
  if (dragMode_ == 2 && centerButton_.IsChecked()) CenterZoomSize();
  setCursor(GetTrackerCursor(hitZone_));
  dragged_ = true;
  zeb::Rect r = sr;
  r.Inflate(5, 5);
  // The 5 pixel margin covers the frame drawn 4 pixels outside the picture.
  update(r.ToQRect());
  lastPoint_ = pt;
}

void ZEB_LayerInfoDlg::mouseReleaseEvent(QMouseEvent*) {
  // Read before the two fields are cleared, since the decision to write comes later.
  const bool wasDrag = dragMode_ != 0 && dragged_;
  dragMode_ = 0;
  dragged_ = false;
  if (zoomRect_.Width() < 20) zoomRect_.right = zoomRect_.left + 20;
  if (zoomRect_.Height() < 20) zoomRect_.bottom = zoomRect_.top + 20;
  // A click without a drag, or with the zoom controls not in use, writes nothing:
  // the edits may still show another layer's window.
  if (!wasDrag || !zoomButton_.IsChecked() || !zoomButton_.isEnabled()) return;
  LayerRecord* l = ShownLayer();
  if (!l) return;
  // The record is written at the release, from the fields the drag has filled, so a whole drag
  // sends one command. The conversion through int drops any fraction.
  l->VSZOOMHS = uint16_t(int(edits_[kHStart].GetValue()));
  l->VSZOOMVS = uint16_t(int(edits_[kVStart].GetValue()));
  l->VSZOOMHACT = uint16_t(int(edits_[kHSize].GetValue()));
  l->VSZOOMVACT = uint16_t(int(edits_[kVSize].GetValue()));
  SendLayerZoom();
  InvalidateDrawing(20);
}
