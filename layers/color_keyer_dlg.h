#pragma once
// The COLOR KEYER page (PAGE_COLOR_KEYER). For now the page frame with the
// operations the main window calls.
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_ColorKeyerDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 207;
  explicit ZEB_ColorKeyerDlg(QWidget* parent = nullptr);

  void RefreshKeyableLayers() {}
  void LoadKeyerOfLayer(int /*layer*/) {}
  void ApplyKeyerTemplate(zeb::WPARAM /*slot*/) {}
  void CaptureKeyerTemplates(bool /*on*/) {}
};
