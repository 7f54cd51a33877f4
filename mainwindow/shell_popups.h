#pragma once
// The main window's popups besides the busy window: the on-screen keyboard,
// the number-entry window, the status strip and the lock screen. For now each
// is its window with the operations the main window calls; their own issues
// fill them in here.
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/number_entry_dlg.h"
#include "ui/page_host.h"

class ZEB_MStateDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 287;
  explicit ZEB_MStateDlg(QWidget* parent = nullptr);
  void SetUsbKeyboardLamp(bool on);
  void SetMachineLamp(bool online);
  // The keyboard and OLED port report: 2 x port + connected.
  void SetPanelLinkState(int state) { panelLinkState_ = state; }
  int PanelLinkState() const { return panelLinkState_; }
  bool UsbKeyboardLamp() const { return usbLamp_; }
  bool MachineLamp() const { return machineLamp_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool usbLamp_ = false;
  bool machineLamp_ = false;
  int panelLinkState_ = 0;
};

class ZEB_LockMachineDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 309;
  explicit ZEB_LockMachineDlg(QWidget* parent = nullptr);
  void SetDualScreen(bool dual) { dual_ = dual; }
  bool DualScreen() const { return dual_; }
  void ApplyLanguage() override {}

 private:
  bool dual_ = false;
};
