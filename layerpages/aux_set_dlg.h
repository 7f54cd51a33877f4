#pragma once
// The AUX page (PAGE_AUX_SETTING): the layout canvas of the AUX outputs and
// its loop outputs. For now the page frame with the operations the main
// window calls.
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_AuxSetDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 220;
  explicit ZEB_AuxSetDlg(QWidget* parent = nullptr);

  void RefreshCanvas() {}
  int GetEditMode() const { return 0; }

  void ApplyPositionTemplate(const zeb::Rect& /*rect*/, zeb::LPARAM /*index*/) {}
  void CapturePositionTemplate(bool /*on*/) {}
  void CaptureZoomTemplate(bool /*on*/) {}
  void RebuildOutputCells(int /*block*/) {}
  void RebuildLayerCells() {}
  void RebuildLoopCells() {}
  void ReloadLayerCells() {}
  void SetOutputEnabled(int /*output*/, int /*on*/, int /*send*/) {}
  void DragInputOver(zeb::WPARAM /*input*/, zeb::Point /*screen*/) {}
  void DragInputPartOver(zeb::WPARAM /*inputPart*/, zeb::Point /*screen*/) {}
  void PutInput(zeb::WPARAM /*input*/) {}
  void PutInputQuad(zeb::WPARAM /*inputPart*/) {}
  void PutInputSplit(zeb::WPARAM /*inputPart*/) {}
  void SelectOutputCell(int /*output*/) {}
  void OnLoopKey(int /*kind*/, int /*key*/) {}
  void OnOutputGeometryEdited(const unsigned char (&/*geometry*/)[24]) {}
  void InvalidateMachineEntry(zeb::WPARAM /*entry*/) {}
  void OnLayerGeometryEdited(int /*layer*/) {}
  void RefreshLayerLabels(int /*input*/) {}
  void ReloadLayerPictures() {}
  void SetLivePreview(bool /*on*/) {}
  void RefreshLayerPreviews(int /*inputKey*/) {}
  void OnScreenChoiceChanged() {}
  int ApplyInputCrop(int /*inputKey*/, int /*part*/, const zeb::Rect& /*crop*/, const zeb::Rect& /*source*/) { return 0; }
  int UpdateLayerCrop(int /*layer*/) { return 0; }
  void ClearLayout() {}
};
