#pragma once
// The output parameter panel: the band below the canvas that edits one output's
// geometry, for the Main or the AUX outputs. For now the panel frame with the
// operations the main window calls: the selected output and the number typed
// on the control keyboard for its mosaic position or size.
#include "ui/page_host.h"

class ZEB_OutputInfoDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 178;
  static constexpr int kNoOutput = 255;
  explicit ZEB_OutputInfoDlg(QWidget* parent = nullptr);

  // 0 MAIN, 1 AUX: the bank whose outputs the panel edits.
  void SetMainAux(int which) { mainAux_ = which; }
  int MainAux() const { return mainAux_; }
  // Loads the panel for an output selected on a canvas (0..7), with its
  // 24-byte geometry; 255 disables the panel.
  void ShowOutput(const unsigned char (&geometry)[24], int output);
  // A number typed on the control keyboard: 8 x, 9 y, 10 width, 11 height of
  // the selected output's mosaic in the edited bank. Stores it, sends the
  // output and hands the geometry to the main window so the canvas follows.
  void SetGeometryValue(int value, int parameter);
  // The output the panel edits, 255 while none is shown.
  int GetSelectedOutput() const { return selected_; }
  // The geometry the panel last showed or sent.
  const unsigned char (&Geometry() const)[24] { return geometry_; }

 private:
  int mainAux_ = 0;
  int selected_ = kNoOutput;
  unsigned char geometry_[24]{};
};
