#pragma once
// The AUX page (PAGE_AUX_SETTING, "Aux Setting"): the layout canvas of the AUX
// outputs, their 8 layers and the 3 Aux Loop entries, with three mode buttons
// (Output Edit, Layer Edit, Aux Loop) and the machine information strip at its
// right. It edits the current machine's edited AUX display block with the layer
// pages' shared algorithms; the zoom is fitted to the content on every refresh.
#include <array>

#include "core/rect.h"
#include "layerpages/aux_info_panel.h"
#include "layerpages/layer_page_core.h"
#include "layerpages/layer_page_ids.h"
#include "layerpages/main_dlg.h"  // OutputGeometry
#include "platform/messages.h"
#include "ui/page_host.h"
#include "ui/role_input.h"
#include "ui/role_layer.h"
#include "ui/role_output.h"

class CPictureCtrl;
class CCell;
class CGdipButton;

class ZEB_AuxSetDlg : public CHostedPage,
                      public zeb::InputDropTarget,
                      public zeb::InputLabelFollower,
                      public zeb::InputPictureFollower,
                      public zeb::InputCropFollower,
                      public zeb::InputPreviewFollower,
                      public zeb::ScreenChoiceFollower,
                      public zeb::layerpages::LayerPageCore,
                      public zeb::LoopFunctions {
 public:
  static constexpr unsigned IDD = 220;
  enum Mode { kOutputEdit = 0, kLayerEdit = 1, kAuxLoop = 2 };
  explicit ZEB_AuxSetDlg(QWidget* parent = nullptr);
  ~ZEB_AuxSetDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void RefreshCanvas() override;
  int GetEditMode() const { return editMode_; }
  void OnModeButton(int id);
  void ShowModeTools(int mode);
  void FitZoom() override;
  void HideEditCells();
  void ShowLayerCells(bool show);

  // Machine state to boxes, edits, tools, templates and lamps: LayerPageCore's public operations.
  void RebuildLoopCells() override;
  void OnOpenLayer(int slot) { OpenLayer(slot, 0); }
  void OnLayerPerOutput();
  void ClearLoopSelection() { selLoop_ = nullptr; }
  // The device events the page follows itself (a search answer for the current
  // machine, the preview's state, a status report, the AUX outputs).
  void OnDeviceEvent(int id, int value) override;
  // The layer and loop boxes of that input show its preview as the inputs panel switched it.
  void InputPreviewSwitched(int inputKey) override { RefreshLayerPreviews(inputKey); }
  void FollowScreenChoice() override { OnScreenChoiceChanged(); }
  void OnProjectReset() override { ClearLayout(); }

  // The machine information strip.
  zeb::layerpages::InfoPanelGeometry InfoGeometry() const;
  void InvalidateInfoPanel();
  void InvalidateMachineEntry(zeb::WPARAM /*entry*/ = 0);
  void RedrawMachineEntry() override { InvalidateMachineEntry(); }
  // An output picked from outside is opened for editing; a loop function picked from outside
  // is selected as its key would.
  void PickOutput(int output) override;
  void PickLoopFunction(int function) override;
  void OnLButtonDblClk(zeb::Point p);

  // For tests.
  CGdipButton* ModeButton(int j) const { return modes_[static_cast<std::size_t>(j)]; }
  int InfoPanelWidth() const { return infoWidth_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void CreateToolButtons();
  void LayoutControls();
  void PlaceLoopBoxes();
  void ShowPanels(int input, int output, int layer);
  void SetZoom(double z);
  void HideLoopBoxes();

  std::array<CGdipButton*, 3> modes_{};
  int infoWidth_ = 0;

  // ---- Inputs on layers, source crop and keyboard keys: one implementation for both
  // pages over the twin table (layer_inputs.cpp, layer_crop.cpp, layer_keys.cpp) ----
 public:
  void InputDraggedOver(zeb::Point screen) override;
  void InputDropped(const zeb::InputPiece& piece, zeb::Point screen) override;
  void InputClicked(const zeb::InputPiece& piece) override;
  void InputLabelsChanged(int input) override { RefreshLayerLabels(input); }
  void InputPictureChanged(int input) override { ReloadLayerPictures(input); }
  bool DropInputOnLayer(zeb::Point wall, MachineState* state, int input, int part);
  void PutInput(zeb::WPARAM input);
  // A whole input (part 0 of its layer) or a piece (its part + 1).
  void PutPiece(const zeb::InputPiece& piece);
  void PutInputToAllLayers(int input, int part);
  zeb::LRESULT OnInputKey(zeb::WPARAM key, zeb::LPARAM target);
  int UpdateLayerCrop(int layer) override;
  int ApplyInputCrop(int inputKey, int part, const zeb::Rect& crop, const zeb::Rect& source);
  void InputCropComputed(int inputKey, int part, const zeb::Rect& crop, const zeb::Rect& reference) override {
    ApplyInputCrop(inputKey, part, crop, reference);
  }
  void OnLayerKey(int mode, int key);
  void OnOutputKey(int key);
  void OnLoopKey(int mode, int key);
};
