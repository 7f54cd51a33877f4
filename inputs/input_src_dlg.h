#pragma once
// The inputs panel: one tile per input of the current machine, four quarter
// tiles "-A".."-D" for each 4K board input and a right-part tile for each DP
// input, with names, numbers, pictures and live previews. Mode 0 lies over the
// Input Setting page (four columns; a click picks what the page edits, double
// clicks rename and attach pictures), mode 1 is the right-hand column beside
// the layer pages and MISC (one tile a row; tiles are dragged onto a canvas).
#include <array>
#include <functional>
#include <memory>

#include "canvas/input_src_cell.h"
#include "core/preview/preview_channel.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/drag_image.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/role_input.h"

class CMyEdit;
class QScrollBar;

// The quarter tiles of one 4K board input.
struct InputQuadGroup {
  std::uint8_t position = 0;
  std::array<std::unique_ptr<InputSrcCell>, 4> quarters;
};

// The right-part tile of one DP input.
struct InputSplitGroup {
  std::uint8_t position = 0;
  std::unique_ptr<InputSrcCell> right;
};

class ZEB_InputSrcDlg : public CHostedPage,
                        public zeb::InputChoiceSource,
                        public zeb::InputConnectorFollower,
                        public zeb::InputPanelTiles {
 public:
  static constexpr unsigned IDD = 186;
  static constexpr int kPositions = 40;
  static constexpr int kGroups = 10;
  static constexpr int kTileHeight = 100;
  static constexpr int kDragThreshold = 60;
  static constexpr int IDC_SCROLL_UP = 1272;
  static constexpr int IDC_SCROLL_DOWN = 1273;
  static constexpr int IDC_RENAME_EDIT = 256;
  // Tile pictures.
  static constexpr unsigned kSelectImage = 211, kDeleteMarkImage = 158;
  static constexpr unsigned kIconDp = 213, kIconDvi = 214, kIconHdmi = 215, kIconVga = 216, kIconSdi = 217;
  static constexpr unsigned kScrollDownImage = 228, kScrollUpImage = 229;
  static constexpr unsigned kDragBitmap = 191;

  explicit ZEB_InputSrcDlg(QWidget* parent = nullptr);
  ~ZEB_InputSrcDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  // 0 beside the input setting page, 1 beside a layer or MISC page.
  void SetPanelMode(int mode);
  int PanelMode() const { return m_panelMode; }

  // --- Tiles from the machine state ---
  void RebuildCells();
  void OnInputSignalChanged(unsigned position);
  // slot, port, sub (0 whole input, 1..4 a quarter, non-zero a DP right part).
  void SelectInputCell(int slot, int port, int sub);
  void SelectInputTile(int inputKey, int sub) override { SelectInputCell(inputKey & 0xFF, (inputKey >> 8) & 0xFF, sub); }
  void InputCropChanged(int inputKey, int part) override { ApplyInputCrop(inputKey & 0xFFFF, part); }
  // The user's name of an input for the project file; empty for the "Rename" placeholder.
  QString GetInputRemarkName(unsigned position) const;
  void SetPreviewSnapshot(bool on) override;
  void OnInputConnectorChanged(int input) override { ApplyConnectorChange(input); }
  void UpdateSourceKeyLamps();

  // --- Layout and scrolling ---
  void LayoutCells();
  void ScrollBy(int dy);
  void OnScrollButton(int id);
  // Scrolls to the page of the whole input's tile (position, -1 none), or of the
  // quarter or right-part tile of `piece` when it names one.
  void ScrollToCell(int position, const zeb::InputPiece& piece);
  void UpdatePreviewWindows();

  // --- Live previews ---
  void AttachPreviews(CPreviewChannel* channels);
  void TogglePreview(int position);
  void ApplyInputCrop(int inputKey, int part);
  void StopAllCellPreviews();

  // --- Selection, keys and editing ---
  void ResendSelection();
  void SelectInputByKey(int key);
  void FlashQuadInputKeys(int key);
  bool ApplyConnectorChange(int input);
  void CommitRename();
  // The name shown on the input's tile and on its quarter or right-half tiles.
  void ShowTileName(int position, const QString& text);
  void ShowProjectNamesAndPictures();
  void ReloadTilePicture(int position);

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  void OnDeviceEvent(int id, int value) override;
  // A new project: the tiles show the names and pictures it holds (none yet).
  void OnProjectReset() override { RebuildCells(); }
  // An opened project (its inputs are the machine's): the tiles keep the
  // selection and show the names and pictures of its machine folder.
  void OnProjectOpened() override { ShowProjectNamesAndPictures(); }

  // --- What the panel holds (tests and the main window look) ---
  InputSrcCell* Tile(int position) const {
    return position >= 0 && position < kPositions ? m_cells[size_t(position)].get() : nullptr;
  }
  // The piece last chosen (Choose), for the Input Setting page made after it.
  zeb::InputPiece LastChosenInput() const override { return m_chosen; }
  // The channel a whole-input tile's preview is registered with, -1 none.
  int TileChannel(int position) const;
  const InputQuadGroup* QuadGroup(int g) const { return g >= 0 && g < kGroups ? m_quadGroups[size_t(g)].get() : nullptr; }
  const InputSplitGroup* SplitGroup(int g) const {
    return g >= 0 && g < kGroups ? m_splitGroups[size_t(g)].get() : nullptr;
  }
  int SelectedCell() const { return m_selectedCell; }
  // The quarter and the right part chosen (input -1: none). A press on one sets
  // it and only a release that chooses it clears the other: both can be set.
  const zeb::InputPiece& SelectedQuad() const { return m_selectedQuad; }
  const zeb::InputPiece& SelectedSplit() const { return m_selectedSplit; }
  int ScrollY() const { return m_scrollY; }
  int ContentBottom() const { return m_contentBottom; }
  int VisibleBottom() const { return m_visibleBottom; }
  int Rows() const { return int(m_rows); }
  int RowGap() const { return int(m_rowGap); }
  int ScrollLimit() const { return std::max(0, m_contentBottom - m_visibleBottom); }
  CGdipButton& ScrollButton(int i) { return m_scrollButtons[size_t(i)]; }
  CMyEdit* RenameEdit() const { return m_renameEdit.get(); }
  bool IsDragging() const { return m_dragging; }
  const zeb::DragImage& DragPicture() const { return m_drag; }
  // The tile rectangle of a whole input on screen (client coordinates), empty when none.
  zeb::Rect TileOnScreen(int position) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  zeb::Rect ContentRect() const;
  int PageHeight() const { return (int(m_rows) - 1) * (kTileHeight + int(m_rowGap)); }
  void PlaceTile(InputSrcCell* tile, const zeb::Rect& r);
  void BandTest(InputSrcCell* tile);
  void DestroyTile(std::unique_ptr<InputSrcCell>& tile);
  void ClearGroups();
  InputSrcCell* NewTile(const zeb::Rect& p, const QBrush* tileBrush);
  QString PicturePathIfAny(int position) const;
  void SetTilePicture(InputSrcCell* tile, int position, unsigned icon);
  void RepaintTile(const InputSrcCell* tile);
  void RepaintBand();
  void ClearHighlights();
  // The page that takes inputs, when one shows; a drag moving over it, and released there.
  zeb::InputDropTarget* DropTarget() const;
  void DragOverTarget();
  void DropOnTarget(const zeb::InputPiece& piece);
  // A tile chosen: the Input Setting page edits it; beside a canvas (put) the page shown takes it.
  void Choose(const zeb::InputPiece& piece, bool put);
  // After the panel's own work (posted): the pages that follow an input's labels or picture.
  void TellLabelFollowers(int input);
  // At once: the pages that show the input's live picture (its key: slot | port << 8).
  void TellPreviewSwitched(int inputKey);
  void TellPictureFollowers(int input);
  void SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l);
  void PostToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l);
  void SetKeyLamp(int key, bool signal, std::uint8_t value);
  int GroupOf(const std::array<std::unique_ptr<InputQuadGroup>, kGroups>& groups, int position) const;
  int SplitGroupOf(int position) const;
  int QuadGroupOf(int position) const;

  // Previews.
  void DetachTile(InputSrcCell* tile, int channel);
  void AttachTile(InputSrcCell* tile, int channel);
  void StartPartPreviews(int position, int channel, int key, bool dpWholeFirst);
  void StopPartPreviews(int position, int channel);

  // Mouse.
  zeb::Rect CellArea() const;
  struct Hit {
    int kind = 0;  // 0 none, 1 whole, 2 quarter, 3 right part
    int position = -1, quarter = -1;
  };
  Hit HitTest(QPoint client) const;
  void BeginDragImage(QPoint screen);
  void EndDrag();
  void StartRename(int position);

  std::array<std::unique_ptr<InputSrcCell>, kPositions> m_cells;
  std::array<std::unique_ptr<InputQuadGroup>, kGroups> m_quadGroups;
  std::array<std::unique_ptr<InputSplitGroup>, kGroups> m_splitGroups;
  QBrush m_tileBrush;
  QBrush m_boxBrush;
  QBrush m_quarterBrush;
  int m_selectedCell = -1;
  int m_renameCell = -1;
  int m_panelMode = 0;
  int m_scrollY = 0;
  int m_contentBottom = 0;
  int m_visibleBottom = 0;
  CPreviewChannel* m_channels = nullptr;
  std::array<CGdipButton, 2> m_scrollButtons;
  // By input position: the tiles are found in the group of that position, which
  // a rebuild of the tiles may have moved.
  zeb::InputPiece m_selectedQuad{zeb::InputPiece::Quarter, -1, 0};
  zeb::InputPiece m_selectedSplit{zeb::InputPiece::RightPart, -1, 0};
  std::unique_ptr<CMyEdit> m_renameEdit;
  unsigned m_rows = 1;
  unsigned m_rowGap = 0;
  // Press and drag.
  bool m_cellPressed = false;
  bool m_quarterPressed = false;
  bool m_splitPressed = false;
  QPoint m_pressPoint{-1, -1};
  bool m_dragging = false;
  zeb::DragImage m_drag;
  QPixmap m_dragBitmap;
  zeb::InputPiece m_dropPart;
  zeb::InputPiece m_chosen;
  std::int32_t m_dropPoint[2] = {0, 0};
  bool m_reattachPending = false;
};
