#pragma once
// What both layer pages are made of: the state they share (canvas, tool buttons,
// box tables, selections, zoom, output edit copies, page lock) and one
// implementation of every algorithm both run, read from the twin table
// (layer_page_traits.h) with explicit branches where the pages behave
// differently. Each page derives from it and adds only what it alone has.
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>

#include "core/rect.h"
#include "layerpages/layer_page_ids.h"
#include "layerpages/layer_page_traits.h"
#include "platform/messages.h"
#include "platform/ui_thread.h"
#include "ui/role_layer.h"
#include "ui/role_output.h"
#include "ui/role_templates.h"

class CPictureCtrl;
class CCell;
class CGdipButton;
class QWidget;
struct DisplayBlock;
struct LayerRecord;
struct MachineState;

// A layer page's edit copy of one output (also the record the output panel is shown).
#pragma pack(push, 1)
struct OutputGeometry {
  std::int32_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  std::uint16_t dispX = 0, dispY = 0, dispWidth = 0, dispHeight = 0;
  std::uint8_t enabled = 0;
};
#pragma pack(pop)

namespace zeb::layerpages {

class LayerPageCore : public LayerTemplateTarget, public BusOutputs, public BusLayers {
 public:
  LayerPageCore(const LayerPageTraits& traits, QWidget* self, MessageTarget* target);
  virtual ~LayerPageCore();
  // The pages' state is the UI thread's alone: the edits check it (zeb::AssertUiThread), none locks.
  LayerPageCore(const LayerPageCore&) = delete;
  LayerPageCore& operator=(const LayerPageCore&) = delete;

  // For the main window, the other layer-page modules and tests.
  CPictureCtrl* Canvas() const { return canvas_; }
  CGdipButton* Tool(int n) const { return tools_[static_cast<std::size_t>(n)]; }
  CCell* LayerBox(int slot) const { return layerBoxes_[static_cast<std::size_t>(slot)]; }
  CCell* OutputBox(int bank, int output) const { return outputBoxes_[bank][output]; }
  CCell* LoopBox(int k) const { return loopBoxes_[static_cast<std::size_t>(k)]; }
  int SelectedLayer(int bank) const { return selLayer_[bank]; }
  int SelectedOutput(int bank) const { return selOutput_[bank]; }
  double Zoom() const { return zoom_; }
  const QString& MessageText() const { return messageText_; }
  const OutputGeometry& EditCopy(int output) const { return editCopies_[output]; }
  Rect GetCanvasDeviceRect() const;

  // ---- the pages' shared operations (the main window and the keys call them) ----
  // Machine state to boxes.
  void RebuildOutputCells(int bank);
  void RebuildLayerCells();
  void ReloadLayerCells();
  // Main: every layer box leaves the canvas (the state is left as it is).
  void DropLayerBoxes();
  void SetOutputEnabled(int output, int on, int send);
  void SelectOutputCell(int output);
  void ClearLayout();
  void OnScreenChoiceChanged();
  void OnLayerGeometryEdited(int slot);
  void OnOutputGeometryEdited(const unsigned char (&geometry)[24]);
  void RefreshLayerLabels(int input);
  // Live preview: every box (from the system object's flag, not the argument), or the boxes of one
  // input key (slot | index << 8); pictures of the boxes showing an input (or every box).
  void SetLivePreview(bool on);
  void RefreshLayerPreviews(int inputKey);
  void ReloadLayerPictures(int input);
  void ReloadLayerPictures();
  // Selection and edits written back; the Main page's per-screen limit.
  void OnCellSelected(CCell* box);
  void OnCellChanged(CCell* box, bool plain);
  bool CheckScreenLayerLimit(int leaveOut, const int* list) const;
  bool EnforceScreenLayerLimit(int slot, bool close);
  // The 24 tools (command ids IDC_TOOL_FIRST + n).
  void OnToolCommand(int id);
  double GetOutputsFitZoom() const;
  // Layer templates: apply flags bit 1 position, bit 0 size; captures answer to the template store.
  KeyBus TemplateBus() const override { return t_.main ? KeyBus::Main : KeyBus::Aux; }
  void ApplyPositionTemplate(const Rect& rect, int flags) override;
  void CapturePositionTemplate(bool all) override;
  void CaptureZoomTemplate(bool all) override;
  // Key lamps.
  void UpdateOutputKeyLamps();
  void UpdateLayerKeyLamps();
  void UpdateLoopKeyLamps();

  // The layer's source crop (layer_crop.cpp, per page).
  virtual int UpdateLayerCrop(int layer) = 0;

  // The roles the page plays for the output and layer panels, the output page and the rear panel.
  OutputBus Bus() const override { return t_.main ? OutputBus::Main : OutputBus::Aux; }
  void PickOutput(int output) override { SelectOutputCell(output); }
  void SwitchOutput(int output, int on) override { SetOutputEnabled(output, on, 0); }
  void TakeOutputGeometry(const unsigned char (&geometry)[24]) override { OnOutputGeometryEdited(geometry); }
  void LayerEdited(int layer) override { OnLayerGeometryEdited(layer); }
  void RefreshLayerCrop(int layer) override { UpdateLayerCrop(layer); }

 protected:
  friend struct PageAccess;  // the inputs, crop and key modules (layer_page_access.h)

  // ---- frame ----
  void CreateCanvas(const Rect& where);
  void CreateTools();
  void RetextTools();
  // Places the 24 tools: rows of `width` from `left`, ending `bottom`; the side buttons end at
  // `right`; tool 23 starts `tool23Left` pixels left of `right` less four side buttons.
  void LayoutTools(int width, int left, int right, int bottom, int tool23Left);
  void ShowTool(int n, bool show);
  // Shows the tools of a mode (14 layers, 18 outputs, 24 zoom only) and reselects the box of
  // the bank's selection.
  void ShowToolsOfMode(int mode);
  int EditedBank() const { return EditedBankOf(t_); }
  DisplayBlock* EditedBlock() const;
  bool PageShown() const;
  bool OutputMode() const;  // output boxes active
  bool LayerMode() const;   // layer boxes may show
  bool LayersLocked() const;
  bool ModeRule(const LayerRecord& l) const;
  // The box of the edited bank's selected layer, or null.
  CCell* SelectedLayerBox() const;
  // Its record (and slot), or null without a selected box.
  LayerRecord* SelectedRecord(int* slot) const;
  int SlotOfBox(const CCell* box) const;
  void PlaceBox(CCell* box, const Rect& wall);
  QString OutputLabel(const MachineState& st, int output, int bank) const;
  LRESULT SendToMain(unsigned msg, WPARAM w = 0, LPARAM l = 0);
  void PostToMain(unsigned msg, WPARAM w = 0, LPARAM l = 0);
  // The preset slots draw the current layout again (from the event loop).
  void LayoutChanged();
  void SelectAndReport(CCell* box);
  // The side panels see the layer: Main always, AUX only while the page is shown.
  void ReportLayer(int slot);
  // The host the page is registered with and the window that owns the page (null
  // before the registration): the pages that play a role, and what the page asks
  // of the main window.
  PageHost* RoleHost() const;
  MessageTarget* PageOwner() const;
  // The layer panel shows the layer; the colour keyer follows it when keyerFollows.
  void ShowLayerOnPanel(int slot, bool keyerFollows) const;
  // The output page redraws its card after an output of the Main bus changed; the AUX page
  // redraws its own machine entry. Both later, as a posted message would.
  void RedrawOutputCardLater();
  void ApplyZoom(double z);
  void SetErrorLamp(int key);

  // ---- machine state to boxes ----
  void OnOutputSwitch(int output, int on);

  // ---- selection, edits, opening ----
  void OpenLayer(int slot, int key);
  // Creates or refreshes the box of an open slot (label, ids, preview, place, visibility).
  CCell* MakeLayerBox(int bank, int slot, const Rect& view, bool rebuild = false);
  // The picture the user gave the box's source input, when the source is one of the inputs.
  void LoadInputPicture(CCell* box, std::uint8_t slot, std::uint8_t index);

  // ---- tools ----
  void ToolClearLayer();
  void ToolClearAll();
  void ToolTopBottom(bool top);
  void ToolFill(bool wholeWall);
  void ToolEdge(int tool);
  void ToolSendOutputs();
  void ToolLayout(int tool);
  void ToolZoom(double delta);
  void ToolCopyLayer();
  void ToolLock();
  void ToolCopyProgram();
  void ApplyLayerGeometry(int slot, bool limit, bool layoutChanged);
  // Closes every layer of the edited bank and removes their boxes (tools 14, Clear All).
  void CloseBankLayers(DisplayBlock& block);

  // What only the AUX page does; the Main page has none of it.
  virtual void FitZoom() {}
  virtual void RefreshCanvas() {}
  virtual void RebuildLoopCells() {}
  virtual void RedrawMachineEntry() {}

  const LayerPageTraits& t_;
  QWidget* self_;
  MessageTarget* target_;
  CPictureCtrl* canvas_ = nullptr;
  std::array<CGdipButton*, kToolCount> tools_{};
  int selLayer_[2] = {0, 0};
  int selOutput_[2] = {0, 0};
  std::array<CCell*, 16> layerBoxes_{};
  CCell* outputBoxes_[2][8] = {};
  std::array<CCell*, 3> loopBoxes_{};  // AUX only
  CCell* selLoop_ = nullptr;           // AUX only
  double zoom_ = 6.0;
  QFont toolFont_;
  OutputGeometry editCopies_[8]{};
  // Main: 0 until set, then 14 layers or 18 outputs; AUX: 0 Output Edit, 1 Layer Edit, 2 Aux Loop.
  int editMode_ = 0;
  QString messageText_;
  IdTimers timers_;
};

}  // namespace zeb::layerpages
