// The picture scaler: each output pixel is the source pixel under its centre,
// for parts that halve the picture (taken sixteen at a time) and for others.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/preview/picture_scaler.h"

namespace {

struct Plane {
  int width, lines;
  std::vector<uint8_t> bytes;  // exactly width x lines: a read past it shows under ASan
};

Plane RandomPlane(int width, int lines, unsigned first) {
  std::mt19937 random(first);
  Plane p{width, lines, std::vector<uint8_t>(size_t(width) * size_t(lines))};
  for (uint8_t& b : p.bytes) b = static_cast<uint8_t>(random());
  return p;
}

// The source sample under the centre of output i of n, over [first, end).
int Under(int i, int n, int first, int end) {
  return first + static_cast<int>(std::floor((i + 0.5) * (end - first) / n));
}

}  // namespace

TEST(PictureScaler, EachOutputPixelIsTheSourcePixelUnderItsCentre) {
  struct Case {
    int width, lines, x, y, w, h, outWidth, outHeight;
  } cases[] = {
      {352, 240, 0, 0, 352, 240, 176, 120},  // the whole picture halved
      {352, 240, 1, 3, 350, 236, 175, 118},  // halved from an odd column: the row's last byte is the last read
      {352, 240, 64, 32, 96, 64, 48, 32},    // a part halved
      {352, 240, 0, 0, 352, 240, 150, 84},   // neither halved nor whole
      {352, 240, 265, 31, 86, 208, 150, 84},
      {352, 240, 0, 0, 352, 240, 704, 480},  // enlarged
      {96, 64, 0, 0, 96, 64, 48, 32},        // narrower than two blocks of sixteen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " -> " << c.outWidth << "x"
                                    << c.outHeight);
    const Plane y = RandomPlane(c.width, c.lines, 1);
    const Plane cb = RandomPlane(c.width / 2, c.lines / 2, 2);
    const Plane cr = RandomPlane(c.width / 2, c.lines / 2, 3);
    zeb::PictureScaler scaler;
    ASSERT_TRUE(scaler.Scale(y.bytes.data(), cb.bytes.data(), cr.bytes.data(), c.width, c.lines, c.x, c.y, c.w, c.h,
                             c.outWidth, c.outHeight));
    const Plane* planes[3] = {&y, &cb, &cr};
    for (int p = 0; p < 3; ++p) {
      const Plane& src = *planes[p];
      const int chroma = p ? 1 : 0;
      const int outW = chroma ? (c.outWidth + 1) / 2 : c.outWidth, outH = chroma ? (c.outHeight + 1) / 2 : c.outHeight;
      const int left = chroma ? c.x / 2 : c.x, top = chroma ? c.y / 2 : c.y;
      const int right = chroma ? (c.x + c.w + 1) / 2 : c.x + c.w, bottom = chroma ? (c.y + c.h + 1) / 2 : c.y + c.h;
      int wrong = 0;
      for (int j = 0; j < outH; ++j)
        for (int i = 0; i < outW; ++i) {
          const uint8_t want = src.bytes[size_t(Under(j, outH, top, bottom)) * size_t(src.width) +
                                         size_t(Under(i, outW, left, right))];
          wrong += scaler.Plane(p)[size_t(j) * size_t(scaler.Pitch(p)) + size_t(i)] != want;
        }
      EXPECT_EQ(0, wrong) << "plane " << p;
    }
  }
}
