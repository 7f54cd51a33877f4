#pragma once
// CCell: one box of the layout canvas. A plain box stands for an output (screen),
// a layer box for a layer. A box carries its canvas rectangle (window pixels) and
// its device rectangle (wall pixels, view origin included); it draws itself, knows
// its grip zones and resizes and moves itself within its bounds. It is a plain
// object: the canvas (CPictureCtrl) owns it and paints it.
#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>

#include "core/color.h"
#include "core/rect.h"

class QFont;
class QPainter;
class QWidget;
class CDlgBase;
struct CellLiveParts;
struct CellLivePartsDeleter {
  void operator()(CellLiveParts* parts) const;
};

namespace zeb {
class LeWriter;
class LeReader;
}  // namespace zeb

inline constexpr int LAYER_ID_NONE = 255;
inline constexpr int GRIP_SIZE = 12;
inline constexpr int GRIP_SIZE_TOUCH = 30;
inline constexpr int CELL_MIN_WIDTH = 8;
inline constexpr int CELL_MIN_HEIGHT = 8;
inline constexpr int GRIP_ZONE_NONE = 9;
inline constexpr int GRIP_ZONE_MOVE = 4;

// Box flag bits.
inline constexpr std::uint32_t CELL_FLAG_SELECTED = 1;
inline constexpr std::uint32_t CELL_FLAG_HIDDEN = 2;

// Whether the mouse event being handled came from a pen or a touch screen. The canvas
// sets it for the length of each mouse handler; outside one it is false (grips of 12).
class GripInputScope {
 public:
  explicit GripInputScope(bool penOrTouch);
  ~GripInputScope();
  GripInputScope(const GripInputScope&) = delete;
  GripInputScope& operator=(const GripInputScope&) = delete;
  static bool PenOrTouch();

 private:
  bool saved_;
};

class CCell {
 public:
  CCell();
  CCell(const zeb::Rect& rect, int id);
  virtual ~CCell();
  CCell(const CCell&) = delete;
  CCell& operator=(const CCell&) = delete;

  // The serial form: canvas rectangle (4 x int32), flags (uint32), box id (uint16),
  // little-endian. Storing clears the selected bit and makes the overlay inactive.
  void Store(zeb::LeWriter& out);
  // False (and the box unchanged) when the bytes run out.
  bool Load(zeb::LeReader& in);

  // Drawing, with the canvas's off-screen painter.
  void DrawCell(QPainter* dc);
  void DrawPosSizeLabel(QPainter* dc, const zeb::Rect& rect);

  // Grips (canvas pixels).
  static int GripSize();
  zeb::Rect GetGripRect(int zone) const;
  int HitTestGrip(zeb::Point p) const;
  static Qt::CursorShape GetGripCursor(int zone);
  void ResizeByGrip(const zeb::Rect& client, int zone, zeb::Point p);
  void ClampToBounds(const zeb::Rect& client, int zone, zeb::Rect& rect) const;
  void KeepInBounds(const zeb::Rect& client, zeb::Rect& rect) const;
  void MoveInBounds(const zeb::Rect& client, const zeb::Rect& rect);
  void TryMoveInBounds(const zeb::Rect& client, zeb::Rect& rect);
  bool IntersectsRect(const zeb::Rect& r) const;

  // Fields.
  const zeb::Rect& GetCanvasRect() const { return m_rect; }
  void SetCanvasRect(const zeb::Rect& r) { m_rect = r; }
  const zeb::Rect& GetPrevCanvasRect() const { return m_prevRect; }
  void SetPrevCanvasRect(const zeb::Rect& r) { m_prevRect = r; }
  const zeb::Rect& GetDeviceRect() const { return m_deviceRect; }
  void SetDeviceRect(const zeb::Rect& r);
  const zeb::Rect& GetPrevDeviceRect() const { return m_prevDeviceRect; }
  void SetPrevDeviceRect(const zeb::Rect& r) { m_prevDeviceRect = r; }
  const zeb::Rect& GetBounds() const { return m_bounds; }
  void SetBounds(const zeb::Rect& r) { m_bounds = r; }
  zeb::Point GetViewOrigin() const { return m_viewOrigin; }
  void SetViewOrigin(zeb::Point p) { m_viewOrigin = p; }
  int GetLayerId() const { return m_layerId; }
  void SetLayerId(int id) { m_layerId = id; }
  int GetItemId() const { return m_itemId; }
  void SetItemId(int id) { m_itemId = id; }
  int GetId() const { return m_id; }
  bool IsPlain() const { return m_plain != 0; }
  void SetPlain(bool on) { m_plain = on ? 1 : 0; }
  bool IsLocked() const { return m_locked != 0; }
  void SetLocked(bool on) { m_locked = on ? 1 : 0; }
  bool IsFrameOnly() const { return m_frameOnly != 0; }
  void SetFrameOnly(bool on) { m_frameOnly = on ? 1 : 0; }
  QString GetName() const { return m_label; }
  void SetName(const QString& label);
  void SetColors(zeb::ColorRef fill, zeb::ColorRef normal, zeb::ColorRef selected, const QFont* font,
                 zeb::ColorRef colour);
  zeb::ColorRef GetFillColor() const { return m_fill; }
  zeb::ColorRef GetColor() const { return m_colour; }
  int GetOverlayFlag() const { return m_overlayFlag; }
  void SetOverlayFlag(int on) { m_overlayFlag = on; }
  std::uint32_t GetFlags() const { return m_flags; }
  bool IsSelected() const { return (m_flags & CELL_FLAG_SELECTED) != 0; }
  void SetSelected(bool on) { m_flags = on ? (m_flags | CELL_FLAG_SELECTED) : (m_flags & ~CELL_FLAG_SELECTED); }
  bool IsHidden() const { return (m_flags & CELL_FLAG_HIDDEN) != 0; }
  void SetVisible(int show);
  const QString& GetPosText() const { return m_posText; }
  const QString& GetSizeText() const { return m_sizeText; }

  // The overlay label window (exists only once the live view made it).
  CDlgBase* Overlay() const { return m_overlay.get(); }
  // The box's own child window on the canvas (the host of its live view); null until then.
  QWidget* ChildWindow() const { return m_child; }
  bool HasChildWindow() const { return m_child != nullptr; }

  // Live view. The child window is made (hidden) by the canvas when it first binds the box.
  void CreateChildWindow(QWidget* canvas, const zeb::Rect& rect);
  // Hands the live flag, the hidden bit and the fill colour to the view (UI thread).
  void SyncLiveView();
  bool CreateSdlView();
  void DestroySdlView();
  void SetSourceRect(const zeb::Rect& rect);
  void SetDrawSourceRect(const zeb::Rect& rect);
  void SetDestRect(const zeb::Rect& rect);
  void ShowFrame(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr, int width);
  void SetSdlWindowPos(int x, int y);
  void SetSdlWindowSize(int width, int height);
  void ShowSdlWindow(bool show);
  void UpdateOverlay(bool show);
  void ShowOverlay(bool show);
  void SetActive(bool active);
  void LoadBackgroundBmp(const QString& path);
  void SetLivePreview(bool on) { m_live = on ? 1 : 0; }
  bool IsLive() const { return m_live != 0; }
  void SetPreviewChannel(int channel) { m_previewChannel = channel; }
  int GetPreviewChannel() const { return m_previewChannel; }
  void CanvasToSourceRect(const zeb::Rect& reference, const zeb::Rect& crop);

 protected:
  std::unique_ptr<CDlgBase> m_overlay;
  int m_overlayFlag = 0;
  std::uint32_t m_flags = 0;
  zeb::Rect m_rect;
  const QFont* m_font = nullptr;
  zeb::ColorRef m_fill = 0;
  zeb::ColorRef m_normal = 0;
  zeb::ColorRef m_colour = 0;
  int m_itemId = 0;
  int m_id = 0;
  int m_frameOnly = 0;
  int m_plain = 0;
  int m_locked = 0;
  QString m_label;
  int m_layerId = 0;
  zeb::Rect m_prevRect;
  zeb::Rect m_deviceRect;
  zeb::Rect m_prevDeviceRect;
  QString m_posText;
  QString m_sizeText;
  zeb::ColorRef m_selected = 0;
  zeb::Rect m_bounds;
  zeb::Point m_viewOrigin;

  // Live view.
  QWidget* m_child = nullptr;
  zeb::Rect m_textureRect;  // x, y, width, height
  zeb::Rect m_destRect;     // x, y, width, height
  zeb::Rect m_sourceRect;   // x, y, width, height
  int m_previewChannel = 0;
  std::uint8_t m_live = 0;
  float m_renderScaleX = 0.0f;
  float m_renderScaleY = 0.0f;
  std::uint8_t m_overlayVisible = 0;
  // The SDL view and its host window (canvas/cell_live.cpp); made with the child window.
  std::unique_ptr<CellLiveParts, CellLivePartsDeleter> m_liveParts;

 public:
  CellLiveParts* LiveParts() const { return m_liveParts.get(); }
};
