// The main window pointer and the core's forwarders to it.
#include "core/main_window_services.h"

#include "link/link.h"

CMainWindowServices* g_pMainDlg = nullptr;

void PostPreviewStateEvent(bool on) {
  if (g_pMainDlg) g_pMainDlg->PostDeviceEvent(EVT_PREVIEW_STATE, on ? 1 : 0);
}

void PostFullRefreshMessage() {
  if (g_pMainDlg) g_pMainDlg->PostFullRefresh();
}
