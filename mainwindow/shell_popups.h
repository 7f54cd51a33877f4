#pragma once
// The main window's popups besides the busy window: the on-screen keyboard,
// the number-entry window, the status strip and the lock screen. For now each
// is its window with the operations the main window calls; their own issues
// fill them in here.
#include "mainwindow/status_strip.h"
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
