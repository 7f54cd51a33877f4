// Main window: device events and timers, the inquiry of the current machine,
// and the services the core calls upward.
#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"
#include "ui/message_dlg.h"

void CZEB_T1Dlg::ShowMessageBox(const QString& text) { ShowMessage(text, nullptr, 0); }

void CZEB_T1Dlg::SendKeyLamps() {
  m_keyboardDlg.PushPanelLamps();
  m_keyboardDlg.PushUsbKeyboardLamps();
}

void CZEB_T1Dlg::StartInquiry() {
  m_search.OnMachineAnswered();
  zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
  SetTimer(IDT_INQUIRY_TIMEOUT, kInquiryTimeoutMs);
  GetSystemContext().ConnectCurrentMachine();
}

void CZEB_T1Dlg::EndInquiry() {
  CSystemContext& c = GetSystemContext();
  if (!c.panelReady && (c.tbarPosition == 0 || c.tbarPosition == 100)) c.SetPanelReady(true);
  if (c.panelLocked) c.SetPanelLocked(false);
  if (c.groupMode == 1) c.SetGroupKeyLeds(true);
  else if (c.groupMode == 0) c.SetGroupKeyLeds(false);
  c.selectionChanged = 0;
  // No preview link yet: the inquiry ends here.
  KillTimer(IDT_INQUIRY_TIMEOUT);
  PostPreviewStateEvent(false);
  zeb::SendMessage(this, UM_BUSY, 0, 0);
  SetTimer(IDT_QUERY_OTHERS, kQueryOthersDelayMs);
  c.inquiryRunning = 0;
}

void CZEB_T1Dlg::OnDeviceEvent(int id, int value) {
  switch (id) {
    case EVT_SEARCH_ANSWER: StartInquiry(); break;
    case EVT_QUERY_ANSWER: m_search.Start(); break;
    case EVT_BOARD_VERSIONS:
      if (GetSystemContext().inquiryRunning) EndInquiry(), m_videoWalk.Start();
      break;
    case EVT_VIDEO_LINK_RESULT: m_videoWalk.OnResult(value); break;
    case EVT_PREVIEW_STATE:  // the previews follow the video board's report
      zeb::SendMessage(this, UM_PREVIEW_CHANGED, ROUTE_SIDE, value);
      if (value) GetSystemContext().SendCommand(CMD_ETH_MAP, nullptr);
      break;
    default: break;
  }
  // The pages that show the changed data repaint; nothing else does.
  m_host.DeliverDeviceEvent(id, value);
}

void CZEB_T1Dlg::OnMachineOnlineChanged(int) { m_destinationDlg.RefreshMachines(); }

void CZEB_T1Dlg::OnCurrentMachineLamp(bool online) { m_stateDlg.SetMachineLamp(online); }

void CZEB_T1Dlg::OnDeviceTimer(unsigned id) {
  CSystemContext& c = GetSystemContext();
  switch (id) {
    case IDT_AUTO_SEARCH:
      KillTimer(id);
      PostDeviceEvent(EVT_QUERY_ANSWER, 0);
      break;
    case IDT_INQUIRY_TIMEOUT:
      KillTimer(id);
      if (c.panelLocked) c.SetPanelLocked(false);
      c.inquiryRunning = 0;
      zeb::SendMessage(this, UM_BUSY, 0, 0);
      {
        const QString title = g_uiTexts[234];
        ShowMessage(g_uiTexts[233], &title, 0);
      }
      break;
    case IDT_QUERY_OTHERS:
      KillTimer(id);
      c.QueryOtherMachines();
      break;
    case IDT_RELAYOUT:
      KillTimer(id);
      RecalcLayout(2, true);
      zeb::SendMessage(this, UM_BUSY, 0, 0);
      update();
      break;
    default: break;
  }
  CMainDeviceServices::OnDeviceTimer(id);
}
