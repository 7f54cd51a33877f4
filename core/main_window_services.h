#pragma once
// What the core asks of the main window while it runs: posting messages,
// the keyboard interpreter, the key lamps, the online marking of a status
// report, the window's enabled state, its timers and its message box. The
// main window (mainwindow/) implements it; the core reaches it through
// g_pMainDlg, which is null except during the main window's modal run.
// Everything here is called on the UI thread.
#include <QString>
#include <cstdint>

namespace zeb {
class KeyInterpreter;
}

// Messages the core posts to the main window (wParam, lParam as noted).
constexpr unsigned UM_FULL_REFRESH = 0x46E;           // 0, 0
constexpr unsigned UM_KEYBOARD = 0x47C;               // KBN_REFRESH_LAMPS, 0 control keyboard / else USB
constexpr unsigned UM_DEVICE_EVENT = 0x498;           // event id, value
constexpr unsigned UM_SCREEN_CHOICE_CHANGED = 0x5B2;  // 0, 0
constexpr unsigned KBN_REFRESH_LAMPS = 1157;
constexpr int KBN_USB_LAMPS = 1202;  // lParam of UM_KEYBOARD that pushes the USB keyboard's lamps

// Timers of the main window that the device side sets.
constexpr unsigned IDT_INPUT_REQUERY = 44208;      // 1,000 ms one-shot
constexpr unsigned IDT_VERSION_QUERY = 44240;      // 5,000 ms one-shot
constexpr unsigned IDT_MACHINE_WATCHDOG = 3005;    // + machine number, periodic (CurrentSeams().watchdogPeriodMs)
constexpr unsigned IDT_TAKE_ANSWER = 44246;        // one-shot (zeb::TakeAnswerWaitMs): the panel's wait for a TAKE's status

class CMainWindowServices {
 public:
  virtual ~CMainWindowServices() = default;

  // Stores the last device event and posts UM_DEVICE_EVENT (wParam id, lParam value).
  virtual void PostDeviceEvent(int id, int value) = 0;
  // Posts UM_FULL_REFRESH (the preview's renderer was reset).
  virtual void PostFullRefresh() = 0;
  // Posts UM_KEYBOARD (KBN_REFRESH_LAMPS, lParam).
  virtual void PostKeyboardRefresh(int lParam) = 0;
  // Posts UM_SCREEN_CHOICE_CHANGED.
  virtual void PostScreenChoiceChanged() = 0;

  // The key interpreter the keyboard reports go to: keys 0..176 of the
  // control keyboard and their release, keys 0..78 of the USB preset-bank
  // keyboard and the two-key panel functions (zeb::PanelFunction, 0..5).
  virtual zeb::KeyInterpreter& Keys() = 0;

  // Sends the lamp masks of every changed key to both keyboards.
  virtual void SendKeyLamps() = 0;

  // A machine's own status report (heartbeat) came from ip: online marking
  // and the re-arm of that machine's watchdog.
  virtual void OnMachineStatus(const char* ip) = 0;

  // Enabled state of the main window (the keyboard callbacks disable it while they work).
  virtual bool IsWindowEnabled() const = 0;
  virtual void EnableWindow(bool enable) = 0;

  // Window timers by id.
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;

  // The program's own message box (OK only, default title).
  virtual void ShowMessageBox(const QString& text) = 0;

  // Bytes from an external device, passed on to the device pages.
  virtual void OnExternalDeviceData(int id, const std::uint8_t* data, std::int32_t* length, const char* sender) = 0;
};

extern CMainWindowServices* g_pMainDlg;

// Posts the preview on/off device event to the main window.
void PostPreviewStateEvent(bool on);
// Posts UM_FULL_REFRESH to the main window.
void PostFullRefreshMessage();
