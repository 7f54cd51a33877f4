// CPictureCtrl: selection, mouse editing, snapping at the release and the fit to outputs.
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <algorithm>

#include "canvas/picture_ctrl.h"
#include "ui/scroll_helper.h"

using zeb::Point;
using zeb::Rect;

namespace {

bool FromPenOrTouch(const QMouseEvent* e) {
  const QPointingDevice* d = e->pointingDevice();
  // An event without a device counts as mouse input, and so does a type not listed here, such as a
  // touchpad.
  if (!d) return false;
  switch (d->type()) {
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
    case QInputDevice::DeviceType::TouchScreen: return true;
    default: return false;
  }
}

Point PointOf(const QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

// ---- Qt events --------------------------------------------------------------

void CPictureCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  // The scope object lives until the handler returns, so the grip hit test inside OnLButtonDown
  // runs under it.
  GripInputScope scope(FromPenOrTouch(e));
  OnLButtonDown((e->modifiers() & Qt::ControlModifier) != 0, PointOf(e));
}

void CPictureCtrl::mouseMoveEvent(QMouseEvent* e) {
  GripInputScope scope(FromPenOrTouch(e));
  if (m_capture && !(e->buttons() & Qt::LeftButton)) {
    // The grab ended without a release reaching us (another window took the mouse): the
    // capture is lost, as it is when a window takes it away; no release runs.
    m_capture = false;
    m_clipOn = false;
  }
  // m_clipOn is read after the check above, so a move that finds the capture lost passes its raw
  // point.
  OnMouseMove(m_clipOn ? ClampToClip(PointOf(e)) : PointOf(e));
}

void CPictureCtrl::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  GripInputScope scope(FromPenOrTouch(e));
  OnLButtonUp(m_clipOn ? ClampToClip(PointOf(e)) : PointOf(e));
}

void CPictureCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  // Only the fit: the second press of a double click is not a press.
  if (e->button() != Qt::LeftButton) return;
  GripInputScope scope(FromPenOrTouch(e));
  OnLButtonDblClk(PointOf(e));
}

// An ignored wheel event goes on to the parent widget.
void CPictureCtrl::wheelEvent(QWheelEvent* e) { e->ignore(); }

// ---- selection ----------------------------------------------------------------

void CPictureCtrl::SelectCell(CCell* box) {
  if (box == m_selected) return;
  if (CCell* old = m_selected) {
    old->SetSelected(false);
    old->SetActive(false);
    InvalidateCell(old);
  }
  m_selected = box;
  if (box) {
    // The flags are set before InvalidateCell, which adds its margin for a selected box only.
    box->SetSelected(true);
    box->SetActive(true);
    InvalidateCell(box);
  }
}

void CPictureCtrl::InvalidateCell(CCell* box) {
  if (!box) return;
  Rect r = box->GetCanvasRect();
  // A selected box repaints a margin around it too: {10, 20, 110, 80} becomes {6, 15, 115, 84}.
  if (box->IsSelected()) {
    r.left -= 4;
    r.top -= 5;
    r.right += 5;
    r.bottom += 4;
  }
  r.Normalize();
  update(r.ToQRect());
}

void CPictureCtrl::NotifyCellChanged(CCell* box) {
  if (!box) return;
  // The message carries the bare box pointer and no ownership, and is posted rather than sent, so
  // the box has to outlive its handling. The last argument tells a plain box (1) from a layer box
  // (0).
  zeb::PostMessage(parentWidget(), UM_CELL_CHANGED, reinterpret_cast<zeb::WPARAM>(box), box->IsPlain() ? 1 : 0);
}

// Copies only the edges the dragged zone moves. The others keep their device values, so converting
// back from canvas pixels adds no rounding to an edge nobody touched.
void CPictureCtrl::SyncDeviceRect(int zone, CCell* box) {
  if (!box) return;
  Rect k;
  CanvasToDeviceRect(box->GetCanvasRect(), k);
  Rect e = box->GetDeviceRect();
  switch (zone) {
    case 0: e.left = k.left; break;
    case 1: e.top = k.top; break;
    case 2: e.right = k.right; break;
    case 3: e.bottom = k.bottom; break;
    case 5: e.left = k.left; e.top = k.top; break;
    case 6: e.left = k.left; e.bottom = k.bottom; break;
    case 7: e.right = k.right; e.top = k.top; break;
    case 8: e.right = k.right; e.bottom = k.bottom; break;
    case 4:
      if (m_snapKind != SNAP_MARKER_NONE) return;  // the marker shows: the device rectangle waits
      // A move keeps the device size and takes only the new corner: a 1920 x 1080 rectangle whose
      // corner converts to (100, 50) becomes {100, 50, 2020, 1130}.
      e = {k.left, k.top, k.left + e.Width(), k.top + e.Height()};
      break;
    default: return;
  }
  box->SetDeviceRect(e);
}

bool CPictureCtrl::SnapToNeighbour(Rect& m, const Rect& o, const CCell& target, CCell& moving, bool apply) {
  zeb::canvas::SnapInput in;
  in.resizing = m_dragMode == DRAG_RESIZING;
  in.sx = m_curScaleX;
  in.sy = m_curScaleY;
  // The result also stays in m_snapKind, where SyncDeviceRect and DrawSnapMarker read it. Each
  // call overwrites it, so callers stop at the first neighbour that snaps.
  m_snapKind = zeb::canvas::SnapToNeighbour(m, o, target, moving, in, apply);
  return m_snapKind != SNAP_MARKER_NONE;
}

// ---- press, drag, release -------------------------------------------------------

void CPictureCtrl::ComputeCursorClip(const CCell* box, Point p) {
  const Rect c = ClientRect();
  const Rect b = box->GetCanvasRect();
  Rect r = c;
  if (m_dragMode == DRAG_MOVING) {
    // The range of cursor points that keeps the box inside the client area. With client {0, 0,
    // 800, 600}, box {100, 100, 300, 200} and a press at (150, 120) it is {50, 20, 651, 521}.
    // ClampToClip stops at x = 650, which puts the right edge at 800; the + 1 makes up for the
    // excluded last column and row.
    r = {p.x - (b.left - c.left), p.y - (b.top - c.top), c.right - (b.right - p.x) + 1, c.bottom - (b.bottom - p.y) + 1};
    if (r.IsEmpty()) {
      r.right += 1;
      r.bottom += 1;
    } else if (!box->IsPlain() && !box->GetBounds().IsEmpty()) {
      // A layer box with bounds takes its range from them instead. The ten spare pixels let the
      // cursor run a little past the limit; a box that already fills its bounds gets none, and its
      // empty range pins the cursor to the press point.
      const Rect d = box->GetBounds();
      r = {d.left + (p.x - b.left), d.top + (p.y - b.top), d.right - (b.right - p.x), d.bottom - (b.bottom - p.y)};
      if (!(b == d)) r.Inflate(10, 10);
    }
  }
  m_clip = r;
  m_clipOn = true;
}

Point CPictureCtrl::ClampToClip(Point p) const {
  // The cursor stays on left..right-1 and top..bottom-1 of the clip.
  const int maxX = std::max(m_clip.left, m_clip.right - 1), maxY = std::max(m_clip.top, m_clip.bottom - 1);
  // std::clamp needs its low limit not above the high one; the std::max calls ensure that for an
  // empty or inverted clip, which then holds the cursor at its left or top.
  return {std::clamp(p.x, m_clip.left, maxX), std::clamp(p.y, m_clip.top, maxY)};
}

void CPictureCtrl::OnLButtonDown(bool control, Point p) {
  setFocus(Qt::MouseFocusReason);
  CCell* hit = HitTestCells(p);
  // Ctrl toggles the flags of the box under the cursor and clears m_selected, so several boxes can
  // be flagged at once, and the press starts no drag.
  if (control) {
    if (hit) {
      hit->SetSelected(!hit->IsSelected());
      hit->SetActive(hit->IsSelected());
      InvalidateCell(hit);
    }
    SelectCell(nullptr);
    return;
  }
  // A press on empty canvas keeps the current selection.
  if (!hit) return;
  m_dragMode = DRAG_IDLE;
  SelectCell(hit);
  m_dragZone = hit->HitTestGrip(p);
  // The move zone is tested before the 0 to 8 range. A zone that fits neither leaves DRAG_IDLE:
  // the box is selected but not dragged.
  if (m_dragZone == GRIP_ZONE_MOVE)
    m_dragMode = DRAG_MOVING;
  else if (m_dragZone >= 0 && m_dragZone <= 8)
    m_dragMode = DRAG_RESIZING;
  // Needs m_dragMode already set, since a move and a resize get different clips.
  ComputeCursorClip(hit, p);
  m_lastPoint = p;
  m_capture = true;
  m_deviceLags = false;
  // OnLButtonUp compares these two points; while they are equal the press is a plain click and
  // changes nothing.
  s_pressPoint = p;
  s_dragPoint = p;
  zeb::PostMessage(parentWidget(), UM_CELL_SELECTED, reinterpret_cast<zeb::WPARAM>(hit), 0);
}

void CPictureCtrl::SendScrollRequests(Point p) {
  const Rect host = HostRectInCanvas();
  if (host.Contains(p)) return;
  auto* target = dynamic_cast<zeb::MessageTarget*>(parentWidget());
  auto send = [&](unsigned msg, unsigned code) {
    zeb::SendMessage(target, msg, code, 0);
    // Paints at once, so the canvas follows each scroll step during the drag instead of waiting
    // for the event loop.
    repaint();
  };
  if (p.x < host.left)
    send(WM_HSCROLL, SB_LINELEFT);
  else if (p.x > host.right)
    send(WM_HSCROLL, SB_LINERIGHT);
  if (p.y < host.top)
    send(WM_VSCROLL, SB_LINEUP);
  else if (p.y > host.bottom)
    send(WM_VSCROLL, SB_LINEDOWN);
}

void CPictureCtrl::OnMouseMove(Point p) {
  if (!m_capture) {
    // Hover: the cursor of the zone under the point.
    if (m_dragMode != DRAG_IDLE) return;
    CCell* hit = HitTestCells(p);
    if (!hit) {
      unsetCursor();
      return;
    }
    if (!hit->IsPlain())
      setCursor(CCell::GetGripCursor(hit->HitTestGrip(p)));
    else if (!hit->IsLocked() && hit->HitTestGrip(p) == GRIP_ZONE_MOVE)
      setCursor(CCell::GetGripCursor(GRIP_ZONE_MOVE));
    return;
  }
  CCell* box = m_selected;
  if (box && m_dragMode != DRAG_IDLE) {
    // Leaving here also keeps s_dragPoint at the press point, so the release neither snaps the box
    // nor reports a change.
    if (!box->IsPlain() && box->IsLocked()) return;  // a locked layer box never moves
    const Rect client = ClientRect();
    ShowSelectedOverlay(false);
    if (m_dragMode == DRAG_MOVING) {
      Rect proposed = box->GetCanvasRect();
      // The offset is the step since the last move, not since the press, which is why m_lastPoint
      // is renewed at the end.
      proposed.Offset(p.x - m_lastPoint.x, p.y - m_lastPoint.y);
      // Cleared first, so a marker from the previous step goes when no neighbour is near. The
      // search only picks the marker (apply is false); the first match in list order wins.
      m_snapKind = SNAP_MARKER_NONE;
      for (const auto& c : m_cells) {
        if (c.get() == box || c->IsHidden()) continue;
        if (SnapToNeighbour(proposed, c->GetCanvasRect(), *c, *box, false)) {
          m_snapRect = c->GetCanvasRect();
          break;
        }
      }
      box->TryMoveInBounds(client, proposed);
      if (!box->IsPlain() && box->HasChildWindow()) MoveChildWindow(box, false);
      update();
    } else {
      box->ResizeByGrip(client, m_dragZone, p);
      if (!box->IsPlain() && box->HasChildWindow()) MoveChildWindow(box, true);
      update();
    }
    // Must follow the neighbour search: in a move, SyncDeviceRect skips its update while
    // m_snapKind shows a marker, and the next line records that for the release.
    SyncDeviceRect(m_dragZone, box);
    if (m_dragZone == GRIP_ZONE_MOVE) m_deviceLags = m_snapKind != SNAP_MARKER_NONE;
    SendScrollRequests(p);
    UpdateOverlayClip(box);
    setCursor(CCell::GetGripCursor(m_dragZone));
  }
  m_lastPoint = p;
  s_dragPoint = p;
}

void CPictureCtrl::OnLButtonUp(Point p) {
  m_snapKind = SNAP_MARKER_NONE;
  ShowSelectedOverlay(true);
  update();
  if (m_capture) {
    CCell* box = m_selected;
    if (m_dragMode != DRAG_IDLE && box && !(s_dragPoint == s_pressPoint)) {
      bool snapped = false;
      for (const auto& c : m_cells) {
        if (c.get() == box || c->IsHidden()) continue;
        // A fresh copy for each neighbour, written back to the box only when the snap succeeds.
        Rect m = box->GetCanvasRect();
        if (SnapToNeighbour(m, c->GetCanvasRect(), *c, *box, true)) {
          box->SetCanvasRect(m);
          snapped = true;
          break;
        }
      }
      // The search has just stored the kind of the snap it made; left there, the marker would be
      // painted after the release.
      m_snapKind = SNAP_MARKER_NONE;
      // The last move step showed a marker and left the device rectangle where it was; with
      // no neighbour to snap to now, bring it to the box so the host reads where the box is.
      if (!snapped && m_deviceLags) SyncDeviceRect(GRIP_ZONE_MOVE, box);
      m_deviceLags = false;
      if (!box->IsPlain() && box->HasChildWindow()) MoveChildWindow(box, false);
      NotifyCellChanged(box);
      update();
    }
    // Reset only after the search, because SnapToNeighbour reads m_dragMode to tell a resize from
    // a move.
    m_dragMode = DRAG_IDLE;
    m_capture = false;
  }
  m_clipOn = false;
  m_clip = {};
}

// ---- fit to outputs -------------------------------------------------------------

Rect CPictureCtrl::FitToSplitCell(const CCell* box, Rect& device) const {
  // Grows the union of the visible plain boxes that the given box touches, taking each device edge
  // from the box that supplies the canvas edge. Neighbours {0, 0, 400, 300} and {400, 0, 800, 300}
  // with device widths of 1920 side by side give {0, 0, 800, 300} and a device width of 3840.
  // FIT_SEARCH_START has to lie above every left and top edge.
  int minLeft = FIT_SEARCH_START, minTop = FIT_SEARCH_START, maxRight = 0, maxBottom = 0;
  Rect result;
  for (const auto& c : m_cells) {
    if (!c->IsPlain() || c->IsHidden() || !c->IntersectsRect(box->GetCanvasRect())) continue;
    const Rect r = c->GetCanvasRect();
    const Rect d = c->GetDeviceRect();
    if (r.left < minLeft) {
      minLeft = r.left;
      device.left = d.left;
    }
    if (r.right > maxRight) {
      maxRight = r.right;
      device.right = d.right;
    }
    if (r.top < minTop) {
      minTop = r.top;
      device.top = d.top;
    }
    if (r.bottom > maxBottom) {
      maxBottom = r.bottom;
      device.bottom = d.bottom;
    }
    result = {minLeft, minTop, maxRight, maxBottom};
  }
  // Still empty when no plain box is touched; device is then unchanged, and OnLButtonDblClk stops.
  return result;
}

void CPictureCtrl::OnLButtonDblClk(Point p) {
  CCell* box = HitTestCells(p);
  if (!box || box->IsPlain() || box->IsLocked()) return;
  Rect g;
  const Rect f = FitToSplitCell(box, g);
  if (f.IsEmpty()) return;
  // A box already at the fit goes back to the rectangle saved before it, so double clicks switch
  // between the two. With nothing saved, only the notification is sent.
  if (box->GetCanvasRect() == f) {
    if (box->GetPrevCanvasRect().IsEmpty()) {
      NotifyCellChanged(box);
      update();
      return;
    }
    box->SetCanvasRect(box->GetPrevCanvasRect());
    Rect d;
    CanvasToDeviceRect(box->GetCanvasRect(), d);
    box->SetDeviceRect(d);
  } else {
    // Each old rectangle is saved before its replacement is set. The device rectangle comes from
    // the outputs' own edges, not from a conversion of canvas pixels.
    box->SetPrevCanvasRect(box->GetCanvasRect());
    box->SetCanvasRect(f);
    box->SetPrevDeviceRect(box->GetDeviceRect());
    box->SetDeviceRect(g);
  }
  if (box->HasChildWindow()) MoveChildWindow(box, true);
  NotifyCellChanged(box);
  update();
}
