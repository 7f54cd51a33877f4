#pragma once
// CPictureCtrl: the layout canvas. It owns the boxes (CCell) in one list whose order
// is the drawing and stacking order, converts between device pixels (the wall, as in
// the machine state) and canvas pixels (the window), paints, and lets the user select,
// move, resize, snap and fit boxes with the mouse. The host page (the parent widget)
// learns of the user's edits through UM_CELL_SELECTED and UM_CELL_CHANGED
// (canvas/canvas_messages.h) and reads the box's device rectangle.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

#include "canvas/canvas_messages.h"
#include "canvas/cell.h"
#include "canvas/cell_list.h"
#include "canvas/snap.h"
#include "core/color.h"
#include "core/rect.h"

class CPreviewChannel;

inline constexpr int FIT_SEARCH_START = 10000;

enum CanvasDragMode : int { DRAG_IDLE = 0, DRAG_MOVING = 1, DRAG_RESIZING = 2 };

class CPictureCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CPictureCtrl(QWidget* parent = nullptr);
  ~CPictureCtrl() override;

  static constexpr std::array<zeb::ColorRef, 16> kLayerColors = {
      0x68E9E9, 0x4031F2, 0xE6A38A, 0x242089, 0xD7B7DD, 0x99A0EA, 0x99526F, 0x929D1F,
      0x394070, 0xE7E3EE, 0xAB66B9, 0x1DEDD8, 0x4F2D10, 0xC8C3C3, 0xA1BACD, 0xF1EBED};
  static constexpr zeb::ColorRef kPlainFill = 0x484848;
  static constexpr zeb::ColorRef kSelectedFill = 0xA54000;

  // ---- settings ----
  void SetPlainCellScale(double x, double y);
  void SetLayerCellScale(double x, double y);
  void ShowGrid(bool on);
  void ShowPvwPgmFrames(bool on);
  void SetPvwPgmMode(std::uint8_t mode);
  void SetPvwPgmRect(const zeb::Rect& r);
  // The view rectangle (device pixels): its top-left is every box's view origin and,
  // converted to canvas pixels, its bounds.
  void SetViewOrigin(const zeb::Rect& view);

  // ---- boxes ----
  CCell* AddCell(int w, int h, const QString& label, int x, int y, std::uint16_t itemId);
  CCell* SetLayerCell(int w, int h, int x, int y, const QString& label, int layerId, int itemId, int overlayFlag);
  void AssignCellLayer(CCell* box, int layerId);
  CCell* FindCellByLayerId(int layerId) const { return m_cells.FindByLayerId(layerId); }
  CCell* FindLayerCellById(int layerId) const { return m_cells.FindLayerCellById(layerId); }
  CCell* HitTestCells(zeb::Point p) const { return m_cells.HitTest(p); }
  void SetCellDeviceRect(const zeb::Rect& device, CCell* box);
  void PlaceCellAtDeviceRect(const zeb::Rect& device, CCell* box);
  void SetCellViewOrigin(CCell* box, const zeb::Rect& view);
  // Conversions with the current scale pair and the client size.
  void DeviceToCanvasRect(const zeb::Rect& device, zeb::Rect& canvas) const;
  void CanvasToDeviceRect(const zeb::Rect& canvas, zeb::Rect& device) const;
  void InsertCellInLayerOrder(CCell* box);
  void SortCellsByLayerId();
  void RestackCellWindows();
  void RemoveCell(CCell* box);
  void RemovePlainCells();
  void RemoveLayerCells();
  void RemoveAllCells();
  void SetLayerCellsHidden(bool hide);
  void LockLayerCells(bool lock);
  void SetPlainCellsPassive(bool on);
  void ShowSelectedOverlay(bool show);
  void UpdateOverlayClip(CCell* box);

  // ---- selection and edits ----
  void SelectCell(CCell* box);
  CCell* GetSelectedCell() const { return m_selected; }
  void InvalidateCell(CCell* box);
  void NotifyCellChanged(CCell* box);
  void SyncDeviceRect(int zone, CCell* box);
  bool SnapToNeighbour(zeb::Rect& m, const zeb::Rect& o, const CCell& target, CCell& moving, bool apply);
  // The bounding rectangle of the visible plain boxes under the layer box (canvas), with the
  // matching device edges in `device`; empty (and `device` untouched) when none.
  zeb::Rect FitToSplitCell(const CCell* box, zeb::Rect& device) const;

  // Message handlers (points in canvas pixels).
  void OnLButtonDown(bool control, zeb::Point p);
  void OnMouseMove(zeb::Point p);
  void OnLButtonUp(zeb::Point p);
  void OnLButtonDblClk(zeb::Point p);

  // ---- live preview (filled in by the live-preview work) ----
  void SetPreviewChannels(CPreviewChannel* channels);
  void EnableLivePreview(bool on);
  void SetCellPreviewChannel(int itemId, int channel, CCell* box);

  // ---- painting ----
  // Paints the exposed rectangle (canvas pixels) into an off-screen picture started black
  // and copies it to target in one blit.
  void Paint(QPainter* target, const zeb::Rect& exposed);

  // ---- state for hosts and tests ----
  const CellList& Cells() const { return m_cells; }
  int SnapMarker() const { return m_snapKind; }
  const zeb::Rect& SnapMarkerRect() const { return m_snapRect; }
  int DragMode() const { return m_dragMode; }
  int DragZone() const { return m_dragZone; }
  double CurrentScaleX() const { return m_curScaleX; }
  double CurrentScaleY() const { return m_curScaleY; }
  bool HasCapture() const { return m_capture; }
  const zeb::Rect& CursorClip() const { return m_clip; }
  bool IsGridOn() const { return m_grid != 0; }
  zeb::Rect ClientRect() const { return {0, 0, width(), height()}; }
  // The host page's window rectangle in canvas coordinates (the part of the canvas it shows).
  zeb::Rect HostRectInCanvas() const;
  const QFont& CanvasFont() const { return m_font; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UseScaleOf(const CCell* box);
  void ClearSelectionBeforeRemoval();
  void ComputeCursorClip(const CCell* box, zeb::Point p);
  zeb::Point ClampToClip(zeb::Point p) const;
  void SendScrollRequests(zeb::Point p);
  void MoveChildWindow(CCell* box, bool resize);
  void AttachLiveView(CCell* box);
  void DetachFromChannel(CCell* box);

  void DrawDotGrid(QImage& img, const zeb::Rect& exposed);
  void DrawPlainCells(QPainter* dc);
  void DrawPlainCellName(QPainter* dc, CCell* box);
  void DrawLayerCells(QPainter* dc);
  void DrawOverlapOutlines(QPainter* dc);
  void DrawSnapMarker(QPainter* dc);
  void DrawPvwPgmFrames(QPainter* dc);

  int m_grid = 0;
  int m_gridStepX = 40;
  int m_gridStepY = 40;
  int m_dragZone = 0;
  int m_dragMode = DRAG_IDLE;
  zeb::Point m_lastPoint;
  CCell* m_selected = nullptr;
  double m_curScaleX = 0, m_curScaleY = 0;
  int m_pendingW = 0, m_pendingH = 0, m_pendingX = 0, m_pendingY = 0;
  double m_plainScaleX = 6.0, m_plainScaleY = 6.0;
  double m_layerScaleX = 6.0, m_layerScaleY = 6.0;
  int m_snapKind = SNAP_MARKER_NONE;
  zeb::Rect m_snapRect;
  std::uint8_t m_livePreview = 0;
  CPreviewChannel* m_channels = nullptr;
  QFont m_font;
  std::uint8_t m_showPvwPgm = 0;
  int m_pvwPgmMode = 0;
  zeb::Rect m_pvwPgmRect;
  CellList m_cells;

  // Mouse capture (Qt's implicit grab while the button is held) and the cursor clip
  // computed at the press; every event point of the drag is clamped to it.
  bool m_capture = false;
  bool m_clipOn = false;
  // A move step showed a snap marker and left the device rectangle behind the box.
  bool m_deviceLags = false;
  zeb::Rect m_clip;
  QImage m_buffer;

  // One press point and latest drag point for the whole process; only the canvas
  // holding the capture reads or writes them.
  static zeb::Point s_pressPoint;
  static zeb::Point s_dragPoint;
};
