#pragma once
// Mechanics shared by the editing canvases that move and resize a rectangle
// with the mouse: nine zones (four edges, four corners, the inside), their
// cursors, resizing inside bounds and snapping onto another rectangle.
// No state is kept here: the canvas owns the rectangles, the zone and the mode.
#include <Qt>
#include <functional>

#include "core/rect.h"

// Zone codes.
enum TrackerZone : int {
  TZ_LEFT = 0,
  TZ_TOP = 1,
  TZ_RIGHT = 2,
  TZ_BOTTOM = 3,
  TZ_INSIDE = 4,
  TZ_TOP_LEFT = 5,
  TZ_BOTTOM_LEFT = 6,
  TZ_TOP_RIGHT = 7,
  TZ_BOTTOM_RIGHT = 8,
  TZ_OUTSIDE = 9,
};

// Turns a rectangle in canvas pixels into device coordinates (the canvas's
// scale and origin, or the multiviewer's layout space).
using TrackerConverter = std::function<void(const zeb::Rect* canvas, zeb::Rect* device)>;

// The handle rectangle of a zone; empty for any other value.
zeb::Rect GetTrackerZoneRect(int zone, const zeb::Rect* rect);
// The zone under the point, 9 when none; zones are tried in order 0..8, edges inclusive.
int TrackerHitTest(zeb::Point point, const zeb::Rect* rect);
// The cursor of a zone; the arrow for anything outside 0..8.
Qt::CursorShape GetTrackerCursor(int zone);
// Moves the dragged edge or corner of the zone to the point, inside the bounds;
// with mirror the opposite edge is placed symmetrically about the bounds' centre.
void TrackerResize(int zone, zeb::Point point, zeb::Rect* rect, const zeb::Rect* bounds, bool mirror);
// Snaps the dragged rectangle onto a corner or edge of other within 2 pixels and
// moves its device copy the same way. True when an alignment was applied.
bool TrackerSnap(zeb::Rect* dragged, zeb::Rect other, const zeb::Rect* otherDevice, zeb::Rect* draggedDevice,
                 const TrackerConverter& converter);
