#pragma once
// Edge snapping: a box dragged within SNAP_TOLERANCE canvas pixels of a neighbour's
// edge or corner is placed exactly against it or in line with it, on the canvas and
// in device pixels (the device edges are copied from the neighbour's device rectangle).
#include "core/rect.h"

class CCell;

enum SnapMarkerKind : int {
  SNAP_MARKER_LEFT = 0,
  SNAP_MARKER_TOP = 1,
  SNAP_MARKER_RIGHT = 2,
  SNAP_MARKER_BOTTOM = 3,
  SNAP_MARKER_TOP_LEFT = 5,
  SNAP_MARKER_BOTTOM_LEFT = 6,
  SNAP_MARKER_TOP_RIGHT = 7,
  SNAP_MARKER_BOTTOM_RIGHT = 8,
  SNAP_MARKER_NONE = 10,
};

inline constexpr int SNAP_TOLERANCE = 2;

namespace zeb::canvas {

struct SnapInput {
  bool resizing = false;   // the canvas's drag mode: resizing (else moving)
  double sx = 0, sy = 0;   // the canvas's current scale pair
};

// Tries the corners (top-left, bottom-left, top-right, bottom-right) and then the
// edges (left, right, bottom, top) of the target rectangle `o`, each with its
// placements in order, and stops at the first that holds. Returns the matched
// marker kind, SNAP_MARKER_NONE when none. In applying mode `m` is translated into
// place and the moving box's device rectangle is set from the target box's; in test
// mode nothing changes.
int SnapToNeighbour(Rect& m, const Rect& o, const CCell& target, CCell& moving, const SnapInput& in, bool apply);

}  // namespace zeb::canvas
