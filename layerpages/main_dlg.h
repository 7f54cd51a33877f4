#pragma once
// The Main layer page: the layout canvas of the main outputs, shown over the
// OUTPUT, LAYER and COLOR KEYER pages. It edits the current machine's edited
// (preview) Main display block: every drag, tool and opened layer becomes a
// change of the machine state and a command; every event that changes the state
// rebuilds the boxes. A plain child widget of the main window (no frame, no
// title); its canvas lies at (0, 0), 10000 x 10000, clipped by the page.
#include <QWidget>
#include <array>
#include <mutex>

#include "core/rect.h"
#include "layerpages/layer_page_core.h"
#include "layerpages/layer_page_ids.h"
#include "platform/messages.h"
#include "ui/page_host.h"
#include "ui/role_input.h"
#include "ui/role_layer.h"

class ZEB_MainDlg : public QWidget,
                    public zeb::MessageTarget,
                    public zeb::PageClient,
                    public zeb::InputDropTarget,
                    public zeb::InputLabelFollower,
                    public zeb::InputPictureFollower,
                    public zeb::InputCropFollower,
                    public zeb::InputPreviewFollower,
                    public zeb::ScreenChoiceFollower,
                    public zeb::layerpages::LayerPageCore,
                    public zeb::OutputDropTarget {
 public:
  static constexpr unsigned IDD = 182;
  explicit ZEB_MainDlg(QWidget* parent = nullptr);
  ~ZEB_MainDlg() override;

  // The page is no dialog: the host reaches it by direct calls only.
  MBaseDialog* PageWindow() override { return nullptr; }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Page switching (the main window's call order).
  void ShowLayerCells(bool show);
  void SwitchEditMode(int mode);
  void SetEditMode(int mode) { editMode_ = mode; }
  void SetPvwPgmMode(int mode);
  void UpdateCanvasArea();
  void ApplyLanguage();
  bool LayerCellsShown() const { return layerCellsShown_; }
  int EditMode() const { return editMode_; }
  int PvwPgmMode() const { return pvwPgmMode_; }

  // Machine state to boxes, edits, tools, templates and lamps: LayerPageCore's public operations.
  void OnOpenLayer(int slot, int key) { OpenLayer(slot, key); }

  // An output box dropped from the output page: `output` points to {machine number, output
  // number} (32-bit each), `screen` is the drop point. Enables that output of the edited bank
  // and shows its box there; nothing is sent to the machine until Send Output Data.
  void OnOutputDropped(zeb::WPARAM output, zeb::Point screen);
  void DropOutput(const std::int32_t (&pair)[2], zeb::Point screen) override {
    OnOutputDropped(reinterpret_cast<zeb::WPARAM>(pair), screen);
  }
  // An input changed (its record came again): the side pages reload the selected layer when it
  // shows that input, and the layers of a DP input take their labels and crops anew.
  void OnInputChanged(int input);
  // The device events the page follows itself (an input change, the preview's
  // state, a status report, the main outputs).
  void OnDeviceEvent(int id, int value) override;
  // The layer boxes of that input show its preview as the inputs panel switched it.
  void InputPreviewSwitched(int inputKey) override { RefreshLayerPreviews(inputKey); }
  void FollowScreenChoice() override { OnScreenChoiceChanged(); }
  // A new project: no layer and no output box is left of the old one.
  void OnProjectReset() override { ClearLayout(); }
  // An opened project: the old project's layer boxes go, closed ones too, so that
  // none is selected again; the main window then builds the boxes of the opened state.
  void OnProjectOpened() override { DropLayerBoxes(); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnSize();

  bool layerCellsShown_ = false;
  int pvwPgmMode_ = 0;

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
};
