// Main window: the device-event hub, the inquiry of the current machine, the
// keyboard and OLED port steps, and the services the core calls upward.
#include <QTimer>

#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/log.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "machines/machine_ids.h"
#include "mainwindow/zeb_t1dlg.h"
#include "ui/message_dlg.h"

namespace {
// Pauses of the port steps, as the keyboard needs them.
constexpr int kKeyboardLampPauseMs = 100;
constexpr int kKeyboardReinquiryPauseMs = 2000;
}  // namespace

void CZEB_T1Dlg::ShowMessageBox(const QString& text) { ShowMessage(text, nullptr, 0); }

void CZEB_T1Dlg::SendKeyLamps() {
  m_keyboardDlg->PushPanelLamps();
  m_keyboardDlg->PushUsbKeyboardLamps();
}

unsigned CZEB_T1Dlg::InquiryTimeoutMs() { return zeb::CurrentSeams().inquiryTimeoutMs; }

void CZEB_T1Dlg::StartInquiry() {
  // A second answer of the current machine can arrive before the panel locks:
  // a restart would reset the machine's state, and the first inquiry's last
  // answer would then end the new one before its own answers came in.
  if (GetSystemContext().inquiryRunning) {
    qCInfo(lcDevice) << "machine answered while its inquiry runs; the inquiry goes on";
    return;
  }
  m_search.OnMachineAnswered();
  zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
  SetTimer(IDT_INQUIRY_TIMEOUT, InquiryTimeoutMs());
  GetSystemContext().ConnectCurrentMachine();
  SendKeyLamps();
}

void CZEB_T1Dlg::EndInquiry() {
  CSystemContext& c = GetSystemContext();
  if (!c.panelReady && (c.tbarPosition == 0 || c.tbarPosition == 100)) c.SetPanelReady(true);
  if (c.panelLocked) c.SetPanelLocked(false);
  if (c.groupMode == 1) c.SetGroupKeyLeds(true);
  else if (c.groupMode == 0) c.SetGroupKeyLeds(false);
  c.selectionChanged = 0;
  // The Destination page's rear view takes the board versions with the event itself.
  if (c.ethBoardSeen) {
    // The busy window and the time-out stay until the preview streams.
    zeb::PostMessage(m_destinationDlg.get(), zeb::machines::UM_LINK_ADAPTER, 0, 1);
    // A re-inquiry of a machine whose preview already streams: the board's
    // report of it changes nothing and is not passed on, so the wait ends here,
    // and the pages take the state just inquired as that report gives it them.
    if (c.previewOn) OnDeviceEvent(EVT_PREVIEW_STATE, 1);
  } else {
    KillTimer(IDT_INQUIRY_TIMEOUT);
    // A preview that streams stays with the pages that show it.
    if (!c.previewOn) PostPreviewStateEvent(false);
    else qCInfo(lcDevice) << "inquiry ended without a video board while the preview streams; previews kept";
    zeb::SendMessage(this, UM_BUSY, 0, 0);
  }
  m_presetsDlg->RequestReload();
  SetTimer(IDT_QUERY_OTHERS, kQueryOthersDelayMs);
  c.inquiryRunning = 0;
}

void CZEB_T1Dlg::OnPreviewStreaming() {
  KillTimer(IDT_INQUIRY_TIMEOUT);
  zeb::SendMessage(this, UM_BUSY, 0, 0);
  GetSystemContext().SendCommand(CMD_ETH_MAP, nullptr);
}

void CZEB_T1Dlg::FollowPanelLock() {
  if (!GetSystemContext().panelLocked && m_lockDlg->isVisible()) zeb::SendMessage(this, UM_SHOW_LOCK_SCREEN, 0, 0);
}

// While a port step waits, no user action may slip in between its sends.
void CZEB_T1Dlg::AfterPause(int milliseconds, std::function<void()> next) {
  if (m_pausesRunning++ == 0) SetInputBlocked(true);
  QTimer::singleShot(milliseconds, this, [this, next = std::move(next)] {
    next();
    if (--m_pausesRunning == 0 && !m_progressDlg->isVisible() && !m_lockDlg->isVisible()) SetInputBlocked(false);
  });
}

void CZEB_T1Dlg::OnPanelPort(int value) {
  CSystemContext& c = GetSystemContext();
  const int port = (value & 0xFF) >> 1;
  const bool connected = (value & 1) != 0;
  m_stateDlg->SetPanelLinkState(value & 0xFF);
  if (!connected) return;
  if (!c.updateMode) {
    std::uint8_t run[32] = {1};
    if (port == 0) c.SendCommand(CMD_OLED1_MODE, run);
    else if (port == 1) c.SendCommand(CMD_OLED2_MODE, run);
  }
  if (port != 2) return;
  auto reinquire = [this] {
    AfterPause(kKeyboardReinquiryPauseMs, [this] {
      CSystemContext& ctx = GetSystemContext();
      if (ctx.updateMode || !ctx.connected) return;
      zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
      zeb::SendMessage(this, UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(-1), 0);
    });
  };
  if (c.updateMode) {
    reinquire();
    return;
  }
  std::uint8_t run[32] = {1};
  c.SendCommand(CMD_KEYBOARD_MODE, run);
  AfterPause(kKeyboardLampPauseMs, [reinquire] {
    GetSystemContext().SendPanelLedMasks();
    reinquire();
  });
}

void CZEB_T1Dlg::OnDeviceEvent(int id, int value) {
  if (id < 0 || id > EVT_DEVICE_LINK_STATE) return;
  CSystemContext& c = GetSystemContext();
  switch (id) {
    case EVT_SEARCH_ANSWER: StartInquiry(); break;
    case EVT_QUERY_ANSWER:
      // The search of the Destination page's "Search Machines" button.
      m_search.Start();
      break;
    case EVT_STATUS:
      if (!c.panelReady && (c.tbarPosition == 0 || c.tbarPosition == 100)) c.SetPanelReady(true);
      // The pages that show the program banks follow the report themselves.
      ShowPageForScreenChoice();
      break;
    case EVT_MV_BUS_WINDOW: PostToPresetSlots(&zeb::PresetSlots::PlaceLiveViewers); break;
    case EVT_HEARTBEAT:
      if (value > 60 && c.ethBoardSeen && !c.videoLinkRequested && !c.previewOn)
        zeb::PostMessage(m_destinationDlg.get(), zeb::machines::UM_LINK_ADAPTER, 0, 0);
      break;
    case EVT_PANEL_PORT: OnPanelPort(value); break;
    case EVT_LOCK_STATE: zeb::SendMessage(this, UM_SHOW_LOCK_SCREEN, value != 0 ? 1 : 0, 0); break;
    case EVT_BOARD_VERSIONS:
      if (c.inquiryRunning) EndInquiry();
      break;
    default: break;
  }
  // The effect keys' lamps follow the machine's effects whether the effects page is made or not.
  if (id == EVT_OUTPUT_EFFECT && !m_effectDlg.Built()) ZEB_EffectDlg::LightKeysOfMachine(this, m_effectShown);
  // The pages follow the event themselves, in their registered order
  // (keyboard, inputs panel, Main page, input settings, effects, Destination,
  // layer panel, background, outputs, AUX, MISC, status strip, presets).
  m_host.DeliverDeviceEvent(id, value);
  if (id == EVT_STATUS || id == EVT_PREVIEW_STATE) RaiseFloatingWindows();
  // The pages took the preview's state and started their channels: the
  // inquiry's wait ends and the machine is told the map of what they show.
  if (id == EVT_PREVIEW_STATE && value != 0) OnPreviewStreaming();
  if (id == EVT_MAIN_PAGE_BYTES) update();
  // The inquiry's end, the preview's start and a search unlock the panel.
  FollowPanelLock();
}

void CZEB_T1Dlg::OnMachineOnlineChanged(int) { m_destinationDlg->RefreshMachines(); }

void CZEB_T1Dlg::OnCurrentMachineLamp(bool online) { m_stateDlg->SetMachineLamp(online); }
