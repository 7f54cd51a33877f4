// ZEB_InputSetDlg: the page frame: controls, layout, the guard, which groups
// each input type shows, the selection of an input or window, painting and the
// dispatch of committed edits and device events.
#include "inputs/input_set_dlg.h"

#include <QPainter>

#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"

using zeb::Rect;

namespace {

// One row per label. The id is both the key in m_texts and the number the SetGroup lists and
// LayoutControls use, so a new row also needs an entry in one of those lists and a place in the
// layout; without them it would follow only ShowAllControls and never get its real geometry.
struct TextDef {
  int id;
  const char* caption;
};
constexpr TextDef kTexts[] = {
    {1208, "HPos"},    {1209, "VPos"},    {1210, "HAct"},    {1211, "VAct"},   {1247, "Brightness"}, {1249, "Contrast"},
    {1215, "HAct"},    {1216, "VAct"},    {1252, "FPS"},     {1287, "HTotal"}, {1288, "VTotal"},     {1290, "HSync"},
    {1289, "VSync"},   {1292, "Gamma"},   {1336, "HPos."},   {1337, "VPos."},  {1338, "Phase"},      {1339, "Clock"},
};

// Start state, range and display format of a plain number field. The format has to suit the
// quantity: whole numbers use "%d", while the frame rate 1253 keeps two decimals.
struct EditDef {
  int id;
  bool enabled;
  float value, minimum, maximum;
  const char* format;
};
// Only 1332 to 1335 start enabled. The other fields stay locked until a selection opens them
// through EnableCropEdits or EnableEdidEdits.
constexpr EditDef kEdits[] = {
    {1204, false, 0, 0, 99999, "%d"},     {1205, false, 0, 0, 99999, "%d"},       {1206, false, 1920, zeb::inputs::kCropMinSize, 99999, "%d"},
    {1207, false, 1080, zeb::inputs::kCropMinSize, 99999, "%d"}, {1213, false, 1920, 800, 8192, "%d"},   {1214, false, 1080, 600, 2160, "%d"},
    {1253, false, 60, 20, 121, "%0.2f"},  {1256, false, 0, 0, 99999, "%d"},       {1257, false, 0, 0, 99999, "%d"},
    {1258, false, 128, 16, 128, "%d"},    {1259, false, 32, 4, 32, "%d"},         {1332, true, 0, 0, 99999, "%d"},
    {1333, true, 0, 0, 99999, "%d"},      {1334, true, 0, 0, 99999, "%d"},        {1335, true, 0, 0, 99999, "%d"},
};
// Ties a number field to the slider that moves with it. The two ids land in different maps,
// m_sliderEdits and m_sliders, so code that shows or enables the pair has to name both.
struct SliderDef {
  int edit, slider;
  float value, minimum, maximum;
  const char* format;
};
constexpr SliderDef kSliderEdits[] = {
    {1245, 1248, 128, 0, 255, "%d"}, {1246, 1250, 128, 0, 255, "%d"}, {1263, 1293, 2.2f, 1, 3.5f, "%0.1f"}};

// The two image numbers are resource ids. A checked value of 0 means there is no second image, and
// the constructor then skips LoadCheckedImage.
struct ButtonDef {
  int id;
  unsigned normal, checked;
  const char* caption;
  bool toggle;
};
constexpr ButtonDef kButtons[] = {
    {1242, 196, 197, "", true},           {1243, 169, 0, "Reset", false},          {1364, 171, 172, "Pre-Crop", true},
    {1279, 171, 0, "Reset", false},       {1280, 171, 0, "Confirm", false},        {1358, 171, 0, "Reset", false},
    {1291, 171, 172, "Advance", true},    {1316, 171, 172, "DP 1.2 Input ", true}, {1353, 171, 172, "HDMI 2.0 Input ", true},
    {1340, 171, 0, "Auto Adjustment", false}, {1341, 171, 0, "ADC Calibrate", false},
};
// The line value is not used while the boxes are built; OnInitDialog hands it to StyleGroupBox
// later.
struct GroupDef {
  int id;
  const char* caption;
  unsigned line;
};
constexpr GroupDef kGroupBoxes[] = {
    {1241, "Image Crop", 2}, {1244, "Image Set", 2}, {1251, "EDID", 2}, {1286, "Advance", 1}, {1254, "VGA Adjustment", 2}};


}  // namespace

// Builds each control from the tables with a placeholder position, then hides and locks them and
// lays them out last, when Control() can find them all. The widgets have this page as Qt parent
// but are owned by members; that works because members are destroyed before the QWidget base, and
// a dying child removes itself from its parent.
ZEB_InputSetDlg::ZEB_InputSetDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Input Setting")) {
  // Group boxes first: they lie below the controls they frame.
  for (const GroupDef& g : kGroupBoxes) {
    auto box = std::make_unique<CSxGroupBox>(QString::fromLatin1(g.caption), this);
    zeb::SetKitCtrlId(box.get(), g.id);
    m_groups[g.id] = std::move(box);
  }
  for (const TextDef& t : kTexts) {
    auto label = std::make_unique<QLabel>(QString::fromLatin1(t.caption), this);
    zeb::SetKitCtrlId(label.get(), t.id);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_texts[t.id] = std::move(label);
  }
  for (const EditDef& d : kEdits) {
    auto edit = std::make_unique<oRealEdit>(this);
    zeb::SetKitCtrlId(edit.get(), d.id);
    edit->Setup(d.enabled, d.value, d.minimum, d.maximum, 2, zeb::theme::kOrange, zeb::theme::kEditBack, d.format);
    m_edits[d.id] = std::move(edit);
  }
  for (const SliderDef& d : kSliderEdits) {
    auto slider = std::make_unique<oBitmapSlider>(this);
    zeb::SetKitCtrlId(slider.get(), d.slider);
    slider->SetChannelImages(331, 330);
    slider->SetThumbImages(329, 329);
    slider->SetBkColor(zeb::theme::kInnerPanel);
    auto edit = std::make_unique<oSliderEdit>(this);
    zeb::SetKitCtrlId(edit.get(), d.edit);
    edit->Setup(1, d.value, d.minimum, d.maximum, 2, zeb::theme::kOrange, zeb::theme::kEditBack, d.format);
    // The raw pointer has to be taken before the slider is moved into its map. It stays valid
    // afterwards, since moving the unique_ptr leaves the widget where it is on the heap.
    edit->AttachSlider(slider.get());
    m_sliders[d.slider] = std::move(slider);
    m_sliderEdits[d.edit] = std::move(edit);
  }
  for (const ButtonDef& d : kButtons) {
    auto b = std::make_unique<CGdipButton>(this);
    b->Create(QString::fromLatin1(d.caption), Rect{0, 0, 10, 10}, this, d.id);
    b->LoadNormalImage(d.normal);
    if (d.checked) b->LoadCheckedImage(d.checked);
    b->SetToggleMode(d.toggle);
    b->SetTextColor(zeb::theme::kLightText);
    const int id = d.id;
    // All table buttons share this one dispatcher. A button added to kButtons without a case here
    // falls to the default and does nothing when clicked.
    connect(b.get(), &QAbstractButton::clicked, this, [this, id] {
      switch (id) {
        case IDC_CROP_ONOFF: OnCropButton(); break;
        case IDC_CROP_RESET: OnCropReset(); break;
        case IDC_PRECROP: OnPreCropButton(); break;
        case IDC_PICTURE_RESET: OnPictureReset(); break;
        case IDC_EDID_CONFIRM: OnEdidConfirm(); break;
        case IDC_EDID_RESET: OnEdidReset(); break;
        case IDC_ADVANCE: OnAdvanceButton(); break;
        case IDC_DP12: OnDp12Button(); break;
        case IDC_HDMI20: OnHdmi20Button(); break;
        case IDC_VGA_AUTO: OnVgaAutoAdjust(); break;
        case IDC_VGA_ADC: OnAdcCalibrate(); break;
        default: break;
      }
    });
    m_buttons[d.id] = std::move(b);
  }
  m_guard.setParent(this);
  m_guard.setText(QStringLiteral("Change Input Setting Will Change Program Data! \n   Click  To Edit"));
  zeb::SetKitCtrlId(&m_guard, IDC_GUARD);
  m_guard.setAlignment(Qt::AlignCenter);
  QPalette pal = m_guard.palette();
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kOrange));
  m_guard.setPalette(pal);
  // The guard covers the band of controls until it is clicked, so that a stray click cannot change
  // an input's settings.
  m_guard.onClick = [this] { OnGuardClick(); };
  m_linkInfo.setParent(this);
  m_linkInfo.setText(QStringLiteral("Click To Change Link Input Srouce"));
  zeb::SetKitCtrlId(&m_linkInfo, IDC_LINK_INFO);
  m_linkInfo.setAlignment(Qt::AlignCenter);
  m_linkInfo.setPalette(pal);
  m_linkInfo.onClick = [this] { OnOpenLinkLists(); };
  // The four drop lists and OK buttons are not in the id maps, so SetGroup, EnableIds and
  // Control() do not reach them; they start hidden here. The handler captures k by value because
  // the loop variable is gone by the time of a click.
  for (int k = 0; k < 4; ++k) {
    CDropButton& list = m_linkLists[size_t(k)];
    list.CreateButton(QString(), QRect(10, 10, 10, 10), this, unsigned(IDC_LINK_LIST_FIRST + k),
                      zeb::theme::kInnerPanel, zeb::theme::kInnerPanel, zeb::theme::kLightText, 0, nullptr, 0xFFFFFF);
    list.SetListBkColor(0x2E2E2E);
    list.SetListSelColor(0x50FFFF);
    list.ResetContent();
    list.hide();
    CGdipButton& ok = m_linkOk[size_t(k)];
    ok.Create(g_uiTexts[145], Rect{10, 10, 20, 20}, this, IDC_LINK_OK_FIRST + k);
    ok.LoadNormalImage(171);
    ok.SetTextColor(zeb::theme::kOrange);
    ok.hide();
    connect(&ok, &QAbstractButton::clicked, this, [this, k] { OnLinkOk(k); });
  }
  for (int i = 0; i < 3; ++i) LoadImageFromResource(kSplitImages[i], "PNG", &m_splitImages[size_t(i)]);
  // Ends the busy display that ShowBusy starts: half a second after the latest call it posts
  // UM_BUSY with 0. Being single shot, it fires once for each run.
  m_busyTimer.setSingleShot(true);
  m_busyTimer.setInterval(500);
  connect(&m_busyTimer, &QTimer::timeout, this, [this] {
    if (parentWidget()) zeb::PostMessage(parentWidget(), UM_BUSY, 0, 0);
  });
  // These calls work on the filled maps, so they must follow the loops above. The page starts with
  // the guard as its only way in.
  EnableEdidEdits(false);
  ShowAdvanceGroup(false);
  ShowAllControls(false);
  EnableQuickSplit(false);
  // Sibling widgets stack in order of creation unless raised; this puts the guard above the
  // controls that share its area.
  m_guard.raise();
  LayoutControls();
}

ZEB_InputSetDlg::~ZEB_InputSetDlg() {
  for (ImageHolder& h : m_splitImages) h.Free();
}

// The base class sets up first, then font and box style are applied. Machine data is loaded only
// if a state already exists; otherwise the events handled in OnDeviceEvent fill the same fields
// later.
bool ZEB_InputSetDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  for (const GroupDef& g : kGroupBoxes) StyleGroupBox(m_groups[g.id].get(), g.line);
  // A page made after the machine answered shows what the machine's reports would have filled in.
  if (GetSystemContext().GetCurrentState()) {
    LoadEdid();
    LoadVgaAdjust();
    FillLinkSourceLists();
  }
  return true;
}

void ZEB_InputSetDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  for (auto& [id, box] : m_groups) box->UpdateCaption();
}

// Looks an id up in one map after another, which relies on the ids being distinct across the
// tables. An unknown id gives null, and SetGroup and the layout simply skip it.
QWidget* ZEB_InputSetDlg::Control(int id) const {
  if (auto it = m_texts.find(id); it != m_texts.end()) return it->second.get();
  if (auto it = m_edits.find(id); it != m_edits.end()) return it->second.get();
  if (auto it = m_sliderEdits.find(id); it != m_sliderEdits.end()) return it->second.get();
  if (auto it = m_sliders.find(id); it != m_sliders.end()) return it->second.get();
  if (auto it = m_buttons.find(id); it != m_buttons.end()) return it->second.get();
  if (auto it = m_groups.find(id); it != m_groups.end()) return it->second.get();
  // The guard and the link text are direct members, so they are const inside this const method,
  // whereas the maps hold pointers to non-const widgets. The cast gives callers the same kind of
  // pointer in both cases.
  if (id == IDC_GUARD) return const_cast<ClickText*>(&m_guard);
  if (id == IDC_LINK_INFO) return const_cast<ClickText*>(&m_linkInfo);
  return nullptr;
}

// These three accessors use at(), which throws for an id that is not in the map, so pass only ids
// from the matching table. Use Control() when the id may be absent.
oRealEdit& ZEB_InputSetDlg::Edit(int id) { return *m_edits.at(id); }
oSliderEdit& ZEB_InputSetDlg::SliderEdit(int id) { return *m_sliderEdits.at(id); }
CGdipButton& ZEB_InputSetDlg::Button(int id) { return *m_buttons.at(id); }

// Points into the current machine state and owns nothing. It is null without a state or with a
// position outside the input table, so callers must test it before each use.
InputRecord* ZEB_InputSetDlg::Edited() const {
  MachineState* state = GetSystemContext().GetCurrentState();
  return state && m_editedInput < unsigned(MachineState::kInputs) ? &state->inputs[m_editedInput] : nullptr;
}

// Packs slot and index into one number, with the slot in the low byte and the index from bit 8 up:
// slot 3 and index 2 give 3 | 512 = 515. The slot must stay below 256 or it would run into the
// index. Without an edited input the result is 0.
int ZEB_InputSetDlg::Key() const {
  const InputRecord* in = Edited();
  return in ? in->IPBOARDSLOT | in->IPBOARDINDEX << 8 : 0;
}

// Reaches the other panel through the host by its interface, so this page needs no knowledge of
// the concrete class. With no host or no such panel the call does nothing.
void ZEB_InputSetDlg::TellConnectorChanged() {
  if (zeb::InputConnectorFollower* panel = Host() ? Host()->Find<zeb::InputConnectorFollower>() : nullptr)
    panel->OnInputConnectorChanged(int(m_editedInput));
}

void ZEB_InputSetDlg::SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  zeb::SendMessage(Owner(), msg, w, l);
}

// The message carries the address of a local string, so the receiver must be done with it or have
// copied it before this method returns. A further call within the 500 ms restarts the timer and so
// prolongs the busy display.
void ZEB_InputSetDlg::ShowBusy(int uiText) {
  const QString text = g_uiTexts[uiText];
  SendToParent(UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&text));
  m_busyTimer.start();
}

// Keeps the caption colour in step with the checked state. Calling the button's own SetChecked
// directly would leave the old colour behind.
void ZEB_InputSetDlg::SetChecked(CGdipButton& b, bool on) {
  b.SetChecked(on ? 1 : 0);
  b.SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
}

// ---- Show and enable -----------------------------------------------------------

void ZEB_InputSetDlg::SetGroup(std::initializer_list<int> ids, bool show) {
  // Ids without a control are skipped, so one list can mix labels, fields, sliders, buttons and
  // boxes freely.
  for (int id : ids)
    if (QWidget* w = Control(id)) w->setVisible(show);
}

// Uses each kind's own enable method instead of a common one. Labels and group boxes are not
// looked up, so listing their ids has no effect.
void ZEB_InputSetDlg::EnableIds(std::initializer_list<int> ids, bool on) {
  for (int id : ids) {
    if (auto it = m_edits.find(id); it != m_edits.end()) it->second->EnableEdit(on);
    else if (auto s = m_sliderEdits.find(id); s != m_sliderEdits.end()) s->second->EnableEdit(on);
    else if (auto b = m_buttons.find(id); b != m_buttons.end()) b->second->SetEnabled(on);
    else if (auto l = m_sliders.find(id); l != m_sliders.end()) l->second->EnableSlider(on);
  }
}

// Covers the link group and the quick split as well as the maps, but not the guard. OnGuardClick
// shows everything with it and then relies on the refresh to hide whatever does not suit the
// selection.
void ZEB_InputSetDlg::ShowAllControls(bool show) {
  for (auto& [id, w] : m_texts) w->setVisible(show);
  for (auto& [id, w] : m_edits) w->setVisible(show);
  for (auto& [id, w] : m_sliderEdits) w->setVisible(show);
  for (auto& [id, w] : m_sliders) w->setVisible(show);
  for (auto& [id, w] : m_buttons) w->setVisible(show);
  for (auto& [id, w] : m_groups) w->setVisible(show);
  ShowLinkGroup(show);
  EnableQuickSplit(show);
}

// The Pre-Crop button 1364 is not in this list, though EnableCropEdits does lock and unlock it;
// its visibility is set by the selection methods. The update is needed because parts of the page
// are painted and not made of widgets.
void ZEB_InputSetDlg::ShowCropGroup(bool show) {
  SetGroup({1208, 1209, 1210, 1211, 1204, 1205, 1206, 1207, 1242, 1243, 1241}, show);
  update();
}

void ZEB_InputSetDlg::ShowPictureGroup(bool show) {
  SetGroup({1247, 1249, 1245, 1246, 1248, 1250, 1244, 1279}, show);
  update();
}

// Also switches the picture group, so a caller that wants the picture controls to differ from the
// EDID ones must call ShowPictureGroup afterwards. The advanced fields appear only if the Advance
// button is checked, while their box 1286 follows the EDID group itself.
void ZEB_InputSetDlg::ShowEdidGroup(bool show) {
  SetGroup({1213, 1214, 1253}, show);
  ShowPictureGroup(show);
  SetGroup({1244, 1251, 1286, 1280, 1358, 1291, 1215, 1216, 1252}, show);
  ShowAdvanceGroup(show && Button(IDC_ADVANCE).IsChecked());
}

void ZEB_InputSetDlg::ShowAdvanceGroup(bool show) {
  SetGroup({1287, 1288, 1290, 1289, 1256, 1257, 1258, 1259, 1292, 1263, 1293}, show);
}

void ZEB_InputSetDlg::ShowVgaGroup(bool show) {
  SetGroup({1340, 1341, 1332, 1333, 1334, 1335, 1254, 1336, 1337, 1338, 1339}, show);
  update();
}

// The toggle 1242 is left out on purpose of use: with the crop off, the fields and the reset are
// locked, yet the user can still switch the crop on again.
void ZEB_InputSetDlg::EnableCropEdits(bool on) { EnableIds({1204, 1205, 1206, 1207, 1243, 1364}, on); }

void ZEB_InputSetDlg::EnableEdidEdits(bool on) {
  EnableIds({1213, 1214, 1253, 1256, 1257, 1258, 1259, 1280, 1358, 1291, 1263, 1293}, on);
}

// Sets everything alike, including the crop fields. A selection with a signal therefore calls
// EnableCropEdits afterwards to lock them again if the crop is off.
void ZEB_InputSetDlg::EnableInputControls(bool on) {
  EnableIds({1245, 1246, 1248, 1250, 1279, 1242}, on);
  EnableCropEdits(on);
  EnableIds({1340, 1341, 1332, 1333, 1334, 1335}, on);
}

// The guard comes back both on showing and on hiding, so each visit to the page needs a new click.
// Hiding the controls comes last, which also covers anything the earlier choice or the base class
// switched on.
void ZEB_InputSetDlg::ShowPanel(bool show) {
  if (show) TakeEarlierChoice();
  CHostedPage::ShowPanel(show);
  m_guard.show();
  m_guard.raise();
  ShowAllControls(false);
}

// The guard must be hidden first, because SelectInput and SelectWindow only note the selection
// while it is up. Showing everything before the refresh lets the refresh hide what the edited
// input does not need.
void ZEB_InputSetDlg::OnGuardClick() {
  m_guard.hide();
  ShowAllControls(true);
  RefreshInput(int(m_editedInput));
}

// ---- Selecting an input or a window ----------------------------------------------

void ZEB_InputSetDlg::SelectInput(zeb::WPARAM inputParam) {
  // The value 255 is dropped silently; any other position past the table is logged and ignored. A
  // negative number converted to unsigned becomes very large and so fails the range test too.
  const unsigned input = unsigned(inputParam);
  if (input == 255) return;
  if (input >= unsigned(MachineState::kInputs)) {
    qCInfo(lcUi) << "input setting page: no input position" << input;
    return;
  }
  // Behind the guard the choice is only remembered, with -1 for no single window. OnGuardClick
  // applies it later.
  if (GuardShown()) {
    m_editedInput = input;
    m_editedWindow = -1;
    return;
  }
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) {
    EnableQuickSplit(false);
    ShowLinkGroup(false);
    return;
  }
  // These buttons belong to few input types. They are hidden first so that none is left over from
  // the previous input, and the branch for kInputType4K shows them again.
  SetGroup({IDC_DP12, IDC_HDMI20, IDC_PRECROP}, false);
  m_editedInput = input;
  m_editedWindow = -1;
  InputRecord& in = state->inputs[input];
  const int W = in.IPBOARDCAPHACTSTD, H = in.IPBOARDCAPVACTSTD;
  const bool signal = W != 0 && H != 0;
  // Runs only when both sizes are nonzero, and before the crop fields below are filled from the
  // same record.
  if (signal) {
    LayoutWindowBoxes(false);
    zeb::inputs::RescaleCrop(in, W, H);
    zeb::inputs::FitCropToEdits(in, W, H);
  }
  // An input without a signal shows what it holds, greyed: never the fields of
  // the input edited before it.
  EnableInputControls(signal);
  SliderEdit(IDC_BRIGHTNESS).SetValue(in.IPBOARDBRIGHTNESS);
  SliderEdit(IDC_CONTRAST).SetValue(in.IPBOARDCONTRAST);
  Edit(IDC_CROP_HPOS).SetValue(in.IPBOARDCAPHS);
  Edit(IDC_CROP_VPOS).SetValue(in.IPBOARDCAPVS);
  Edit(IDC_CROP_HACT).SetValue(in.IPBOARDCAPHACT);
  Edit(IDC_CROP_VACT).SetValue(in.IPBOARDCAPVACT);
  Button(IDC_CROP_ONOFF).SetChecked(in.IPBOARDCAPONOFF ? 1 : 0);
  // Without a signal the lock set by EnableInputControls must stand, so the crop flag is consulted
  // only when there is one.
  if (signal) EnableCropEdits(in.IPBOARDCAPONOFF != 0);
  LoadEdid();
  ShowCropGroup(true);
  switch (in.IPBOARDTYPE) {
    case 0:
    case 4:
    case 6:
    case 1:
    case 2:
    case 3:
    case kInputTypeDisplayPort:
    case kInputType4K:
      ShowEdidGroup(true);
      // AV, SDI, Ethernet and VGA inputs show the EDID fields but keep them locked; the other
      // types in this branch may edit them.
      EnableEdidEdits(in.IPBOARDTYPE != kInputTypeAv && in.IPBOARDTYPE != kInputTypeSdi &&
                      in.IPBOARDTYPE != kInputTypeEthernet && in.IPBOARDTYPE != kInputTypeVga);
      ShowVgaGroup(in.IPBOARDTYPE == kInputTypeVga);
      ShowPictureGroup(true);
      ShowLinkGroup(false);
      EnableQuickSplit(false);
      if (in.IPBOARDTYPE == kInputTypeVga) LoadVgaAdjust();
      if (in.IPBOARDTYPE == kInputTypeDisplayPort && CSystemContext::GetResolutionClass(std::uint16_t(W), std::uint16_t(H)) != 0)
        ShowCropGroup(false);
      if (in.IPBOARDTYPE == kInputType4K) {
        // Port value 1 marks the DP button and any other value the HDMI button, so exactly one of
        // the two appears checked.
        SetGroup({IDC_PRECROP, IDC_DP12, IDC_HDMI20}, true);
        SetChecked(Button(IDC_DP12), in.IPBOARD4KPort == 1);
        SetChecked(Button(IDC_HDMI20), in.IPBOARD4KPort != 1);
        UpdatePreCropButton();
      }
      break;
    case kInputTypeLink: {
      ShowEdidGroup(false);
      ShowVgaGroup(false);
      ShowPictureGroup(false);
      ShowLinkGroup(true);
      EnableQuickSplit(false);
      ShowCropGroup(true);
      CSystemContext& c = GetSystemContext();
      const LinkTable* T = c.GetCurrentLinkTable();
      if (!T) return;
      // Turns input numbers 36 to 39 into link channels 0 to 3; number 38, for example, gives
      // channel 2. Anything else leaves the lists as they are.
      const int L = int(in.inputNumber) - 36;
      if (L >= 0 && L < 4) {
        int sel = 0;
        // Marks the machines whose octet equals that of this channel and keeps the position of the
        // last match. With linkOn 11, 12, 13, 14 and a channel octet of 13, sel becomes 2; without
        // a match it stays 0.
        for (int i = 0; i < 4; ++i) {
          m_machineSelected[size_t(i)] = T->linkOn[i] == T->linkMachineOctet[L] ? 1 : 0;
          if (m_machineSelected[size_t(i)]) sel = i;
        }
        // The list entry is found by its data, with the part from bit 8 up and the input position
        // below: part 2 and position 5 give 517. The entries must have been filled with the same
        // packing, and nothing is selected if the source input cannot be found.
        const MachineState* source = c.GetStateByIp(LinkMachineIp(T->linkMachineOctet[L]).toLatin1().constData());
        int n = -1;
        if (!LinkMachineIp(0).isEmpty() &&
            c.FindInputIndexIn(T->linkSourceSlot[L], T->linkSourceIndex[L], n, source))
          SelectDropItemByData(&m_linkLists[size_t(sel)], std::uint32_t(T->linkPart[L]) << 8 | std::uint32_t(n));
      }
      break;
    }
    default: break;
  }
  update();
}

void ZEB_InputSetDlg::ShowChosenInput(const zeb::InputPiece& piece) {
  // A choice that arrives directly is newer than any the other panel remembers, so the flag stops
  // TakeEarlierChoice from replacing it.
  m_choiceSeen = true;
  switch (piece.kind) {
    case zeb::InputPiece::Whole: SelectInput(zeb::WPARAM(piece.input)); break;
    case zeb::InputPiece::Quarter: SelectWindow(piece.input, piece.part); break;
    case zeb::InputPiece::RightPart:
      // SelectInput turns the crop group on, so hiding it has to come second.
      SelectInput(zeb::WPARAM(piece.input));
      ShowCropGroup(false);
      break;
  }
}

// Asks the other panel once for a choice made before this page could hear of it. A missing host
// does not use up the attempt, but a host without such a panel does. A negative input means
// nothing was chosen.
void ZEB_InputSetDlg::TakeEarlierChoice() {
  if (m_choiceSeen || !Host()) return;
  m_choiceSeen = true;
  if (const zeb::InputChoiceSource* panel = Host()->Find<zeb::InputChoiceSource>()) {
    const zeb::InputPiece piece = panel->LastChosenInput();
    if (piece.input >= 0) ShowChosenInput(piece);
  }
}

void ZEB_InputSetDlg::SelectWindow(int input, int window) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return;
  if (input < 0 || input >= MachineState::kInputs || window < 0 || window > 3) {
    qCInfo(lcUi) << "input setting page: no window" << window << "of input" << input;
    return;
  }
  // The selection is stored before the guard is tested, so that a click on the guard later opens
  // this window and not the whole input.
  m_editedInput = unsigned(input);
  m_editedWindow = window;
  if (GuardShown()) return;
  ShowPictureGroup(false);
  SetGroup({IDC_PRECROP}, false);
  InputRecord& in = state->inputs[size_t(input)];
  const int W = in.IPBOARDCAPHACTSTD, H = in.IPBOARDCAPVACTSTD;
  // With a size of zero there is nothing to scale the window to. The controls are locked and the
  // other groups hidden, and the window's record stays untouched.
  if (W == 0 || H == 0) {
    EnableInputControls(false);
    ShowEdidGroup(false);
    ShowVgaGroup(false);
    ShowLinkGroup(false);
    SetGroup({IDC_DP12, IDC_HDMI20}, false);
    return;
  }
  EnableInputControls(true);
  PreCropWindow& w = in.preCrop[size_t(window)];
  zeb::inputs::RescaleWindow(w, W, H);
  zeb::inputs::FitWindowToEdits(w, W, H);
  // Keeps the source size that goes with the edited window, taken from the same W and H as the
  // scaling above.
  m_sourceWidth = W;
  m_sourceHeight = H;
  Edit(IDC_CROP_HPOS).SetValue(w.IPBOARD4KHS);
  Edit(IDC_CROP_VPOS).SetValue(w.IPBOARD4KVS);
  Edit(IDC_CROP_HACT).SetValue(w.IPBOARD4KHACT);
  Edit(IDC_CROP_VACT).SetValue(w.IPBOARD4KVACT);
  const bool on = zeb::inputs::WindowOn(w);
  Button(IDC_CROP_ONOFF).SetChecked(on ? 1 : 0);
  // The flag has to be current before the boxes are laid out and the page is repainted below.
  m_windowBoxes[size_t(window)].shown = on ? 1 : 0;
  EnableCropEdits(on);
  ShowCropGroup(true);
  LayoutWindowBoxes(false);
  ShowEdidGroup(false);
  ShowVgaGroup(false);
  ShowLinkGroup(false);
  SetGroup({IDC_DP12, IDC_HDMI20}, false);
  EnableQuickSplit(true);
  update();
}

// Reports about inputs other than the edited one are ignored, so they cannot disturb the fields on
// screen. A window of -1 means the whole input is being edited.
void ZEB_InputSetDlg::RefreshInput(int input) {
  if (input != int(m_editedInput)) return;
  if (m_editedWindow == -1) SelectInput(zeb::WPARAM(m_editedInput));
  else SelectWindow(int(m_editedInput), m_editedWindow);
}

// ---- Messages ----------------------------------------------------------------------

zeb::LRESULT ZEB_InputSetDlg::HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  // A committed number field announces itself with its control id in w; the value is then read
  // from the field, not from the message.
  if (msg == UM_NUMEDIT_COMMIT) {
    OnEditCommit(int(w));
    return 0;
  }
  return CHostedPage::HandleMessage(msg, w, l);
}

void ZEB_InputSetDlg::OnDeviceEvent(int id, int value) {
  switch (id) {
    case EVT_INPUT_CHANGED: RefreshInput(value); break;
    case EVT_INPUT_PARTS:
      // Part reports are dropped while the page is hidden. Change reports are not, and for both
      // the value is the input position that RefreshInput compares.
      if (isVisible()) RefreshInput(value);
      break;
    case EVT_INPUT_TIMING: LoadEdid(); break;
    case EVT_INPUT_VGA: LoadVgaAdjust(); break;
    case EVT_LINK_TABLE: FillLinkSourceLists(); break;
    default: break;
  }
}

// Sorts the commit by control id. The crop and VGA branches test a range, so the ids from the
// first to the last constant must stay consecutive. Nothing is stored or sent without a machine
// state.
void ZEB_InputSetDlg::OnEditCommit(int id) {
  if (!GetSystemContext().GetCurrentState()) return;
  if (id >= IDC_CROP_HPOS && id <= IDC_CROP_VACT) OnCropEdit(id);
  else if (id == 1213 || id == 1214 || id == 1253 || id == 1256 || id == 1257 || id == 1258) OnEdidEdit(id);
  else if (id == IDC_BRIGHTNESS || id == IDC_CONTRAST) {
    InputRecord* in = Edited();
    if (!in) return;
    // Clamped before the narrowing cast, so that an entry of 300 is stored as 255 and a negative
    // one as 0.
    const std::uint16_t v = std::uint16_t(std::clamp(int(SliderEdit(id).GetValue()), 0, 255));
    (id == IDC_BRIGHTNESS ? in->IPBOARDBRIGHTNESS : in->IPBOARDCONTRAST) = v;
    SendInputImage(0);
  } else if (id >= IDC_VGA_HPOS && id <= IDC_VGA_CLOCK) {
    InputRecord* in = Edited();
    if (!in) return;
    const int v = int(Edit(id).GetValue());
    const std::int16_t v16 = std::int16_t(v);
    const std::int32_t v32 = v;
    // Writes into a raw byte block: the positions as 16-bit values at offsets 2 and 4, phase and
    // clock as 32-bit values at 8 and 12. Copying by memcpy needs no aligned address and keeps the
    // neighbouring bytes intact. The default case is the clock.
    switch (id) {
      case IDC_VGA_HPOS: std::memcpy(&in->vgaAdjust[2], &v16, 2); break;
      case IDC_VGA_VPOS: std::memcpy(&in->vgaAdjust[4], &v16, 2); break;
      case IDC_VGA_PHASE: std::memcpy(&in->vgaAdjust[8], &v32, 4); break;
      default: std::memcpy(&in->vgaAdjust[12], &v32, 4); break;
    }
    SendVgaAdjust(false);
  }
}

// ---- Layout and painting -------------------------------------------------------------

void ZEB_InputSetDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutControls();
}

// Computes all positions from the page size, so it can run on every resize. The controls occupy
// the lowest fifth of the frame, and later groups take their left edge from the one before, so
// changing one width shifts those to its right.
void ZEB_InputSetDlg::LayoutControls() {
  const Rect R{4, 36, width() - 4, height() - 4};
  const int W = R.Width(), H = R.Height();
  const int bandTop = R.bottom - H / 5;
  // The drawing area is as wide as 16:9 asks for its height. A page of 1000 by 540 gives a frame
  // of 992 by 500 and a band from 436, so the area runs from 441 to 531, is 90 high and 160 wide,
  // and spans 334 to 494.
  m_drawArea.left = R.left + W / 3;
  m_drawArea.top = bandTop + 5;
  m_drawArea.bottom = R.bottom - 5;
  m_drawArea.right = m_drawArea.left + m_drawArea.Height() * 16 / 9;
  // Side of the square split boxes, taken from the room right of the drawing area. In the same
  // example (251 - 50) / 4 gives 50, and the boxes start at 645, 705 and 765. The lower limit of 0
  // avoids inverted boxes on a narrow page.
  const int s = std::max(0, ((R.right - m_drawArea.right) / 2 - 50) / 4);
  const int x0 = m_drawArea.right + (R.right - m_drawArea.right) / 2 - 2 * s;
  const int y0 = m_drawArea.top + (m_drawArea.Height() - s) / 2;
  for (int i = 0; i < 3; ++i) m_splitBoxes[size_t(i)] = {x0 + i * (s + 10), y0, x0 + i * (s + 10) + s, y0 + s};
  const auto place = [this](int id, const Rect& r) {
    if (QWidget* w = Control(id)) w->setGeometry(r.ToQRect());
  };
  place(IDC_GUARD, {R.left, bandTop, R.right, R.bottom});
  // Starts a twentieth of the width in, which leaves a strip on the left for the Pre-Crop, DP and
  // HDMI buttons. Its width and height also serve as the measure for other groups.
  const Rect C{R.left + W / 20, bandTop + 5, R.left + W / 10 + W / 6, R.bottom};
  place(IDC_CROP_GROUP, C);
  const int cw = C.Width(), ch = C.Height();
  // LINK panel.
  Rect r{C.right + 5, bandTop + 10, C.right + 5 + (R.right - C.right - 15) / 2, bandTop + 10 + (ch - 40) / 4};
  // Starts 32 lower than the line boxes and gives up the same 32 in height over its four rows.
  // Both columns, with gaps of 10, therefore end about 5 above the bottom of the band.
  Rect d{r.right + 10, bandTop + 42, r.right + 10 + (R.right - r.right - 5) / 2, bandTop + 42 + (ch - 72) / 4};
  m_linkPanelBox = {C.right + 2, bandTop + 5, R.right - 5, R.bottom};
  place(IDC_LINK_INFO, {d.left, m_linkPanelBox.top, m_linkPanelBox.right, m_linkPanelBox.bottom - 1});
  for (int k = 0; k < 4; ++k) {
    m_linkLineBoxes[size_t(k)] = r;
    m_machineBoxes[size_t(k)] = d;
    const int lx = d.right + 2 * d.Width() / 3 - 75, ly = d.top + d.Height() / 3;
    m_linkLists[size_t(k)].setGeometry(lx, ly, 150, 20);
    const int ow = d.Width() / 4;
    // Only the width of d enters here, not its moving top, so all four OK buttons lie on the same
    // spot.
    m_linkOk[size_t(k)].setGeometry(QRect(R.right - 10 - ow, R.bottom - 5 - ow * 9 / 16, ow, ow * 9 / 16));
    r.Offset(0, r.Height() + 10);
    d.Offset(0, d.Height() + 10);
  }
  place(IDC_PRECROP, {R.left + 2, C.top + 10, C.left - 2, C.top + ch / 5 + 10});
  const Rect b1316{R.left + 2, C.top + ch / 3, C.left - 2, C.top + ch / 3 + ch / 5};
  place(IDC_DP12, b1316);
  place(IDC_HDMI20, {b1316.left, b1316.bottom + 20, b1316.right, b1316.bottom + 20 + b1316.Height()});
  // Rows of label + edit inside a group: first row a quarter down, the next a quarter further.
  const auto row = [&](int labelId, int editId, int left, int top, int lw, int ew, int h) {
    place(labelId, {left, top, left + lw, top + h});
    place(editId, {left + lw + 2, top, left + lw + 2 + ew, top + h});
  };
  // The minimum height of 16 keeps the rows from collapsing on a small page.
  const int lw = cw / 6 + 20, ew = cw / 6, lh = std::max(16, ch / 8);
  // The first row is centred a quarter down the group. With a height of 160, lh is 20, r1 lies 30
  // below the top and r2 80. The VGA group uses the same two rows.
  const int r1 = C.top + ch / 4 - lh / 2, r2 = r1 + lh + ch / 4 - lh / 2;
  const int mid = C.left + cw / 2 + 5;
  row(1208, 1204, C.left + 4, r1, lw, ew, lh);
  row(1210, 1206, mid, r1, lw - 20, ew, lh);
  row(1209, 1205, C.left + 4, r2, lw, ew, lh);
  row(1211, 1207, mid, r2, lw - 20, ew, lh);
  place(IDC_CROP_ONOFF, {C.left + 4 + lw + 2, r2 + lh + 25, C.left + 4 + lw + 2 + cw / 5, r2 + lh + 25 + ch / 5});
  place(IDC_CROP_RESET, {mid + lw - 18, r2 + lh + 25, mid + lw - 18 + cw / 5, r2 + lh + 25 + ch / 5});
  // Picture group.
  const int pw = W / 5;
  // The slider keeps at least 170 by 26 however small the page is, and the group's width is built
  // from it so that label, slider and field fit beside each other.
  const int sliderW = std::max(170, pw / 3), sliderH = std::max(26, ch / 7);
  Rect P{C.right + 5, C.top, C.right + 5 + sliderW + pw / 3 + pw / 5 + 20, R.bottom};
  place(IDC_PICTURE_GROUP, P);
  const int p1 = P.top + ch / 6, p2 = p1 + sliderH + ch / 6;
  for (int k = 0; k < 2; ++k) {
    const int y = k == 0 ? p1 : p2;
    place(k == 0 ? 1247 : 1249, {P.left + 4, y, P.left + 4 + pw / 3 - 10, y + sliderH});
    place(k == 0 ? 1248 : 1250, {P.left + pw / 3 - 4, y, P.left + pw / 3 - 4 + sliderW, y + sliderH});
    place(k == 0 ? 1245 : 1246, {P.left + pw / 3 + sliderW, y, P.right - 6, y + sliderH});
  }
  place(IDC_PICTURE_RESET, {P.right - 5 - P.Width() / 5, P.bottom - 5 - ch / 5, P.right - 5, P.bottom - 5});
  // EDID group.
  const Rect E{P.right + 5, C.top, P.right + W / 4 + 45, R.bottom};
  place(IDC_EDID_GROUP, E);
  const int eh = std::max(16, ch / 8);
  for (int k = 0; k < 3; ++k) {
    const int y = E.top + ch / 4 - eh / 2 + k * (eh + ch / 8);
    row(k == 0 ? 1215 : k == 1 ? 1216 : 1252, k == 0 ? 1213 : k == 1 ? 1214 : 1253, E.left + 4, y, cw / 6, cw / 6, eh);
  }
  // The three buttons are placed from right to left, each one shifted by its own width plus 5:
  // Confirm, Advance, Reset.
  const Rect confirm{E.right - 5 - E.Width() / 5, E.bottom - 5 - ch / 5, E.right - 5, E.bottom - 5};
  place(IDC_EDID_CONFIRM, confirm);
  Rect adv = confirm;
  adv.Offset(-(confirm.Width() + 5), 0);
  place(IDC_ADVANCE, adv);
  Rect rst = adv;
  rst.Offset(-(adv.Width() + 5), 0);
  place(IDC_EDID_RESET, rst);
  // Takes the space to the right of the EDID labels and fields and ends above the buttons, so it
  // must be computed after both.
  const Rect A{E.left + 4 + 2 * (cw / 6) + 6, E.top + 15, E.right - 4, confirm.top - 4};
  place(IDC_ADVANCE_GROUP, A);
  const int aw = std::max(20, A.Width() / 2 - 10) / 2;
  const int ah = std::max(14, A.Height() / 6);
  const int a1 = A.top + A.Height() / 4 - ah / 2, a2 = a1 + ah + A.Height() / 5 - ah / 2;
  row(1287, 1256, A.left + 2, a1, aw, aw, ah);
  row(1288, 1257, A.left + A.Width() / 2 + 5, a1, aw, aw, ah);
  row(1290, 1258, A.left + 2, a2, aw, aw, ah);
  row(1289, 1259, A.left + A.Width() / 2 + 5, a2, aw, aw, ah);
  const int a3 = a2 + ah + A.Height() / 5 - ah / 2;
  place(1292, {A.left + 2, a3, A.left + 2 + aw, a3 + ah});
  const int gs = std::max(170, A.Width() / 3);
  place(1293, {A.left + 4 + aw, a3, A.left + 4 + aw + gs, a3 + std::max(26, ah)});
  place(1263, {A.left + 6 + aw + gs, a3, A.right - 4, a3 + ah});
  // VGA group.
  const Rect G{E.right + 5, C.top, R.right - 4, R.bottom};
  place(IDC_VGA_GROUP, G);
  const int gw = G.Width();
  const int gm = G.left + gw / 2 + 5;
  row(1336, 1332, G.left + 4, r1, gw / 6 + 20 - 30, gw / 6, lh);
  row(1337, 1334, gm, r1, gw / 6 - 10, gw / 6, lh);
  // The field ids do not follow the label ids here: 1338 goes with 1333, and 1337 with 1334 in the
  // row above.
  row(1338, 1333, G.left + 4, r2, gw / 6 + 20 - 30, gw / 6, lh);
  row(1339, 1335, gm, r2, gw / 6 - 10, gw / 6, lh);
  place(IDC_VGA_AUTO, {G.left + 5, r2 + lh + 25, gm - 10, r2 + lh + 25 + G.Height() / 5});
  place(IDC_VGA_ADC, {gm, r2 + lh + 25, G.right - 5, r2 + lh + 25 + G.Height() / 5});
  // The window boxes depend on the drawing area just computed, so they are laid out again if a
  // window is being edited.
  if (m_editedWindow != -1) LayoutWindowBoxes(false);
  update();
}

// Backgrounds and title come first, since whatever is painted later covers them. The child font is
// set only after the title bar, so it applies to the boxes, the link panel and the split icons.
void ZEB_InputSetDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[255], 0);
  FillBackground(&p, true);
  p.setFont(ChildFont());
  DrawWindowBoxes(&p);
  DrawLinkPanel(&p);
  DrawQuickSplit(&p);
}
