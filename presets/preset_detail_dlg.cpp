/*
 * Runs a panel with two slot canvases for stored presets, a live area for the current machine
 * state, and load, take and target buttons. Dropping a preset records it and starts a timer, which
 * leads through ShowSlotPreset to LoadPresetIntoCanvases. That clears the canvas, sets the scale
 * and outputs, adds the layers and finally unlocks them. The take targets live in the shared
 * system context, and buttons and lamps are set to match. Live viewers are registered with preview
 * channels and must be taken off them before they are released.
 */
#include "presets/preset_detail_dlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "canvas/picture_ctrl.h"
#include "core/color.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/panel/key_interpreter.h"
#include "core/panel/panel_keys.h"
#include "core/preview/preview_viewer.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"
#include "ui/role_take_target.h"
#include "ui/shell_messages.h"

using zeb::Rect;
namespace pz = zeb::presets;

namespace {

constexpr zeb::ColorRef kGreen = 0x00FF00;
constexpr unsigned kClearImage = 158, kButtonImage = 169, kButtonCheckedImage = 170;
constexpr int kTextLoadingPreset = 207, kTextLoadPreset = 208, kTextTake = 209;

// The lamps of a take target: its key on the control keyboard and on the preset-bank keyboard.
void SetTargetLamps(bool aux, bool on) {
  // Both keyboards carry the target, so both keys are updated and marked as changed. This only
  // prepares the lamps: SendTargetMessages asks the main window to refresh them.
  CSystemContext& c = GetSystemContext();
  for (int k : {aux ? zeb::kKeyTakeAux : zeb::kKeyTakeMain,
                zeb::UsbKey(aux ? zeb::kUsbKeyTakeAux : zeb::kUsbKeyTakeMain)}) {
    c.keys[k].lampB = on ? 1 : 0;
    c.keys[k].changed = 1;
  }
}

void SetTargetButton(CGdipButton* b, bool on) {
  if (!b) return;
  b->SetChecked(on ? 1 : 0);
  b->SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
}

const QString& LivePreviewTitle() {
  static const QString t = QStringLiteral("Live Preview");
  return t;
}

}  // namespace

// The base class builds a dialog, and Qt::Widget removes the window flags so that it sits inside
// its parent. Qt hides a widget whose parent is set, so it has to be shown afterwards.
ZEB_PresetDetailDlg::ZEB_PresetDetailDlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 0, false, 0, true, false), m_timers(this, [this](unsigned id) { OnTimer(id); }) {
  // A child window inside the page that hosts it.
  if (parent) setParent(parent, Qt::Widget);
}

ZEB_PresetDetailDlg::~ZEB_PresetDetailDlg() {
  // No frame may reach a viewer that is going away.
  for (int v = 0; v < 2; ++v) {
    // The channels hold pointers to these member viewers, so each viewer leaves its channel before
    // Release. The pointer is null if live preview was never started or has been stopped.
    if (m_viewerChannels) m_viewerChannels[v == 0 ? kPreviewChannel : kAuxPreviewChannel].RemoveViewer(&m_viewer[v]);
    m_viewer[v].Release();
  }
  m_timers.KillAll();
  for (CPictureCtrl* canvas : m_canvas)
    if (canvas) canvas->RemoveAllCells();
}

// ---- set-up -------------------------------------------------------------------------

bool ZEB_PresetDetailDlg::OnInitDialog() {
  // The font comes before the buttons because CreateButtons hands it to them. Buttons and canvases
  // start with placeholder rectangles, which LayoutPanel replaces at the end.
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  CreateButtons();
  InitCanvases();
  LayoutPanel();
  return true;
}

void ZEB_PresetDetailDlg::CreateButtons() {
  for (int slot = 0; slot < 2; ++slot) {
    auto* b = new CGdipButton(this);
    b->Create(QString(), Rect{0, 0, 10, 10}, this, IDC_CLEAR_SLOT0 + slot);
    b->LoadNormalImage(kClearImage);
    connect(b, &CGdipButton::clicked, this, [this, slot] { OnClearSlot(slot); });
    m_clear[slot] = b;
  }
  // The order is fixed by OnPresetButton, which receives the index: 0 load, 1 take, 2 Main, 3 Aux.
  // ApplyLanguage uses the same order.
  const QString captions[4] = {g_uiTexts[kTextLoadPreset], g_uiTexts[kTextTake], QStringLiteral("Main"),
                               QStringLiteral("Aux")};
  for (int n = 0; n < 4; ++n) {
    auto* b = new CGdipButton(this);
    b->Create(captions[n], Rect{0, 0, 10, 10}, this, IDC_LOAD_PRESET + n);
    b->LoadNormalImage(kButtonImage);
    b->SetTextColor(zeb::theme::kLightText);
    b->setFont(ChildFont());
    // Only the two targets hold a checked state. It flips before the click handler runs, which
    // OnPresetButton relies on.
    if (n >= 2) {
      b->LoadCheckedImage(kButtonCheckedImage);
      b->SetToggleMode(true);
      b->SetChecked(0);
    }
    connect(b, &CGdipButton::clicked, this, [this, n] { OnPresetButton(n); });
    m_buttons[n] = b;
  }
}

void ZEB_PresetDetailDlg::InitCanvases() {
  for (int i = 0; i < 3; ++i) {
    auto* canvas = new CPictureCtrl(this);
    canvas->setGeometry(0, 0, 100, 100);
    canvas->ShowGrid(true);
    canvas->ShowPvwPgmFrames(true);
    canvas->SetPvwPgmMode(3);
    // A starting scale only: CalcPresetExtents replaces it as soon as a state can be fitted.
    canvas->SetPlainCellScale(30.0, 30.0);
    canvas->SetLayerCellScale(30.0, 30.0);
    m_canvas[i] = canvas;
  }
  m_title[0] = m_title[1] = LivePreviewTitle();
  // -1 marks an empty slot. Clicks and reloads test for it.
  m_slotPreset[0] = m_slotPreset[1] = -1;
  // The live canvas stands in when there is no live video, and EnableLivePreview decides when it
  // appears.
  m_canvas[kLiveCanvas]->hide();
}

void ZEB_PresetDetailDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  const QString captions[4] = {g_uiTexts[kTextLoadPreset], g_uiTexts[kTextTake], QStringLiteral("Main"),
                               QStringLiteral("Aux")};
  for (int n = 0; n < 4; ++n)
    if (m_buttons[n]) m_buttons[n]->SetCaption(captions[n]);
}

// ---- layout and painting ------------------------------------------------------------

Rect ZEB_PresetDetailDlg::PanelArea() const { return {4, 36, width() - 4, height() - 4}; }

// The viewers' starting places, before the machine's window sizes are applied. For a panel area of
// 1000 x 900 at 4,36, viewer 0 gets 10,51 to 502,321, and viewer 1 has the same size starting at x
// 509.
Rect ZEB_PresetDetailDlg::ViewerRect(int viewer) const {
  const Rect R = PanelArea();
  const int W = R.Width(), H = R.Height();
  Rect r{R.left + 6, R.top + H / 6 - 135, R.left + 6 + W / 2 - 8, R.top + H / 6 + 135};
  if (viewer == 1) r.Offset(R.left + W / 2 + 5 - r.left, 0);
  return r;
}

void ZEB_PresetDetailDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  // Resize events can arrive before OnInitDialog has created the children.
  if (IsInitialised()) LayoutPanel();
}

void ZEB_PresetDetailDlg::LayoutPanel() {
  const Rect R = PanelArea();
  const int W = R.Width(), H = R.Height();
  // The strip includes the title, and the canvas starts 34 below its top. With a panel height of
  // 900 the strip is 255 high and the canvas 221, and both end at the same y.
  Rect strip{R.left + 5, R.top + H / 3 + 80, R.left + W - 5, R.top + H / 3 + 80 + (2 * H / 3 - 90) / 2};
  Rect canvas{R.left + 5, R.top + H / 3 + 114, R.left + W - 5, R.top + H / 3 + 112 + (2 * H / 3 - 154) / 2};
  for (int slot = 0; slot < 2; ++slot) {
    if (slot == 1) {
      // The different gaps move both by the same distance: 255 + 10 and 221 + 44 are each 265.
      // Changing one height formula without its gap would pull the second canvas out of its frame.
      strip.Offset(0, strip.Height() + 10);
      canvas.Offset(0, canvas.Height() + 44);
    }
    if (!m_canvas[slot]) continue;
    m_strip[slot] = strip;
    m_canvas[slot]->SetPvwPgmRect({0, 0, canvas.Width(), canvas.Height()});
    m_canvas[slot]->setGeometry(canvas.ToQRect());
    update(canvas.ToQRect());
    if (m_clear[slot]) m_clear[slot]->setGeometry(Rect{strip.right - 26, strip.top + 2, strip.right - 2, strip.top + 26}.ToQRect());
  }
  const int top = R.top + H / 3 + 8, bottom = R.top + H / 3 + 72;
  // Load is a quarter wide, centred on the first quarter line, and Take fills the last quarter.
  // Main and Aux share the third: at width 1000 each gets (750 - 500 - 10) / 2 = 120, with 5
  // between them.
  const int q = W / 4, g = (3 * W / 4 - W / 2 - 10) / 2;
  const Rect buttons[4] = {{R.left + W / 4 - q / 2, top, R.left + W / 4 - q / 2 + q, bottom},
                           {R.left + 3 * W / 4, top, R.left + 3 * W / 4 + q, bottom},
                           {R.left + W / 2, top, R.left + W / 2 + g, bottom},
                           {R.left + W / 2 + g + 5, top, R.left + W / 2 + 2 * g + 5, bottom}};
  for (int n = 0; n < 4; ++n)
    if (m_buttons[n]) m_buttons[n]->setGeometry(buttons[n].ToQRect());
  // PlaceLiveViewers returns early when there is no current state, and then these rectangles stay
  // in force.
  for (int v = 0; v < 2; ++v) {
    m_viewer[v].SetSdlWindowSize(ViewerRect(v));
    m_viewer[v].SetSdlWindowPos(ViewerRect(v));
  }
  if (CPictureCtrl* live = m_canvas[kLiveCanvas]) {
    m_liveArea = {R.left + 2, R.top + 2, R.right, R.top + H / 3 - 4};
    live->SetPvwPgmRect({0, 0, m_liveArea.Width(), m_liveArea.Height()});
    live->setGeometry(m_liveArea.ToQRect());
  }
  PlaceLiveViewers();
}

void ZEB_PresetDetailDlg::PlaceLiveViewers() {
  CSystemContext& c = GetSystemContext();
  const MachineState* s = c.GetCurrentState();
  if (!s) return;
  Rect A{6, 38, width() - 6, height() - 4};
  A.bottom = A.top + A.Height() / 3 - 4;
  const MvBusWindow& pvw = s->mvBusWindows[kPreviewBusWindow];
  const MvBusWindow& aux = s->mvBusWindows[kAuxPreviewBusWindow];
  // Kept as members because painting needs them too, for the title and the dividing line.
  m_auxShown = aux.mvShown ? 1 : 0;
  m_pvwShown = pvw.mvShown ? 1 : 0;
  // The width is halved only when both windows are shown; a single one may use the full width.
  const float availW = float((m_auxShown && m_pvwShown) ? A.Width() / 2 - 8 : A.Width() - 8);
  const float availH = float(A.Height() - 9);
  const MvBusWindow* windows[2] = {&pvw, &aux};
  for (int v = 0; v < 2; ++v) {
    // Bytes 28 and 32 of the record: the size the machine reports for the window.
    Rect r = pz::FitLiveViewer(float(windows[v]->mvSecondRect[2]), float(windows[v]->mvSecondRect[3]), availW,
                               availH, A);
    // Aux moves to the right half only beside a shown preview. On its own it stays at the left
    // edge with the whole width.
    if (v == 1 && m_pvwShown) r.Offset(A.Width() / 2, 0);
    m_viewer[v].SetSdlWindowSize(r);
    m_viewer[v].SetSdlWindowPos(r);
    // A hidden viewer is still sized, so only its visibility depends on the machine's flag.
    m_viewer[v].ShowSdlWindow(windows[v]->mvShown != 0);
  }
  update(m_liveArea.ToQRect());
}

void ZEB_PresetDetailDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  QString title;
  // The run of spaces pushes the second caption towards the right half. With neither window shown,
  // no title bar is drawn.
  if (m_pvwShown && m_auxShown) title = QStringLiteral("Preview") + QString(72, QLatin1Char(' ')) + QStringLiteral("Aux Preview");
  else if (m_pvwShown) title = QStringLiteral("Preview");
  else if (m_auxShown) title = QStringLiteral("Aux Preview");
  if (!title.isEmpty()) DrawTitleBar(&p, title, 1);
  FillBackground(&p, true);
  DrawFrames(&p);
}

void ZEB_PresetDetailDlg::DrawFrames(QPainter* dc) {
  const Rect R = PanelArea();
  const int H = R.Height();
  dc->save();
  dc->setBrush(Qt::NoBrush);
  dc->setPen(QPen(zeb::ToQColor(kGreen), 4));
  const Rect live{R.left + 2, R.top + 2, R.right, R.top + H / 3 - 4};
  dc->drawRect(live.ToQRect());
  // The divider appears under the same condition that makes PlaceLiveViewers split the area.
  if (m_pvwShown && m_auxShown) {
    const int x = live.left + live.Width() / 2;
    dc->drawLine(x, live.top, x, live.bottom - 2);
  }
  dc->setFont(ChildFont());
  const QFontMetrics fm(ChildFont());
  for (int slot = 0; slot < 2; ++slot) {
    const Rect& s = m_strip[slot];
    dc->setPen(QPen(zeb::ToQColor(zeb::theme::kMidGrey), 4));
    dc->setBrush(Qt::NoBrush);
    // The offset of 34 matches the canvas position in LayoutPanel, so the frame surrounds the
    // canvas. The top 30 pixels hold the slot title.
    dc->drawRect(Rect{s.left, s.top + 34, s.right, s.bottom}.ToQRect());
    dc->setBrush(zeb::ToQColor(zeb::theme::kClient));
    dc->drawRoundedRect(Rect{s.left, s.top, s.right, s.top + 30}.ToQRect(), 3, 3);
    dc->setPen(zeb::ToQColor(kGreen));
    const int tw = fm.horizontalAdvance(m_title[slot]), th = fm.height();
    // Centred by hand on the measured text, horizontally in the strip and vertically around 16
    // pixels below its top.
    const int x = s.left + s.Width() / 2 - tw / 2, y = s.top + 16 - th / 2;
    dc->drawText(QRect(x, y, tw + 1, th), Qt::AlignLeft | Qt::AlignTop, m_title[slot]);
  }
  dc->restore();
}

// ---- messages -----------------------------------------------------------------------

zeb::MessageTarget* ZEB_PresetDetailDlg::Owner() const { return m_page ? m_page->Owner() : nullptr; }

void ZEB_PresetDetailDlg::PostToMain(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  // Posted rather than sent, so the main window handles it later from the event loop. Without an
  // owner, or with one that is not a QObject, nothing happens.
  if (auto* main = dynamic_cast<QObject*>(Owner())) zeb::PostMessage(main, msg, w, l);
}

zeb::MessageTarget* ZEB_PresetDetailDlg::PageTarget() const { return dynamic_cast<zeb::MessageTarget*>(parentWidget()); }

zeb::LRESULT ZEB_PresetDetailDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

// The timer is killed on its first tick, so each drop triggers one load. The slot is copied into
// the queued call, and Qt discards that call if the panel is destroyed first.
void ZEB_PresetDetailDlg::OnTimer(unsigned id) {
  if (id != IDT_BUSY_DEFER) return;
  m_timers.Kill(id);
  const int slot = m_dropSlot == 1 ? 1 : 0;
  // Drawn from the event loop, after the timer's own processing.
  QMetaObject::invokeMethod(this, [this, slot] { ShowSlotPreset(slot); }, Qt::QueuedConnection);
}

void ZEB_PresetDetailDlg::ShowSlotPreset(int slot) {
  if (slot != 0 && slot != 1) return;
  // On success LoadPresetIntoCanvases ends the busy notice. A preset without a state never gets
  // there, so the notice is ended here.
  if (MachineState* s = GetSystemContext().GetCurrentPresetState(m_slotPreset[slot])) LoadPresetIntoCanvases(s, slot);
  else PostToMain(UM_BUSY, 0, 0);
}

// ---- slots --------------------------------------------------------------------------

bool ZEB_PresetDetailDlg::DropPresetOnSlot(int preset, QPoint screenPoint) {
  const QPoint local = mapFromGlobal(screenPoint);
  const zeb::Point p{local.x(), local.y()};
  auto cursor = [this](Qt::CursorShape shape) {
    // While an override cursor is active it hides the widget's own cursor, so the override itself
    // has to be changed.
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(shape));
    else setCursor(shape);
  };
  // -1 asks only whether the point is over a slot: it sets the cursor and returns the answer,
  // without changing a slot.
  if (preset == -1) {
    for (const Rect& strip : m_strip) {
      if (strip.Contains(p)) {
        cursor(Qt::ArrowCursor);
        return true;
      }
      cursor(Qt::ForbiddenCursor);
    }
    return false;
  }
  // Valid presets are 0 to 299; anything else is refused before a slot is touched.
  if (preset < 0 || preset >= 300) return false;
  for (int slot = 0; slot < 2; ++slot) {
    if (!m_strip[slot].Contains(p)) continue;
    m_dropSlot = slot;
    cursor(Qt::ArrowCursor);
    const QString name = ReadPresetName(preset, GetSystemContext().GetCurrentMacText());
    m_title[slot] = pz::SlotTitle(preset, name);
    m_slotPreset[slot] = preset;
    update(m_strip[slot].ToQRect());
    // Sent, not posted, so the notice is raised before the timer starts. The text is passed by
    // address, which works because it lives in a global table.
    zeb::SendMessage(Owner(), UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[kTextLoadingPreset]));
    // Loading waits for the timer, which gives the event loop a chance to run before the drawing.
    // The return value says that the drop was accepted, not that the preset has been drawn.
    m_timers.Set(IDT_BUSY_DEFER, kBusyDeferMs);
    return true;
  }
  return false;
}

void ZEB_PresetDetailDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const QPoint at = e->position().toPoint();
    for (int slot = 0; slot < 2; ++slot) {
      if (!m_strip[slot].Contains({at.x(), at.y()})) continue;
      // An empty slot swallows the click: the base class does not see it. A filled slot selects
      // its preset on the page and then passes the event on.
      if (m_slotPreset[slot] < 0) return;
      zeb::SendMessage(PageTarget(), UM_SELECT_PRESET, static_cast<zeb::WPARAM>(m_slotPreset[slot]),
                       PSEL_ABSOLUTE);
      break;
    }
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_PresetDetailDlg::OnClearSlot(int slot) {
  if (slot != 0 && slot != 1) return;
  ClearCanvas(slot);
  m_title[slot] = LivePreviewTitle();
  // The slot only forgets its preset, so that ReloadSlotPresets does not bring it back. Nothing is
  // done to the preset itself.
  m_slotPreset[slot] = -1;
  update(m_strip[slot].ToQRect());
}

void ZEB_PresetDetailDlg::ResetSlots() {
  OnClearSlot(0);
  OnClearSlot(1);
}

void ZEB_PresetDetailDlg::ReloadSlotPresets() {
  for (int slot = 0; slot < 2; ++slot)
    if (m_slotPreset[slot] >= 0)
      ShowSlotPreset(slot);
}

// ---- buttons and take targets -------------------------------------------------------

void ZEB_PresetDetailDlg::OnPresetButton(int n) {
  CSystemContext& c = GetSystemContext();
  switch (n) {
    case 0:
      // The page decides which preset is loaded; the panel's slots play no part in it.
      zeb::SendMessage(PageTarget(), UM_SELECT_PRESET, 0, PSEL_LOAD_SELECTED);
      return;
    case 1: {
      // A Take that went out makes the panel wait for the machine's report:
      // a second Take before it sends nothing.
      if (!c.panelReady) return;
      zeb::SendAwaitedTake(zeb::TakeMode::TakeOrCut, zeb::TransitionTenths(c.transitionTime));
      return;
    }
    case 2:
    case 3: {
      const bool aux = n == 3;
      CGdipButton* self = m_buttons[n];
      CGdipButton* other = m_buttons[aux ? 2 : 3];
      // The click has toggled the button already; the last target stays on.
      const bool on = self->IsChecked() || !(other && other->IsChecked());
      SetTarget(aux, on);
      SendTargetMessages();
      return;
    }
    default: return;
  }
}

// Sets lamp, flag and button together so that they cannot disagree. It notifies nobody, so callers
// follow it with SendTargetMessages, once after all changes.
void ZEB_PresetDetailDlg::SetTarget(bool aux, bool on) {
  CSystemContext& c = GetSystemContext();
  SetTargetLamps(aux, on);
  // Aux is stored as 2 and Main as 1, and every comparison in this class expects those values.
  if (aux) c.auxTakeFlag = on ? 2 : 0;
  else c.mainTakeFlag = on ? 1 : 0;
  SetTargetButton(m_buttons[aux ? 3 : 2], on);
}

void ZEB_PresetDetailDlg::SendTargetMessages() {
  zeb::MessageTarget* main = Owner();
  // The two keyboards are refreshed by separate messages, told apart by the last argument. The
  // other pages on the host that follow the targets are told afterwards.
  zeb::SendMessage(main, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
  zeb::SendMessage(main, UM_KEYBOARD, KBN_REFRESH_LAMPS, KBN_USB_LAMPS);
  if (const zeb::PageHost* host = m_page ? m_page->Host() : nullptr)
    host->ForEach<zeb::TakeTargetFollower>([](zeb::TakeTargetFollower& f) { f.FollowTakeTargetSwitch(); });
}

// The keyboard's way to the same switch. No click has toggled a button here, so the present state
// is read from the flags.
void ZEB_PresetDetailDlg::ToggleTakeTarget(int keyCode) {
  if (keyCode != zeb::kKeyTakeMain && keyCode != zeb::kKeyTakeAux) return;
  CSystemContext& c = GetSystemContext();
  const bool aux = keyCode == zeb::kKeyTakeAux;
  const bool mine = aux ? c.auxTakeFlag == 2 : c.mainTakeFlag == 1;
  const bool otherOn = aux ? c.mainTakeFlag == 1 : c.auxTakeFlag == 2;
  // A target goes off only while the other is on. If it is the last one, neither branch runs and
  // nothing changes, though the messages still go out.
  if (mine && otherOn) SetTarget(aux, false);
  else if (!mine) SetTarget(aux, true);
  SendTargetMessages();
}

void ZEB_PresetDetailDlg::SyncTakeButtons() {
  CSystemContext& c = GetSystemContext();
  // Works from the flags to the buttons only, leaving lamps and flags as they are.
  SetTargetButton(m_buttons[2], c.mainTakeFlag == 1);
  SetTargetButton(m_buttons[3], c.auxTakeFlag == 2);
}

void ZEB_PresetDetailDlg::SyncTakeLamps() {
  CSystemContext& c = GetSystemContext();
  // A flag holding any value other than its on value or 0 leaves that target's lamps untouched.
  if (c.mainTakeFlag == 1 || c.mainTakeFlag == 0) SetTargetLamps(false, c.mainTakeFlag == 1);
  if (c.auxTakeFlag == 2 || c.auxTakeFlag == 0) SetTargetLamps(true, c.auxTakeFlag == 2);
}

// ---- live preview -------------------------------------------------------------------

void ZEB_PresetDetailDlg::StartLivePreview(CPreviewChannel* channels) {
  // Stored before any redraw, because DrawPresetLayers picks its label style by whether channels
  // exist.
  m_channels = channels;
  for (int slot = 0; slot < 2; ++slot)
    if (m_canvas[slot]) m_canvas[slot]->RemoveLayerCells();
  // Null stops live preview: the viewers leave their channels and are released, and the canvases
  // fall back to still pictures.
  if (!channels) {
    for (int v = 0; v < 2; ++v) {
      if (m_viewerChannels) m_viewerChannels[v == 0 ? kPreviewChannel : kAuxPreviewChannel].RemoveViewer(&m_viewer[v]);
      m_viewer[v].Release();
    }
    m_viewerChannels = nullptr;
    update();
    EnableLivePreview(false);
    return;
  }
  // When the channels change, the viewers must leave the old ones while those are still known;
  // m_viewerChannels is overwritten below.
  if (m_viewerChannels && m_viewerChannels != channels)
    for (int v = 0; v < 2; ++v)
      m_viewerChannels[v == 0 ? kPreviewChannel : kAuxPreviewChannel].RemoveViewer(&m_viewer[v]);
  for (int v = 0; v < 2; ++v) {
    ShowStatic& viewer = m_viewer[v];
    const Rect r = ViewerRect(v);
    const Rect host{r.left, r.top, r.left + pz::kPreviewWidth, r.top + pz::kPreviewHeight};
    // The old view goes before its host is created again. The host starts at the 352 x 240 picture
    // size, and the window is then stretched to the viewer rectangle.
    viewer.DestroySdlView();
    viewer.CreateHost(host, this);
    viewer.ShowSdlWindow(true);
    viewer.SetSourceRect({0, 0, pz::kPreviewWidth, pz::kPreviewHeight});
    viewer.SetDestRect(host);
    viewer.CreateSdlView();
    viewer.SetSdlWindowSize(r);
    viewer.SetSdlWindowPos(r);
  }
  // A separate loop, so both viewers are complete before a channel is started and can deliver
  // frames.
  for (int v = 0; v < 2; ++v) {
    CPreviewChannel& ch = channels[v == 0 ? kPreviewChannel : kAuxPreviewChannel];
    ch.Start();
    ch.AddViewer(&m_viewer[v], VIEWER_STATIC);
  }
  m_viewerChannels = channels;
  EnableLivePreview(true);
  // Comes last, as it replaces the starting rectangles with the sizes the machine reports and
  // hides windows that are not shown.
  PlaceLiveViewers();
}

void ZEB_PresetDetailDlg::EnableLivePreview(bool on) {
  for (int slot = 0; slot < 2; ++slot) {
    if (!m_canvas[slot]) continue;
    // The canvases are switched before ReloadSlotPresets, so the redrawn cells are made under the
    // new setting.
    m_canvas[slot]->SetPreviewChannels(on ? m_channels : nullptr);
    m_canvas[slot]->EnableLivePreview(on);
  }
  ReloadSlotPresets();
  CPictureCtrl* live = m_canvas[kLiveCanvas];
  if (!live) return;
  // The live canvas and the live viewers share the same area, so the canvas is visible only while
  // live preview is off.
  live->setVisible(!on);
  if (!on) {
    live->SetPreviewChannels(nullptr);
    live->EnableLivePreview(false);
    // With no current state this draws nothing, and for this canvas no busy message is posted
    // either.
    LoadPresetIntoCanvases(GetSystemContext().GetCurrentState(), kLiveCanvas);
  }
}

// Live video only with channels to feed it: without them the canvases stay as drawn.
void ZEB_PresetDetailDlg::RefreshLivePreview() { EnableLivePreview(m_channels != nullptr); }

// ---- drawing a state ----------------------------------------------------------------

int ZEB_PresetDetailDlg::StripWidthOf(int canvas) const {
  // ShiftAuxX needs the width the AUX half is measured against: the live area for the live canvas,
  // the slot's strip for the others.
  return canvas == kLiveCanvas ? m_liveArea.Width() : m_strip[canvas == 1 ? 1 : 0].Width();
}

void ZEB_PresetDetailDlg::ClearCanvas(int canvas) {
  CPictureCtrl* ctrl = Canvas(canvas);
  if (!ctrl) return;
  // Output cells are removed, while layer cells are only hidden. DrawPresetLayers makes the ones
  // it uses visible again.
  ctrl->RemovePlainCells();
  ctrl->SetLayerCellsHidden(true);
}

void ZEB_PresetDetailDlg::LoadPresetIntoCanvases(const MachineState* state, int canvas) {
  if (canvas < 0 || canvas > 2) return;
  if (state && m_canvas[canvas]) {
    if (canvas != kLiveCanvas) {
      const QString mac = GetSystemContext().GetCurrentMacText();
      // A stored preset says which banks it covers. The live canvas skips this because it always
      // draws both.
      m_presetMain = ReadPresetMainFlag(m_slotPreset[canvas], mac);
      m_presetAux = ReadPresetAuxFlag(m_slotPreset[canvas], mac);
    }
    // The order is needed: extents set m_scale, which the layers use for their AUX offset, and
    // unlocking needs the cells to exist.
    ClearCanvas(canvas);
    CalcPresetExtents(*state, canvas);
    DrawPresetLayers(*state, canvas);
    FinishPresetCanvas(canvas);
  }
  // Runs even without a state, so a slot load cannot leave the busy notice standing.
  if (canvas != kLiveCanvas) PostToMain(UM_BUSY, 0, 0);
}

void ZEB_PresetDetailDlg::CalcPresetExtents(const MachineState& state, int canvas) {
  CPictureCtrl* ctrl = Canvas(canvas);
  if (!ctrl) return;
  const bool live = canvas == kLiveCanvas;
  const bool drawMain = live || m_presetMain == 1, drawAux = live || m_presetAux == 2;
  m_extents = pz::CalcExtents(state, drawMain, drawAux);
  // If nothing can be fitted, m_scale and the canvas keep their former values.
  if (pz::FitScale(m_extents.MaxX(), m_extents.MaxY(), ctrl->width(), ctrl->height(), m_scale)) {
    ctrl->SetPlainCellScale(m_scale, m_scale);
    ctrl->SetLayerCellScale(m_scale, m_scale);
  }
  const int stripWidth = StripWidthOf(canvas);
  auto addOutputs = [&](const DisplayBlock* b, bool aux) {
    if (!b) return;
    for (const OutputRecord& o : b->outputs) {
      if (!o.OUTPUTONOFF) continue;
      // Only the x position is shifted. Sizes and y are the same for both banks, as they share one
      // scale.
      const int x = aux ? pz::ShiftAuxX(o.OUTPUTHS, stripWidth, m_scale) : o.OUTPUTHS;
      ctrl->AddCell(o.OUTPUTHACT, o.OUTPUTVACT, QString(), x, o.OUTPUTVS, o.OutputId());
    }
  };
  if (drawMain) addOutputs(pz::PreviewBlockOf(state.mainProgramBlock, state.mainBlocks), false);
  if (drawAux) addOutputs(pz::PreviewBlockOf(state.auxProgramBlock, state.auxBlocks), true);
}

void ZEB_PresetDetailDlg::DrawPresetLayers(const MachineState& state, int canvas) {
  CPictureCtrl* ctrl = Canvas(canvas);
  if (!ctrl) return;
  CSystemContext& c = GetSystemContext();
  const bool live = canvas == kLiveCanvas;
  const bool drawMain = live || m_presetMain == 1, drawAux = live || m_presetAux == 2;
  // Two states are in play: `state` supplies the layers being drawn, while `current` supplies the
  // input records for cropping.
  const MachineState* current = c.GetCurrentState();
  const QString mac = c.GetCurrentMacText();
  const int stripWidth = StripWidthOf(canvas);
  auto drawBank = [&](const DisplayBlock* b, bool aux) {
    if (!b) return;
    const int count = aux ? pz::kAuxLayers : DisplayBlock::kLayers;
    for (int i = 0; i < count; ++i) {
      const LayerRecord& l = b->layers[i];
      if (!l.VSONOFF) continue;
      const std::uint8_t slot = l.VSBOARDSLOT, port = l.VSBOARDINDEX;
      // The longer label, with the area, is used when channels exist and also for AUX layers in a
      // slot.
      const QString label = (m_channels || (aux && !live)) ? FormatLayerLabel(l.VSKEY + 1, slot, port, l.VSAREA)
                                                            : FormatInputTag(l.VSKEY + 1, slot, port);
      // Slot in the low byte, port in the high byte: slot 2, port 1 gives 258.
      const int itemId = std::uint16_t(slot | port << 8);
      const int x = aux ? pz::ShiftAuxX(l.VSHS, stripWidth, m_scale) : l.VSHS;
      // AUX layers are numbered from 16, so AUX layer 3 is cell 19 and does not take over main
      // layer 3.
      CCell* cell = ctrl->SetLayerCell(l.VSHACT, l.VSVACT, x, l.VSVS, label, (aux ? 16 : 0) + i, itemId, 0);
      if (!cell) continue;
      ctrl->SetCellPreviewChannel(itemId, c.FindPreviewChannel(slot, port, 0), cell);
      int position = 0;
      if (c.FindInputIndex(slot, port, position)) cell->LoadBackgroundBmp(GetInputImagePath(unsigned(position), mac));
      cell->SetName(label);
      const Rect device{x, l.VSVS, x + l.VSHACT, l.VSVS + l.VSVACT};
      if (aux) ctrl->PlaceCellAtDeviceRect(device, cell);
      else ctrl->SetCellDeviceRect(device, cell);
      // A slot cell starts with the whole preview picture, which remains if no crop is found
      // below.
      if (!live) cell->CanvasToSourceRect({0, 0, pz::kPreviewWidth, pz::kPreviewHeight}, {0, 0, pz::kPreviewWidth, pz::kPreviewHeight});
      cell->SetVisible(l.VSONOFF);
      // The part of the input's preview picture the cell shows, from the current machine's input record.
      if (!current) continue;
      const InputRecord* in = nullptr;
      // A zoomed layer's input is looked up in the state being drawn, though its record is read
      // from the current machine. In a slot both states must report a signal at that position,
      // otherwise the cell keeps its source.
      if (l.VSZOOMONOFF) {
        if (c.FindInputIndexIn(slot, port, position, &state) &&
            (live || (state.inputs[position].HasSignal() && current->inputs[position].HasSignal())))
          in = &current->inputs[position];
      } else if (c.FindInputIndex(slot, port, position)) {
        in = &current->inputs[position];
      }
      if (!in) continue;
      const pz::LayerCrop crop = pz::LayerSourceCrop(l, *in, live);
      // An unset crop means that no part could be worked out, so the source set earlier stays.
      if (crop.set) cell->CanvasToSourceRect(crop.reference, crop.crop);
    }
  };
  if (drawMain) drawBank(pz::PreviewBlockOf(state.mainProgramBlock, state.mainBlocks), false);
  if (drawAux) drawBank(pz::PreviewBlockOf(state.auxProgramBlock, state.auxBlocks), true);
}

void ZEB_PresetDetailDlg::FinishPresetCanvas(int canvas) {
  CPictureCtrl* ctrl = Canvas(canvas);
  if (!ctrl) return;
  // Outputs are made passive and layer cells unlocked. This applies to cells already on the
  // canvas, which is why it follows the drawing.
  ctrl->SetPlainCellsPassive(true);
  ctrl->LockLayerCells(false);
}
