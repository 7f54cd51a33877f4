#pragma once
// The output parameter panel: the band beside the canvas that shows and edits
// one output of the current machine's edited bank, Main outputs on the OUTPUT
// page and AUX outputs on the Aux Setting page. It shows the output's
// resolution (display only), its mosaic position and size (handed to the
// canvas page through the main window, which writes them), its output window,
// brightness and contrast (Main only), an on/off switch, and opens the
// edge-blending popup.
#include <QLabel>
#include <array>
#include <memory>

#include "outputs/blending_dlg.h"
#include "ui/bitmap_slider.h"
#include "ui/drop_button.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/role_output.h"

struct OutputRecord;

class ZEB_OutputInfoDlg : public CHostedPage, public zeb::OutputPanel {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 178;
  static constexpr int kNoOutput = 255;
  enum : int {
    IDC_RESO_HACT = 1213,
    IDC_RESO_VACT = 1214,
    IDC_RESO_LIST = 65472,
    IDC_MOSAIC_HPOS = 1204,
    IDC_MOSAIC_VPOS = 1205,
    IDC_MOSAIC_HACT = 1206,
    IDC_MOSAIC_VACT = 1207,
    IDC_WINDOW_HPOS = 1219,
    IDC_WINDOW_VPOS = 1221,
    IDC_WINDOW_HACT = 1223,
    IDC_WINDOW_VACT = 1225,
    IDC_BRIGHTNESS = 1245,
    IDC_CONTRAST = 1246,
    IDC_BRIGHTNESS_SLIDER = 1248,
    IDC_CONTRAST_SLIDER = 1250,
    IDC_EDGE_BLENDING = 1227,
    IDC_SWITCH = 1229,
    IDC_RESET = 1279,
    IDC_RESET_ALL = 1360,
    IDC_ALL = 1361,
  };
  explicit ZEB_OutputInfoDlg(QWidget* parent = nullptr);
  ~ZEB_OutputInfoDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  virtual void Relayout();
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // 0 MAIN, 1 AUX: the bank whose outputs the panel edits.
  void SetMainAux(int which);
  int MainAux() const { return mainAux_; }
  // The layer page of the bank the panel edits (null before it is registered).
  zeb::BusOutputs* EditedOutputs() const {
    return zeb::BusOutputsOf(Host(), mainAux_ == 1 ? zeb::OutputBus::Aux : zeb::OutputBus::Main);
  }
  // Loads the panel for an output selected on a canvas (0..7) with its 24-byte
  // geometry; 255 disables the mosaic edits, the switch and "Edge Blending".
  void ShowOutput(const unsigned char (&geometry)[24], int output) override;
  // A number typed on the control keyboard: 8 x, 9 y, 10 width, 11 height of
  // the mosaic. Shown in its edit and handed to the main window for the canvas.
  void SetGeometryValue(int value, int parameter);
  // The output the panel edits.
  int GetSelectedOutput() const { return selected_; }
  // The geometry the panel last sent.
  const unsigned char (&Geometry() const)[24] { return geometry_; }

  // A committed edit, by control id (UM_NUMEDIT_COMMIT).
  void OnEditCommit(int id);
  void OnCommand(int id);
  // The window rule: a window of length `length` from `start` kept inside `size`, not below 0.
  static int FitWindow(int start, int length, int size);

  oRealEdit& Edit(int id);
  CDropButton& ResolutionList() { return resolution_; }
  oSliderEdit& SliderEdit(int id) { return id == IDC_BRIGHTNESS ? brightness_ : contrast_; }
  CGdipButton& Button(int id);
  ZEB_BlendingDlg& Blending() { return blending_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void CreateControls();
  // The selected output's record in the edited bank of the mode, or null.
  OutputRecord* SelectedRecord(int* bank = nullptr);
  void SendOutputCommand(int bank);
  void SendGeometry();
  void SetImageSetVisible(bool on);

  ZEB_BlendingDlg blending_;
  std::array<oRealEdit, 10> edits_;
  std::array<std::unique_ptr<QLabel>, 10> labels_;
  CSxGroupBox resoGroup_, mosaicGroup_, windowGroup_, imageGroup_;
  oSliderEdit brightness_, contrast_;
  oBitmapSlider brightnessSlider_, contrastSlider_;
  QLabel brightnessLabel_, contrastLabel_, hzLabel_;
  CDropButton resolution_;
  CGdipButton edgeBlending_, switch_, reset_, resetAll_, all_;
  int mainAux_ = 0;
  int selected_ = 0;
  unsigned char geometry_[24]{};
};
