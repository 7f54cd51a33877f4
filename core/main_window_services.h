#pragma once
// What the core asks of the main window while it runs. The main window class
// (mainwindow/) implements it; the core reaches it through g_pMainDlg, which is
// null except during the main window's modal run.
class CMainWindowServices {
 public:
  virtual ~CMainWindowServices() = default;

  // Stores the last device event and posts UM_DEVICE_EVENT (wParam id, lParam value).
  virtual void PostDeviceEvent(int id, int value) = 0;
};

extern CMainWindowServices* g_pMainDlg;
