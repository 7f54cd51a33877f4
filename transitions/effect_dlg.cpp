// ZEB_EffectDlg: the page's controls, modes, commit, loading from the machine,
// control keys and lamps, clicks, groups, area edits, output drag and drawing.
// The user effects and the picture download are in effect_download.cpp.
#include "transitions/effect_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "transitions/picture_pane.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"
#include "ui/shell_messages.h"

using zeb::Rect;
namespace fx = zeb::transitions;

namespace {

// Picture resources in effect order. The last two entries are the user effects, 5 and 6, which
// start with the same picture.
constexpr unsigned kTilePictures[fx::kEffects] = {275, 270, 274, 277, 265, 281, 281};
// Only the five fixed effects have a text here; drawing takes the names of effects 5 and 6 from
// userEffectNames_.
const char* const kTileTexts[5] = {"Fade", "1 - Wipe - L To R", "2 - Wipe - R To L", "3 - Wipe - T To B",
                                   "4 - Wipe - B To T"};
// The UI texts of the tool buttons 24576..24585 (the last has no caption).
constexpr int kToolTexts[10] = {83, 84, 90, 85, 76, 89, 87, 88, 86, -1};

CSystemContext& Ctx() { return GetSystemContext(); }

// The effect a record shows: a number the page does not know is shown as Fade.
int ShownEffect(const EffectRecord& r) { return r.effectType < fx::kEffects ? r.effectType : 0; }

// Focus the duration edit (wParam 1) or the "All Output" button.
constexpr unsigned UM_FOCUS_VALUE_EDIT = 0x493;

// A number outside the text table, such as the -1 in kToolTexts, gives an empty string and so a
// button without a caption.
QString Text(int n) { return n >= 0 && n < kUiTextCount ? g_uiTexts[n] : QString(); }

}  // namespace

// Sets the start state and creates the child controls. The machine's effects are not read here but
// in OnInitDialog or on a device event.
ZEB_EffectDlg::ZEB_EffectDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Transition Effect"), 158),
      timers_(this, [this](unsigned id) { OnTimer(id); }) {
  // Qt does not erase the widget before painting with this attribute, so paintEvent has to fill
  // the background itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Every output starts selected, which matches the All Output button that CreateControls checks.
  std::fill(std::begin(outputSelected_), std::end(outputSelected_), std::uint8_t(1));
  userEffectNames_[0] = QStringLiteral("USER-%1").arg(1);
  userEffectNames_[1] = QStringLiteral("USER-%1").arg(2);
  // Index 0 stands for the group's own tile, so the marking starts at slot 1. A slot left at 0
  // would read as holding the first output.
  for (EffectGroupPanel& g : groups_) std::fill(std::begin(g.slotOutput) + 1, std::end(g.slotOutput), fx::kEmptySlot);
  // Group 0 starts as the selected group; OnGroupPress moves this mark together with
  // selectedGroup_.
  groups_[0].slotSelected[0] = 1;
  pageFont_ = zeb::gdi::MakeFont(QStringLiteral("Arial"), 17, 700);  // a 17-pixel cell
  CreateControls();
}

ZEB_EffectDlg::~ZEB_EffectDlg() = default;

// Tells the owner to show or remove its busy notice. lParam carries the address of an entry in the
// global text table, so no temporary string has to outlive the call; when on is false, uiText is
// ignored.
void ZEB_EffectDlg::Busy(bool on, int uiText) {
  zeb::SendMessage(Owner(), UM_BUSY, on ? 1 : 0, on ? reinterpret_cast<zeb::LPARAM>(&g_uiTexts[uiText]) : 0);
}

// Returns a reference so that callers can change the wait, 90 seconds at first. The value is
// static and therefore shared by all pages of this class.
unsigned& ZEB_EffectDlg::DownloadTimeoutMs() {
  static unsigned ms = 90000;
  return ms;
}

// ---- Controls --------------------------------------------------------------------------------

void ZEB_EffectDlg::CreateControls() {
  // The tool buttons have consecutive ids from IDC_ALL_OUTPUT on, so a button's index is its id
  // minus IDC_ALL_OUTPUT. SetToggle and ShowAdvanceControls rely on this.
  for (int i = 0; i < 10; ++i) {
    CGdipButton& b = toolButtons_[i];
    const int id = IDC_ALL_OUTPUT + i;
    b.Create(QString(), {}, this, id);
    b.LoadNormalImage(169);
    // Only these three buttons keep a checked state; the others just run a command.
    const bool toggle = id == IDC_ALL_OUTPUT || id == IDC_ADVANCE || id == IDC_SERVICE;
    if (toggle) {
      b.LoadCheckedImage(170);
      b.SetToggleMode(true);
    }
    b.SetChecked(id == IDC_ALL_OUTPUT ? 1 : 0);
    // Orange marks a plain command or a toggle that is on, light text a toggle that is off.
    // SetToggle uses the same colours.
    b.SetTextColor(toggle && id != IDC_ALL_OUTPUT ? zeb::theme::kLightText : zeb::theme::kOrange);
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnToolCommand(id); });
  }
  for (int g = 0; g < fx::kGroups; ++g)
    for (int k = 0; k < fx::kGroupRects; ++k) {
      auto b = std::make_unique<CGdipButton>(this);
      // Nine ids per group: group 2, slot 3 gets IDC_GROUP_FIRST + 21, and OnGroupCommand gets
      // them back as 21 / 9 = 2 and 21 % 9 = 3.
      const int id = IDC_GROUP_FIRST + 9 * g + k;
      b->Create(QString(), {}, this, id);
      b->LoadNormalImage(158);
      // Button 0 acts on the whole group. The slot buttons stay hidden until their slot holds an
      // output.
      b->setVisible(k == 0);
      connect(b.get(), &QAbstractButton::clicked, this, [this, id] { OnGroupCommand(id); });
      groups_[g].slotButtons[k] = std::move(b);
    }
  // The area edits: x and y 0..999990, width 64..1920, height 64..1080.
  const struct {
    int id, label;
    const char* text;
    float value, lo, hi;
  } edits[4] = {{fx::kEditX, 1208, "HPos", 0, 0, 999990},
                {fx::kEditY, 1209, "VPos", 0, 0, 999990},
                {fx::kEditWidth, 1210, "HAct", 1920, 64, 1920},
                {fx::kEditHeight, 1211, "VAct", 1080, 64, 1080}};
  // The edits must keep the order x, y, width, height, because OnNumEditCommit finds an edit by
  // its id minus kEditX and ShowAreaValues fills them by index.
  for (int i = 0; i < 4; ++i) {
    auto label = std::make_unique<QLabel>(QString::fromLatin1(edits[i].text), this);
    zeb::SetKitCtrlId(label.get(), edits[i].label);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    areaLabels_[i] = std::move(label);
    auto edit = std::make_unique<oRealEdit>(this);
    zeb::SetKitCtrlId(edit.get(), edits[i].id);
    edit->Setup(1, edits[i].value, edits[i].lo, edits[i].hi, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
    areaEdits_[i] = std::move(edit);
  }
  advanceBox_ = std::make_unique<CSxGroupBox>(QStringLiteral("Advance"), this);
  areaBox_ = std::make_unique<CSxGroupBox>(QStringLiteral("Effect Area"), this);
  groupBox_ = std::make_unique<CSxGroupBox>(QStringLiteral("Output Group"), this);
  zeb::SetKitCtrlId(advanceBox_.get(), IDC_ADVANCE_BOX);
  zeb::SetKitCtrlId(areaBox_.get(), IDC_AREA_BOX);
  zeb::SetKitCtrlId(groupBox_.get(), IDC_GROUP_BOX);
  for (CSxGroupBox* b : {advanceBox_.get(), areaBox_.get(), groupBox_.get()}) {
    // The boxes are frames around things the page draws and hit-tests itself. Without this
    // attribute they would take the presses meant for the group tiles and slots.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->lower();
  }
  // The input list of the download.
  inputList_ = std::make_unique<CDropButton>(this);
  inputList_->CreateButton(QString(), QRect(0, 0, 10, 10), this, IDC_INPUT_LIST, zeb::theme::kInnerPanel,
                           zeb::theme::kInnerPanel, zeb::theme::kLightText, 0, nullptr, 0x2E2E2E);
  inputList_->SetListSelColor(0x50FFFF);
  inputLabel_ = std::make_unique<QLabel>(QStringLiteral("Select Input Source For Downloading Effect Images"), this);
  zeb::SetKitCtrlId(inputLabel_.get(), IDC_INPUT_LABEL);
  inputLabel_->setWordWrap(true);
  // The duration: 0.1 .. 5.0 s.
  durationSlider_ = std::make_unique<oBitmapSlider>(this);
  zeb::SetKitCtrlId(durationSlider_.get(), IDC_DURATION_SLIDER);
  durationSlider_->SetChannelImages(331, 330);
  durationSlider_->SetThumbImages(329, 329);
  durationSlider_->SetBkColor(zeb::theme::kInnerPanel);
  durationSlider_->SetDragNotify(false);
  durationEdit_ = std::make_unique<oSliderEdit>(this);
  zeb::SetKitCtrlId(durationEdit_.get(), IDC_DURATION_EDIT);
  durationEdit_->Setup(1, 1.0f, 0.1f, 5.0f, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%0.1f");
  // Slider and edit stand for one value; OnNumEditCommit reads the duration from the edit.
  durationEdit_->AttachSlider(durationSlider_.get());
  durationLabel_ = std::make_unique<QLabel>(QStringLiteral("Duration Time"), this);
  zeb::SetKitCtrlId(durationLabel_.get(), IDC_DURATION_LABEL);
  for (QLabel* l : {inputLabel_.get(), durationLabel_.get()}) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  durationLabel_->adjustSize();
  picturePane_ = std::make_unique<ZEB_MemoryBkgDlg>(this);
  // Comes last because ApplyLanguage sets captions on controls created above.
  ApplyLanguage();
}

// Completes the page once the base dialog is initialised. Controls that depend on a machine are
// hidden first, and LoadFromMachine shows them again when there is a state to display.
bool ZEB_EffectDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  for (CSxGroupBox* b : {advanceBox_.get(), areaBox_.get(), groupBox_.get()}) StyleGroupBox(b, 2);
  picturePane_->Create();
  ShowAdvanceControls(false);
  ShowDownloadControls(false);
  QImage* drag = nullptr;
  // copy() makes an image of its own from the top left 128 x 69 pixels, so the loaded one can be
  // deleted. If loading fails, the drag picture stays empty and drag is still null, which delete
  // accepts.
  if (CreateImageFromResource(191, "BMP", &drag) && drag) dragPicture_ = QPixmap::fromImage(drag->copy(0, 0, 128, 69));
  delete drag;
  ApplyChildFont();
  for (CGdipButton& b : toolButtons_) b.hide();
  // The stored time has to be read into the context before the edit takes its value from there.
  Ctx().ReadTransitionTime();
  durationEdit_->SetValue(Ctx().transitionTime);
  durationEdit_->hide();
  durationSlider_->hide();
  durationLabel_->hide();
  LayoutPage();
  // A page made after the machine reported its effects shows them at once.
  if (Ctx().GetCurrentState() && Ctx().outputBoardCount > 0) {
    // false leaves the key lamps as they are; creating the page changes only what the page itself
    // shows.
    LoadFromMachine(false);
    FillInputSourceList();
  }
  return true;
}

void ZEB_EffectDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // The boxes take their new captions after ApplyDialogLanguage has changed the texts.
  for (CSxGroupBox* b : {advanceBox_.get(), areaBox_.get(), groupBox_.get()}) b->UpdateCaption();
  for (int i = 0; i < 10; ++i) toolButtons_[i].SetCaption(Text(kToolTexts[i]));
}

// Only the capture event uses value; the effect and input events make the page read the current
// state again.
void ZEB_EffectDlg::OnDeviceEvent(int id, int value) {
  switch (id) {
    case EVT_OUTPUT_EFFECT: LoadFromMachine(); break;
    case EVT_INPUT: FillInputSourceList(); break;
    case EVT_EFFECT_CAPTURE: OnImageCaptured(static_cast<unsigned>(value)); break;
    default: break;
  }
}

// Without a machine state, showing the page hides the duration controls and the two mode buttons
// and takes Advance back. LoadFromMachine makes them visible again when a state arrives.
void ZEB_EffectDlg::ShowPanel(bool show) {
  if (show && !Ctx().GetCurrentState()) {
    durationEdit_->hide();
    durationSlider_->hide();
    durationLabel_->hide();
    toolButtons_[0].hide();
    toolButtons_[1].hide();
    if (toolButtons_[1].IsChecked()) {
      toolButtons_[1].SetChecked(0);
      // The command is posted, so OnAdvance runs its switch-off branch through HandleMessage after
      // this call has returned. It finds the button already unchecked.
      zeb::PostMessage(this, WM_COMMAND, IDC_ADVANCE, 0);
    }
  }
  // The context holds the valid duration, so the edit is refreshed from it at each showing.
  if (show) durationEdit_->SetValue(Ctx().transitionTime);
  CHostedPage::ShowPanel(show);
}

// ---- Commit and areas ------------------------------------------------------------------------

void ZEB_EffectDlg::CommitEffects() {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  // Outside Advance mode the common area entry is rebuilt before each commit: computed over the
  // main preview block with All Output on, or the full area of each output with it off. In Advance
  // mode the areas stay as the user edited them.
  if (effectMode_ != fx::kModeAdvance) {
    if (toolButtons_[0].IsChecked()) AutoComputeCommonAreas();
    else
      for (int o = 0; o < fx::kOutputs; ++o) areas_.SetFull(o, fx::kCommonEntry);
  }
  // The records go into the machine state first, because the next call sends that section of the
  // state.
  fx::WriteEffectRecords(*s, int(effectMode_), toolButtons_[1].IsChecked() != 0, outputEffect_, areas_);
  Ctx().SendStateSection(SEC_EFFECTS);
  Busy(true, 91);
  // The busy notice comes down after one second by timer; it does not wait for an answer from the
  // machine.
  timers_.Set(IDT_EFFECT_COMMIT_DONE, 1000);
}

void ZEB_EffectDlg::AutoComputeCommonAreas() {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  // A negative number means there is no main preview block. The areas then keep their earlier
  // values.
  const int block = Ctx().GetMainPreviewBlock();
  if (block < 0) return;
  fx::ComputeCommonAreas(*s, block, areas_);
}

// members holds the eight slot values of one group, with kEmptySlot for a free slot. Callers pass
// slotOutput + 1 to leave out index 0.
void ZEB_EffectDlg::AutoComputeGroupAreas(const std::uint8_t members[8]) {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  const int block = Ctx().GetMainPreviewBlock();
  if (block < 0) return;
  fx::ComputeGroupAreas(*s, block, members, outputEffect_, areas_);
}

// ---- Loading ---------------------------------------------------------------------------------

void ZEB_EffectDlg::SetToggle(int id, bool on) {
  // Changes the button's check mark and colour and nothing else; the caller has to set effectMode_
  // and show or hide the controls that belong to it.
  CGdipButton& b = toolButtons_[id - IDC_ALL_OUTPUT];
  b.SetChecked(on ? 1 : 0);
  b.SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
}

// Rebuilds the page from the machine's effect records. Slots are emptied first and refilled in
// output order. Each present output sets the mode and both toggles in turn, so the last present
// one decides what they show.
void ZEB_EffectDlg::LoadFromMachine(bool lamps) {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  for (EffectGroupPanel& g : groups_)
    for (int k = 1; k < fx::kGroupRects; ++k) {
      g.slotOutput[k] = fx::kEmptySlot;
      g.slotButtons[k]->hide();
    }
  if (!durationEdit_->isVisible()) durationEdit_->show();
  if (!durationSlider_->isVisible()) durationSlider_->show();
  durationLabel_->show();
  toolButtons_[0].show();
  toolButtons_[1].show();
  loadedOnce_ = true;
  // The next free slot of each group; counting starts at 1 because index 0 is the group's tile.
  int next[fx::kGroups] = {1, 1, 1, 1};
  const int block = Ctx().GetMainPreviewBlock();
  for (int o = 0; o < fx::kOutputs; ++o) {
    // An absent output is skipped, so it keeps the effect and areas the page had for it.
    if (!fx::IsOutputPresent(*s, o)) continue;
    const EffectRecord& r = s->effects[o];
    const int e = ShownEffect(r);
    outputEffect_[o] = std::uint8_t(e);
    // The area of an unknown effect number is not taken over. ShownEffect turns such a number into
    // 0, so storing its area would overwrite the one kept for Fade.
    if (r.effectType < fx::kEffects)
      areas_.Set(o, e, r.effectAreaX, r.effectAreaY, r.effectAreaWidth, r.effectAreaHeight);
    if (r.effectAdvance) {
      effectMode_ = fx::kModeAdvance;
      SetToggle(IDC_ADVANCE, true);
      ShowAdvanceControls(true);
    } else {
      // The record has no flag for single output, so it is told by the width. On an output with
      // OUTPUTHACT 1920, a record width of 1920 means single output and 1280 means all outputs.
      // Without a preview block the answer is all outputs.
      const bool single = block >= 0 && r.effectAreaWidth == s->mainBlocks[block].outputs[o].OUTPUTHACT;
      SetToggle(IDC_ALL_OUTPUT, !single);
      effectMode_ = single ? fx::kModeSingleOutput : fx::kModeAllOutput;
      SetToggle(IDC_ADVANCE, false);
      ShowAdvanceControls(false);
    }
    if (r.effectGroup < fx::kNoGroup) {
      const int g = r.effectGroup;
      // A group has slots 1 to 8; a further member would find no slot and is left out of the
      // display.
      if (next[g] < fx::kGroupRects) {
        groups_[g].slotOutput[next[g]] = r.effectOutput;
        // The Advance toggle was set from this same record just above, so the slot button shows
        // only with the advance controls.
        groups_[g].slotButtons[next[g]]->setVisible(toolButtons_[1].IsChecked() != 0);
        ++next[g];
      }
    }
  }
  // The selection follows the modes: all outputs in mode 0, the current one otherwise.
  if (effectMode_ == fx::kModeAllOutput) std::fill(std::begin(outputSelected_), std::end(outputSelected_), 1);
  // The old mark is cleared while selectedEffect_ still names it; the tile of the current output
  // is then marked.
  tileSelected_[selectedEffect_] = 0;
  selectedEffect_ = outputEffect_[currentOutput_];
  tileSelected_[selectedEffect_] = 1;
  if (lamps) UpdateKeyLamps();
  update();
}

// ---- Keys and lamps --------------------------------------------------------------------------

void ZEB_EffectDlg::OnPanelKey(unsigned key) {
  // The duration key only moves the focus to the edit and selects its text, so that typing
  // replaces the value. No effect changes and nothing is sent.
  if (int(key) == fx::kDurationKey) {
    durationEdit_->raise();
    durationEdit_->setFocus();
    durationEdit_->selectAll();
    return;
  }
  const int effect = fx::EffectForKey(int(key));
  tileSelected_[selectedEffect_] = 0;
  tileSelected_[effect] = 1;
  selectedEffect_ = unsigned(effect);
  // The effect goes to every selected output: all of them in All Output mode, otherwise the
  // current one.
  for (int o = 0; o < fx::kOutputs; ++o)
    if (outputSelected_[o]) outputEffect_[o] = std::uint8_t(effect);
  update();
  CommitEffects();
  // The member can be kEmptySlot if its slot was emptied. The mask keeps the array index within 0
  // to 7, and ShowAreaValues then returns because the output itself is out of range.
  ShowAreaValues(SelectedMemberOutput(), outputEffect_[SelectedMemberOutput() & 7]);
  toolButtons_[0].raise();
  toolButtons_[0].setFocus();
  for (int k : fx::kEffectLampKeys) {
    KeyRecord& r = Ctx().keys[k];
    // Mode 4 is a lit lamp. Just the lamps that really go out are flagged as changed.
    if (k != int(key) && r.mode == 4) r.mode = 0, r.changed = 1;
  }
  // The key number comes from outside, so it is checked against the table size before it is used
  // as an index.
  if (key < unsigned(CSystemContext::kKeys)) {
    KeyRecord& r = Ctx().keys[key];
    r.mode = 4, r.changed = 1;
  }
}

// The owner is told after the key records are written, since the refresh message carries no lamp
// data of its own.
void ZEB_EffectDlg::UpdateKeyLamps() {
  SetKeyLamps(tileSelected_);
  zeb::SendMessage(Owner(), UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// Writes one record per effect key, lit where the effect's tile is marked. Every record is flagged
// as changed, even if its mode stays the same, so that the whole set is refreshed.
void ZEB_EffectDlg::SetKeyLamps(const std::uint8_t (&lit)[fx::kEffects]) {
  for (int i = 0; i < fx::kEffects; ++i) {
    KeyRecord& r = Ctx().keys[fx::kEffectKeys[i]];
    r.lampA = 0, r.lampB = 0, r.mode = lit[i] ? 4 : 0, r.changed = 1;
  }
  // These two keys are put out together with the effect keys, whichever effect is lit.
  for (int k : {124, 132}) {
    KeyRecord& r = Ctx().keys[k];
    r.lampA = 0, r.lampB = 0, r.mode = 0, r.changed = 1;
  }
}

// Works from the context and the arguments rather than the page's own selection. If output 0 is
// absent, shownEffect keeps the value the caller passed in, and a value outside the known effects
// lights the Fade key.
void ZEB_EffectDlg::LightKeysOfMachine(zeb::MessageTarget* mainWindow, unsigned& shownEffect) {
  // LoadFromMachine's selection with the first output current.
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  if (fx::IsOutputPresent(*s, 0)) shownEffect = unsigned(ShownEffect(s->effects[0]));
  std::uint8_t lit[fx::kEffects]{};
  lit[shownEffect < unsigned(fx::kEffects) ? shownEffect : 0] = 1;
  SetKeyLamps(lit);
  zeb::SendMessage(mainWindow, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// ---- Tool buttons ----------------------------------------------------------------------------

void ZEB_EffectDlg::OnToolCommand(int id) {
  switch (id) {
    case IDC_ALL_OUTPUT: OnAllOutput(); break;
    case IDC_ADVANCE: OnAdvance(); break;
    case IDC_BROWSE: OnBrowse(); break;
    case IDC_RENAME: OnRename(); break;
    case IDC_DOWNLOAD: StartDownload(); break;
    case IDC_SERVICE: OnServicePress(); break;
    // Fills the selected group by position: output index 2 goes to slot 3. Absent outputs and
    // those already held by a group are passed over.
    case IDC_ADD_ALL: {
      MachineState* s = Ctx().GetCurrentState();
      if (!s) return;
      for (int g = 0; g < fx::kGroups; ++g) {
        if (!groups_[g].slotSelected[0]) continue;
        for (int j = 1; j <= 8; ++j)
          if (!SlotsHold(j - 1) && fx::IsOutputPresent(*s, j - 1)) PlaceInSlot(g, j, j - 1);
      }
      break;
    }
    case IDC_AUTO_AREA: {
      // An answer other than 1 leaves the areas unchanged.
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[77], 1) != 1) return;
      const EffectGroupPanel& g = groups_[selectedGroup_];
      // A group without members has nothing to compute, and the edits keep their values.
      if (std::any_of(g.slotOutput + 1, g.slotOutput + 9, [](std::uint8_t v) { return v != fx::kEmptySlot; })) {
        AutoComputeGroupAreas(g.slotOutput + 1);
        const int m = SelectedMemberOutput();
        ShowAreaValues(m, outputEffect_[m & 7]);
      }
      break;
    }
    case IDC_RESET_AREA: {
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[78], 1) != 1) return;
      for (int k = 1; k < fx::kGroupRects; ++k) {
        const int m = groups_[selectedGroup_].slotOutput[k];
        // The comparison also skips empty slots, whose marker lies outside the output range. Only
        // the entry of the output's present effect is reset.
        if (m < fx::kOutputs) areas_.SetFull(m, outputEffect_[m]);
      }
      const int m = SelectedMemberOutput();
      ShowAreaValues(m, outputEffect_[m & 7]);
      break;
    }
    case IDC_CONFIRM:
      // The mode has to be set before the commit, because CommitEffects recomputes the common
      // areas in the other modes. Area edits change areas_ alone, and this is the button that
      // sends them.
      effectMode_ = fx::kModeAdvance;
      update(layout_.banner.ToQRect());
      CommitEffects();
      break;
    default: break;
  }
}

// Follows the button's check state, which it reads and does not flip. The selection and
// effectMode_ are brought into line before the commit, which depends on both the button and the
// mode.
void ZEB_EffectDlg::OnAllOutput() {
  if (toolButtons_[0].IsChecked()) {
    toolButtons_[0].SetTextColor(zeb::theme::kOrange);
    std::fill(std::begin(outputSelected_), std::end(outputSelected_), 1);
    effectMode_ = fx::kModeAllOutput;
  } else {
    toolButtons_[0].SetTextColor(zeb::theme::kLightText);
    std::fill(std::begin(outputSelected_), std::end(outputSelected_), 0);
    // Leaving All Output narrows the selection to the current output, so the next effect chosen
    // reaches just that one.
    outputSelected_[currentOutput_] = 1;
    // The clamp keeps the loop inside the area arrays whatever board count the context holds.
    const int n = std::clamp(Ctx().outputBoardCount, 0, fx::kOutputs);
    for (int v = 0; v < n; ++v) areas_.SetFull(v, fx::kCommonEntry);
    effectMode_ = fx::kModeSingleOutput;
  }
  update();
  CommitEffects();
}

// Switching on shows the controls and loads the area values but leaves effectMode_ alone; the mode
// changes with Confirm. Switching off goes back to the mode given by the All Output button.
void ZEB_EffectDlg::OnAdvance() {
  if (toolButtons_[1].IsChecked()) {
    toolButtons_[1].SetTextColor(zeb::theme::kOrange);
    ShowAreaValues(int(currentOutput_), int(selectedEffect_));
    ShowAdvanceControls(true);
  } else {
    toolButtons_[1].SetTextColor(zeb::theme::kLightText);
    ShowAdvanceControls(false);
    // If Advance was not in effect, the mode does not change by closing the controls, so nothing
    // is sent.
    if (effectMode_ == fx::kModeAdvance) {
      effectMode_ = toolButtons_[0].IsChecked() ? fx::kModeAllOutput : fx::kModeSingleOutput;
      update(layout_.banner.ToQRect());
      CommitEffects();
    }
  }
}

// ---- Groups ----------------------------------------------------------------------------------

void ZEB_EffectDlg::ShowAdvanceControls(bool show) {
  for (auto& l : areaLabels_) l->setVisible(show);
  for (auto& e : areaEdits_) e->setVisible(show);
  advanceBox_->setVisible(show);
  areaBox_->setVisible(show);
  groupBox_->setVisible(show);
  // Relies on the ids from IDC_ADD_ALL to IDC_SERVICE being consecutive. All Output and Advance
  // lie outside this range and stay visible.
  for (int id = IDC_ADD_ALL; id <= IDC_SERVICE; ++id) toolButtons_[id - IDC_ALL_OUTPUT].setVisible(show);
  for (EffectGroupPanel& g : groups_) {
    g.slotButtons[0]->setVisible(show);
    // The button of an empty slot stays hidden even while the advance controls show.
    for (int k = 1; k < fx::kGroupRects; ++k) g.slotButtons[k]->setVisible(show && g.slotOutput[k] != fx::kEmptySlot);
  }
  // The groups are drawn by the page, not by child widgets, so their area must be repainted when
  // the controls come or go. r is a copy, so widening it by 2 pixels does not alter the layout.
  Rect r = layout_.advanceBox;
  r.Inflate(2, 2);
  update(r.ToQRect());
}

// An output or entry out of range leaves the edits as they are. Callers rely on this when the
// selected slot is empty and they pass its marker as the output.
void ZEB_EffectDlg::ShowAreaValues(int output, int entry) {
  if (output < 0 || output >= fx::kOutputs || entry < 0 || entry > fx::kCommonEntry) return;
  areaEdits_[0]->SetValue(areas_.x[output][entry]);
  areaEdits_[1]->SetValue(areas_.y[output][entry]);
  areaEdits_[2]->SetValue(areas_.width[output][entry]);
  areaEdits_[3]->SetValue(areas_.height[output][entry]);
}

// Gives output 0 while no slot has been chosen in the group. If the chosen slot was emptied since,
// the result is kEmptySlot, so a caller must check or mask it before using it as an index.
int ZEB_EffectDlg::SelectedMemberOutput() const {
  const EffectGroupPanel& g = groups_[selectedGroup_ & 3];
  const unsigned k = selectedMember_[selectedGroup_ & 3];
  return k == 0 ? 0 : g.slotOutput[std::min(k, 8u)];
}

// Searches all groups, which lets the callers keep an output from entering two slots at once.
bool ZEB_EffectDlg::SlotsHold(int output) const {
  for (const EffectGroupPanel& g : groups_)
    for (int k = 1; k < fx::kGroupRects; ++k)
      if (g.slotOutput[k] == output) return true;
  return false;
}

// Puts an output into a slot and notes the group in the machine state as well; nothing is sent
// here. Callers check with SlotsHold first that the output is free.
void ZEB_EffectDlg::PlaceInSlot(int g, int k, int output) {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  groups_[g].slotOutput[k] = std::uint8_t(output);
  groups_[g].slotButtons[k]->show();
  groups_[g].slotButtons[k]->raise();
  if (output >= 0 && output < fx::kOutputs) s->effects[output].effectGroup = std::uint8_t(g);
  update(groups_[g].slotRects[k].ToQRect());
}

void ZEB_EffectDlg::OnGroupCommand(int id) {
  MachineState* s = Ctx().GetCurrentState();
  // 36 is four groups of nine buttons; ids outside that range are ignored.
  if (!s || id < IDC_GROUP_FIRST || id >= IDC_GROUP_FIRST + 36) return;
  const int g = (id - IDC_GROUP_FIRST) / 9, k = (id - IDC_GROUP_FIRST) % 9;
  EffectGroupPanel& p = groups_[g];
  // Button 0 clears slots 1 to 8 of its group, any other button its own slot.
  const int first = k == 0 ? 1 : k, last = k == 0 ? 8 : k;
  for (int j = first; j <= last; ++j) {
    p.slotButtons[j]->hide();
    // The record is released before the slot is cleared, because the slot holds the index of that
    // record.
    if (p.slotOutput[j] < fx::kOutputs) s->effects[p.slotOutput[j]].effectGroup = fx::kNoGroup;
    p.slotOutput[j] = fx::kEmptySlot;
    update(p.slotRects[j].ToQRect());
  }
}

// ---- Messages --------------------------------------------------------------------------------

zeb::LRESULT ZEB_EffectDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  switch (msg) {
    // wParam is the id of the edit that was committed, either the duration or one of the four area
    // edits.
    case UM_NUMEDIT_COMMIT: OnNumEditCommit(int(wParam)); return 0;
    case UM_EDIT_FINISH:
      if (int(lParam) == IDC_RENAME_EDIT) OnEditFinish(int(wParam));
      return 0;
    case UM_FOCUS_VALUE_EDIT:
      if (wParam == 1) {
        durationEdit_->setFocus();
        durationEdit_->selectAll();
      } else {
        toolButtons_[0].setFocus();
      }
      return 0;
    // Buttons call their handlers directly through their signals; this path serves posted commands
    // such as the one from ShowPanel.
    case WM_COMMAND:
      if (int(wParam) >= IDC_ALL_OUTPUT && int(wParam) <= IDC_SERVICE) OnToolCommand(int(wParam));
      else if (int(wParam) >= IDC_GROUP_FIRST && int(wParam) < IDC_GROUP_FIRST + 36) OnGroupCommand(int(wParam));
      return 0;
    default: return CHostedPage::HandleMessage(msg, wParam, lParam);
  }
}

// A new duration goes to the context and, if there is one, the project file. An area value goes
// into areas_ for the selected member and its present effect, and is not sent until a commit.
void ZEB_EffectDlg::OnNumEditCommit(int id) {
  CSystemContext& c = Ctx();
  if (!c.GetCurrentState()) return;
  if (id == IDC_DURATION_EDIT) {
    c.transitionTime = durationEdit_->GetValue();
    const QString file = CurrentProjectPath;
    // Without an open project there is no file to write, and the time is kept in the context
    // alone.
    if (!file.isEmpty())
      IniWrite(file, QStringLiteral("DURATIONTIME"), QStringLiteral("TIME"), FormatFloat(c.transitionTime));
    return;
  }
  if (id < fx::kEditX || id > fx::kEditHeight) return;
  const int m = SelectedMemberOutput();
  if (m >= fx::kOutputs) return;  // the selected slot was emptied: nothing to edit
  const int e = outputEffect_[m];
  const std::uint16_t v = fx::ClampedAreaValue(id, areaEdits_[0]->GetValue(), areaEdits_[1]->GetValue(),
                                               areaEdits_[2]->GetValue(), areaEdits_[3]->GetValue());
  switch (id) {
    case fx::kEditX: areas_.x[m][e] = v; break;
    case fx::kEditY: areas_.y[m][e] = v; break;
    case fx::kEditWidth: areas_.width[m][e] = v; break;
    default: areas_.height[m][e] = v; break;
  }
  // The edit is set to the value that was stored, so it does not go on showing a number that was
  // cut to its limits.
  areaEdits_[id - fx::kEditX]->SetValue(v);
}

void ZEB_EffectDlg::OnTimer(unsigned id) {
  switch (id) {
    case IDT_EFFECT_COMMIT_DONE:
      // The commit timer is stopped at its first tick, so the busy notice is taken down once per
      // commit.
      timers_.Kill(id);
      Busy(false, 0);
      break;
    case IDT_EFFECT_DOWNLOAD: OnDownloadTimer(); break;
    case IDT_EFFECT_CAPTURE_REQUEST: OnCaptureRequest(); break;
    case IDT_EFFECT_DOWNLOAD_TIMEOUT: OnDownloadTimeout(); break;
    case IDT_EFFECT_RESTORE_TAIL: FinishRestore(); break;
    // A timer with an unknown id is stopped so that it does not keep firing.
    default: timers_.Kill(id); break;
  }
}

// ---- Mouse -----------------------------------------------------------------------------------

void ZEB_EffectDlg::SelectTile(int effect) {
  // The old mark has to go before selectedEffect_ changes, or two tiles would stay marked.
  tileSelected_[selectedEffect_] = 0;
  tileSelected_[effect] = 1;
  selectedEffect_ = unsigned(effect);
}

void ZEB_EffectDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return CHostedPage::mousePressEvent(e);
  const QPoint pt = e->position().toPoint();
  // Presses in the title strip belong to the base page, as do those of the other mouse buttons.
  if (pt.y() < kTitleHeight) return CHostedPage::mousePressEvent(e);
  OnPress(pt);
}

// Below the title a double click is dropped. Qt delivers the second press of a quick pair as a
// double click, so a fast pair on a tile commits once.
void ZEB_EffectDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->position().toPoint().y() < kTitleHeight) CHostedPage::mouseDoubleClickEvent(e);
}

// Tests the tiles first, then the output cells, the output labels and finally the groups. A
// handled hit ends the search, and without a machine state the press does nothing.
void ZEB_EffectDlg::OnPress(QPoint pt) {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  const zeb::Point p{pt.x(), pt.y()};
  for (int i = 0; i < fx::kEffects; ++i) {
    if (!layout_.tiles[i].Contains(p)) continue;
    SelectTile(i);
    // Choosing an effect ends service mode, and its button has to follow.
    if (serviceMode_) {
      serviceMode_ = 0;
      SetToggle(IDC_SERVICE, false);
    }
    // Tiles 5 and 6 are the user effects, the ones that the download controls belong to.
    ShowDownloadControls(i > 4);
    for (int o = 0; o < fx::kOutputs; ++o)
      if (fx::IsOutputPresent(*s, o) && outputSelected_[o]) outputEffect_[o] = std::uint8_t(i);
    update();
    // The commit reads outputEffect_, so it comes after the loop that assigns the new effect.
    CommitEffects();
    const int m = SelectedMemberOutput();
    ShowAreaValues(m, outputEffect_[m & 7]);
    UpdateKeyLamps();
    return;
  }
  // Cells pick a single output, so they react only while All Output is off.
  if (!toolButtons_[0].IsChecked()) {
    for (int o = 0; o < fx::kOutputs; ++o) {
      if (!layout_.cells[o].Contains(p)) continue;
      if (!fx::IsOutputPresent(*s, o) || unsigned(o) == currentOutput_) return;
      // The old output is deselected while currentOutput_ still names it. The tile then follows
      // the effect of the new output; choosing an output sends nothing.
      outputSelected_[currentOutput_] = 0;
      outputSelected_[o] = 1;
      SelectTile(outputEffect_[o]);
      currentOutput_ = unsigned(o);
      update();
      UpdateKeyLamps();
      return;
    }
  }
  if (toolButtons_[1].IsChecked()) {
    for (int o = 0; o < fx::kOutputs; ++o)
      if (layout_.labels[o].Contains(p) && fx::IsOutputPresent(*s, o)) {
        // The press is only remembered here. The drag begins in mouseMoveEvent once the pointer
        // has moved far enough.
        pressedOnLabel_ = true;
        pressPoint_ = pt;
        dragOutput_ = unsigned(o);
        return;
      }
  }
  OnGroupPress(pt);
}

// A press on another group's tile selects that group. Otherwise the slots of the selected group
// are tested, so choosing a member elsewhere takes a press on that group's tile first.
void ZEB_EffectDlg::OnGroupPress(QPoint pt) {
  const zeb::Point p{pt.x(), pt.y()};
  for (int g = 0; g < fx::kGroups; ++g) {
    if (!layout_.groupRects[g][0].Contains(p) || unsigned(g) == selectedGroup_) continue;
    groups_[selectedGroup_].slotSelected[0] = 0;
    groups_[g].slotSelected[0] = 1;
    selectedGroup_ = unsigned(g);
    update();
    return;
  }
  for (int g = 0; g < fx::kGroups; ++g) {
    EffectGroupPanel& panel = groups_[g];
    if (!panel.slotSelected[0]) continue;
    for (int k = 1; k < fx::kGroupRects; ++k) {
      // Empty slots cannot be selected, and pressing the selected one again changes nothing.
      if (!layout_.groupRects[g][k].Contains(p) || panel.slotOutput[k] == fx::kEmptySlot ||
          unsigned(k) == selectedMember_[g])
        continue;
      // 0 means that no member was selected yet. Clearing index 0 would take away the mark of the
      // group itself.
      if (selectedMember_[g]) panel.slotSelected[selectedMember_[g]] = 0;
      panel.slotSelected[k] = 1;
      selectedMember_[g] = unsigned(k);
      update();
      const int m = panel.slotOutput[k];
      ShowAreaValues(m, outputEffect_[m & 7]);
      return;
    }
  }
}

void ZEB_EffectDlg::mouseMoveEvent(QMouseEvent* e) {
  if (!pressedOnLabel_) return CHostedPage::mouseMoveEvent(e);
  const QPoint pt = e->position().toPoint();
  // Up to 15 pixels in both directions still counts as a click: 15 across and 10 down starts no
  // drag, 16 across does.
  if (std::abs(pt.x() - pressPoint_.x()) <= 15 && std::abs(pt.y() - pressPoint_.y()) <= 15) return;
  // The drag image is moved in screen coordinates, while the slots are tested in page coordinates.
  const QPoint screen = e->globalPosition().toPoint();
  if (!dragImage_) dragImage_ = std::make_unique<zeb::DragImage>();
  // Begin runs on the first move past the threshold; later moves just shift the image.
  if (!dragImage_->IsActive()) dragImage_->Begin(dragPicture_, QPoint(50, 50), screen);
  dragging_ = true;
  dragImage_->Move(screen);
  bool onSlot = false;
  for (int g = 0; g < fx::kGroups && !onSlot; ++g)
    for (int k = 1; k < fx::kGroupRects; ++k)
      if (layout_.groupRects[g][k].Contains({pt.x(), pt.y()})) onSlot = true;
  // The arrow appears over slots 1 to 8 of any group, the forbidden sign everywhere else, group
  // tiles included.
  setCursor(onSlot ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void ZEB_EffectDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressedOnLabel_) return CHostedPage::mouseReleaseEvent(e);
  pressedOnLabel_ = false;
  // A press on a label released without a drag has no effect.
  if (!dragging_) return;
  dragging_ = false;
  if (dragImage_) dragImage_->End();
  dragImage_.reset();
  // The cursor and drag image are restored before the drop is tested, so a drop beside the slots
  // cleans up as well.
  unsetCursor();
  const QPoint pt = e->position().toPoint();
  for (int g = 0; g < fx::kGroups; ++g)
    for (int k = 1; k < fx::kGroupRects; ++k) {
      if (!layout_.groupRects[g][k].Contains({pt.x(), pt.y()})) continue;
      // An output that some group already holds is not moved; its slot must be cleared before it
      // can be dropped elsewhere.
      if (SlotsHold(int(dragOutput_))) return;
      PlaceInSlot(g, k, int(dragOutput_));
      return;
    }
}

// ---- Layout and drawing ----------------------------------------------------------------------

void ZEB_EffectDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutPage();
}

// Computes the rectangles from the page size and moves the child controls to them. Drawing and hit
// tests read the same layout_, so what is seen and what can be pressed agree.
void ZEB_EffectDlg::LayoutPage() {
  // The sizes set here stay in use if a picture's size cannot be read.
  int sw = 170, sh = 26;
  GetResourceImageSize(331, "PNG", &sw, &sh);
  int tw = 26, th = 26;
  GetResourceImageSize(329, "PNG", &tw, &th);
  const QSize ls = durationLabel_->sizeHint();
  // The slider's rectangle needs the channel's width but the thumb's height, hence the size made
  // from sw and th.
  layout_ = fx::ComputeEffectLayout(width(), height(), {ls.width(), ls.height()}, {sw, th});
  for (int g = 0; g < fx::kGroups; ++g)
    for (int k = 0; k < fx::kGroupRects; ++k) {
      // PlaceInSlot and OnGroupCommand repaint through this copy of the slot rectangles.
      groups_[g].slotRects[k] = layout_.groupRects[g][k];
      groups_[g].slotButtons[k]->setGeometry(layout_.groupButtons[g][k].ToQRect());
    }
  for (int i = 0; i < 10; ++i) toolButtons_[i].setGeometry(layout_.tools[i].ToQRect());
  durationLabel_->setGeometry(layout_.durationLabel.ToQRect());
  durationSlider_->setGeometry(layout_.durationSlider.ToQRect());
  durationEdit_->setGeometry(layout_.durationEdit.ToQRect());
  inputLabel_->setGeometry(layout_.inputLabel.ToQRect());
  inputList_->setGeometry(layout_.inputList.ToQRect());
  advanceBox_->setGeometry(layout_.advanceBox.ToQRect());
  groupBox_->setGeometry(layout_.groupBox.ToQRect());
  areaBox_->setGeometry(layout_.areaBox.ToQRect());
  for (int i = 0; i < 4; ++i) {
    areaLabels_[i]->setGeometry(layout_.areaLabels[i].ToQRect());
    areaEdits_[i]->setGeometry(layout_.areaEdits[i].ToQRect());
  }
  // The group boxes go back behind the controls that lie within them.
  for (CSxGroupBox* b : {advanceBox_.get(), areaBox_.get(), groupBox_.get()}) b->lower();
}

// Paints from back to front. Without a machine state DrawPage returns at once, leaving just the
// background and the title.
void ZEB_EffectDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[257], 0);
  FillBackground(&p, true);
  DrawPage(p);
}

// Centres the text on a point with the painter's current font: a text 60 pixels wide around x =
// 200 starts at 170. What reaches beyond clip is cut off, and save and restore keep the clip from
// affecting later drawing.
void ZEB_EffectDlg::DrawCentred(QPainter& p, const QString& text, int cx, int cy, const Rect& clip) {
  if (text.isEmpty()) return;
  const QFontMetrics fm(p.font());
  const int w = fm.horizontalAdvance(text), h = fm.height();
  p.save();
  p.setClipRect(clip.ToQRect());
  p.drawText(QRect(cx - w / 2, cy - h / 2, w, h), Qt::AlignCenter, text);
  p.restore();
}

namespace {

void Rounded(QPainter& p, const Rect& r, zeb::ColorRef fill) {
  p.setBrush(zeb::ToQColor(fill));
  // One pixel less in each direction keeps the right and bottom outline inside the rectangle. The
  // outline uses whatever pen the caller has set.
  p.drawRoundedRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1), 5, 5);
}

}  // namespace

void ZEB_EffectDlg::DrawPage(QPainter& p) {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  const fx::EffectLayout& L = layout_;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(pageFont_);
  p.setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 1));
  // Text and outlines share the painter's single pen, so the colour has to be switched before each
  // kind of drawing.
  auto textPen = [&] { p.setPen(zeb::ToQColor(zeb::theme::kOrange)); };
  auto linePen = [&] { p.setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 1)); };
  // The selection frame (720 x 270) and the effect tiles are decoded when the page is first drawn.
  if (!selectionFrameLoaded_) {
    // The flag is set before loading, so a picture that fails to load is not tried again at each
    // paint.
    selectionFrameLoaded_ = true;
    for (int i = 0; i < fx::kEffects; ++i) LoadImageFromResource(kTilePictures[i], "PNG", &tileImages_[i]);
    QImage* picture = nullptr;
    // QImage shares its pixel data by reference count, so the member stays valid after the loaded
    // object is deleted.
    if (CreateImageFromResource(211, "PNG", &picture) && picture) selectionFrame_ = *picture;
    delete picture;
  }
  auto frame = [&](const Rect& r) {
    if (!selectionFrame_.isNull()) DrawImageStretched(&selectionFrame_, &p, &r);
  };
  // Banner.
  Rounded(p, L.banner, zeb::theme::kTitleBar);
  const int modeText = effectMode_ == fx::kModeAllOutput ? 79 : effectMode_ == fx::kModeSingleOutput ? 80 : 81;
  textPen();
  const int cy = (L.banner.top + L.banner.bottom) / 2;
  DrawCentred(p, QStringLiteral("%1---%2").arg(g_uiTexts[75], g_uiTexts[modeText]),
              L.cellRight + (L.banner.Width() - L.cellRight) / 2, cy, L.banner);
  DrawCentred(p, g_uiTexts[82], L.page.left + L.cellRight / 2, cy, L.banner);
  linePen();
  p.drawLine(L.cellRight + 6, L.banner.top, L.cellRight + 6, L.page.bottom);
  // Outputs.
  for (int o = 0; o < fx::kOutputs; ++o) {
    if (!fx::IsOutputPresent(*s, o)) continue;
    const Rect& lr = L.labels[o];
    const Rect& cr = L.cells[o];
    linePen();
    Rounded(p, lr, zeb::theme::kEditBack);
    textPen();
    DrawCentred(p, QStringLiteral("OUTPUT-%1").arg(o + 1), (lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2, lr);
    linePen();
    Rounded(p, cr, zeb::theme::kInnerPanel);
    const int e = outputEffect_[o];
    const QImage* img = tileImages_[e].image;
    if (e >= 5) {
      textPen();
      const QFontMetrics fm(p.font());
      // User effects start at 5, so effect 5 takes name 0 and effect 6 name 1.
      DrawCentred(p, userEffectNames_[e - 5], (cr.left + cr.right) / 2,
                  cr.top + cr.Height() * 10 / 15 + fm.height() / 2, cr);
    }
    // The frame is drawn ahead of the picture, which therefore lies on top of it.
    if (outputSelected_[o]) frame(cr);
    if (img && !img->isNull()) {
      Rect r = cr;
      if (e < 5) {
        // Half the size difference becomes the margin on each side. A picture 100 wide in a cell
        // of 160 gets 30 and keeps its size; one of 120 in a cell of 100 gets 10 and is shrunk to
        // 80.
        const int dx = std::abs(cr.Width() - img->width()) / 2, dy = std::abs(cr.Height() - img->height()) / 2;
        r = Rect{cr.left + dx, cr.top + dy, cr.right - dx, cr.bottom - dy};
      } else {
        // A user picture keeps its width, is centred and takes ten fifteenths of the cell's
        // height, which leaves the lower part for the name.
        const int x = cr.left + (cr.Width() - img->width()) / 2;
        r = Rect{x, cr.top + 2, x + img->width(), cr.top + 2 + cr.Height() * 10 / 15};
      }
      DrawImageStretched(img, &p, &r);
    }
  }
  // Tiles.
  for (int i = 0; i < fx::kEffects; ++i) {
    const Rect& t = L.tiles[i];
    const QString text = i < 5 ? QString::fromLatin1(kTileTexts[i]) : userEffectNames_[i - 5];
    textPen();
    // The text sits in the middle of the lower six fifteenths: in a tile 150 high that strip
    // starts at 90 and its centre is at 120.
    DrawCentred(p, text, (t.left + t.right) / 2, t.top + t.Height() * 9 / 15 + (t.Height() * 6 / 15) / 2, t);
    if (tileSelected_[i]) {
      frame(t);
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(zeb::ToQColor(zeb::theme::kEditBack));
      p.drawRect(QRect(t.left, t.top, t.Width() - 1, t.Height() - 1));
      linePen();
      // The outline colour goes over the top and bottom edges of the rectangle just drawn, so the
      // sides alone keep the other colour.
      p.drawLine(t.left, t.top, t.right - 1, t.top);
      p.drawLine(t.left, t.bottom - 1, t.right - 1, t.bottom - 1);
    }
    const QImage* img = tileImages_[i].image;
    // A tile whose picture could not be loaded keeps its text and border.
    if (!img || img->isNull()) continue;
    Rect r;
    if (i < 5) {
      // The picture is centred across, and its height is stretched to fill the space from 4 pixels
      // below the top down to the text strip.
      const int dx = (t.Width() - img->width()) / 2;
      r = Rect{t.left + dx, t.top + 4, t.right - dx, t.bottom - t.Height() * 6 / 15};
    } else {
      const int x = t.left + (t.Width() - img->width()) / 2;
      // User pictures are drawn at their own size, centred in the nine fifteenths above the name.
      const int y = t.top + (t.Height() * 9 / 15 - img->height()) / 2;
      r = Rect{x, y, x + img->width(), y + img->height()};
    }
    DrawImageStretched(img, &p, &r);
  }
  // Groups, while the advance controls show.
  if (!groupBox_->isVisible()) return;
  for (int g = 0; g < fx::kGroups; ++g) {
    const EffectGroupPanel& panel = groups_[g];
    const Rect& tile = L.groupRects[g][0];
    linePen();
    Rounded(p, tile, zeb::theme::kEditBack);
    textPen();
    DrawCentred(p, QStringLiteral("%1-%2").arg(g_uiTexts[69]).arg(g + 1), (tile.left + tile.right) / 2,
                (tile.top + tile.bottom) / 2, tile);
    for (int k = 1; k < fx::kGroupRects; ++k) {
      const Rect& r = L.groupRects[g][k];
      linePen();
      Rounded(p, r, zeb::theme::kInnerPanel);
      // An empty slot is drawn as a plain box, because its marker lies outside the output range.
      if (panel.slotOutput[k] < fx::kOutputs) {
        textPen();
        DrawCentred(p, QStringLiteral("OUTPUT-%1").arg(panel.slotOutput[k] + 1), (r.left + r.right) / 2,
                    (r.top + r.bottom) / 2, r);
      }
      if (panel.slotSelected[k]) frame(r);
    }
    // The group's frame comes last, over its tile and text.
    if (panel.slotSelected[0]) frame(tile);
  }
}
