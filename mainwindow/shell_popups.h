#pragma once
// The main window's popups besides the busy window: the on-screen keyboard,
// the number-entry window, the status strip and the lock screen. For now each
// is its window with the operations the main window calls; their own issues
// fill them in here.
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/number_entry_dlg.h"
#include "mainwindow/status_strip.h"
#include "ui/page_host.h"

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
