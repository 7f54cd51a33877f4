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
#include "layerpages/layer_page_ids.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class CPictureCtrl;
class CCell;
class CGdipButton;
struct DisplayBlock;
struct MachineState;
namespace zeb::layerpages {
struct PageAccess;
}

// A layer page's edit copy of one output (also the record of UM_SHOW_OUTPUT_GEOMETRY).
#pragma pack(push, 1)
struct OutputGeometry {
  std::int32_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  std::uint16_t dispX = 0, dispY = 0, dispWidth = 0, dispHeight = 0;
  std::uint8_t enabled = 0;
};
#pragma pack(pop)

class ZEB_MainDlg : public QWidget, public zeb::MessageTarget, public zeb::PageClient {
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
  zeb::Rect GetCanvasDeviceRect() const;

  // Machine state to boxes.
  void RebuildOutputCells(int block);
  void RebuildLayerCells();
  void ReloadLayerCells();
  void SetOutputEnabled(int output, int on, int send);
  void OnScreenChoiceChanged();
  void ClearLayout();

  // Edits and tools.
  void OnCellSelected(CCell* box);
  void OnCellChanged(CCell* box, bool plain);
  void OnOpenLayer(int slot, int key);
  void OnToolCommand(int id);
  bool CheckScreenLayerLimit(int leaveOut, const int* list) const;
  bool EnforceScreenLayerLimit(int slot, bool close);

  // Relays of the main window (later work fills these in).
  void ApplyPositionTemplate(const zeb::Rect& /*rect*/, zeb::LPARAM /*index*/) {}
  void CapturePositionTemplate(bool /*on*/) {}
  void CaptureZoomTemplate(bool /*on*/) {}
  void OnOutputDropped(zeb::WPARAM /*output*/, zeb::Point /*screen*/) {}
  void SelectOutputCell(int output);
  void OnOutputGeometryEdited(const unsigned char (&/*geometry*/)[24]) {}
  void OnLayerGeometryEdited(int /*layer*/) {}
  void RefreshLayerLabels(int /*input*/) {}
  void ReloadLayerPictures() {}
  void SetLivePreview(bool /*on*/) {}
  void RefreshLayerPreviews(int /*inputKey*/) {}

  // For the main window and tests.
  CPictureCtrl* Canvas() const { return canvas_; }
  CGdipButton* Tool(int n) const { return tools_[static_cast<std::size_t>(n)]; }
  CCell* LayerBox(int slot) const { return layerBoxes_[static_cast<std::size_t>(slot)]; }
  CCell* OutputBox(int bank, int output) const { return outputBoxes_[bank][output]; }
  int SelectedLayer(int bank) const { return selLayer_[bank]; }
  double Zoom() const { return zoom_; }
  const QString& MessageText() const { return messageText_; }
  const OutputGeometry& EditCopy(int output) const { return editCopies_[output]; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void InitCanvas();
  void CreateToolButtons();
  void OnSize();
  int EditedBank() const;  // -1 without a current machine or a display choice other than 0 and 1
  DisplayBlock* EditedBlock() const;
  bool ModeRule(const DisplayBlock& block, int slot) const;
  void PlaceBox(CCell* box, const zeb::Rect& wall);
  QString OutputLabel(const MachineState& state, int output, int bank) const;
  int SlotOfBox(const CCell* box) const;
  zeb::LRESULT SendToMain(unsigned msg, zeb::WPARAM w = 0, zeb::LPARAM l = 0);
  void PostToMain(unsigned msg, zeb::WPARAM w = 0, zeb::LPARAM l = 0);
  void ShowTool(int n, bool show);

  // Tools.
  void ToolClearLayer();
  void ToolClearAll();
  void ToolTopBottom(bool top);
  void ToolZoom(double delta);
  void ToolFill(bool wholeWall);
  void ToolEdge(int tool);
  void ToolSendOutputs();
  void ToolLayout(int tool);
  // Steps A..E that end a geometry tool: place the box, check the per-screen limit (when asked),
  // send the layer, show it in the side panels, and tell the main window (when asked).
  void ApplyLayerGeometry(int slot, bool limit, bool layoutChanged);
  void SetErrorLamp(int key);
  void RunTool(int tool);

  CPictureCtrl* canvas_ = nullptr;
  std::array<CGdipButton*, kToolCount> tools_{};
  int selLayer_[2] = {0, 0};
  int selOutput_[2] = {0, 0};
  std::array<CCell*, 16> layerBoxes_{};
  CCell* outputBoxes_[2][8] = {};
  double zoom_ = 6.0;
  QFont* toolFont_ = nullptr;
  OutputGeometry editCopies_[8]{};
  std::recursive_mutex pageLock_;
  int editMode_ = 0;
  QString messageText_;
  bool layerCellsShown_ = false;
  int pvwPgmMode_ = 0;
  zeb::IdTimers timers_;

  // ---- Inputs on layers, source crop, keyboard keys and lamps: one implementation for both
  // pages over the traits (layer_inputs.cpp, layer_crop.cpp, layer_keys.cpp) ----
 public:
  void DragInputOver(zeb::WPARAM input, zeb::Point screen);
  void DragInputPartOver(zeb::WPARAM inputPart, zeb::Point screen);
  bool DropInputOnLayer(zeb::Point wall, MachineState* state, int input, int part);
  void PutInput(zeb::WPARAM input);
  void PutInputPart(zeb::WPARAM inputPart);
  void PutInputToAllLayers(int input, int part);
  zeb::LRESULT OnInputKey(zeb::WPARAM key, zeb::LPARAM target);
  int UpdateLayerCrop(int layer);
  int ApplyInputCrop(int inputKey, int part, const zeb::Rect& crop, const zeb::Rect& source);
  void OnLayerKey(int mode, int key);
  void OnOutputKey(int key);
  void UpdateLayerKeyLamps();
  void UpdateOutputKeyLamps();

 private:
  friend struct zeb::layerpages::PageAccess;
};
