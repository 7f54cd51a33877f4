/*
 * Fills, lays out and serves one panel of controls whose target is picked by two shared fields,
 * mainAux_ (the bus) and selected_ (the output). ShowOutput loads the controls from a 24-byte
 * geometry block and from the output's record, and edits come back as UM_NUMEDIT_COMMIT messages
 * or button clicks. Mosaic changes go as a fresh geometry block to the bus's page, while window
 * size, brightness and contrast are written into the record first and then sent to the machine.
 * SetMainAux has to come before ShowOutput, which reads the bus to choose the bank.
 */
#include "outputs/output_info_dlg.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "ui/gdi_paint.h"
#include "ui/kitctl_messages.h"
#include "ui/shell_messages.h"

namespace {

// A row's index is also its index in edits_ and labels_. The resolution pair must stay in rows 0
// and 1, because Relayout places those two by index and not by id.
struct EditDef {
  int id;
  const char* label;
  int labelId;
  bool enabled;
  float value, lo, hi;
};
// The "Output Reso." pair, the mosaic, then the output window.
constexpr EditDef kEdits[10] = {
    {ZEB_OutputInfoDlg::IDC_RESO_HACT, "HAct", 1215, false, 1920, 64, 99999},
    {ZEB_OutputInfoDlg::IDC_RESO_VACT, "VAct", 1216, false, 1080, 64, 99999},
    {ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS, "HPos", 1208, true, 0, 0, 99999},
    {ZEB_OutputInfoDlg::IDC_MOSAIC_VPOS, "VPos", 1209, true, 0, 0, 99999},
    {ZEB_OutputInfoDlg::IDC_MOSAIC_HACT, "HAct", 1210, true, 1920, 64, 65000},
    {ZEB_OutputInfoDlg::IDC_MOSAIC_VACT, "VAct", 1211, true, 1080, 64, 65000},
    {ZEB_OutputInfoDlg::IDC_WINDOW_HPOS, "HPos", 1220, false, 0, 0, 99999},
    {ZEB_OutputInfoDlg::IDC_WINDOW_VPOS, "VPos", 1222, false, 0, 0, 99999},
    {ZEB_OutputInfoDlg::IDC_WINDOW_HACT, "HAct", 1224, true, 1920, 64, 99999},
    {ZEB_OutputInfoDlg::IDC_WINDOW_VACT, "VAct", 1226, true, 1080, 64, 99999},
};

// Changes only the text colour of the label's own palette. An id of 0 leaves the label without a
// control id.
void Paint(QLabel& l, const QString& text, QWidget* parent, int id) {
  l.setParent(parent);
  l.setText(text);
  l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette pal = l.palette();
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
  l.setPalette(pal);
  if (id) zeb::SetKitCtrlId(&l, id);
}

// The group is only a frame: the controls drawn inside it are its siblings, children of the page.
// That is why it is lowered behind them and lets mouse events through.
void SetupGroup(CSxGroupBox& g, QWidget* parent, const QString& caption, int id) {
  g.setParent(parent);
  g.setTitle(caption);
  g.PreSubclassWindow();
  g.setAttribute(Qt::WA_TransparentForMouseEvents);
  zeb::SetKitCtrlId(&g, id);
  g.lower();
}

// Copies the bytes of v, so the offset needs no alignment. The caller keeps at + sizeof v within
// the buffer, and the explicit T at the call fixes how many bytes are written.
template <typename T>
void Put(unsigned char* g, int at, T v) {
  std::memcpy(g + at, &v, sizeof v);
}

}  // namespace

ZEB_OutputInfoDlg::ZEB_OutputInfoDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Output")), blending_(this) {
  // Qt no longer clears the background before a paint, so paintEvent has to fill the whole client
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  CreateControls();
}

ZEB_OutputInfoDlg::~ZEB_OutputInfoDlg() = default;

// Runs from the constructor, so every control exists before OnInitDialog or ShowOutput touches it.
// No final positions are set here; Relayout gives them.
void ZEB_OutputInfoDlg::CreateControls() {
  SetupGroup(resoGroup_, this, QStringLiteral("Output Reso."), 1212);
  SetupGroup(mosaicGroup_, this, QStringLiteral("Mosaic Parameters"), 1217);
  SetupGroup(windowGroup_, this, QStringLiteral("Output Window"), 1218);
  SetupGroup(imageGroup_, this, QStringLiteral("Image Set"), 1244);
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    const EditDef& d = kEdits[i];
    labels_[i] = std::make_unique<QLabel>();
    Paint(*labels_[i], QString::fromLatin1(d.label), this, d.labelId);
    edits_[i].setParent(this);
    zeb::SetKitCtrlId(&edits_[i], d.id);
    edits_[i].Setup(1, d.value, d.lo, d.hi, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
  }
  Paint(hzLabel_, QStringLiteral("60Hz"), this, 1228);
  hzLabel_.hide();
  Paint(brightnessLabel_, QStringLiteral("Brightness"), this, 1247);
  Paint(contrastLabel_, QStringLiteral("Contrast"), this, 1249);
  // Brightness and contrast are built alike: an edit of 0 to 255 that starts at 128, tied to its
  // own slider.
  struct SliderPair {
    oSliderEdit* edit;
    oBitmapSlider* slider;
    int editId, sliderId;
  } const pairs[2] = {{&brightness_, &brightnessSlider_, IDC_BRIGHTNESS, IDC_BRIGHTNESS_SLIDER},
                      {&contrast_, &contrastSlider_, IDC_CONTRAST, IDC_CONTRAST_SLIDER}};
  for (const SliderPair& s : pairs) {
    s.slider->setParent(this);
    zeb::SetKitCtrlId(s.slider, s.sliderId);
    s.slider->SetChannelImages(331, 330);
    s.slider->SetThumbImages(329, 329);
    s.slider->SetBkColor(zeb::theme::kInnerPanel);
    s.slider->SetDragNotify(false);
    s.edit->setParent(this);
    zeb::SetKitCtrlId(s.edit, s.editId);
    s.edit->Setup(1, 128, 0, 255, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
    s.edit->AttachSlider(s.slider);
  }
  // A checked picture of 0 means none is loaded. The two toggle buttons are the ones whose checked
  // state OnCommand and OnEditCommit read later.
  struct ButtonDef {
    CGdipButton* b;
    int id;
    const char* caption;
    unsigned normal, checked;
    bool toggle;
  } const buttons[5] = {{&edgeBlending_, IDC_EDGE_BLENDING, "Edge Blending", 169, 0, false},
                        {&switch_, IDC_SWITCH, "", 196, 197, true},
                        {&reset_, IDC_RESET, "Reset", 169, 0, false},
                        {&resetAll_, IDC_RESET_ALL, "Reset All", 169, 0, false},
                        {&all_, IDC_ALL, "All", 169, 170, true}};
  for (const ButtonDef& d : buttons) {
    d.b->Create(QString::fromLatin1(d.caption), {}, this, d.id);
    d.b->LoadNormalImage(d.normal);
    if (d.checked) d.b->LoadCheckedImage(d.checked);
    d.b->SetToggleMode(d.toggle);
    d.b->SetTextColor(zeb::theme::kLightText);
    // The id is copied into the lambda because d refers to a local array that is gone by the time
    // a click arrives.
    const int id = d.id;
    connect(d.b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  }
  const QFont font = ChildFont();
  // The list only shows the resolution and never opens: its text and arrow
  // are drawn grey, as a control the user cannot use.
  resolution_.CreateButton(QString(), QRect(0, 0, 100, 20), this, IDC_RESO_LIST, zeb::theme::kTitleBar, 0x4080C0,
                           zeb::theme::kMidGrey, 0, &font, 0xFFFFFF);
  for (const char* e : {"1920x1080 60Hz", "1024x768 60Hz", "N/A"}) resolution_.AddString(QString::fromLatin1(e));
  resolution_.SetListBkColor(zeb::theme::kTitleBar);
  resolution_.SetListSelColor(0x4080C0);
  // Entry 0 is the 1920x1080 one, which matches the values the two resolution edits start with.
  resolution_.SetCurSel(0);
  // The resolution is shown, never edited.
  Edit(IDC_RESO_HACT).EnableEdit(false);
  Edit(IDC_RESO_VACT).EnableEdit(false);
  // The window's position is display only too. ShowOutput turns only the mosaic edits on and off,
  // so these stay disabled for good, while the window's width and height stay editable.
  Edit(IDC_WINDOW_HPOS).EnableEdit(false);
  Edit(IDC_WINDOW_VPOS).EnableEdit(false);
  resolution_.setEnabled(false);
}

// The first Relayout happens here, once fonts and group styles are set; later ones follow each
// resize.
bool ZEB_OutputInfoDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  for (CSxGroupBox* g : {&resoGroup_, &mosaicGroup_, &windowGroup_, &imageGroup_}) StyleGroupBox(g, 2);
  blending_.Create();
  Relayout();
  return true;
}

// The blending popup has a visibility of its own, so hiding the panel closes it as well. Showing
// the panel again does not reopen it.
void ZEB_OutputInfoDlg::ShowPanel(bool show) {
  CHostedPage::ShowPanel(show);
  if (!show && blending_.isVisible()) blending_.ShowPanel(false);
}

void ZEB_OutputInfoDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  blending_.ApplyLanguage();
  for (CSxGroupBox* g : {&resoGroup_, &mosaicGroup_, &windowGroup_, &imageGroup_}) g->UpdateCaption();
}

// Looks the id up in kEdits. An id that is not in the table yields the first edit, the resolution
// width, so callers must pass one of the ten listed ids; brightness and contrast are reached
// through SliderEdit.
oRealEdit& ZEB_OutputInfoDlg::Edit(int id) {
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (kEdits[i].id == id) return edits_[i];
  return edits_[0];
}

CGdipButton& ZEB_OutputInfoDlg::Button(int id) {
  switch (id) {
    case IDC_EDGE_BLENDING: return edgeBlending_;
    case IDC_SWITCH: return switch_;
    case IDC_RESET: return reset_;
    case IDC_RESET_ALL: return resetAll_;
    default: return all_;
  }
}

// Switches the bus and shows or hides the image controls, but reloads no values. The fields keep
// the old output's numbers until ShowOutput is called.
void ZEB_OutputInfoDlg::SetMainAux(int which) {
  mainAux_ = which;
  SetImageSetVisible(which != 1);
}

// Hiding the group box alone would leave its contents on screen, since they are children of the
// page, so each control is listed. A control added to this group must be added here too.
void ZEB_OutputInfoDlg::SetImageSetVisible(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{&imageGroup_, &brightness_, &contrast_, &brightnessSlider_,
                                                     &contrastSlider_, &brightnessLabel_, &contrastLabel_, &reset_,
                                                     &resetAll_, &all_})
    w->setVisible(on);
}

// The result points into the current machine's state, so writing through it changes the edited
// bank directly. It is null without a current machine or with an output or bank out of range, and
// bankOut is then left untouched.
OutputRecord* ZEB_OutputInfoDlg::SelectedRecord(int* bankOut) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s || selected_ < 0 || selected_ >= DisplayBlock::kOutputs) return nullptr;
  const bool aux = mainAux_ == 1;
  const int bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (bank < 0 || bank >= MachineState::kBlocks) return nullptr;
  if (bankOut) *bankOut = bank;
  return &(aux ? s->auxBlocks[bank] : s->mainBlocks[bank]).outputs[selected_];
}

// The packet names the output in byte 0 and leaves the other 31 bytes zero; the changed value is
// not in it. Callers therefore update the record before they call this. Bank 0 takes the first
// code of the bus and any other bank the second.
void ZEB_OutputInfoDlg::SendOutputCommand(int bank) {
  std::uint8_t data[32] = {};
  data[0] = static_cast<std::uint8_t>(selected_);
  const std::uint16_t code = mainAux_ == 1 ? (bank == 0 ? CMD_AUX_OUTPUT_0 : CMD_AUX_OUTPUT_1)
                                           : (bank == 0 ? CMD_MAIN_OUTPUT_0 : CMD_MAIN_OUTPUT_1);
  GetSystemContext().SendCommand(code, data);
}

// Builds the block from what the edits show, not from the record. Bytes 0 to 3 hold x and 4 to 7
// hold y as 32-bit values, then six 16-bit values follow from byte 8: k = 2 puts the window's x at
// byte 12, and k = 5 puts its height at byte 18. Bytes 20 to 23 stay zero. ShowOutput reads the
// same layout, so the two must change together.
void ZEB_OutputInfoDlg::SendGeometry() {
  std::memset(geometry_, 0, sizeof geometry_);
  Put<std::int32_t>(geometry_, 0, static_cast<std::int32_t>(Edit(IDC_MOSAIC_HPOS).GetValue()));
  Put<std::int32_t>(geometry_, 4, static_cast<std::int32_t>(Edit(IDC_MOSAIC_VPOS).GetValue()));
  const int ids[6] = {IDC_MOSAIC_HACT, IDC_MOSAIC_VACT, IDC_WINDOW_HPOS, IDC_WINDOW_VPOS, IDC_WINDOW_HACT, IDC_WINDOW_VACT};
  for (int k = 0; k < 6; ++k)
    Put<std::uint16_t>(geometry_, 8 + 2 * k, static_cast<std::uint16_t>(Edit(ids[k]).GetValue()));
  // Without a registered page the block is still kept in geometry_, but nobody receives it.
  if (zeb::BusOutputs* page = EditedOutputs()) page->TakeOutputGeometry(geometry_);
}

// ---- The main window's calls ------------------------------------------------------------

void ZEB_OutputInfoDlg::ShowOutput(const unsigned char (&g)[24], int output) {
  // With 255 the controls are disabled and the call ends early, so selected_ and the shown numbers
  // stay those of the last output.
  const bool none = output == kNoOutput;
  // Checked before anything is changed, because the number later indexes the bank's outputs and
  // becomes selected_.
  if (!none && (output < 0 || output >= DisplayBlock::kOutputs)) {
    qCInfo(lcUi) << "output panel: no such output" << output;
    return;
  }
  for (int id : {IDC_MOSAIC_HPOS, IDC_MOSAIC_VPOS, IDC_MOSAIC_HACT, IDC_MOSAIC_VACT}) Edit(id).EnableEdit(!none);
  edgeBlending_.SetEnabled(!none);
  switch_.SetEnabled(!none);
  if (none) return;
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return;
  const bool aux = mainAux_ == 1;
  const int bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  // With no valid bank r is null: the geometry is still shown from g, while the switch, brightness
  // and contrast keep what they had.
  const OutputRecord* r = bank >= 0 && bank < MachineState::kBlocks
                              ? &(aux ? s->auxBlocks[bank] : s->mainBlocks[bank]).outputs[output]
                              : nullptr;
  if (r) switch_.SetChecked(r->OUTPUTONOFF ? 1 : 0);
  std::int32_t x = 0, y = 0;
  // Copied byte by byte, since a char array need not be aligned for 32-bit reads.
  std::memcpy(&x, g, 4);
  std::memcpy(&y, g + 4, 4);
  Edit(IDC_MOSAIC_HPOS).SetValue(static_cast<float>(x));
  Edit(IDC_MOSAIC_VPOS).SetValue(static_cast<float>(y));
  const int ids[6] = {IDC_MOSAIC_HACT, IDC_MOSAIC_VACT, IDC_WINDOW_HPOS, IDC_WINDOW_VPOS, IDC_WINDOW_HACT, IDC_WINDOW_VACT};
  for (int k = 0; k < 6; ++k) {
    std::uint16_t v = 0;
    std::memcpy(&v, g + 8 + 2 * k, 2);
    Edit(ids[k]).SetValue(v);
  }
  if (!aux && r) {
    brightness_.SetValue(r->OPBRIGHTNESS);
    contrast_.SetValue(r->OPCONTRAST);
  }
  SetImageSetVisible(!aux);
  // Set only now, after every early return, so selected_ always holds an index from 0 to kOutputs
  // - 1. The blending popup is loaded with the same output and bus to keep the two in step.
  selected_ = output;
  blending_.LoadOutput(selected_, mainAux_);
  // Repaints just the corner with the ID text, which paintEvent draws from (9, 29) using
  // selected_.
  update(9, 29, 96, 76);
}

void ZEB_OutputInfoDlg::SetGeometryValue(int value, int parameter) {
  if (!GetSystemContext().GetCurrentState()) return;
  const int target = parameter == zeb::kFieldHPos    ? IDC_MOSAIC_HPOS
                     : parameter == zeb::kFieldVPos  ? IDC_MOSAIC_VPOS
                     : parameter == zeb::kFieldHSize ? IDC_MOSAIC_HACT
                     : parameter == zeb::kFieldVSize ? IDC_MOSAIC_VACT
                                                     : 0;
  // A parameter that is none of the four leaves target at 0 and changes no edit, yet the geometry
  // is still sent below.
  if (target) Edit(target).SetValue(static_cast<float>(value));
  if (mainAux_ == 1 && (parameter == zeb::kFieldHSize || parameter == zeb::kFieldVSize)) {
    // AUX outputs are held to their resolution when a size comes from the keyboard.
    if (const OutputRecord* r = SelectedRecord()) {
      // With a panel width of 1920, a typed 2500 is first shown and then replaced by 1920, before
      // SendGeometry reads the edit. Main outputs skip this limit.
      const int limit = parameter == zeb::kFieldHSize ? r->OPPANELHACT : r->OPPANELVACT;
      if (value > limit) Edit(target).SetValue(static_cast<float>(limit));
    }
  }
  SendGeometry();
}

// A window that just fits is kept: 0 + 1920 in 1920 stays 1920. From 1000, a length of 1200 would
// end at 2200, so it is cut to 920. From 2000, a length of 64 becomes 0.
int ZEB_OutputInfoDlg::FitWindow(int start, int length, int size) {
  // A window that starts beyond the resolution would leave a negative length: it stops at 0.
  if (start + length > size) length = std::max(size - start, 0);
  return length;
}

zeb::LRESULT ZEB_OutputInfoDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_NUMEDIT_COMMIT) {
    OnEditCommit(static_cast<int>(wParam));
    return 0;
  }
  // Answered here, so the base class does not see it.
  if (msg == UM_PANEL_CLOSED) return 0;
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

void ZEB_OutputInfoDlg::OnEditCommit(int id) {
  int bank = -1;
  // The record can be null even when there is a current machine, and bank is then still -1. The
  // cases that need either one test r first; the mosaic case needs neither.
  OutputRecord* r = SelectedRecord(&bank);
  if (!GetSystemContext().GetCurrentState()) return;
  switch (id) {
    case IDC_MOSAIC_HPOS:
    case IDC_MOSAIC_VPOS:
    case IDC_MOSAIC_HACT:
    case IDC_MOSAIC_VACT:
      SendGeometry();
      return;
    case IDC_WINDOW_HACT:
    case IDC_WINDOW_VACT: {
      if (!r) return;
      const bool h = id == IDC_WINDOW_HACT;
      oRealEdit& e = Edit(id);
      const int start = static_cast<int>(Edit(h ? IDC_WINDOW_HPOS : IDC_WINDOW_VPOS).GetValue());
      const int length = static_cast<int>(e.GetValue());
      // The limit is the output's own panel size from the record, and the start is read from the
      // display-only position edit. The edit is rewritten only when the length was cut.
      const int fitted = FitWindow(start, length, h ? r->OPPANELHACT : r->OPPANELVACT);
      if (fitted != length) e.SetValue(static_cast<float>(fitted));
      (h ? r->OUTPUTDISPHACT : r->OUTPUTDISPVACT) = static_cast<std::uint16_t>(fitted);
      // The record already holds the new size here. The geometry follows so that the bus's page
      // gets the same window size.
      SendOutputCommand(bank);
      SendGeometry();
      return;
    }
    case IDC_BRIGHTNESS:
    case IDC_CONTRAST: {
      if (mainAux_ == 1 || !r) return;
      // Clamped before the narrowing to 8 bits, where 300 would otherwise wrap to 44.
      const auto v = static_cast<std::uint8_t>(std::clamp(static_cast<int>(SliderEdit(id).GetValue()), 0, 255));
      // With "All" on, the value goes to every output of the bank and is sent as one section
      // instead of one command per output. The state cannot be null here, because r was found
      // through it.
      if (all_.IsChecked()) {
        MachineState* s = GetSystemContext().GetCurrentState();
        for (OutputRecord& o : s->mainBlocks[bank].outputs) (id == IDC_BRIGHTNESS ? o.OPBRIGHTNESS : o.OPCONTRAST) = v;
        GetSystemContext().SendStateSection(bank == 0 ? SEC_MAIN_OUTPUTS_0 : SEC_MAIN_OUTPUTS_1);
      } else {
        (id == IDC_BRIGHTNESS ? r->OPBRIGHTNESS : r->OPCONTRAST) = v;
        SendOutputCommand(bank);
      }
      return;
    }
    default: return;
  }
}

void ZEB_OutputInfoDlg::OnCommand(int id) {
  switch (id) {
    case IDC_SWITCH: {
      // SetMainAux stores whatever number it is given, so other values are turned away here.
      if (mainAux_ != 0 && mainAux_ != 1) return;
      // The panel does not write the on/off state into the record itself; the page is handed the
      // output and 1 or 0.
      if (zeb::BusOutputs* page = EditedOutputs()) page->SwitchOutput(selected_, switch_.IsChecked() ? 1 : 0);
      return;
    }
    case IDC_EDGE_BLENDING:
      // Loaded before it is shown, so the popup opens with the selected output's values.
      blending_.LoadOutput(selected_, mainAux_);
      blending_.ShowPanel(true);
      blending_.raise();
      return;
    case IDC_RESET:
    case IDC_RESET_ALL: {
      CSystemContext& c = GetSystemContext();
      MachineState* s = c.GetCurrentState();
      // Both resets work on the Main bank whatever the bus is; their buttons are hidden for AUX.
      // That is also why the Main command is built below instead of calling SendOutputCommand,
      // which follows mainAux_.
      const int bank = c.GetMainPreviewBlock();
      if (!s || bank < 0 || bank >= MachineState::kBlocks) return;
      OutputRecord& r = s->mainBlocks[bank].outputs[selected_];
      r.OPBRIGHTNESS = 128, r.OPCONTRAST = 128;
      brightness_.SetValue(128);
      contrast_.SetValue(128);
      if (id == IDC_RESET) {
        std::uint8_t data[32] = {};
        data[0] = static_cast<std::uint8_t>(selected_);
        c.SendCommand(bank == 0 ? CMD_MAIN_OUTPUT_0 : CMD_MAIN_OUTPUT_1, data);
        return;
      }
      // Covers every output of the bank, the selected one included, and sends them together as one
      // section.
      for (OutputRecord& o : s->mainBlocks[bank].outputs) o.OPBRIGHTNESS = 128, o.OPCONTRAST = 128;
      c.SendStateSection(bank == 0 ? SEC_MAIN_OUTPUTS_0 : SEC_MAIN_OUTPUTS_1);
      return;
    }
    // Turning "All" on changes no value by itself. It takes effect at the next brightness or
    // contrast commit, and the orange text marks it as active.
    case IDC_ALL: all_.SetTextColor(all_.IsChecked() ? zeb::theme::kOrange : zeb::theme::kLightText); return;
    default: return;
  }
}

// ---- Painting and layout ----------------------------------------------------------------

void ZEB_OutputInfoDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  FillBackground(&p, false);
  p.setFont(ChildFont());
  // Outputs count from 0 inside and from 1 on screen, so output 0 reads ID:1. If the text moves,
  // the update rectangle in ShowOutput must move with it.
  zeb::gdi::TextOutLeftGdi(&p, 4 + 5, 4 + 25, QString::asprintf(" ID:%d", selected_ + 1), zeb::theme::kLightText);
}

void ZEB_OutputInfoDlg::showEvent(QShowEvent* e) {
  // A window of its own: it lies over the lower part of the AUX page, whose
  // window (the canvas's live boxes make it native) would hide it otherwise.
  // Made on the first show, where the layout has placed the panel: a window
  // made before would report its first size late and undo that placing.
  if (!testAttribute(Qt::WA_NativeWindow)) setAttribute(Qt::WA_NativeWindow);
  CHostedPage::showEvent(e);
}

void ZEB_OutputInfoDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  Relayout();
}

// Each area is placed from the edges of the one before: resolution, mosaic below it, window to the
// right, then image set, then the blending button. Changing one width shifts everything to its
// right.
void ZEB_OutputInfoDlg::Relayout() {
  const zeb::Rect R{4, 4, width() - 4, height() - 4};
  const int W = R.Width(), H = R.Height();
  // Nothing is moved while the panel has no usable area inside its 4-pixel margin.
  if (W <= 0 || H <= 0) return;
  // 1.0 at 96 dpi and 1.25 at 120. It widens only the window and image groups: with W = 1000 at
  // 120 dpi the window group gets 312 pixels instead of 250.
  const double s = logicalDpiX() / 96.0;
  // Takes edges, not sizes, and turns a negative width or height into 0 when the panel is too
  // small.
  auto place = [](QWidget& w, int l, int t, int r, int b) { w.setGeometry(l, t, std::max(r - l, 0), std::max(b - t, 0)); };
  // Two columns and two rows of label + edit inside a group.
  auto grid = [&](const zeb::Rect& g, const int (&ids)[4], int rows) {
    // The top 20 pixels are kept for the caption. A group 250 wide and 170 high with 2 rows gives
    // cells of 120 x 75 and edits 28 high; in each cell the label takes 40 pixels and the edit
    // runs from 44 to 114.
    const int cw = (g.Width() - 10) / 2, rh = (g.Height() - 20) / std::max(rows, 1);
    const int eh = std::min(28, rh - 6);
    for (int k = 0; k < 4; ++k) {
      const int col = k % 2, row = k / 2;
      if (row >= rows) break;
      const int left = g.left + 5 + col * cw, top = g.top + 20 + row * rh + (rh - eh) / 2;
      // The search has no end test, so each id passed to grid must be in kEdits.
      std::size_t i = 0;
      while (kEdits[i].id != ids[k]) ++i;
      place(*labels_[i], left, top, left + cw / 3, top + eh);
      place(edits_[i], left + cw / 3 + 4, top, left + cw - 6, top + eh);
    }
  };
  const zeb::Rect reso{R.left + W / 14, R.top + 5, R.left + W / 14 + W / 4, R.top + 5 + H / 3};
  place(resoGroup_, reso.left, reso.top, reso.right, reso.bottom);
  // The list sits in the right half of the group's top edge, beside the caption, and leaves the
  // space below to the two edits.
  place(resolution_, reso.right - 5 - reso.Width() / 2, reso.top, reso.right - 5, reso.top + 20);
  {
    const int cw = (reso.Width() - 10) / 2, eh = std::min(24, reso.Height() - 28);
    for (int k = 0; k < 2; ++k) {
      const int left = reso.left + 5 + k * cw, top = reso.top + 24;
      place(*labels_[static_cast<std::size_t>(k)], left, top, left + cw / 3, top + eh);
      place(edits_[static_cast<std::size_t>(k)], left + cw / 3 + 4, top, left + cw - 6, top + eh);
    }
    place(hzLabel_, reso.right - 60, reso.top + 24, reso.right - 5, reso.top + 24 + eh);
  }
  const zeb::Rect mosaic{reso.left, reso.bottom + 5, reso.right, R.bottom};
  place(mosaicGroup_, mosaic.left, mosaic.top, mosaic.right, mosaic.bottom);
  grid(mosaic, {IDC_MOSAIC_HPOS, IDC_MOSAIC_VPOS, IDC_MOSAIC_HACT, IDC_MOSAIC_VACT}, 2);
  const zeb::Rect window{reso.right + 5, reso.top, reso.right + 5 + static_cast<int>(W * s / 4), mosaic.bottom};
  place(windowGroup_, window.left, window.top, window.right, window.bottom);
  grid(window, {IDC_WINDOW_HPOS, IDC_WINDOW_VPOS, IDC_WINDOW_HACT, IDC_WINDOW_VACT}, 2);
  // The switch fills the strip left of the groups. With W = 1400 the strip is 100 wide, so m is 92
  // and the switch is 92 x 30, ending 10 pixels above the bottom.
  const int m = reso.left - R.left - 8;
  place(switch_, R.left + 4, R.bottom - 10 - m / 3, R.left + 4 + m, R.bottom - 10);
  const zeb::Rect image{window.right + 5, window.top, window.right + 5 + static_cast<int>(W * s / 4) + 100, window.bottom};
  place(imageGroup_, image.left, image.top, image.right, image.bottom);
  const int lw = image.Width() / 4, lh = image.Height() / 7, ew = image.Width() / 5;
  const int sliderW = std::max(brightnessSlider_.sizeHint().width(), 170), sliderH = 26;
  const int row1 = image.top + image.Height() / 6;
  const int row2 = row1 + lh + image.Height() / 6;
  for (auto [label, slider, edit, top] : {std::tuple{&brightnessLabel_, &brightnessSlider_, &brightness_, row1},
                                          std::tuple{&contrastLabel_, &contrastSlider_, &contrast_, row2}}) {
    place(*label, image.left + 5, top, image.left + 5 + lw, top + lh);
    const int sl = image.left + 5 + lw + 2;
    // The slider gives way to the edit on its right but keeps at least 40 pixels. In an image
    // group 300 wide, 150 pixels are left, so a slider that wants 170 gets 150.
    const int sw = std::min(sliderW, std::max(image.right - ew - 8 - sl, 40));
    place(*slider, sl, top + (lh - sliderH) / 2, sl + sw, top + (lh - sliderH) / 2 + sliderH);
    place(*edit, sl + sw + 2, top, sl + sw + 2 + ew, top + lh);
  }
  const int bh = 40;
  const int blendTop = image.top + image.Height() / 4 - bh / 2;
  place(edgeBlending_, image.right + 5, blendTop, R.right - 5, blendTop + bh);
  // The 62 pixels cover the 20 at the right, two gaps of 5 and the rest at the left. A group 400
  // wide gives three buttons of 112, the leftmost starting 34 pixels in.
  const int bw = (image.Width() - 62) / 3, bhh = image.Height() / 5;
  int right = image.right - 20;
  // Placed from right to left, so "Reset" ends up rightmost and "All" leftmost.
  for (CGdipButton* b : {&reset_, &resetAll_, &all_}) {
    place(*b, right - bw, image.bottom - 5 - bhh, right, image.bottom - 5);
    right -= bw + 5;
  }
}
