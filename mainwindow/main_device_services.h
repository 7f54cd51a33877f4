#pragma once
// The device side of the main window: the services the core calls (device
// events, the key interpreter the keyboards report to, key lamps and the event
// timers). CZEB_T1Dlg derives from it and overrides the hooks where its pages
// take part. Everything runs on the UI thread.
#include <QObject>
#include <QString>
#include <functional>

#include "core/main_window_services.h"
#include "core/panel/key_interpreter.h"
#include "mainwindow/main_window_ids.h"
#include "platform/messages.h"

// The narrow IP text, read in the program's narrow code page, equals the wide
// one exactly (the whole address, case-sensitive).
bool IsSameIpText(const char* narrow, const QString& wide);

class CMainDeviceServices;

// The key interpreter's work that belongs to the device side: the second step
// of a group's TAKE or CUT and the lock state's event. The main window's
// actions derive from it and add the pages.
class CDeviceKeyActions : public zeb::KeyActions {
 public:
  explicit CDeviceKeyActions(CMainDeviceServices& services) : services_(services) {}
  void DeferTake(bool cut) override;      // IDT_DEFERRED_TAKE / _CUT, 100 ms
  void PostLockState(int locked) override;

 private:
  CMainDeviceServices& services_;
};

class CMainDeviceServices : public CMainWindowServices {
 public:
  // host: the main window object that receives the posted messages and owns the timers.
  // actions: the page work of the interpreter (only stored here); none: the device side's own.
  explicit CMainDeviceServices(QObject* host, zeb::KeyActions* actions = nullptr);
  ~CMainDeviceServices() override;

  zeb::KeyInterpreter& Keys() override { return keys_; }

  void PostDeviceEvent(int id, int value) override;
  // Posts UM_FULL_REFRESH.
  void PostFullRefresh() override;
  void PostKeyboardRefresh(int lParam) override;
  void PostScreenChoiceChanged() override;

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

  int LastEventId() const { return lastEventId_; }
  int LastEventValue() const { return lastEventValue_; }
  const QString& LastMessage() const { return lastMessage_; }

 protected:
  // Hooks for the main window's pages.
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
  CDeviceKeyActions deviceActions_{*this};
  zeb::KeyInterpreter keys_;
};
