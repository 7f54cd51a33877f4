#pragma once
// The layer parameter panel: the band below the canvas that edits one layer,
// for the Main or the AUX layers. For now the panel frame with the operations
// the main window calls: the selected layer and the number typed on the
// control keyboard for its position or size.
#include "core/rect.h"
#include "ui/page_host.h"

class ZEB_LayerInfoDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 192;
  static constexpr int kNoLayer = 255;
  explicit ZEB_LayerInfoDlg(QWidget* parent = nullptr);

  // 0 MAIN, 1 AUX: the bank whose layers the panel edits.
  void SetMainAux(int which) { mainAux_ = which; }
  int MainAux() const { return mainAux_; }
  // Shows a layer of the edited bank (0..15 MAIN, 0..7 AUX); 255 disables the panel.
  void ShowLayer(int layer);
  // The layer the panel shows, 255 while none.
  int GetSelectedLayer() const { return selected_; }
  // A number typed on the control keyboard for the layer's position and size
  // (8 x, 9 y, 10 width, 11 height): stored as entered into the selected
  // layer of the edited bank and sent.
  void ApplyEnteredNumber(int value, int parameter);
  void ApplyZoomTemplate(const zeb::Rect& /*zoom*/, const zeb::Rect& /*window*/) {}

 private:
  int mainAux_ = 0;
  int selected_ = kNoLayer;
};
