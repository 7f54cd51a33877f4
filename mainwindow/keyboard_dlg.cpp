// The on-screen control keyboard: layout of the keys, the key click with its
// latched modifiers and selection lamps, the lamp push and the T-bar.
#include "mainwindow/keyboard_dlg.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "core/color.h"
#include "link/link.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/panel/panel_keys.h"
#include "core/panel/take.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "ui/kitctl_messages.h"
#include "ui/gdi_paint.h"

namespace {

constexpr int kW = KeyboardLayout::kKeyW, kH = KeyboardLayout::kKeyH;
// Distance from one key's left edge to the next one's, which leaves 5 px between them.
constexpr int kNext = kW + 5;  // next-spaced keys

// Keys of a grid: `rows` x `cols` from (x, y), next-spaced, rows `gap` px apart.
void Grid(KeyboardLayout& l, int first, int rows, int cols, int x, int y, int gap) {
  // Keys are numbered row by row: in the 3 x 3 grid that starts at key 30, key 34 is the middle
  // one.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) l.keys[first + r * cols + c] = QRect(x + c * kNext, y + r * (kH + gap), kW, kH);
}

// QRect::right() and bottom() give the last pixel inside. These give the first one outside, so
// Right(r) + 66 leaves a gap of exactly 66 px.
int Right(const QRect& r) { return r.x() + r.width(); }   // exclusive
int Bottom(const QRect& r) { return r.y() + r.height(); }  // exclusive

// Takes edges instead of a size; right and bottom are exclusive, matching the two helpers above.
QRect Frame(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// In the order of KeyboardLayout::frames; paintEvent pairs the two by index.
const char* const kFrameNames[7] = {"PRESET", "OUTPUT", "LAYER", "SOURCE", "TRANSITION", "EFFECT", "FUNCTION"};

// The modifier of a latching key, -1 for the others.
int ModifierOf(int key) {
  // The result is an index into modifiers_. ShowLamp uses it to draw latches that are not kept in
  // the key records.
  switch (key) {
    case zeb::kKeyShift: return ZEB_KeyBoardDlg::kModShift;
    case zeb::kKeyPresetSave: return ZEB_KeyBoardDlg::kModSave;
    case zeb::kKeyPresetClear: return ZEB_KeyBoardDlg::kModClear;
    case zeb::kKeyLayerClear: return ZEB_KeyBoardDlg::kModClearLayer;
    case zeb::kKeyPageShift: return ZEB_KeyBoardDlg::kModEffect;
    case zeb::kKeyQuad: return ZEB_KeyBoardDlg::kModSource;
    default: return -1;
  }
}

}  // namespace

// Places keys 0 to 176, the T-bar, the number field and the frames. Most groups are positioned
// from rectangles computed further up, so the statements cannot be reordered freely, and moving
// one group moves those that hang on it.
KeyboardLayout ComputeKeyboardLayout(QSize client, QSize edit) {
  KeyboardLayout l;
  auto& k = l.keys;
  const int x0 = 10, y0 = client.height() / 5;
  const int ew = edit.width(), eh = edit.height();
  Grid(l, 0, 1, 15, x0, y0, 0);
  Grid(l, 15, 1, 15, x0, Bottom(k[0]) + 68, 0);
  Grid(l, 30, 3, 3, Right(k[29]) + 66, y0, 10);
  // Centred over key 31, the middle of the 3 x 3 block's top row, and 20 px above it.
  l.numberField = QRect(k[31].x() + (kW - ew) / 2, y0 - eh - 20, ew, eh);
  // The vertical axis of the T-bar column: edit, slider and the keys around them are placed
  // relative to it.
  const int ex = Right(k[38]) + 99;
  l.tbarEdit = QRect(ex - ew / 2, y0, ew, eh);
  Grid(l, 39, 1, 8, x0, Bottom(k[38]) + 40, 0);
  Grid(l, 47, 1, 3, Right(k[46]) + 249, k[39].y(), 0);
  Grid(l, 50, 1, 3, Right(k[49]) + 66, k[39].y(), 0);
  Grid(l, 53, 1, 16, x0, Bottom(k[39]) + 54, 0);
  Grid(l, 69, 2, 3, Right(k[68]) + 5, k[68].y() - 34, 20);
  // Twenty keys with 19 one-pixel gaps fill the row above: a span of 1019 px gives (1019 - 19) /
  // 20 = 50 px each. The division rounds down, so up to 19 px can stay free on the right.
  const int sw = (Right(k[68]) - x0 - 19) / 20;
  const int sy = Bottom(k[74]) + 60;
  // Two rows of twenty: for i = 27 the key is 102, in column 7 of the second row.
  for (int i = 0; i < 40; ++i) k[75 + i] = QRect(x0 + (i % 20) * (sw + 1), sy + (i / 20) * (kH + 40), sw, kH);
  k[115] = QRect(x0 + 976, k[114].y() - 88, kW, kH);
  k[116] = QRect(Right(k[115]) + 66, k[115].y(), kW, kH);
  k[117] = QRect(k[115].x(), Bottom(k[115]) + 40, kW, kH);
  k[118] = QRect(k[116].x(), k[117].y(), kW, kH);
  Grid(l, 119, 2, 9, ex + 99, y0, 20);
  Grid(l, 137, 2, 3, ex - 89, Bottom(l.tbarEdit) + 20, 20);
  // Keys 175 and 176 come before 143 and 144 because the slider must end above them; their bottom
  // edge is 68 px above that lower pair.
  k[175] = QRect(ex - 89, k[118].y() - 68 - kH, kW, kH);
  k[176] = QRect(ex + 33, k[175].y(), kW, kH);
  k[143] = QRect(ex - 89, k[118].y(), kW, kH);
  k[144] = QRect(ex + 33, k[118].y(), kW, kH);
  const int sliderTop = Bottom(k[137]) + 128;
  const int sliderBottom = k[175].y() - 10;
  // The slider keeps at least 40 px even when the keys above and below leave less room.
  l.tbarSlider = QRect(ex - 30, sliderTop, 60, std::max(40, sliderBottom - sliderTop));
  Grid(l, 145, 5, 3, ex + 99, k[144].y() - 272, 20);
  Grid(l, 160, 5, 3, Right(k[159]) + 188, k[145].y(), 20);
  const QRect& f0 = l.numberField;
  const int top = f0.y() - 20;
  // A frame stands 4 px outside its keys at the sides and 10 px below them. Frames 0, 4 and 5
  // share one top edge, 20 px above the number field.
  l.frames[0] = Frame(k[0].x() - 4, top, Right(k[38]) + 4, Bottom(k[38]) + 10);
  l.frames[1] = Frame(k[39].x() - 4, k[39].y() - 20, Right(k[52]) + 4, Bottom(k[52]) + 10);
  l.frames[2] = Frame(x0 - 4, k[69].y() - 4, Right(k[74]) + 4, Bottom(k[74]) + 10);
  l.frames[3] = Frame(k[75].x() - 4, k[75].y() - 40, Right(k[118]) + 4, Bottom(k[118]) + 10);
  l.frames[4] = Frame(k[137].x() - 4, top, Right(k[144]) + 4, Bottom(k[144]) + 10);
  l.frames[5] = Frame(k[119].x() - 4, top, Right(k[136]) + 4, Bottom(k[136]) + 10);
  l.frames[6] = Frame(k[145].x() - 4, k[145].y() - 20, Right(k[174]) + 4, Bottom(k[174]) + 10);
  return l;
}

ZEB_KeyBoardDlg::ZEB_KeyBoardDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Machine Keyboard"), kCloseImage, kMaximizeImage, kRestoreImage) {
  // Moved and sized by its title strip and edges, like a window of its own.
  SetNcHitTestEnabled(true);
  // Dialog units to pixels for a font of 6 x 13 base units: a quarter of the width and an eighth
  // of the height per unit, so 400 units are 600 px across or 650 px down.
  const QSize client(kWidthDlu * 6 / 4, kHeightDlu * 13 / 8);
  resize(client);
  largeFont_ = zeb::gdi::ArialBold(28);
  keyFont_ = zeb::gdi::ArialBold(14);
  layout_ = ComputeKeyboardLayout(client, kTbarEditSize);
}

bool ZEB_KeyBoardDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  CreateTitleButtons();
  return true;
}

void ZEB_KeyBoardDlg::showEvent(QShowEvent* e) {
  Build();
  CHostedPage::showEvent(e);
}

void ZEB_KeyBoardDlg::Build() {
  // The 177 keys are made when the keyboard first shows or is first used; the
  // lamps, the T-bar and the preset page are read from the state then.
  if (built_) return;
  // Set before anything is made, because ApplyLanguage below calls Build again; that inner call
  // has to return at once.
  built_ = true;
  tbarEdit_ = std::make_unique<oSliderEdit>(this);
  slider_ = std::make_unique<oBitmapSlider>(this);
  number_ = std::make_unique<oRealEdit>(this);
  tbarEdit_->setGeometry(layout_.tbarEdit);
  zeb::SetKitCtrlId(tbarEdit_.get(), IDC_TBAR_EDIT);
  tbarEdit_->Setup(1, 0, 0, 100, 2, zeb::theme::kOrange, zeb::theme::kInnerPanel, "%d");
  tbarEdit_->setFont(largeFont_);
  tbarEdit_->setAlignment(Qt::AlignCenter);
  slider_->setGeometry(layout_.tbarSlider);
  zeb::SetKitCtrlId(slider_.get(), IDC_TBAR_SLIDER);
  slider_->SetChannelImages(156, 157);
  slider_->SetThumbImages(159, 159);
  slider_->SetBkColor(zeb::theme::kTitleBar);
  slider_->SetVertical(true);
  slider_->SetDragNotify(true);
  slider_->SetRange(0, 100);
  tbarEdit_->AttachSlider(slider_.get());
  // Made after T-bar reports came in: it shows where the T-bar stands.
  tbarEdit_->SetValue(static_cast<float>(GetSystemContext().tbarPosition));
  // The slider takes the size of its images: centred on the T-bar edit, and
  // kept 10 px above the row of the take-target keys.
  const QRect s = layout_.tbarSlider;
  const int sliderTop = std::min(s.y(), layout_.keys[zeb::kKeyTakeMain].y() - 10 - slider_->height());
  // Keeps the centre line: a 60 px field with a 40 px slider moves the left edge 10 px to the
  // right. The result is stored back, so layout_ holds the real place.
  layout_.tbarSlider = QRect(s.x() + s.width() / 2 - slider_->width() / 2, sliderTop, slider_->width(), slider_->height());
  slider_->setGeometry(layout_.tbarSlider);

  number_->setGeometry(layout_.numberField);
  zeb::SetKitCtrlId(number_.get(), IDC_KEYBOARD_PAGE);
  number_->Setup(0, 1, 1, 10, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
  number_->setFont(largeFont_);
  number_->setAlignment(Qt::AlignCenter);

  for (int k = 0; k < zeb::kControlKeyCount; ++k) {
    // Each key is both a child of this widget and owned by buttons_. The members are destroyed
    // before the QWidget base, and a dying child leaves its parent, so none is deleted twice.
    auto b = std::make_unique<CGdipButtonEx>(this);
    b->setGeometry(layout_.keys[k]);
    // Control ids run in key order, so the id minus IDC_KEY_FIRST is the key number.
    zeb::SetKitCtrlId(b.get(), IDC_KEY_FIRST + k);
    b->LoadImages(154, 153, 151, 150, 155, 152);
    b->SetBlinkState(1, 0);
    b->setFont(keyFont_);
    if (k == zeb::kKeyTakeMain || k == zeb::kKeyTakeAux) b->SetImageIndex(2);
    QObject::connect(b.get(), &QAbstractButton::clicked, this, [this, k] { OnKeyButton(k); });
    buttons_[k] = std::move(b);
  }
  // Pages count from 0 inside and from 1 on screen. A page chosen before the field existed was
  // kept in presetPage_ and appears here.
  number_->SetValue(static_cast<float>(presetPage_ + 1));
  // Lamps set before the keys existed (their records' change marks are gone
  // with the masks pushed since); a key never lit keeps its first picture.
  const KeyRecord* keys = GetSystemContext().keys;
  // Passing true makes ShowLamp draw a record although its change mark is clear.
  for (int k = 0; k < zeb::kControlKeyCount; ++k)
    if (keys[k].changed || keys[k].mode || keys[k].lampA || keys[k].lampB) ShowLamp(k, true);
  ApplyLanguage();
  // Children made while the keyboard is being shown (from its show event) are
  // not shown with it: each is shown here. Made while it is hidden, they
  // appear with it.
  tbarEdit_->show();
  slider_->show();
  number_->show();
  for (auto& b : buttons_) b->show();
}

ZEB_KeyBoardDlg::~ZEB_KeyBoardDlg() = default;

// Makes the keys first if needed, since the captions are set on the buttons themselves.
void ZEB_KeyBoardDlg::ApplyLanguage() {
  Build();
  const LanguageTexts texts;
  // The text name ends in the key number: key 12 takes SIDKS_12.
  for (int k = 0; k < zeb::kControlKeyCount; ++k) buttons_[k]->SetCaption(texts.Get(QStringLiteral("SIDKS_%1").arg(k)));
}

void ZEB_KeyBoardDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, QStringLiteral("Machine Keyboard"), 0);
  p.setRenderHint(QPainter::Antialiasing);
  p.setFont(font());
  for (int i = 0; i < 7; ++i) {
    const QRect& f = layout_.frames[i];
    p.setPen(QPen(zeb::ToQColor(zeb::theme::kLightText), 2));
    p.setBrush(zeb::ToQColor(zeb::theme::kTitleBar));
    p.drawRoundedRect(f, 10, 10);
    p.save();
    // Keeps a name from being drawn outside its frame. The save and restore around it drop the
    // clip again, or the next frame would be cut off by this one.
    p.setClipRect(f);
    p.setPen(zeb::ToQColor(zeb::theme::kLightText));
    p.drawText(QRect(f.x(), f.y() + 2, f.width(), 18), Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(kFrameNames[i]));
    p.restore();
  }
}

void ZEB_KeyBoardDlg::SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  // If the parent is no message target, the message is dropped without notice.
  if (auto* t = dynamic_cast<zeb::MessageTarget*>(parent())) zeb::SendMessage(t, msg, w, l);
}

// Makes k the one selected key of the given ranges. Only keys that lose mode 4 are marked as
// changed, and other modes are left alone; k is marked even when it was already selected.
void ZEB_KeyBoardDlg::SelectMode4(int k, std::initializer_list<std::pair<int, int>> ranges) {
  KeyRecord* keys = GetSystemContext().keys;
  for (auto [first, last] : ranges)
    for (int i = first; i <= last; ++i)
      if (i != k && keys[i].mode == 4) keys[i].mode = 0, keys[i].changed = 1;
  keys[k].mode = 4;
  keys[k].changed = 1;
}

// Handles a click in three stages: update the latches and lamps for this kind of key, raise the
// pressed flag around the message to the parent, then push the lamps. The pressed flags of latched
// modifiers are raised before the message, so the parent's handler can see a combination that a
// mouse cannot hold down.
void ZEB_KeyBoardDlg::OnKeyButton(int k) {
  if (k < 0 || k >= zeb::kControlKeyCount) return;
  Build();
  CSystemContext& c = GetSystemContext();
  if (c.panelLocked) {
    // The console is locked: the on-screen keys are locked with it.
    qCInfo(lcPanel) << "on-screen key" << k << "ignored: the console is locked";
    return;
  }
  KeyRecord* keys = c.keys;
  // Writes the flag in the shared key record, as if the key were held (1) or let go (0).
  auto held = [&](int key, int v) { keys[key].pressed = static_cast<std::uint8_t>(v); };
  std::uint8_t* m = modifiers_;
  if (k <= zeb::kKeyLastPreset) {
    SelectMode4(k, {{zeb::kKeyFirstPreset, zeb::kKeyLastPreset}});
    // A save or clear latch serves one preset key only: it becomes a pressed flag for this click
    // and is used up. The flag itself is dropped after the message.
    if (m[kModSave]) held(zeb::kKeyPresetSave, 1), m[kModSave] = 0;
    if (m[kModClear]) held(zeb::kKeyPresetClear, 1), m[kModClear] = 0;
  } else if (k == zeb::kKeyPresetMode) {
    keys[zeb::kKeyPresetMode].mode = keys[zeb::kKeyPresetMode].mode == 4 ? 0 : 4;
    keys[zeb::kKeyPresetMode].changed = 1;
  } else if (k == zeb::kKeyPresetSave) {
    // Save and clear exclude each other: clicking either one always switches the other off.
    m[kModSave] ^= 1, m[kModClear] = 0;
  } else if (k == zeb::kKeyPresetClear) {
    m[kModClear] ^= 1, m[kModSave] = 0;
  } else if (k >= zeb::kKeyFirstOutput && k <= zeb::kKeyLastLoop) {
    // Outputs, loops and layers form one selection, so choosing an output also deselects a layer,
    // and the reverse in the layer branch below.
    SelectMode4(k, {{zeb::kKeyFirstOutput, zeb::kKeyLastLoop}, {zeb::kKeyFirstLayer, zeb::kKeyLastLayer}});
  } else if (k == zeb::kKeyFirstBackground || k == zeb::kKeyLastBackground) {
    SelectMode4(k, {{zeb::kKeyFirstBackground, zeb::kKeyLastBackground}});
  } else if (k >= zeb::kKeyFirstLayer && k <= zeb::kKeyLastLayer) {
    SelectMode4(k, {{zeb::kKeyFirstLayer, zeb::kKeyLastLayer}, {zeb::kKeyFirstOutput, zeb::kKeyLastLoop}});
    // Unlike the preset latches this one survives the click, so several layers can be picked in a
    // row. It ends with a second click on the clear key or with kKeyLayerEvery.
    if (m[kModClearLayer]) held(zeb::kKeyLayerClear, 1);
  } else if (k == zeb::kKeyLayerClear) {
    if (m[kModClearLayer]) m[kModClearLayer] = 0, held(zeb::kKeyLayerClear, 0);
    else m[kModClearLayer] = 1;
  } else if (k == zeb::kKeyLayerEvery) {
    // Uses the latch up; the matching pressed flag is released after the message.
    if (m[kModClearLayer]) held(zeb::kKeyLayerClear, 1), m[kModClearLayer] = 0;
  } else if (k >= zeb::kKeyFirstInput && k <= zeb::kKeyLastInput) {
    for (int i = zeb::kKeyFirstInput; i <= zeb::kKeyLastInput; ++i)
      if (i != k && keys[i].mode == 4) keys[i].mode = 0, keys[i].changed = 1;
    // The input number is the offset from the first input key: the fifth key reads entry 4. With
    // 0xFF as slot or index the key is not selected, though the other inputs have already lost
    // their selection.
    const InputSlotIndex& in = c.inputByNumber[k - zeb::kKeyFirstInput];
    if (in.slot != 0xFF && in.index != 0xFF) keys[k].mode = 4, keys[k].changed = 1;
    // The release at the end of the click on kKeyQuad itself clears that key's flag, so each
    // source key has to raise it again from the latch.
    if (m[kModSource]) held(zeb::kKeyQuad, 1);
  } else if (k == zeb::kKeyQuad) {
    if (m[kModSource]) m[kModSource] = 0, held(zeb::kKeyQuad, 0);
    else m[kModSource] = 1, held(zeb::kKeyQuad, 1);
  } else if (k >= zeb::kKeyPreviewCellPrev && k <= zeb::kKeyLastSourceBlock) {
    if (m[kModSource]) held(zeb::kKeyQuad, 1);
  } else if ((k >= zeb::kKeyFirstEffectA && k <= zeb::kKeyLastEffectA) ||
             (k >= zeb::kKeyFirstEffectB && k <= zeb::kKeyLastEffectB)) {
    // Same pattern as kKeyQuad: the latch stays on from one effect key to the next until
    // kKeyPageShift is clicked again.
    if (m[kModEffect]) held(zeb::kKeyPageShift, 1);
  } else if (k == zeb::kKeyPageShift) {
    if (m[kModEffect]) m[kModEffect] = 0, held(zeb::kKeyPageShift, 0);
    else m[kModEffect] = 1;
  } else if (k >= zeb::kKeyLock && k <= zeb::kKeyShift) {
    held(k, 1);
    if (k == zeb::kKeyShift) {
      m[kModShift] ^= 1;
    } else if (m[kModShift]) {
      // With shift latched, these three keys send an extra function message ahead of the ordinary
      // key message below.
      if (k == zeb::kKeyTransitionToggle) SendToParent(UM_PANEL_FUNCTION, zeb::kFnTransitionToggle, k);
      else if (k == zeb::kKeyToggleA) SendToParent(UM_PANEL_FUNCTION, zeb::kFnToggleA, k);
      else if (k == zeb::kKeyToggleB) SendToParent(UM_PANEL_FUNCTION, zeb::kFnToggleB, k);
      // Any other key of this group uses up the shift latch, including those without a shifted
      // function.
      m[kModShift] = 0;
    }
  } else if (k == zeb::kKeyFieldHPos || k == zeb::kKeyFieldHSize || k == zeb::kKeyFieldVPos ||
             k == zeb::kKeyFieldVSize || k == zeb::kKeyOutputTarget || k == zeb::kKeyLayerTarget) {
    // Two separate choose-one groups share this branch, the field keys and the target keys. The
    // comparison tells them apart only because the target keys have the higher numbers.
    const bool target = k >= zeb::kKeyOutputTarget;
    const int first = target ? zeb::kKeyOutputTarget : zeb::kKeyPadFirstField;
    const int last = target ? zeb::kKeyLayerTarget : zeb::kKeyPadLastField;
    for (int i = first; i <= last; ++i)
      if (i != k && keys[i].lampB == 1) keys[i].lampB = 0, keys[i].changed = 1;
    keys[k].lampB = 1, keys[k].changed = 1;
  } else if (k == zeb::kKeyMainBus || k == zeb::kKeyAuxBus) {
    KeyRecord& other = keys[k == zeb::kKeyMainBus ? zeb::kKeyAuxBus : zeb::kKeyMainBus];
    // The other bus is cleared only if its lampB is 1; with any other value its record stays as it
    // was.
    if (other.lampB == 1) other.lampA = 0, other.lampB = 0, other.mode = 0, other.changed = 1;
    keys[k].lampB = 1, keys[k].lampA = 0, keys[k].mode = 0, keys[k].changed = 1;
  }
  // The flag is up only around the message. A handler that needs it must read it during this call,
  // not later.
  held(k, 1);
  SendToParent(UM_KEYBOARD, KBN_KEY_PRESSED, k);
  held(k, 0);
  // Releases the modifier flags raised for this click. The preset pair is cleared even when
  // neither was latched.
  if (k == zeb::kKeyLayerEvery) held(zeb::kKeyLayerClear, 0);
  if (k <= zeb::kKeyLastPreset) held(zeb::kKeyPresetSave, 0), held(zeb::kKeyPresetClear, 0);
  PushPanelLamps();
}

void ZEB_KeyBoardDlg::PushPanelLamps() {
  // Keys not made yet take every lamp when they are made.
  if (built_)
    for (int k = 0; k < zeb::kControlKeyCount; ++k) ShowLamp(k, false);
  // Comes after the keys are drawn: the push takes the change marks with it, and ShowLamp needs
  // them to see which records to draw.
  zeb::PushPanelLamps();
}

// Draws one key from its latch and its record. The record is applied second, so it overrides the
// latch picture when it is marked as changed or the caller asks for unchanged records too.
// buttons_[k] must exist.
void ZEB_KeyBoardDlg::ShowLamp(int k, bool unchanged) {
  CGdipButtonEx& b = *buttons_[k];
  // Latches have no change mark, so their picture is set on every call.
  if (const int mod = ModifierOf(k); mod >= 0) {
    b.SetImageIndex(modifiers_[mod] ? 2 : 0);
    b.SetBlinkState(1, 0);
  }
  const KeyRecord& r = GetSystemContext().keys[k];
  if (!r.changed && !unchanged) return;
  // Mode 4 wins over everything, then mode 3; the lamps count only for other modes.
  if (r.mode == 4) {
    b.SetImageIndex(1), b.SetBlinkState(2, 2);
  } else if (r.mode == 3) {
    b.SetImageIndex(4), b.SetBlinkState(1, 0);
  } else {
    // lampA is applied first and a lampB of 1 or 2 replaces it: lampA 1 with lampB 1 ends with
    // picture 2. With lampB 0 the result of lampA stays.
    if (r.lampA == 0) b.SetImageIndex(0), b.SetBlinkState(1, 0);
    else if (r.lampA == 1) b.SetImageIndex(1), b.SetBlinkState(1, 0);
    else if (r.lampA == 2) b.SetImageIndex(0), b.SetBlinkState(2, 1);
    if (r.lampB == 1) b.SetImageIndex(2), b.SetBlinkState(1, 0);
    else if (r.lampB == 2) b.SetImageIndex(0), b.SetBlinkState(2, 2);
  }
}

void ZEB_KeyBoardDlg::PushUsbKeyboardLamps() { zeb::PushUsbKeyboardLamps(); }

void ZEB_KeyBoardDlg::ShowPresetPage(int page) {
  // Stored even before the field exists, so that Build can show it.
  presetPage_ = page;
  if (built_) number_->SetValue(static_cast<float>(page + 1));
}

void ZEB_KeyBoardDlg::ShowTbarPosition() {
  // Nothing is lost while the keyboard is not built, because Build reads the same position from
  // the system context.
  if (built_) tbarEdit_->SetValue(static_cast<float>(GetSystemContext().tbarPosition));
}

void ZEB_KeyBoardDlg::OnDeviceEvent(int id, int) {
  if (id == EVT_PANEL_KEYS) PushPanelLamps();
  else if (id == EVT_TBAR) ShowTbarPosition();
}

void ZEB_KeyBoardDlg::OnTbarCommit() {
  Build();
  CSystemContext& c = GetSystemContext();
  // The position goes into the system context before the take, as SendTake is given only the mode
  // and no value.
  c.tbarPosition = static_cast<int>(tbarEdit_->GetValue());
  zeb::SendTake(zeb::TakeMode::TbarPosition);
}

zeb::LRESULT ZEB_KeyBoardDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_NUMEDIT_COMMIT) {
    // Commits from other number fields, such as the preset page, end here without any effect and
    // are not passed to the base class.
    if (wParam == IDC_TBAR_EDIT) OnTbarCommit();
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}
