// CCell: fields, grips, resizing and bounds, drawing and the byte form.
#include "canvas/cell.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "canvas/cell_serial.h"
#include "canvas/dlg_base.h"
#include "core/log.h"
#include "ui/gdi_paint.h"

using zeb::ColorRef;
using zeb::Point;
using zeb::Rect;

namespace {

// Shared by all boxes: written by GripInputScope, read through GripSize, so one hit test uses one
// grip size throughout.
bool g_penOrTouch = false;

constexpr ColorRef kFrameLight = 0xC0C0C0;
constexpr ColorRef kPassiveOutline = 0x484848;
constexpr ColorRef kLiveSelectedFrame = 0x0000FF;

// Works on a copy, so drawing and hit tests leave the stored rectangle as it is.
Rect Normalized(Rect r) {
  r.Normalize();
  return r;
}

// The two lines of a layer label: before and after its first '_'; no '_' gives two empty lines.
std::pair<QString, QString> SplitLabel(const QString& label) {
  // Later underscores stay in the second line: "A_B_C" gives "A" and "B_C".
  const int i = label.indexOf('_');
  if (i < 0) return {};
  return {label.left(i), label.mid(i + 1)};
}

}  // namespace

// The old value is saved before the body overwrites it, so nested scopes unwind to the outer
// scope's setting.
GripInputScope::GripInputScope(bool penOrTouch) : saved_(g_penOrTouch) { g_penOrTouch = penOrTouch; }
GripInputScope::~GripInputScope() { g_penOrTouch = saved_; }
bool GripInputScope::PenOrTouch() { return g_penOrTouch; }

CCell::CCell() = default;

// The box starts as a visible, unlocked layer box with an empty device rectangle and empty bounds;
// until SetBounds is called, the bound rules use the client rectangle.
CCell::CCell(const Rect& rect, int id)
    : m_overlayFlag(1),
      m_rect(rect),
      m_id(id),
      m_layerId(LAYER_ID_NONE),
      m_prevRect(rect),
      m_renderScaleX(1.0f),
      m_renderScaleY(1.0f),
      m_overlayVisible(1) {}

// The view is destroyed while its host window still exists. The host goes later, when m_liveParts
// is released with the other members.
CCell::~CCell() {
  DestroySdlView();
  m_overlay.reset();
}

// Both calls come first because the flags written below must no longer hold the selected bit. This
// changes the box itself, not just its stored form.
void CCell::Store(zeb::LeWriter& out) {
  SetSelected(false);
  SetActive(false);
  out.I32(m_rect.left);
  out.I32(m_rect.top);
  out.I32(m_rect.right);
  out.I32(m_rect.bottom);
  out.U32(m_flags);
  // Only the low 16 bits are kept, so an id survives a round trip only within 0..65535.
  out.U16(static_cast<std::uint16_t>(m_id));
}

bool CCell::Load(zeb::LeReader& in) {
  Rect r;
  std::uint32_t flags = 0;
  std::uint16_t id = 0;
  // Reads into locals and stops at the first short field; the members are assigned only once all
  // six have arrived.
  if (!in.I32(r.left) || !in.I32(r.top) || !in.I32(r.right) || !in.I32(r.bottom) || !in.U32(flags) || !in.U16(id)) {
    qCInfo(lcUi) << "canvas box: byte form too short, box left unchanged";
    return false;
  }
  m_rect = r;
  m_flags = flags;
  m_id = id;
  return true;
}

// ---- grips -----------------------------------------------------------------

int CCell::GripSize() { return GripInputScope::PenOrTouch() ? GRIP_SIZE_TOUCH : GRIP_SIZE; }

Rect CCell::GetGripRect(int zone) const {
  const int g = GripSize();
  const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  switch (zone) {
    // Starts 5 pixels down, not g, so it overlaps corner zone 5. HitTestGrip tries zone 0 first,
    // so in the shared part the left edge wins over the corner.
    case 0: return {L, T + 5, L + g, B - g};
    case 1: return {L + g, T, R - g, T + g};
    case 2: return {R - g, T + g, R, B - g};
    case 3: return {L + g, B - g, R - g, B};
    case 4: return {L + g, T + g, R - g, B - g};
    case 5: return {L, T, L + g, T + g};
    case 6: return {L, B - g, L + g, B};
    case 7: return {R - g, T, R, T + g};
    case 8: return {R - g, B - g, R, B};
    default: return {};
  }
}

int CCell::HitTestGrip(Point p) const {
  // A plain box reports the move zone for any point inside it, so its edges never act as resize
  // grips.
  if (IsPlain() && m_rect.ContainsInclusive(p)) return GRIP_ZONE_MOVE;
  for (int zone = 0; zone <= 8; ++zone)
    if (Normalized(GetGripRect(zone)).ContainsInclusive(p)) return zone;
  return GRIP_ZONE_NONE;
}

Qt::CursorShape CCell::GetGripCursor(int zone) {
  switch (zone) {
    case 0:
    case 2: return Qt::SizeHorCursor;
    case 1:
    case 3: return Qt::SizeVerCursor;
    case 4: return Qt::PointingHandCursor;
    case 5:
    case 8: return Qt::SizeFDiagCursor;
    case 6:
    case 7: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

void CCell::ResizeByGrip(const Rect& client, int zone, Point p) {
  Rect r = m_rect;
  // Corner zones set two of these flags and edge zones one. Zone 4 sets none, so for it the
  // rectangle only goes through the bounds step.
  const bool moveLeft = zone == 0 || zone == 5 || zone == 6;
  const bool moveRight = zone == 2 || zone == 7 || zone == 8;
  const bool moveTop = zone == 1 || zone == 5 || zone == 7;
  const bool moveBottom = zone == 3 || zone == 6 || zone == 8;
  if (moveLeft) r.left = p.x;
  if (moveRight) r.right = p.x;
  if (moveTop) r.top = p.y;
  if (moveBottom) r.bottom = p.y;
  // The dragged edge gives way and the opposite one stays put: for a box at 100..200, dragging the
  // left edge to 196 leaves a width of 4, so left becomes 192.
  if ((moveLeft || moveRight) && r.Width() <= CELL_MIN_WIDTH) {
    if (moveLeft) r.left = r.right - CELL_MIN_WIDTH;
    else r.right = r.left + CELL_MIN_WIDTH;
  }
  if ((moveTop || moveBottom) && r.Height() <= CELL_MIN_HEIGHT) {
    if (moveTop) r.top = r.bottom - CELL_MIN_HEIGHT;
    else r.bottom = r.top + CELL_MIN_HEIGHT;
  }
  ClampToBounds(client, zone, r);
  m_rect = r;
}

namespace {
// Last step of both bound rules: edges at or past the canvas origin or the bounds' far edges.
void SnapToOuterEdges(const Rect& b, Rect& r) {
  // The near edges snap to 0, not to the bounds' own left and top, so bounds that begin below 0
  // still keep the box at the canvas origin.
  if (r.top <= 0) r.top = 0;
  if (r.left <= 0) r.left = 0;
  if (b.right - r.right <= 0) r.right = b.right;
  if (b.bottom - r.bottom <= 0) r.bottom = b.bottom;
}
}  // namespace

// Cuts each edge on its own, so the box may shrink: with bounds 0..100, a box at 90..130 becomes
// 90..100. Suits resizing; KeepInBounds is the rule for moves.
void CCell::ClampToBounds(const Rect& client, int /*zone*/, Rect& rect) const {
  const Rect b = m_bounds.IsEmpty() ? client : m_bounds;
  rect.Normalize();
  if (rect.top < b.top) rect.top = b.top;
  if (rect.left < b.left) rect.left = b.left;
  if (rect.right >= b.right) rect.right = b.right;
  if (rect.bottom >= b.bottom) rect.bottom = b.bottom;
  rect.Normalize();
  rect = rect.Intersect(b);
  SnapToOuterEdges(b, rect);
}

// Shifts the box back inside with its size kept: with bounds 0..100, a box at 90..130 becomes
// 60..100. Only a box larger than the bounds is cut.
void CCell::KeepInBounds(const Rect& client, Rect& rect) const {
  const Rect b = m_bounds.IsEmpty() ? client : m_bounds;
  rect.Normalize();
  int w = rect.Width(), h = rect.Height();
  // The size is cut before any shift; otherwise a box wider than the bounds, pushed back from one
  // side, would stick out at the other.
  if (b.Width() < w) rect.right = rect.left + b.Width();
  if (b.Height() < h) rect.bottom = rect.top + b.Height();
  w = rect.Width();
  h = rect.Height();
  // Each shift rebuilds the opposite edge from w or h, so these must be the sizes after the cut.
  // The far edges are tested last and have the final say.
  if (rect.top <= 0) { rect.top = 0; rect.bottom = h; }
  if (rect.left <= 0) { rect.left = 0; rect.right = w; }
  if (rect.top < b.top) { rect.top = b.top; rect.bottom = b.top + h; }
  if (rect.left < b.left) { rect.left = b.left; rect.right = b.left + w; }
  if (rect.right >= b.right) { rect.right = b.right; rect.left = b.right - w; }
  if (rect.bottom >= b.bottom) { rect.bottom = b.bottom; rect.top = b.bottom - h; }
  rect.Normalize();
  rect = rect.Intersect(b);
  SnapToOuterEdges(b, rect);
}

void CCell::MoveInBounds(const Rect& client, const Rect& rect) {
  Rect r = rect;
  KeepInBounds(client, r);
  m_rect = r;
}

// Refuses a move that leaves the client area instead of shifting it back. The test is against the
// client; the box's own bounds are applied afterwards in MoveInBounds.
void CCell::TryMoveInBounds(const Rect& client, Rect& rect) {
  if (rect == m_rect) return;
  if (rect.top < 0 || rect.left < 0) return;
  if (rect.right > client.right || rect.bottom > client.bottom) return;
  MoveInBounds(client, rect);
}

bool CCell::IntersectsRect(const Rect& r) const { return !Normalized(m_rect).Intersect(Normalized(r)).IsEmpty(); }

// ---- fields with effects ---------------------------------------------------

void CCell::SetDeviceRect(const Rect& r) {
  Rect d = Normalized(r);
  // Only the near edge moves, so the size shrinks: -10..90 becomes 0..90.
  d.left = std::max(d.left, 0);
  d.top = std::max(d.top, 0);
  m_deviceRect = d;
}

void CCell::SetName(const QString& label) {
  m_label = label;
  // With no overlay yet the label is just stored; CreateSdlView passes it on when it makes one.
  if (!IsPlain() && m_overlay) m_overlay->SetName(label);
}

void CCell::SetColors(ColorRef fill, ColorRef normal, ColorRef selected, const QFont* font, ColorRef colour) {
  m_fill = fill;
  m_normal = normal;
  m_selected = selected;
  // The font is borrowed and read at each label drawing, so it must outlive the box or be replaced
  // here first.
  m_font = font;
  m_colour = colour;
}

void CCell::SetVisible(int show) {
  if (show)
    m_flags &= ~CELL_FLAG_HIDDEN;
  else
    m_flags |= CELL_FLAG_HIDDEN;
  // The flag must change first: ShowSdlWindow calls SyncLiveView, which reads the hidden bit to
  // decide whether the view is live.
  if (m_child) ShowSdlWindow(show != 0);
}

// ---- drawing ---------------------------------------------------------------

void CCell::DrawCell(QPainter* dc) {
  if (IsHidden()) return;
  const Rect r = Normalized(m_rect);
  if (IsFrameOnly()) {
    if (IsPlain() && IsLocked()) {
      zeb::gdi::RectangleGdi(dc, r, kPassiveOutline, Qt::DotLine);
      return;
    }
    DrawPosSizeLabel(dc, r);
    zeb::gdi::Draw3dRect(dc, r, kFrameLight, kFrameLight);
    return;
  }
  const bool selected = IsSelected();
  const ColorRef frame = selected ? zeb::theme::kMidGrey : kFrameLight;
  if (IsPlain()) {
    zeb::gdi::FillRectGdi(dc, r, selected ? m_selected : m_normal);
    DrawPosSizeLabel(dc, r);
    zeb::gdi::Draw3dRect(dc, r, frame, frame);
    return;
  }
  if (m_child) {
    // The live view covers the box; its selection is a red frame just inside the edge.
    if (selected) {
      Rect in = r;
      in.Inflate(-2, -2);
      zeb::gdi::Draw3dRect(dc, in, kLiveSelectedFrame, kLiveSelectedFrame);
    }
    return;
  }
  zeb::gdi::FillRectGdi(dc, r, selected ? m_selected : m_fill);
  DrawPosSizeLabel(dc, r);
  zeb::gdi::Draw3dRect(dc, r, frame, frame);
}

void CCell::DrawPosSizeLabel(QPainter* dc, const Rect& rect) {
  QStringList lines;
  ColorRef color;
  if (IsPlain()) {
    if (IsLocked()) return;
    color = IsSelected() ? 0xC0C0C0 : zeb::theme::kMidGrey;
    // Shown relative to the view origin and never below 0: a device left of 2000 with an origin of
    // 1920 reads 80.
    const int x = std::max(0, m_deviceRect.left - m_viewOrigin.x);
    const int y = std::max(0, m_deviceRect.top - m_viewOrigin.y);
    // The getters return the text of the last drawing, so a moved, hidden or locked box keeps its
    // older text.
    m_posText = QStringLiteral("Pos:[%1,%2]").arg(x).arg(y);
    m_sizeText = QStringLiteral("Size:[%1,%2]").arg(m_deviceRect.Width()).arg(m_deviceRect.Height());
    lines << m_label << m_posText << m_sizeText;
  } else {
    color = IsSelected() ? 0xC0C0C0 : zeb::theme::kDarkText;
    const auto [first, second] = SplitLabel(m_label);
    lines << first << second;
  }
  dc->save();
  if (m_font) dc->setFont(*m_font);
  // Measured after the font is set, since both the line width and the step down to the next line
  // depend on it.
  const QFontMetrics fm(dc->font());
  int top = rect.top;
  for (const QString& line : lines) {
    const int cx = fm.horizontalAdvance(line);
    zeb::gdi::TextOutGdi(dc, rect.left + cx / 2 + 2, top, line, color, &rect);
    top += fm.height();
  }
  dc->restore();
}
