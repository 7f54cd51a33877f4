#pragma once
// The device side of the main window: the services the core calls (device
// events, keyboard keys, panel functions, key lamps and the event timers).
// CZEB_T1Dlg derives from it and overrides the hooks where its pages take
// part. Everything runs on the UI thread.
#include <QObject>
#include <QString>
#include <functional>

#include "core/main_window_services.h"
#include "platform/messages.h"

// The main window's own timers of the device side.
constexpr unsigned IDT_DEFERRED_TAKE = 44243;  // 100 ms one-shot
constexpr unsigned IDT_DEFERRED_CUT = 44244;   // 100 ms one-shot

// The narrow IP text, read in the program's narrow code page, equals the wide
// one exactly (the whole address, case-sensitive).
bool IsSameIpText(const char* narrow, const QString& wide);

class CMainDeviceServices : public CMainWindowServices {
 public:
  // host: the main window object that receives the posted messages and owns the timers.
  explicit CMainDeviceServices(QObject* host);
  ~CMainDeviceServices() override;

  void PostDeviceEvent(int id, int value) override;
  // Posts UM_FULL_REFRESH.
  void PostFullRefresh() override;
  void PostKeyboardRefresh(int lParam) override;
  void PostScreenChoiceChanged() override;

  void OnPanelKey(int key) override;
  void OnPanelKeyUp(int key) override;
  void OnPresetBankKey(int key) override;
  void RunPanelFunction(int function, int key) override;

  void SendKeyLamps() override;
  void OnMachineStatus(const char* ip) override;

  // The host's own enabled state when the host is a widget (the main window).
  bool IsWindowEnabled() const override;
  void EnableWindow(bool enable) override;

  // Arming an id again restarts it, except the input re-query, which keeps
  // running once armed and is ended only by its own expiry.
  void SetTimer(unsigned id, unsigned milliseconds) override;
  void KillTimer(unsigned id) override;
  bool IsTimerSet(unsigned id) const { return timers_.IsSet(id); }

  void ShowMessageBox(const QString& text) override { lastMessage_ = text; }

  // Data from an external device (id 67): handed unchanged to the receiver the
  // page that serves external devices installs; without one it is dropped
  // with a log line. Other ids do nothing.
  void OnExternalDeviceData(int id, const std::uint8_t* data, std::int32_t* length, const char* sender) override;
  using ExternalDataReceiver = std::function<void(const std::uint8_t* data, std::int32_t* length, const char* sender)>;
  void SetExternalDeviceDataReceiver(ExternalDataReceiver receiver) { externalData_ = std::move(receiver); }

  // The timers of the device side; then the watchdog walk (for every id).
  virtual void OnDeviceTimer(unsigned id);

  // Reports a machine's online flag when it changed (always the first time).
  void SetMachineOnline(int position);
  // The current machine's online state: connected flag, status lamp, panel lock.
  void SetCurrentMachineOnline(bool online);

  // TAKE and CUT of the panel (keys 144 and 143, USB key 76, panel function 5).
  void Take();
  void Cut();

  int LastEventId() const { return lastEventId_; }
  int LastEventValue() const { return lastEventValue_; }
  const QString& LastMessage() const { return lastMessage_; }

 protected:
  // Hooks for the main window's pages.
  virtual void OnPageKey(int /*key*/) {}            // control keys other than TAKE and CUT
  virtual void OnPresetPageKey(int /*key*/) {}      // USB keys other than CUT (after 0..9 set the bank)
  virtual void OnMachineOnlineChanged(int /*number*/) {}
  virtual void OnCurrentMachineLamp(bool /*online*/) {}

  QObject* host_;

 private:
  zeb::IdTimers timers_;
  bool windowEnabled_ = true;
  bool firstReport_ = true;
  int lastEventId_ = 0;
  int lastEventValue_ = 0;
  QString lastMessage_;
  ExternalDataReceiver externalData_;
};
