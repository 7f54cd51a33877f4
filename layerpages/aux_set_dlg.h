#pragma once
// The AUX page (PAGE_AUX_SETTING, "Aux Setting"): the layout canvas of the AUX
// outputs, their 8 layers and the 3 Aux Loop entries, with three mode buttons
// (Output Edit, Layer Edit, Aux Loop). It edits the current machine's edited AUX
// display block; the zoom is fitted to the content on every refresh.
#include <array>

#include "core/rect.h"
#include "layerpages/layer_page_ids.h"
#include "layerpages/main_dlg.h"  // OutputGeometry
#include "platform/messages.h"
#include "ui/page_host.h"

class CPictureCtrl;
class CCell;
class CGdipButton;
struct DisplayBlock;
struct MachineState;

class ZEB_AuxSetDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 220;
  enum Mode { kOutputEdit = 0, kLayerEdit = 1, kAuxLoop = 2 };
  explicit ZEB_AuxSetDlg(QWidget* parent = nullptr);
  ~ZEB_AuxSetDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void RefreshCanvas();
  int GetEditMode() const { return editMode_; }
  void OnModeButton(int id);
  void ShowModeTools(int mode);
  void FitZoom();
  void HideEditCells();
  void ShowLayerCells(bool show);
  zeb::Rect GetCanvasDeviceRect() const;

  void RebuildOutputCells(int block);
  void RebuildLayerCells();
  void RebuildLoopCells();
  void ReloadLayerCells();
  void SetOutputEnabled(int output, int on, int send);
  void OnOpenLayer(int slot);
  void OnLayerPerOutput();
  void OnCellSelected(CCell* box);
  void OnCellChanged(CCell* box, bool plain);
  void OnToolCommand(int id);
  void ClearLoopSelection() { selLoop_ = nullptr; }

  // Relays of the main window (later work fills these in).
  void ApplyPositionTemplate(const zeb::Rect& /*rect*/, zeb::LPARAM /*index*/) {}
  void CapturePositionTemplate(bool /*on*/) {}
  void CaptureZoomTemplate(bool /*on*/) {}
  void SelectOutputCell(int output);
  void OnOutputGeometryEdited(const unsigned char (&/*geometry*/)[24]) {}
  void InvalidateMachineEntry(zeb::WPARAM /*entry*/) {}
  void OnLayerGeometryEdited(int /*layer*/) {}
  void RefreshLayerLabels(int /*input*/) {}
  void ReloadLayerPictures() {}
  void SetLivePreview(bool /*on*/) {}
  void RefreshLayerPreviews(int /*inputKey*/) {}
  void OnScreenChoiceChanged();
  void ClearLayout();

  // For tests.
  CPictureCtrl* Canvas() const { return canvas_; }
  CGdipButton* Tool(int n) const { return tools_[static_cast<std::size_t>(n)]; }
  CGdipButton* ModeButton(int j) const { return modes_[static_cast<std::size_t>(j)]; }
  CCell* LayerBox(int slot) const { return layerBoxes_[static_cast<std::size_t>(slot)]; }
  CCell* LoopBox(int k) const { return loopBoxes_[static_cast<std::size_t>(k)]; }
  double Zoom() const { return zoom_; }
  int InfoPanelWidth() const { return infoWidth_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void InitCanvas();
  void CreateToolButtons();
  void LayoutControls();
  void PlaceLoopBoxes();
  int EditedBank() const;
  DisplayBlock* EditedBlock() const;
  void PlaceBox(CCell* box, const zeb::Rect& wall);
  QString OutputLabel(const MachineState& state, int output, int bank) const;
  zeb::LRESULT SendToMain(unsigned msg, zeb::WPARAM w = 0, zeb::LPARAM l = 0);
  void PostToMain(unsigned msg, zeb::WPARAM w = 0, zeb::LPARAM l = 0);
  void ShowTool(int n, bool show);
  void ShowPanels(int input, int output, int layer);
  void SetZoom(double z);
  void ToolClearLayer();
  void ToolClearAll();

  CPictureCtrl* canvas_ = nullptr;
  std::array<CGdipButton*, 3> modes_{};
  int editMode_ = 0;
  std::array<CGdipButton*, kToolCount> tools_{};
  int infoWidth_ = 0;
  CCell* selLoop_ = nullptr;
  int selLayer_[2] = {0, 0};
  int selOutput_[2] = {0, 0};
  std::array<CCell*, 8> layerBoxes_{};
  CCell* outputBoxes_[2][8] = {};
  std::array<CCell*, 3> loopBoxes_{};
  double zoom_ = 6.0;
  QFont* toolFont_ = nullptr;
  OutputGeometry editCopies_[8]{};
  std::recursive_mutex pageLock_;

  // ---- Inputs on layers, source crop, keyboard keys and lamps: one implementation for both
  // pages over the traits (layer_inputs.cpp, layer_crop.cpp, layer_keys.cpp) ----
 public:
  void DragInputOver(zeb::WPARAM input, zeb::Point screen);
  void DragInputPartOver(zeb::WPARAM inputPart, zeb::Point screen);
  bool DropInputOnLayer(zeb::Point wall, MachineState* state, int input, int part);
  void PutInput(zeb::WPARAM input);
  void PutInputQuad(zeb::WPARAM inputPart);
  void PutInputSplit(zeb::WPARAM inputPart);
  void PutInputToAllLayers(int input, int part);
  zeb::LRESULT OnInputKey(zeb::WPARAM key, zeb::LPARAM target);
  int UpdateLayerCrop(int layer);
  int ApplyInputCrop(int inputKey, int part, const zeb::Rect& crop, const zeb::Rect& source);
  void OnLayerKey(int mode, int key);
  void OnOutputKey(int key);
  void OnLoopKey(int mode, int key);
  void UpdateLayerKeyLamps();
  void UpdateOutputKeyLamps();
  void UpdateLoopKeyLamps();

 private:
  friend struct zeb::layerpages::PageAccess;
};
