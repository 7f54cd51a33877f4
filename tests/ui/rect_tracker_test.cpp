/*
 * Drives the rectangle tracker's free functions through tables of cases, each row giving an input
 * and the exact result expected. A zone number ties the first three tests together: the hit test
 * turns a point into one, and the same number then selects a zone rectangle, a cursor and the
 * edges that a resize moves. The snapping tests work on a pair of rectangles, one on the canvas
 * and its device copy, which have to move together. No state is shared between tests, and the
 * tracker edits rectangles in place, so each row works on its own copy.
 */
#include "ui/rect_tracker.h"

#include <gtest/gtest.h>

using zeb::Point;
using zeb::Rect;

namespace {

TEST(RectTracker, HitTestZones) {
  const Rect r{10, 10, 110, 60};
  struct Case {
    Point p;
    int zone;
  };
  // The bands are 5 pixels deep inside the rectangle. At {12, 12} both coordinates fall in the
  // first band, giving corner 5, while {16, 12} is past the left band and gives top edge 1. One
  // pixel beyond the border, as at x = 111, is already outside: 9.
  const Case cases[] = {
      {{15, 15}, 0},   // where zones 0, 1, 4 and 5 share a border the first wins
      {{12, 12}, 5},   {{110, 60}, 8},  // right and bottom border pixels belong to the rectangle
      {{60, 35}, 4},   {{111, 35}, 9},  {{9, 35}, 9},    {{16, 12}, 1},  {{108, 35}, 2},
      {{60, 58}, 3},   {{12, 58}, 6},   {{108, 12}, 7},  {{10, 10}, 5},  {{60, 61}, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackerHitTest(c.p, &r), c.zone) << c.p.x << "," << c.p.y;
}

TEST(RectTracker, ZoneRectsAndCursors) {
  const Rect r{10, 10, 110, 60};
  // The left zone spans y 15 to 55, not 10 to 60, because the corner zones take 5 pixels at either
  // end.
  EXPECT_EQ(GetTrackerZoneRect(0, &r), (Rect{10, 15, 15, 55}));
  EXPECT_EQ(GetTrackerZoneRect(7, &r), (Rect{105, 10, 110, 15}));
  EXPECT_EQ(GetTrackerZoneRect(9, &r), Rect{});
  EXPECT_EQ(GetTrackerZoneRect(-1, &r), Rect{});

  // Indexed by zone number, so the order matters: opposite corners 5 and 8 share one diagonal, 6
  // and 7 the other.
  const Qt::CursorShape want[] = {Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                  Qt::SizeVerCursor,   Qt::PointingHandCursor, Qt::SizeFDiagCursor,
                                  Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
  for (int z = 0; z < 9; ++z) EXPECT_EQ(GetTrackerCursor(z), want[z]) << z;
  for (int z : {-1, 9, 10, 1000}) EXPECT_EQ(GetTrackerCursor(z), Qt::ArrowCursor) << z;
}

TEST(RectTracker, Resize) {
  const Rect bounds{0, 0, 200, 100};
  struct Case {
    const char* what;
    int zone;
    Point p;
    Rect in;
    bool mirror;
    Rect out;
  };
  // Without mirroring, a left or top clamp also shifts the opposite edge: x = -5 becomes 0 and the
  // right edge goes to 0 + 100. With mirroring, the opposite edge moves equally the other way:
  // left 10 to 30 takes right from 190 to 170.
  const Case cases[] = {
      {"left clamp keeps the entry width", 0, {-5, 0}, {10, 10, 110, 60}, false, {0, 10, 100, 60}},
      {"right clamp moves only the right edge", 2, {250, 0}, {10, 10, 110, 60}, false, {10, 10, 200, 60}},
      {"top clamp keeps the entry height", 1, {0, -7}, {10, 10, 110, 60}, false, {10, 0, 110, 50}},
      {"bottom", 3, {0, 80}, {10, 10, 110, 60}, false, {10, 10, 110, 80}},
      {"mirror left", 0, {30, 0}, {10, 10, 190, 90}, true, {30, 10, 170, 90}},
      {"mirror top", 1, {0, 30}, {10, 10, 190, 90}, true, {10, 30, 190, 70}},
      {"mirror right", 2, {150, 0}, {10, 10, 190, 90}, true, {50, 10, 150, 90}},
      {"mirror bottom-left", 6, {20, 80}, {10, 10, 190, 90}, true, {20, 20, 180, 80}},
      {"mirror top-right past the bounds", 7, {230, -4}, {10, 10, 190, 90}, true, {0, 0, 200, 100}},
      {"bottom-right clamped", 8, {250, 150}, {10, 10, 110, 60}, false, {10, 10, 200, 100}},
      {"top-left clamped", 5, {-5, -5}, {10, 10, 110, 60}, false, {0, 0, 100, 50}},
      {"the inside acts as top-left", 4, {20, 30}, {10, 10, 110, 60}, false, {20, 30, 110, 60}},
      {"an unknown zone acts as top-left", 42, {20, 30}, {10, 10, 110, 60}, false, {20, 30, 110, 60}},
      {"dragging past the opposite edge leaves it reversed", 0, {150, 0}, {10, 10, 110, 60}, false,
       {150, 10, 110, 60}},
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    TrackerResize(c.zone, c.p, &r, &bounds, c.mirror);
    EXPECT_EQ(r, c.out) << c.what;
  }
}

// The device copy is the canvas rectangle at twice the scale.
void Twice(const Rect* a, Rect* d) { *d = {a->left * 2, a->top * 2, a->right * 2, a->bottom * 2}; }
Rect Dev(Rect r) {
  Rect d;
  Twice(&r, &d);
  return d;
}

TEST(RectTracker, SnapCornersAndEdges) {
  const Rect O{152, 48, 200, 100};
  const Rect P = Dev(O);
  struct Case {
    const char* what;
    Rect a;
    bool snaps;
    Rect aOut;
    Rect dOut;
  };
  // In each row the device result is exactly twice the canvas result, including the refused rows,
  // where both rectangles must stay as they were. The reach is 2 pixels: a right edge at 150 snaps
  // to 152, one at 149 does not.
  const Case cases[] = {
      {"A's top-right onto O's top-left", {100, 50, 150, 80}, true, {102, 48, 152, 78}, {204, 96, 304, 156}},
      {"A's right edge onto O's left edge; D along from the converter", {100, 60, 150, 90}, true,
       {102, 60, 152, 90}, {204, 120, 304, 180}},
      {"A's bottom-right onto O's bottom-left (bottoms equal: no edge step)", {100, 60, 150, 100}, true,
       {102, 60, 152, 100}, {204, 120, 304, 200}},
      {"A's top onto O's bottom", {160, 102, 190, 130}, true, {160, 100, 190, 128}, {320, 200, 380, 256}},
      {"A's left onto O's right", {201, 60, 230, 90}, true, {200, 60, 229, 90}, {400, 120, 458, 180}},
      {"A's bottom onto O's top", {160, 10, 190, 47}, true, {160, 11, 190, 48}, {320, 22, 380, 96}},
      {"facing edges within 2 but no overlap along them", {100, 0, 150, 20}, false, {100, 0, 150, 20},
       {200, 0, 300, 40}},
      {"3 pixels away", {100, 60, 149, 90}, false, {100, 60, 149, 90}, {200, 120, 298, 180}},
  };
  for (const Case& c : cases) {
    Rect a = c.a, d = Dev(c.a);
    EXPECT_EQ(TrackerSnap(&a, O, &P, &d, Twice), c.snaps) << c.what;
    EXPECT_EQ(a, c.aOut) << c.what;
    EXPECT_EQ(d, c.dOut) << c.what;
  }
}

TEST(RectTracker, SnapPutsDeviceCornerOnDeviceCorner) {
  // D has its own size and position; in every corner step it lands on P's corner.
  const Rect O{100, 100, 200, 200};
  const Rect P{1000, 1000, 2000, 2000};
  struct Case {
    Rect a;
    Rect aOut;
    Rect dOut;
  };
  // D keeps its 70 by 40 size throughout. In step 1 its bottom-right lands on P's top-left (1000,
  // 1000), so it starts at 1000 - 70 = 930 and 1000 - 40 = 960.
  const Case cases[] = {
      {{49, 51, 99, 101}, {50, 50, 100, 100}, {930, 960, 1000, 1000}},      // step 1: A's BR on O's TL
      {{51, 199, 101, 249}, {50, 200, 100, 250}, {930, 2000, 1000, 2040}},  // step 2: A's TR on O's BL
      {{201, 49, 251, 99}, {200, 50, 250, 100}, {2000, 960, 2070, 1000}},   // step 3: A's BL on O's TR
      {{199, 201, 249, 251}, {200, 200, 250, 250}, {2000, 2000, 2070, 2040}},  // step 4: A's TL on O's BR
  };
  for (const Case& c : cases) {
    Rect a = c.a, d{0, 0, 70, 40};
    // Corner steps place D from P alone, so a null converter is enough here.
    ASSERT_TRUE(TrackerSnap(&a, O, &P, &d, nullptr));
    EXPECT_EQ(a, c.aOut);
    EXPECT_EQ(d, c.dOut);
  }
}

}  // namespace
