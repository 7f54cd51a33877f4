#pragma once
// Rectangles with the semantics the program's geometry is written in:
// right and bottom are exclusive, so width = right - left.
// Convert to Qt types only where painting.
#include <QRect>
#include <algorithm>
#include <cstdint>

namespace zeb {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Edges included: right and bottom count as inside (grip zones, a plain box's move zone).
  constexpr bool ContainsInclusive(Point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  constexpr void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  constexpr void Inflate(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  constexpr void Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // The common part; an empty rectangle (all zero) when they do not overlap.
  constexpr Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  constexpr Rect Union(const Rect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
  static Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace zeb
