#include "core/main_window_services.h"

CMainWindowServices* g_pMainDlg = nullptr;
