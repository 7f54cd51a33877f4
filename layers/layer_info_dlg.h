#pragma once
// The layer panel: the band below the canvas that edits one layer of the
// edited bank, Main or AUX: its position and size, and its zoom window (which
// part of its source the layer shows), typed, centred, reset, dragged in the
// panel's picture of the source, set from the control keyboard or a zoom
// template, and sent with the layer.
#include <QLabel>
#include <array>
#include <memory>

#include "core/rect.h"
#include "layers/layer_zoom.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/role_layer.h"
#include "ui/role_templates.h"

struct DisplayBlock;
struct LayerRecord;
struct InputRecord;

class ZEB_LayerInfoDlg : public CHostedPage, public zeb::ZoomTemplateTarget, public zeb::LayerPanel {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 192;
  static constexpr int kNoLayer = 255;
  // Control ids.
  enum : int {
    IDC_HPOS = 1204, IDC_VPOS = 1205, IDC_HACT = 1206, IDC_VACT = 1207,
    IDC_LAYER_GROUP = 1231, IDC_ZOOM_GROUP = 1232,
    IDC_HSTART = 1235, IDC_VSTART = 1236, IDC_HSIZE = 1238, IDC_VSIZE = 1240,
    IDC_ZOOM = 1242, IDC_RESET = 1243, IDC_CENTER = 1369,
  };
  explicit ZEB_LayerInfoDlg(QWidget* parent = nullptr);
  ~ZEB_LayerInfoDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  // An input the machine reported again (EVT_INPUT_CHANGED) reaches OnInputChanged.
  void OnDeviceEvent(int id, int value) override;
  // A new project has no layer to show: the panel empties and greys (see ClearShownLayer).
  void OnProjectReset() override { ClearShownLayer(); }
  // An opened project: no layer of the old one is shown or edited; a layer page
  // that selects a layer of the opened project shows it afterwards.
  void OnProjectOpened() override { ClearShownLayer(); }

  // 0 MAIN, 1 AUX: the bank whose layers the panel edits.
  void SetMainAux(int which) { mainAux_ = which; }
  int MainAux() const { return mainAux_; }
  zeb::OutputBus EditedBus() const { return mainAux_ == 1 ? zeb::OutputBus::Aux : zeb::OutputBus::Main; }
  // Shows a layer of the edited bank (0..15 MAIN, 0..7 AUX); 255 disables the panel.
  void ShowLayer(int layer);
  // No layer at all: the fields empty and grey, no zoom window drawn, and no
  // number typed on the keyboard or zoom key acts on a layer.
  void ClearShownLayer();
  // A layer selected on a layer page (its role for the layer pages).
  void FollowSelection(int layer, bool keyerFollows) override;
  int KeyerLayer() const override { return keyerLayer_; }
  // The layer the panel shows, 255 while none.
  int GetSelectedLayer() const { return selected_; }
  // A number typed on the control keyboard: with the edit target 6 the layer's
  // position and size, with 7 its zoom window (8 x / HStart, 9 y / VStart,
  // 10 width / HSize, 11 height / VSize).
  void ApplyEnteredNumber(int value, int parameter);
  // The machine reported input 0..39 again: the shown layer follows its source.
  void OnInputChanged(unsigned input);
  // Control-keyboard zoom keys while the edit target is the zoom window:
  // 147 Reset, 156 zoom on, 159 zoom off.
  void OnZoomKey(unsigned key);
  // A zoom template: its window `zoom` captured on a source of `reference`.
  void ApplyZoomTemplate(const zeb::Rect& zoom, const zeb::Rect& reference) override;

  // What the panel shows, for the main window's number entry and for tests.
  oRealEdit& Edit(int id);
  CGdipButton& ZoomButton() { return zoomButton_; }
  CGdipButton& ResetButton() { return resetButton_; }
  CGdipButton& CenterButton() { return centerButton_; }
  zeb::Rect DrawArea() const { return drawArea_; }
  zeb::Rect SourceRect() const { return sourceRect_; }
  zeb::Rect ZoomRect() const { return zoomRect_; }
  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  LayerRecord* ShownLayer(int* block = nullptr);
  // The input the layer's source names; null without a current machine.
  const InputRecord* SourceInput(const LayerRecord& l, bool* found);
  void OnEditCommit(int id);
  void EditZoomField(int id, int value);
  void OnZoomButton();
  void OnResetButton();
  void OnCenterButton();
  void LoadLayerZoom(LayerRecord& l, const InputRecord& input);
  bool SyncZoomToSource();
  void UpdateZoomRect();
  void SendLayerZoom();
  void CenterZoomSize();
  void EnablePanel(bool on);
  void EnableZoomControls(bool on);
  void ShowZoomControls(bool on);
  void ShowZoomEdits(const LayerRecord& l);
  void InvalidateDrawing(int grow);
  void Layout();
  void SetupControls();

  std::array<oRealEdit, 8> edits_;  // HPos, VPos, HAct, VAct, HStart, VStart, HSize, VSize
  std::array<QLabel*, 8> labels_{};
  CSxGroupBox layerGroup_;
  CSxGroupBox zoomGroup_;
  CGdipButton zoomButton_;
  CGdipButton resetButton_;
  CGdipButton centerButton_;
  zeb::Rect zoomRect_;
  zeb::Rect sourceRect_;
  zeb::Rect drawArea_;
  int hitZone_ = 9;
  int dragMode_ = 0;
  bool dragged_ = false;
  zeb::Point lastPoint_;
  int selected_ = kNoLayer;
  // The shown layer's source size, the unit of the zoom window; a usable size
  // before the first layer is shown.
  int sourceWidth_ = zeb::layers::kDefaultSourceWidth;
  int sourceHeight_ = zeb::layers::kDefaultSourceHeight;
  int mainAux_ = 0;
  int keyerLayer_ = -1;  // the layer last selected on the Main page, whose keyer the colour keyer shows
};
