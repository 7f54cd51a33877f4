#pragma once
// The OUTPUT page (PAGE_OUTPUT): the machine cards and their outputs. For now
// the page frame with the operations the main window calls.
#include "link/link.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_OutputDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 166;
  explicit ZEB_OutputDlg(QWidget* parent = nullptr);

  void OnOutputGeometryChanged(zeb::WPARAM /*output*/) {}
  void RedrawMachineCard(zeb::WPARAM /*card*/) {}
  // Main output bank 1 came again: a shown page repaints.
  void OnDeviceEvent(int id, int) override {
    if (id == EVT_MAIN_OUTPUT_1 && isVisible()) update();
  }
};
