#include "core/main_window_services.h"

#include "link/link.h"

CMainWindowServices* g_pMainDlg = nullptr;

namespace zeb {
unsigned g_watchdogPeriodMs = 8000;
}

void PostPreviewStateEvent(bool on) {
  if (g_pMainDlg) g_pMainDlg->PostDeviceEvent(EVT_PREVIEW_STATE, on ? 1 : 0);
}

void PostFullRefreshMessage() {
  if (g_pMainDlg) g_pMainDlg->PostFullRefresh();
}

int NotifyInputChanged(int input, int part, const zeb::Rect& crop, const zeb::Rect& source) {
  return g_pMainDlg ? g_pMainDlg->UpdateInputCropOnCanvases(input, part, crop, source) : 0;
}

int RefreshLayerCell(int layer, int route) { return g_pMainDlg ? g_pMainDlg->UpdateLayerCropOnCanvas(layer, route) : 0; }

bool IsSameIpText(const char* text, const QString& ip) { return text && QString::fromUtf8(text) == ip; }
