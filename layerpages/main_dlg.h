#pragma once
// The Main layer page: the layout canvas of the main outputs, shown over the
// OUTPUT, LAYER and COLOR KEYER pages. For now the page frame with the
// operations the main window calls; the canvas fills them in.
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_MainDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 182;
  explicit ZEB_MainDlg(QWidget* parent = nullptr);

  // Page switching.
  void ShowLayerCells(bool show) { layerCellsShown_ = show; }
  void SwitchEditMode(int mode) { editMode_ = mode; }
  void SetEditMode(int mode) { editMode_ = mode; }
  void SetPvwPgmMode(int mode) { pvwPgmMode_ = mode; }
  void UpdateCanvasArea() {}
  bool LayerCellsShown() const { return layerCellsShown_; }
  int EditMode() const { return editMode_; }
  int PvwPgmMode() const { return pvwPgmMode_; }

  // Relays of the main window.
  void ApplyPositionTemplate(const zeb::Rect& /*rect*/, zeb::LPARAM /*index*/) {}
  void CapturePositionTemplate(bool /*on*/) {}
  void CaptureZoomTemplate(bool /*on*/) {}
  void RebuildOutputCells(int /*block*/) {}
  void RebuildLayerCells() {}
  void ReloadLayerCells() {}
  void SetOutputEnabled(int /*output*/, int /*on*/, int /*send*/) {}
  void DragInputOver(zeb::WPARAM /*input*/, zeb::Point /*screen*/) {}
  void DragInputPartOver(zeb::WPARAM /*inputPart*/, zeb::Point /*screen*/) {}
  void PutInput(zeb::WPARAM /*input*/) {}
  void PutInputPart(zeb::WPARAM /*inputPart*/) {}
  void OnOutputDropped(zeb::WPARAM /*output*/, zeb::Point /*screen*/) {}
  void SelectOutputCell(int /*output*/) {}
  void OnOutputGeometryEdited(const unsigned char (&/*geometry*/)[24]) {}
  void OnLayerGeometryEdited(int /*layer*/) {}
  void RefreshLayerLabels(int /*input*/) {}
  void ReloadLayerPictures() {}
  void SetLivePreview(bool /*on*/) {}
  void RefreshLayerPreviews(int /*inputKey*/) {}
  void OnScreenChoiceChanged() {}
  int ApplyInputCrop(int /*inputKey*/, int /*part*/, const zeb::Rect& /*crop*/, const zeb::Rect& /*source*/) { return 0; }
  int UpdateLayerCrop(int /*layer*/) { return 0; }
  void ClearLayout() {}

 private:
  bool layerCellsShown_ = false;
  int editMode_ = 0;
  int pvwPgmMode_ = 0;
};
