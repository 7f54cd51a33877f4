#include "canvas/snap.h"

#include <cstdint>

#include "canvas/canvas_geometry.h"
#include "canvas/cell.h"

namespace zeb::canvas {

namespace {

// One axis of a placement: which edge of the moving rectangle goes onto which edge of
// the target. 0 = the near edge (left / top), 1 = the far edge (right / bottom), -1 = this
// axis is not placed.
struct AxisPair {
  std::int8_t m = -1, o = -1;
};
struct Placement {
  AxisPair x, y;
};
struct Variant {
  int kind;
  bool corner;
  Placement placements[4];
  int count;
};

constexpr AxisPair N{};
// AxisPair{moving edge, target edge}
constexpr Variant kVariants[] = {
    // Corners: both axes placed.
    {SNAP_MARKER_TOP_LEFT, true, {{{1, 0}, {1, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}}, 4},
    {SNAP_MARKER_BOTTOM_LEFT, true, {{{1, 0}, {1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {0, 1}}, {{1, 0}, {0, 1}}}, 4},
    {SNAP_MARKER_TOP_RIGHT, true, {{{1, 1}, {1, 0}}, {{1, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {1, 0}}}, 4},
    {SNAP_MARKER_BOTTOM_RIGHT, true, {{{0, 1}, {1, 1}}, {{1, 1}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 1}}}, 4},
    // Edges: one axis placed, the spans on the other must overlap.
    {SNAP_MARKER_LEFT, false, {{{1, 0}, N}, {{0, 0}, N}}, 2},
    {SNAP_MARKER_RIGHT, false, {{{0, 1}, N}, {{1, 1}, N}}, 2},
    {SNAP_MARKER_BOTTOM, false, {{N, {1, 1}}, {N, {0, 1}}}, 2},
    {SNAP_MARKER_TOP, false, {{N, {1, 0}}, {N, {0, 0}}}, 2},
};

int& Side(Rect& r, int axis, int edge) {
  if (axis == 0) return edge ? r.right : r.left;
  return edge ? r.bottom : r.top;
}
int Side(const Rect& r, int axis, int edge) { return Side(const_cast<Rect&>(r), axis, edge); }

bool Near(int a, int b) { return b - SNAP_TOLERANCE <= a && a <= b + SNAP_TOLERANCE; }

// The far ends of the spans on `axis` overlap in the strict sense: coinciding far ends do not.
bool SpansOverlap(const Rect& m, const Rect& o, int axis) {
  if (axis == 1) return (o.top < m.bottom && m.bottom < o.bottom) || (m.top < o.bottom && o.bottom < m.bottom);
  return (o.left < m.right && m.right < o.right) || (m.left < o.right && o.right < m.right);
}

bool Holds(const Variant& v, const Placement& p, const Rect& m, const Rect& o) {
  const AxisPair axes[2] = {p.x, p.y};
  for (int axis = 0; axis < 2; ++axis) {
    const AxisPair a = axes[axis];
    if (a.m < 0) {
      if (!v.corner && !SpansOverlap(m, o, axis)) return false;
      continue;
    }
    if (!Near(Side(m, axis, a.m), Side(o, axis, a.o))) return false;
  }
  return true;
}

void Apply(const Variant& v, const Placement& p, Rect& m, const Rect& o, const CCell& target, CCell& moving,
           const SnapInput& in) {
  Rect e = moving.GetDeviceRect();
  const Rect t = target.GetDeviceRect();
  const bool keepSize = moving.IsPlain() || !in.resizing;
  const AxisPair axes[2] = {p.x, p.y};
  for (int axis = 0; axis < 2; ++axis) {
    const AxisPair a = axes[axis];
    if (a.m < 0) continue;
    const int delta = Side(o, axis, a.o) - Side(m, axis, a.m);
    if (axis == 0) m.Offset(delta, 0);
    else m.Offset(0, delta);
    const int size = axis == 0 ? e.Width() : e.Height();
    Side(e, axis, a.m) = Side(t, axis, a.o);
    if (keepSize) {
      if (a.m == 0) Side(e, axis, 1) = Side(e, axis, 0) + size;
      else Side(e, axis, 0) = Side(e, axis, 1) - size;
    }
  }
  if (!v.corner) {
    // The axis along the matched edge comes from the placed canvas rectangle.
    const Rect k = CanvasToDeviceRect(m, in.sx, in.sy);
    if (p.x.m >= 0) {
      const int h = e.Height();
      e.top = k.top;
      e.bottom = k.top + h;
    } else {
      const int w = e.Width();
      e.left = k.left;
      e.right = k.left + w;
    }
  }
  moving.SetDeviceRect(e);
}

}  // namespace

int SnapToNeighbour(Rect& m, const Rect& o, const CCell& target, CCell& moving, const SnapInput& in, bool apply) {
  for (const Variant& v : kVariants) {
    for (int i = 0; i < v.count; ++i) {
      const Placement& p = v.placements[i];
      if (!Holds(v, p, m, o)) continue;
      if (apply) Apply(v, p, m, o, target, moving, in);
      return v.kind;
    }
  }
  return SNAP_MARKER_NONE;
}

}  // namespace zeb::canvas
