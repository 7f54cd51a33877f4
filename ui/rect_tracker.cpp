/*
 * Splits a rectangle into nine handle zones, finds the one under a point, and resizes the
 * rectangle by a zone or snaps it onto another rectangle. The number TrackerHitTest returns is
 * what GetTrackerCursor and TrackerResize take, and the hit test itself uses the rectangles of
 * GetTrackerZoneRect. TrackerSnap works without zones: it tries corners first, then edges, and
 * moves a canvas rectangle and its device counterpart together. Nothing is remembered between
 * calls.
 */
#include "ui/rect_tracker.h"

#include <cstdlib>

using zeb::Point;
using zeb::Rect;

namespace {
constexpr int kHandle = 5;
constexpr int kSnap = 2;

// The limit is inclusive on both sides: 98 and 102 are near 100, 103 is not.
bool Near(int a, int b) { return std::abs(a - b) <= kSnap; }

enum Corner { kTL, kTR, kBL, kBR };

Point CornerOf(const Rect& r, Corner c) {
  switch (c) {
    case kTL: return {r.left, r.top};
    case kTR: return {r.right, r.top};
    case kBL: return {r.left, r.bottom};
    case kBR: return {r.right, r.bottom};
  }
  return {};
}

// Moves r, keeping its size, so that its corner c lies on p.
void PutCorner(Rect* r, Corner c, Point p) {
  const Point at = CornerOf(*r, c);
  r->Offset(p.x - at.x, p.y - at.y);
}
}  // namespace

// The edge zones stop one handle short of the corners: for {0, 0, 100, 50} the left zone is {0, 5,
// 5, 45} and the inside {5, 5, 95, 45}.
Rect GetTrackerZoneRect(int zone, const Rect* r) {
  const int L = r->left, T = r->top, R = r->right, B = r->bottom, h = kHandle;
  switch (zone) {
    case TZ_LEFT: return {L, T + h, L + h, B - h};
    case TZ_TOP: return {L + h, T, R - h, T + h};
    case TZ_RIGHT: return {R - h, T + h, R, B - h};
    case TZ_BOTTOM: return {L + h, B - h, R - h, B};
    case TZ_INSIDE: return {L + h, T + h, R - h, B - h};
    case TZ_TOP_LEFT: return {L, T, L + h, T + h};
    case TZ_BOTTOM_LEFT: return {L, B - h, L + h, B};
    case TZ_TOP_RIGHT: return {R - h, T, R, T + h};
    case TZ_BOTTOM_RIGHT: return {R - h, B - h, R, B};
    default: return {};
  }
}

int TrackerHitTest(Point p, const Rect* rect) {
  for (int zone = 0; zone <= 8; ++zone) {
    Rect z = GetTrackerZoneRect(zone, rect);
    // A side shorter than two handles reverses the middle zones: with a width of 8, TZ_TOP runs
    // from 5 to 3. The test below needs left <= right and top <= bottom.
    z.Normalize();
    // Neighbouring zones share their border and the lower number wins: on {0, 0, 100, 50} the
    // point (5, 5) also touches the top-left handle but returns TZ_LEFT.
    if (z.left <= p.x && p.x <= z.right && z.top <= p.y && p.y <= z.bottom) return zone;
  }
  return TZ_OUTSIDE;
}

Qt::CursorShape GetTrackerCursor(int zone) {
  switch (zone) {
    case TZ_LEFT:
    case TZ_RIGHT: return Qt::SizeHorCursor;
    case TZ_TOP:
    case TZ_BOTTOM: return Qt::SizeVerCursor;
    case TZ_INSIDE: return Qt::PointingHandCursor;
    case TZ_TOP_LEFT:
    case TZ_BOTTOM_RIGHT: return Qt::SizeFDiagCursor;
    case TZ_BOTTOM_LEFT:
    case TZ_TOP_RIGHT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
  }
}

void TrackerResize(int zone, Point pt, Rect* r, const Rect* b, bool mirror) {
  const int w = r->Width(), h = r->Height();
  auto clampLeft = [&] {
    if (r->left < b->left) { r->left = b->left; r->right = r->left + w; }
  };
  auto clampTop = [&] {
    if (r->top < b->top) { r->top = b->top; r->bottom = r->top + h; }
  };
  auto clampRight = [&] { if (r->right > b->right) r->right = b->right; };
  auto clampBottom = [&] { if (r->bottom > b->bottom) r->bottom = b->bottom; };
  // Each mirror helper repeats the gap of the edge already placed on the opposite side: with
  // bounds 0..100 and left at 20, right becomes 100 - 20 = 80. The dragged edge is clamped first,
  // since the helper reads it.
  auto mirrorRight = [&] { r->right = b->right - (r->left - b->left); };
  auto mirrorBottom = [&] { r->bottom = b->bottom - (r->top - b->top); };
  auto mirrorLeft = [&] { r->left = b->left + (b->right - r->right); };
  auto mirrorTop = [&] { r->top = b->top + (b->bottom - r->bottom); };

  switch (zone) {
    case TZ_LEFT:
      r->left = pt.x;
      clampLeft();
      if (mirror) { mirrorRight(); clampRight(); }
      break;
    case TZ_TOP:
      r->top = pt.y;
      clampTop();
      if (mirror) { mirrorBottom(); clampBottom(); }
      break;
    case TZ_RIGHT:
      r->right = pt.x;
      clampRight();
      if (mirror) { mirrorLeft(); clampLeft(); }
      break;
    case TZ_BOTTOM:
      r->bottom = pt.y;
      clampBottom();
      if (mirror) { mirrorTop(); clampTop(); }
      break;
    case TZ_BOTTOM_LEFT:
      r->left = pt.x;
      r->bottom = pt.y;
      clampLeft();
      clampBottom();
      if (mirror) { mirrorRight(); mirrorTop(); clampTop(); clampRight(); }
      break;
    case TZ_TOP_RIGHT:
      r->right = pt.x;
      r->top = pt.y;
      clampTop();
      clampRight();
      if (mirror) { mirrorLeft(); mirrorBottom(); clampLeft(); clampBottom(); }
      break;
    case TZ_BOTTOM_RIGHT:
      r->right = pt.x;
      r->bottom = pt.y;
      clampRight();
      clampBottom();
      if (mirror) { mirrorLeft(); mirrorTop(); clampLeft(); clampTop(); }
      break;
    default:  // top-left, and the inside or any other value
      r->left = pt.x;
      r->top = pt.y;
      clampLeft();
      clampTop();
      if (mirror) { mirrorRight(); mirrorBottom(); clampRight(); clampBottom(); }
      break;
  }
}

bool TrackerSnap(Rect* A, Rect O, const Rect* P, Rect* D, const TrackerConverter& converter) {
  // Corners: each corner of O in turn, with four corners of A tried in order.
  struct CornerStep {
    Corner of;
    Corner tries[4];
  };
  // The first near pair wins, so the order of rows and tries is the priority when several corners
  // are in reach. With O's top-left at (100, 100), a bottom-right corner of A at (99, 101) matches
  // and A moves by (1, -1).
  static constexpr CornerStep kCornerSteps[] = {
      {kTL, {kBR, kBL, kTL, kTR}},
      {kBL, {kBR, kBL, kTL, kTR}},
      {kTR, {kBR, kTR, kTL, kBL}},
      {kBR, {kBL, kBR, kTR, kTL}},
  };
  for (const CornerStep& step : kCornerSteps) {
    const Point target = CornerOf(O, step.of);
    for (Corner c : step.tries) {
      const Point a = CornerOf(*A, c);
      if (Near(a.x, target.x) && Near(a.y, target.y)) {
        // Corner c of A lands on corner `of` of O; D's corner c lands on P's corner `of`.
        PutCorner(A, c, target);
        // The converter is not needed here, as P's corner fixes D on both axes.
        PutCorner(D, c, CornerOf(*P, step.of));
        return true;
      }
    }
  }

  // Ranges that merely touch do not overlap: with O spanning 100..200 vertically, A at 150..250
  // passes and A at 200..250 does not.
  const bool overlapV = (O.top < A->bottom && A->bottom < O.bottom) || (A->top < O.bottom && O.bottom < A->bottom);
  const bool overlapH = (O.left < A->right && A->right < O.right) || (A->left < O.right && O.right < A->right);

  // Edges: A is moved across the edge only; D across onto P's matching edge and
  // along the edge to where the converter puts the moved A.
  auto alongFromConverter = [&](bool vertical) {
    Rect conv{};
    if (converter) converter(A, &conv);
    if (vertical) D->Offset(0, conv.top - D->top);
    else D->Offset(conv.left - D->left, 0);
  };
  // The edges come in by value, so moving A does not change the distances. A has to move before
  // alongFromConverter runs, because the converter reads A's new position.
  auto snapX = [&](int aEdge, int oEdge, int dEdge, int pEdge) {
    A->Offset(oEdge - aEdge, 0);
    D->Offset(pEdge - dEdge, 0);
    alongFromConverter(true);
    return true;
  };
  auto snapY = [&](int aEdge, int oEdge, int dEdge, int pEdge) {
    A->Offset(0, oEdge - aEdge);
    D->Offset(0, pEdge - dEdge);
    alongFromConverter(false);
    return true;
  };

  // One call snaps across one edge only: a near vertical edge returns before the horizontal ones
  // are looked at.
  if (overlapV) {
    if (Near(A->right, O.left)) return snapX(A->right, O.left, D->right, P->left);
    if (Near(A->left, O.left)) return snapX(A->left, O.left, D->left, P->left);
    if (Near(A->left, O.right)) return snapX(A->left, O.right, D->left, P->right);
    if (Near(A->right, O.right)) return snapX(A->right, O.right, D->right, P->right);
  }
  if (overlapH) {
    if (Near(A->bottom, O.bottom)) return snapY(A->bottom, O.bottom, D->bottom, P->bottom);
    if (Near(A->top, O.bottom)) return snapY(A->top, O.bottom, D->top, P->bottom);
    if (Near(A->bottom, O.top)) return snapY(A->bottom, O.top, D->bottom, P->top);
    if (Near(A->top, O.top)) return snapY(A->top, O.top, D->top, P->top);
  }
  return false;
}
