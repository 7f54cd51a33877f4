#pragma once
// The Input Setting page (PAGE_INPUT_SETTING). For now the page frame with the
// operations the main window calls.
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_InputSetDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 194;
  explicit ZEB_InputSetDlg(QWidget* parent = nullptr);

  void SelectInput(zeb::WPARAM /*input*/) {}
  void SelectInputWindow(zeb::WPARAM /*inputPart*/) {}
  void SelectInputSplit(zeb::WPARAM /*inputPart*/) {}
};
