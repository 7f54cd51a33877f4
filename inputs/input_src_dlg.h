#pragma once
// The inputs panel: the inputs as tiles on the right strip beside the layer
// pages, or above the input setting page. For now one whole-input tile per
// present input of the current machine, with its live preview while the
// previews are attached.
#include <array>
#include <functional>
#include <memory>

#include "canvas/input_src_cell.h"
#include "core/preview/preview_channel.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_InputSrcDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 186;
  static constexpr int kPositions = 40;
  static constexpr int kTileHeight = 100;
  explicit ZEB_InputSrcDlg(QWidget* parent = nullptr);
  ~ZEB_InputSrcDlg() override;

  // 0 beside the input setting page, 1 beside a layer or MISC page.
  void SetPanelMode(int mode) { panelMode_ = mode; }
  int PanelMode() const { return panelMode_; }
  void SelectInputCell(int /*slot*/, int /*index*/, int /*part*/) {}
  void OnInputConnectorChanged(zeb::WPARAM /*input*/) {}
  // While previews are attached: the next picture of preview channel 8 is
  // written as a picture file (on), or not (off).
  void SetPreviewSnapshot(bool on);
  // Channels: every tile whose input has a map entry shows that channel's
  // pictures (its channel started); null: every tile's preview stops.
  void AttachPreviews(CPreviewChannel* channels);

  // Where the crop of an input part goes once computed: (input position, part, crop, reference),
  // the reference spanning the whole input. The main window installs it to re-crop the layer
  // boxes of both canvases; without one only the panel's own tiles follow.
  using CropReceiver = std::function<int(int input, int part, const zeb::Rect& crop, const zeb::Rect& reference)>;
  void SetCropReceiver(CropReceiver receiver) { cropReceiver_ = std::move(receiver); }
  // UM_INPUT_CROP_CHANGED: wParam the input key (slot | index << 8), lParam the part.
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  // The crop of one input part (0 the whole input, 1..4 a window of a 4K input, a DP input's
  // half or quarter), for the tiles and the receiver; an unknown input key does nothing.
  void ApplyInputCrop(int inputKey, int part);

  void OnDeviceEvent(int id, int value) override;
  // The tiles from the current machine's inputs (texts and places).
  void RefreshTiles();
  InputSrcCell* Tile(int position) const { return tiles_[size_t(position)].get(); }
  int TileChannel(int position) const { return tileChannel_[size_t(position)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void DetachTile(int position);
  void StopAllCellPreviews();

  int panelMode_ = 1;
  CPreviewChannel* channels_ = nullptr;
  std::array<std::unique_ptr<InputSrcCell>, kPositions> tiles_;
  std::array<int, kPositions> tileChannel_{};
  QBrush tileBrush_;
  QBrush numberBrush_;
  bool reattachPending_ = false;
  CropReceiver cropReceiver_;
};
