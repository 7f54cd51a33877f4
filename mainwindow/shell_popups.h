#pragma once
// The main window's popups besides the busy window: the on-screen keyboard,
// the number-entry window, the status strip and the lock screen. For now each
// is its window with the operations the main window calls; their own issues
// fill them in here.
#include "mainwindow/lock_screen.h"
#include "ui/page_host.h"

class ZEB_KeyBoardDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 134;
  explicit ZEB_KeyBoardDlg(QWidget* parent = nullptr);
  // The on-screen keys show the lamps and the control keyboard's masks go out.
  void PushPanelLamps();
  // The USB keyboard's lamp masks go out.
  void PushUsbKeyboardLamps();
  // The number field shows the preset page (page + 1).
  void ShowPresetPage(int page) { presetPage_ = page; }
  int PresetPage() const { return presetPage_; }

 private:
  int presetPage_ = 0;
};

class ZEB_EditNumTipDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 284;
  explicit ZEB_EditNumTipDlg(QWidget* parent = nullptr);
  void OnControlKey(int /*key*/) {}
  void ApplyLanguage() override {}
};

class ZEB_MStateDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 287;
  explicit ZEB_MStateDlg(QWidget* parent = nullptr);
  void SetUsbKeyboardLamp(bool on);
  void SetMachineLamp(bool online);
  bool UsbKeyboardLamp() const { return usbLamp_; }
  bool MachineLamp() const { return machineLamp_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool usbLamp_ = false;
  bool machineLamp_ = false;
};
