/*
 * Checks a half-open rectangle: which points it contains at its edges, its round trip through
 * QRect, and how intersection and union treat touching or empty rectangles.
 */
#include "core/rect.h"

#include <gtest/gtest.h>

namespace {

using zeb::Point;
using zeb::Rect;

TEST(Rect, RightAndBottomAreExclusive) {
  const Rect r{10, 20, 30, 40};
  struct Case { Point p; bool inside; } cases[] = {
      {{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}};
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  // 30 - 10: the right edge is exclusive, so no 1 is added.
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.ToQRect(), QRect(10, 20, 20, 20));
  EXPECT_EQ(Rect::FromQRect(r.ToQRect()), r);
}

TEST(Rect, IntersectAndUnion) {
  EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({5, 5, 20, 20})), (Rect{5, 5, 10, 10}));
  EXPECT_EQ((Rect{0, 0, 10, 10}.Intersect({10, 0, 20, 10})), Rect{});  // touching edges share nothing
  // An empty operand is ignored, so the result does not stretch to the origin.
  EXPECT_EQ((Rect{}.Union({1, 2, 3, 4})), (Rect{1, 2, 3, 4}));
  EXPECT_EQ((Rect{0, 0, 1, 1}.Union({5, 5, 6, 6})), (Rect{0, 0, 6, 6}));
}

}  // namespace
