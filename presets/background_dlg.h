#pragma once
// The Background page (PAGE_BACKGROUND). For now the page frame with the
// operations the main window calls.
#include "link/link.h"
#include "ui/page_host.h"

class ZEB_BackgroundDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 248;
  explicit ZEB_BackgroundDlg(QWidget* parent = nullptr);

  void RefreshFromMachine() {}
  void ResetPage() {}
  void SelectColourSlots() {}
  // Main output bank 1 came again: the page reloads what the machine holds.
  void OnDeviceEvent(int id, int) override {
    if (id == EVT_MAIN_OUTPUT_1) RefreshFromMachine();
  }
};
