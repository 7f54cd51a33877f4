// Main window: the messages that are the shell's own — the busy window,
// machine selection, the lock screen, the screens and page bars, project
// operations and the inquiry. No page-to-page relay goes here: a page reaches
// another page through the role that page plays with the page host
// (ui/page_host.h, ui/role_*.h), never through this table.
#include <cstring>

#include "core/device/device_events.h"
#include "core/log.h"
#include "core/monitor_utils.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "machines/machine_ids.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/window_registry.h"
#include "ui/input_block.h"
#include "ui/message_dlg.h"
#include "ui/role_layer.h"

namespace {

QString TextAt(zeb::LPARAM from) {
  const auto* text = reinterpret_cast<const QString*>(from);
  return text ? *text : QString();
}

}  // namespace

// The window is disabled the Windows way: no user input reaches it or its
// children, which keep their look and focus; the popups it owns are windows
// of their own and stay usable.
void CZEB_T1Dlg::SetInputBlocked(bool block) {
  m_inputBlocked = block;
  zeb::BlockWindowInput(this, block);
}

void CZEB_T1Dlg::ShowBusy(bool on, const QString& text) {
  if (on) {
    m_progressDlg->SetMessageText(text);
    if (!m_progressDlg->isVisible()) {
      // Centred over monitor 1, on top of the window order; the main window takes no input meanwhile.
      const QRect g = MonitorRects[0].IsEmpty() ? geometry() : MonitorRects[0].ToQRect();
      m_progressDlg->move(g.left() + (g.width() - m_progressDlg->width()) / 2,
                         g.top() + (g.height() - m_progressDlg->height()) / 2);
      // The animation plays only while the window shows.
      if (!m_progressDlg->Animation().IsPlaying()) m_progressDlg->Animation().Draw();
      m_progressDlg->show();
      m_progressDlg->raise();
      SetInputBlocked(true);
    }
    return;
  }
  if (m_progressDlg->isVisible()) {
    m_progressDlg->hide();
    m_progressDlg->Animation().Stop();
    SetInputBlocked(false);
    BringToTop();
  }
}

void CZEB_T1Dlg::SetOutputPanelBank(int mainAux) {
  m_outputPanelBank = mainAux;
  if (ZEB_OutputInfoDlg* panel = m_outputInfoDlg.IfBuilt()) panel->SetMainAux(mainAux);
}

void CZEB_T1Dlg::ClearMachinePages() {
  m_presetsDlg->ClearLiveSlots();
  m_backgroundDlg->ResetPage();
  m_miscDlg->ClearBoardList();
}

void CZEB_T1Dlg::ResetPagesForNewProject() { m_host.ResetForNewProject(); }

std::vector<QWidget*> CZEB_T1Dlg::FloatingWindowsToRaise() {
  // While the console is locked nothing is lifted above the lock screen.
  if (GetSystemContext().panelLocked) return {};
  std::vector<QWidget*> out;
  if (ZEB_MiscDlg* misc = m_miscDlg.IfBuilt())
    if (QWidget* media = misc->GetMediaServerPage(); media && media->isVisible()) out.push_back(media);
  if (ZEB_KeyBoardDlg* keyboard = m_keyboardDlg.IfBuilt(); keyboard && keyboard->isVisible()) out.push_back(keyboard);
  return out;
}

void CZEB_T1Dlg::RaiseFloatingWindows() {
  for (QWidget* w : FloatingWindowsToRaise()) ActivateWindow(w);
}

void CZEB_T1Dlg::OnSelectMachine(int machine) {
  CSystemContext& c = GetSystemContext();
  SetTimer(IDT_INQUIRY_TIMEOUT, InquiryTimeoutMs());
  c.StopAllPreviews();
  ClearMachinePages();
  if (machine != -1) {
    for (MachineRecord& m : c.machines) m.current = 0;
    for (MachineRecord& m : c.machines) {
      if (static_cast<int>(m.number) != machine) continue;
      m.current = 1;
      m.state = c.defaultState;
      c.videoBoardIp = QString::fromUtf8(m.videoBoardIpText, static_cast<int>(strnlen(m.videoBoardIpText, sizeof m.videoBoardIpText)));
      break;
    }
  }
  c.SendPanelLedMasks();
  c.SendUsbKeyboardLedMasks();
  c.ConnectCurrentMachine();
  m_destinationDlg->RefreshMachines();
}

void CZEB_T1Dlg::OnShowLockScreen(bool show) {
  if (show) {
    m_lockDlg->raise();
    SetInputBlocked(true);
    if (!m_lockDlg->isVisible()) m_lockDlg->show();
    m_lockDlg->raise();
    return;
  }
  // A busy window that still shows keeps the window's input blocked.
  if (!m_progressDlg->isVisible()) SetInputBlocked(false);
  if (m_lockDlg->isVisible()) m_lockDlg->hide();
  BringToTop();
}

void CZEB_T1Dlg::OnToggleDualScreen() {
  m_dualScreen = !m_dualScreen;
  m_lockDlg->SetDualScreen(m_dualScreen);
  MBaseDialog* second = m_host.PageWindow(m_currentPage2);
  if (m_dualScreen) {
    if (m_currentPage2 == PAGE_NONE)
      zeb::PostMessage(this, WM_COMMAND, IDC_PAGE2_FIRST + PAGE_DESTINATION);
    else
      RecalcLayout(2, false);
    CreatePageButtons();
    if (second) second->ShowPanel(true);
  } else {
    CreatePageButtons();
    if (second) second->ShowPanel(false);
    RecalcLayout(2, false);
  }
}

void CZEB_T1Dlg::OnFullRefresh() {
  CSystemContext& c = GetSystemContext();
  m_mainDlg->ReloadLayerCells();
  m_inputSrcDlg->AttachPreviews(c.GetPreviewChannels());
  m_presetsDlg->SetLivePreviewChannels(c.GetPreviewChannels());
  m_auxSetDlg->ReloadLayerCells();
  // The next render reset may ask for a refresh again.
  c.ArmSdlRefresh();
  RaiseFloatingWindows();
}

void CZEB_T1Dlg::ShowPageForScreenChoice() {
  if (GetSystemContext().inquiryRunning) return;
  const ZEB_EffectDlg* effects = m_effectDlg.IfBuilt();
  if (!m_presetsDlg->isVisible() && !(effects && effects->isVisible()) && !m_auxSetDlg->isVisible())
    zeb::SendMessage(this, WM_COMMAND, IDC_PAGE_FIRST + PAGE_LAYER);
}

void CZEB_T1Dlg::OnScreenChoiceChanged() {
  ShowPageForScreenChoice();
  if (!GetSystemContext().inquiryRunning)
    m_host.ForEach<zeb::ScreenChoiceFollower>([](zeb::ScreenChoiceFollower& page) { page.FollowScreenChoice(); });
  RaiseFloatingWindows();
}

void CZEB_T1Dlg::OnKeyboardMessage(zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (wParam == KBN_REFRESH_LAMPS) {
    if (lParam == 0) m_keyboardDlg->PushPanelLamps();
    else m_keyboardDlg->PushUsbKeyboardLamps();
  } else if (wParam == KBN_KEY_PRESSED) {
    const int key = static_cast<int>(lParam);
    if (key >= zeb::kKeyDigitOne && key <= zeb::kKeyDigitZero) ForwardNumberKey(key);
    else Keys().OnPanelKey(key);
    if (key == zeb::kKeyHoldA || key == zeb::kKeyHoldB) Keys().OnPanelKeyUp(key);
  }
}

// Messages of the shell's own: pages, panels, the busy window, the lock, machines, keys, language.
zeb::LRESULT CZEB_T1Dlg::OnShellMessage(unsigned msg, zeb::WPARAM wP, zeb::LPARAM lP) {
  [[maybe_unused]] CSystemContext& c = GetSystemContext();
  [[maybe_unused]] const int w = static_cast<int>(wP);
  [[maybe_unused]] const int l = static_cast<int>(lP);
  switch (msg) {
    case WM_COMMAND:
      if (w >= IDC_PAGE_FIRST && w < IDC_PAGE_FIRST + PAGE_COUNT) OnPageButton(w);
      else if (w >= IDC_PAGE2_FIRST && w < IDC_PAGE2_FIRST + PAGE_COUNT) OnSecondPageButton(w);
      else if (w == IDC_COLLAPSE_BAR) OnCollapseBar();
      return 0;
    case WM_CLOSE: OnClose(); return 0;  // the MISC page's "Shut Down": close and save first
    case UM_DEVICE_EVENT: OnDeviceEvent(w, l); return 0;
    case UM_FULL_REFRESH: OnFullRefresh(); return 0;
    case UM_KEYBOARD: OnKeyboardMessage(wP, lP); return 0;
    case UM_SHOW_INPUT_PANEL:
      if (w != 0) {
        if (!m_inputSrcDlg->isVisible() && (m_layerDlg->isVisible() || m_auxSetDlg->isVisible() || l != 0))
          m_inputSrcDlg->ShowPanel(true);
      } else if (m_inputSrcDlg->isVisible()) {
        m_inputSrcDlg->ShowPanel(false);
      }
      return 0;
    case UM_SHOW_OUTPUT_PANEL:
      if (ZEB_OutputInfoDlg* panel = w ? m_outputInfoDlg.get() : m_outputInfoDlg.IfBuilt();
          panel && (w != 0) != panel->isVisible())
        panel->ShowPanel(w != 0);
      return 0;
    case UM_SHOW_LAYER_PANEL:
      if ((w != 0) != m_layerInfoDlg->isVisible()) m_layerInfoDlg->ShowPanel(w != 0);
      return 0;
    case UM_SHOW_KEYBOARD:
      m_keyboardDlg->ShowPanel(w != 0);
      if (m_lockDlg->isVisible()) m_lockDlg->raise();  // nothing opens above the lock screen
      return 0;
    case UM_BUSY: ShowBusy(wP != 0, TextAt(lP)); return 0;
    case UM_MESSAGE_BOX: {
      m_messageText = TextAt(static_cast<zeb::LPARAM>(wP));
      const QString copy = m_messageText;
      ShowMessage(copy, nullptr, l);
      return 0;
    }
    case UM_UPDATE_PAGE_LEDS: UpdatePageLeds(PAGE_MISC); return 0;
    case UM_TOGGLE_DUAL_SCREEN: OnToggleDualScreen(); return 0;
    case UM_SELECT_MACHINE: OnSelectMachine(w); return 0;
    case UM_SHOW_LOCK_SCREEN: OnShowLockScreen(w != 0); return 0;
    case UM_CLEAR_MACHINE_PAGES: ClearMachinePages(); return 0;
    case UM_STOP_INQUIRY_TIMEOUT: KillTimer(IDT_INQUIRY_TIMEOUT); return 0;
    case UM_SHOW_PRESET_BANK: m_keyboardDlg->ShowPresetPage(w); return 0;
    case UM_PANEL_FUNCTION: Keys().RunPanelFunction(w, l); return 0;
    case UM_SET_LANGUAGE:
      if (w == 1 || w == 2) {
        SelectLanguage(w == 1 ? QStringLiteral("English") : QStringLiteral("Chinese"));
        ApplyLanguage();
      }
      return 0;
    case UM_MACHINE_OFFLINE:
      SetCurrentMachineOnline(false);
      FollowPanelLock();
      return 0;
    case UM_PANEL_CLOSED:
      if (wP == kMultiviewerInputPageId) zeb::PostMessage(this, UM_SHOW_INPUT_PANEL, 0, 0);
      return 0;
    case UM_SCREEN_CHOICE_CHANGED: OnScreenChoiceChanged(); return 0;
    default: return 0;
  }
}

// Messages of project operations.
zeb::LRESULT CZEB_T1Dlg::OnProjectMessage(unsigned msg, zeb::WPARAM wP, zeb::LPARAM lP) {
  [[maybe_unused]] CSystemContext& c = GetSystemContext();
  [[maybe_unused]] const int w = static_cast<int>(wP);
  [[maybe_unused]] const int l = static_cast<int>(lP);
  switch (msg) {
    case UM_PROJECT_OP: return OnProjectCommand(wP, lP);
    default: return 0;
  }
}

void CZEB_T1Dlg::PostToPresetSlots(void (zeb::PresetSlots::*call)()) {
  // The page is made when first called, as for every other use of it here.
  QMetaObject::invokeMethod(
      this, [this, call] { (static_cast<zeb::PresetSlots&>(*m_presetsDlg).*call)(); }, Qt::QueuedConnection);
}

// Messages of the layer pages and the output and layer panels: the number-entry
// window's value for the panel whose field it edits, and a layer page that
// rebuilt its canvas (the floating windows are lifted above it again).
zeb::LRESULT CZEB_T1Dlg::OnLayerMessage(unsigned msg, zeb::WPARAM wP, zeb::LPARAM lP) {
  [[maybe_unused]] CSystemContext& c = GetSystemContext();
  [[maybe_unused]] const int w = static_cast<int>(wP);
  [[maybe_unused]] const int l = static_cast<int>(lP);
  switch (msg) {
    case UM_NUMBER_ENTERED:
      if (c.keyGroup == zeb::KeyTarget::Output) m_outputInfoDlg->SetGeometryValue(w, l);
      else if (c.keyGroup == zeb::KeyTarget::Layer || c.keyGroup == zeb::KeyTarget::Zoom)
        m_layerInfoDlg->ApplyEnteredNumber(w, l);
      return 0;
    case UM_REFRESH_WINDOWS: RaiseFloatingWindows(); return 0;
    default: return 0;
  }
}

namespace {
// Which handler takes each message the main window handles (a message
// without a row is ignored).
const CZEB_T1Dlg::MessageRoute kMessageRoutes[] = {
    {WM_COMMAND, &CZEB_T1Dlg::OnShellMessage},
    {WM_CLOSE, &CZEB_T1Dlg::OnShellMessage},
    {UM_DEVICE_EVENT, &CZEB_T1Dlg::OnShellMessage},
    {UM_FULL_REFRESH, &CZEB_T1Dlg::OnShellMessage},
    {UM_KEYBOARD, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_INPUT_PANEL, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_OUTPUT_PANEL, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_LAYER_PANEL, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_KEYBOARD, &CZEB_T1Dlg::OnShellMessage},
    {UM_BUSY, &CZEB_T1Dlg::OnShellMessage},
    {UM_MESSAGE_BOX, &CZEB_T1Dlg::OnShellMessage},
    {UM_UPDATE_PAGE_LEDS, &CZEB_T1Dlg::OnShellMessage},
    {UM_TOGGLE_DUAL_SCREEN, &CZEB_T1Dlg::OnShellMessage},
    {UM_SELECT_MACHINE, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_LOCK_SCREEN, &CZEB_T1Dlg::OnShellMessage},
    {UM_CLEAR_MACHINE_PAGES, &CZEB_T1Dlg::OnShellMessage},
    {UM_STOP_INQUIRY_TIMEOUT, &CZEB_T1Dlg::OnShellMessage},
    {UM_SHOW_PRESET_BANK, &CZEB_T1Dlg::OnShellMessage},
    {UM_PANEL_FUNCTION, &CZEB_T1Dlg::OnShellMessage},
    {UM_SET_LANGUAGE, &CZEB_T1Dlg::OnShellMessage},
    {UM_MACHINE_OFFLINE, &CZEB_T1Dlg::OnShellMessage},
    {UM_PANEL_CLOSED, &CZEB_T1Dlg::OnShellMessage},
    {UM_SCREEN_CHOICE_CHANGED, &CZEB_T1Dlg::OnShellMessage},
    {UM_PROJECT_OP, &CZEB_T1Dlg::OnProjectMessage},
    {UM_NUMBER_ENTERED, &CZEB_T1Dlg::OnLayerMessage},
    {UM_REFRESH_WINDOWS, &CZEB_T1Dlg::OnLayerMessage},
};
}  // namespace

std::span<const CZEB_T1Dlg::MessageRoute> CZEB_T1Dlg::MessageRoutes() { return kMessageRoutes; }

zeb::LRESULT CZEB_T1Dlg::HandleMessage(unsigned msg, zeb::WPARAM wP, zeb::LPARAM lP) {
  CompleteStartUp();
  for (const MessageRoute& r : kMessageRoutes)
    if (r.msg == msg) return (this->*r.handler)(msg, wP, lP);
  return 0;
}
