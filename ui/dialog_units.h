#pragma once
// Dialog units, the measure the dialog templates give their controls in, as
// pixels: a horizontal unit is a quarter of the dialog font's average
// character width (6 px), a vertical unit an eighth of its height (13 px),
// each rounded to the nearest pixel.
#include <QRect>

namespace zeb {

inline constexpr int kDialogBaseUnitX = 6, kDialogBaseUnitY = 13;

constexpr int DialogUnitsToPixelsX(int units) {
  const long long v = static_cast<long long>(units) * kDialogBaseUnitX;
  return static_cast<int>(v >= 0 ? (v + 2) / 4 : -((-v + 2) / 4));
}

constexpr int DialogUnitsToPixelsY(int units) {
  const long long v = static_cast<long long>(units) * kDialogBaseUnitY;
  return static_cast<int>(v >= 0 ? (v + 4) / 8 : -((-v + 4) / 8));
}

// A template rectangle (left, top, width, height in dialog units) in pixels.
constexpr QRect DialogUnitsToPixels(int x, int y, int w, int h) {
  return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(w), DialogUnitsToPixelsY(h));
}

}  // namespace zeb
