// The simulator's test picture, drawn in YUV with a built-in bitmap font.
#include "sim/stream/test_picture.h"

#include <algorithm>
#include <cstring>

namespace zeb::sim {
namespace {

// 5 x 7 digits, one byte per row, bit 4 the leftmost column.
constexpr uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};

// Field colours as studio-range YCbCr (BT.601) of well-separated hues.
constexpr YuvColour kFields[] = {
    {81, 90, 240},   // red
    {145, 54, 34},   // green
    {41, 240, 110},  // blue
    {210, 16, 146},  // yellow
    {170, 166, 16},  // cyan
    {106, 202, 222}, // magenta
    {151, 44, 201},  // orange
    {75, 173, 187},  // purple
    {120, 118, 72},  // teal
    {98, 150, 170},  // rose
    {133, 82, 120},  // olive
    {60, 190, 128},  // navy
};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

struct Planes {
  uint8_t* y;
  int yPitch;
  uint8_t* cb;
  uint8_t* cr;
  int cPitch;
  int width;
  int height;
};

// Fills a rectangle (luma coordinates, clipped) with one colour.
void Fill(const Planes& p, int x0, int y0, int x1, int y1, YuvColour c) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, p.width);
  y1 = std::min(y1, p.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) std::memset(p.y + y * p.yPitch + x0, c.y, static_cast<size_t>(x1 - x0));
  const int cx0 = x0 / 2, cx1 = (x1 + 1) / 2, cy0 = y0 / 2, cy1 = (y1 + 1) / 2;
  for (int y = cy0; y < cy1; ++y) {
    std::memset(p.cb + y * p.cPitch + cx0, c.cb, static_cast<size_t>(cx1 - cx0));
    std::memset(p.cr + y * p.cPitch + cx0, c.cr, static_cast<size_t>(cx1 - cx0));
  }
}

// Draws a decimal number with its top-left at (x, y), each font dot scale x scale.
void Number(const Planes& p, long long value, int x, int y, int scale, YuvColour c) {
  char text[24];
  int n = 0;
  if (value < 0) value = -value;
  do {
    text[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && n < 20);
  for (int i = n - 1; i >= 0; --i, x += 6 * scale) {
    const uint8_t* glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (glyph[row] & (0x10 >> col))
          Fill(p, x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
  }
}

int Digits(long long v) {
  int n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

}  // namespace

YuvColour TestFieldColour(int input) {
  const int i = ((input - 1) % kFieldCount + kFieldCount) % kFieldCount;
  return kFields[i];
}

void DrawTestPicture(int input, int64_t frame, int width, int height, uint8_t* luma, int lumaPitch, uint8_t* cb,
                     uint8_t* cr, int chromaPitch) {
  const Planes p{luma, lumaPitch, cb, cr, chromaPitch, width, height};
  constexpr YuvColour white{235, 128, 128}, black{16, 128, 128}, grey{126, 128, 128};
  Fill(p, 0, 0, width, height, TestFieldColour(input));

  // The bar: 16 pixels wide at 352, one step per frame, there and back in 2 s.
  const int barWidth = std::max(width / 22, 2);
  const int travel = width - barWidth;
  const int step = static_cast<int>(frame % 50);
  const int barX = travel * (step < 25 ? step : 50 - step) / 25;
  Fill(p, barX, 0, barX + barWidth, height, grey);

  // The input's number, large and centred, on a dark plate.
  const long long number = input < 0 ? 0 : input;
  const int scale = std::max(height / 24, 1);
  const int digits = Digits(number);
  const int textW = digits * 6 * scale - scale, textH = 7 * scale;
  const int tx = (width - textW) / 2, ty = (height - textH) / 2;
  Fill(p, tx - scale, ty - scale, tx + textW + scale, ty + textH + scale, black);
  Number(p, number, tx, ty, scale, white);

  // The frame counter, small, at the bottom left.
  const int small = std::max(height / 80, 1);
  const int cy = height - 9 * small;
  Fill(p, 0, cy - small, (Digits(frame) * 6 + 1) * small, height, black);
  Number(p, frame, small, cy, small, white);
}

}  // namespace zeb::sim
