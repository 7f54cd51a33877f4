#pragma once
// The layer parameter panel: the band below the canvas that edits one layer,
// for the Main or the AUX layers. For now the panel frame with the operations
// the main window calls.
#include "core/rect.h"
#include "ui/page_host.h"

class ZEB_LayerInfoDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 192;
  explicit ZEB_LayerInfoDlg(QWidget* parent = nullptr);

  void SetMainAux(int which) { mainAux_ = which; }
  int MainAux() const { return mainAux_; }
  void ShowLayer(int /*layer*/) {}
  void ApplyEnteredNumber(int /*value*/, int /*parameter*/) {}
  void ApplyZoomTemplate(const zeb::Rect& /*zoom*/, const zeb::Rect& /*window*/) {}

 private:
  int mainAux_ = 0;
};
