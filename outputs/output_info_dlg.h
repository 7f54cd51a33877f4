#pragma once
// The output parameter panel: the band below the canvas that edits one output's
// geometry, for the Main or the AUX outputs. For now the panel frame with the
// operations the main window calls.
#include "ui/page_host.h"

class ZEB_OutputInfoDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 178;
  explicit ZEB_OutputInfoDlg(QWidget* parent = nullptr);

  void SetMainAux(int which) { mainAux_ = which; }
  int MainAux() const { return mainAux_; }
  void ShowOutput(const unsigned char (&/*geometry*/)[24], int /*output*/) {}
  void SetGeometryValue(int /*value*/, int /*parameter*/) {}
  int GetSelectedOutput() const { return 255; }

 private:
  int mainAux_ = 0;
};
