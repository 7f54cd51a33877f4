#pragma once
// The Background page (PAGE_BACKGROUND). For now the page frame with the
// operations the main window calls.
#include "ui/page_host.h"

class ZEB_BackgroundDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 248;
  explicit ZEB_BackgroundDlg(QWidget* parent = nullptr);

  void RefreshFromMachine() {}
  void ResetPage() {}
  void SelectColourSlots() {}
};
