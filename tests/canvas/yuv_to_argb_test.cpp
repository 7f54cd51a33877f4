// The fused converter against what it replaces: PictureScaler's nearest
// sample, then SDL's own conversion to ARGB8888. Every pixel must be equal,
// for every geometry the converter takes, every kind of picture, every
// kernel, and rows aligned or not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canvas/yuv_to_argb.h"
#include "core/preview/picture_scaler.h"

namespace {

using zeb::YuvKernel;

struct Planes {
  int width = 0, lines = 0;
  // Each plane a buffer of its own, exactly its size: a read past it is a
  // read past the picture.
  std::vector<uint8_t> y, u, v;
};

const char* KernelName(YuvKernel kernel) {
  return kernel == YuvKernel::Vector ? ", widest vectors" : kernel == YuvKernel::Sse2 ? ", SSE2" : ", scalar";
}

enum class Fill { Random, Zero, Full, Ramps, Limits };

Planes MakePicture(int width, int lines, Fill fill, unsigned variant) {
  Planes p;
  p.width = width;
  p.lines = lines;
  const int cw = width / 2, ch = lines / 2;
  p.y.resize(size_t(width) * size_t(lines));
  p.u.resize(size_t(cw) * size_t(ch));
  p.v.resize(p.u.size());
  std::mt19937 rng(variant);
  const uint8_t limitsY[] = {16, 235, 0, 255};
  const uint8_t limitsC[] = {0, 128, 255};
  for (int j = 0; j < lines; ++j)
    for (int i = 0; i < width; ++i) {
      uint8_t& s = p.y[size_t(j) * size_t(width) + size_t(i)];
      switch (fill) {
        case Fill::Random: s = uint8_t(rng()); break;
        case Fill::Zero: s = 0; break;
        case Fill::Full: s = 255; break;
        case Fill::Ramps: s = uint8_t(i + 3 * j); break;
        case Fill::Limits: s = limitsY[(i + j) % 4]; break;
      }
    }
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      const size_t k = size_t(j) * size_t(cw) + size_t(i);
      switch (fill) {
        case Fill::Random: p.u[k] = uint8_t(rng()), p.v[k] = uint8_t(rng()); break;
        case Fill::Zero: p.u[k] = p.v[k] = 0; break;
        case Fill::Full: p.u[k] = p.v[k] = 255; break;
        case Fill::Ramps: p.u[k] = uint8_t(2 * i), p.v[k] = uint8_t(255 - 2 * j); break;
        case Fill::Limits: p.u[k] = limitsC[i % 3], p.v[k] = limitsC[(i / 3 + j) % 3]; break;
      }
    }
  return p;
}

struct Part {
  int x, y, w, h, outWidth, outHeight;
};

// PictureScaler, then SDL: the pixels of a view before the converter.
std::vector<uint32_t> Reference(const Planes& p, const Part& part) {
  zeb::PictureScaler scaler;
  EXPECT_TRUE(scaler.Scale(p.y.data(), p.u.data(), p.v.data(), p.width, p.lines, part.x, part.y, part.w, part.h,
                           part.outWidth, part.outHeight));
  std::vector<uint32_t> out(size_t(part.outWidth) * size_t(part.outHeight));
  // The scaler's planes lie one after the other as SDL's IYUV wants them.
  EXPECT_EQ(SDL_ConvertPixels(part.outWidth, part.outHeight, SDL_PIXELFORMAT_IYUV, scaler.Plane(0), scaler.Pitch(0),
                              SDL_PIXELFORMAT_ARGB8888, out.data(), part.outWidth * 4),
            0)
      << SDL_GetError();
  return out;
}

// The converter's pixels into rows `pitch` bytes apart starting `offset`
// bytes into a 16-byte aligned buffer; the bytes around the pixels must stay
// as they were. Returns the first difference from `expected`, "" for none.
std::string CompareConverted(const Planes& p, const Part& part, YuvKernel kernel, int offset, int pitch,
                             const std::vector<uint32_t>& expected) {
  constexpr uint8_t kUntouched = 0xA5;
  std::vector<uint8_t> storage(size_t(offset) + size_t(pitch) * size_t(part.outHeight) + 32, kUntouched);
  const size_t align = (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
  storage.resize(storage.size() + align, kUntouched);
  uint8_t* dst = storage.data() + align + offset;
  zeb::ScaledYuvToArgb converter;
  if (!converter.Convert(p.y.data(), p.u.data(), p.v.data(), p.width, p.lines, part.x, part.y, part.w, part.h,
                         part.outWidth, part.outHeight, dst, pitch, kernel))
    return "not converted";
  const size_t rowBytes = size_t(part.outWidth) * 4;
  for (int j = 0; j < part.outHeight; ++j)
    for (int i = 0; i < part.outWidth; ++i) {
      uint32_t got = 0;
      std::memcpy(&got, dst + size_t(j) * size_t(pitch) + size_t(4 * i), 4);
      const uint32_t want = expected[size_t(j) * size_t(part.outWidth) + size_t(i)];
      if (got != want) {
        char text[120];
        std::snprintf(text, sizeof text, "pixel (%d, %d): %08x, SDL %08x", i, j, got, want);
        return text;
      }
    }
  for (size_t k = 0; k < storage.size(); ++k) {
    const ptrdiff_t at = ptrdiff_t(k) - ptrdiff_t(align) - offset;
    const bool inPixels = at >= 0 && at / pitch < part.outHeight && size_t(at % pitch) < rowBytes;
    if (!inPixels && storage[k] != kUntouched) return "byte written outside the pixels at " + std::to_string(at);
  }
  return "";
}

struct Case {
  const char* name;
  int width, lines;
  Part part;
};

// Every geometry here is one the converter takes over: the picture at its
// own size, halved, and parts, at sizes that leave SDL's 32-column blocks
// incomplete and rows odd.
const Case kCases[] = {
    {"whole 352x240", 352, 240, {0, 0, 352, 240, 352, 240}},
    {"halved 352x240 to 176x120", 352, 240, {0, 0, 352, 240, 176, 120}},
    {"odd part halved", 352, 240, {33, 17, 200, 100, 100, 50}},
    {"odd part halved, odd out", 352, 240, {1, 1, 350, 237, 175, 119}},
    {"halved columns, rows enlarged", 352, 240, {0, 0, 352, 240, 176, 361}},
    {"odd picture, own size less a column", 353, 241, {0, 0, 353, 241, 352, 240}},
    {"odd part at own size", 354, 242, {0, 0, 353, 241, 353, 241}},
    {"part at own size, 47 wide", 352, 240, {7, 9, 47, 33, 47, 33}},
    {"part at own size, 33 wide", 100, 60, {3, 3, 33, 21, 33, 21}},
    {"halved to 50 wide", 100, 60, {0, 0, 100, 60, 50, 30}},
    {"halved to 17 wide", 34, 30, {0, 0, 34, 30, 17, 15}},
    {"halved, part beyond the edges", 64, 40, {-6, -4, 80, 50, 32, 21}},
    {"one column", 64, 40, {5, 3, 1, 9, 1, 9}},
    {"one column halved", 64, 40, {6, 2, 2, 8, 1, 4}},
    {"two columns", 64, 40, {9, 3, 2, 7, 2, 7}},
    {"two columns halved", 64, 40, {9, 3, 4, 7, 2, 7}},
    {"one pixel", 16, 16, {3, 3, 1, 1, 1, 1}},
};

TEST(YuvToArgb, EqualsScalerThenSdlForEveryGeometryPictureAndKernel) {
  const Fill fills[] = {Fill::Random, Fill::Zero, Fill::Full, Fill::Ramps, Fill::Limits};
  const char* fillNames[] = {"random", "zero", "255", "ramps", "limits"};
  for (const Case& c : kCases) {
    for (int f = 0; f < 5; ++f) {
      const Planes p = MakePicture(c.width, c.lines, fills[f], 7u + unsigned(f));
      const std::vector<uint32_t> expected = Reference(p, c.part);
      const int tight = c.part.outWidth * 4;
      const int padded = (tight + 15) / 16 * 16 + 16;
      for (YuvKernel kernel : {YuvKernel::Vector, YuvKernel::Sse2, YuvKernel::Scalar}) {
        SCOPED_TRACE(std::string(c.name) + ", " + fillNames[f] + KernelName(kernel));
        // Aligned rows and rows off alignment, with the bytes around them.
        EXPECT_EQ(CompareConverted(p, c.part, kernel, 0, padded, expected), "");
        EXPECT_EQ(CompareConverted(p, c.part, kernel, 4, tight, expected), "");
      }
    }
  }
}

// Every luma, Cb and Cr value, in SDL's vector blocks and in the columns it
// leaves over (which compute differently where a sum leaves the range): each
// picture holds every Cr and luma value for one Cb value, each 2 x 2 luma
// block sharing one chroma sample.
TEST(YuvToArgb, EqualsSdlForEverySample) {
  struct Shape {
    int width, lines;
  };
  for (const Shape shape : {Shape{256, 256}, Shape{16, 4096}}) {
    const int cw = shape.width / 2, ch = shape.lines / 2;
    Planes p;
    p.width = shape.width;
    p.lines = shape.lines;
    p.y.resize(size_t(shape.width) * size_t(shape.lines));
    p.u.resize(size_t(cw) * size_t(ch));
    p.v.resize(p.u.size());
    for (int k = 0; k < cw * ch; ++k) {
      const int cx = k % cw, cy = k / cw;
      p.v[size_t(k)] = uint8_t(k / 64);
      for (int q = 0; q < 4; ++q)
        p.y[size_t(2 * cy + q / 2) * size_t(shape.width) + size_t(2 * cx + q % 2)] = uint8_t(4 * (k % 64) + q);
    }
    std::vector<uint8_t> iyuv(p.y.size() + 2 * p.u.size());
    std::vector<uint32_t> expected(p.y.size()), got(p.y.size());
    zeb::ScaledYuvToArgb converter;
    for (int cb = 0; cb < 256; ++cb) {
      std::fill(p.u.begin(), p.u.end(), uint8_t(cb));
      std::memcpy(iyuv.data(), p.y.data(), p.y.size());
      std::memcpy(iyuv.data() + p.y.size(), p.u.data(), p.u.size());
      std::memcpy(iyuv.data() + p.y.size() + p.u.size(), p.v.data(), p.v.size());
      ASSERT_EQ(SDL_ConvertPixels(shape.width, shape.lines, SDL_PIXELFORMAT_IYUV, iyuv.data(), shape.width,
                                  SDL_PIXELFORMAT_ARGB8888, expected.data(), shape.width * 4),
                0);
      for (YuvKernel kernel : {YuvKernel::Vector, YuvKernel::Sse2, YuvKernel::Scalar}) {
        ASSERT_TRUE(converter.Convert(p.y.data(), p.u.data(), p.v.data(), shape.width, shape.lines, 0, 0, shape.width,
                                      shape.lines, shape.width, shape.lines, reinterpret_cast<uint8_t*>(got.data()),
                                      shape.width * 4, kernel));
        for (size_t i = 0; i < got.size(); ++i)
          ASSERT_EQ(got[i], expected[i]) << "width " << shape.width << ", Y " << int(p.y[i]) << ", Cb " << cb
                                         << KernelName(kernel);
      }
    }
  }
}

// Columns the nearest sample does not take at a step of 1 or 2 stay with the
// scaler and SDL: nothing is written.
TEST(YuvToArgb, LeavesOtherGeometriesAlone) {
  const Planes p = MakePicture(352, 240, Fill::Random, 3);
  const Part others[] = {{0, 0, 352, 240, 200, 150},  // shrunk by neither 1 nor 2
                         {0, 0, 352, 240, 704, 480},  // enlarged
                         {0, 0, 352, 240, 100, 120},  // columns a step of 3 or 4
                         {0, 0, 352, 240, 88, 60},    // quartered: a uniform step of 4
                         {400, 0, 50, 50, 25, 25}};   // outside the picture
  for (const Part& part : others) {
    std::vector<uint32_t> dst(size_t(part.outWidth) * size_t(part.outHeight), 0x12345678u);
    zeb::ScaledYuvToArgb converter;
    EXPECT_FALSE(converter.Convert(p.y.data(), p.u.data(), p.v.data(), p.width, p.lines, part.x, part.y, part.w, part.h,
                                   part.outWidth, part.outHeight, reinterpret_cast<uint8_t*>(dst.data()),
                                   part.outWidth * 4))
        << part.outWidth << " x " << part.outHeight;
    EXPECT_EQ(dst.front(), 0x12345678u);
  }
}

// One converter kept over changing geometries, as a view keeps it: the
// tables follow each change.
TEST(YuvToArgb, FollowsGeometryChanges) {
  const Planes p = MakePicture(352, 240, Fill::Random, 11);
  zeb::ScaledYuvToArgb converter;
  const Part parts[] = {{0, 0, 352, 240, 176, 120},
                        {33, 17, 200, 100, 100, 50},
                        {0, 0, 352, 240, 200, 150},
                        {0, 0, 352, 240, 352, 240},
                        {0, 0, 352, 240, 176, 120}};
  for (const Part& part : parts) {
    const bool taken = part.outWidth != 200;
    std::vector<uint32_t> got(size_t(part.outWidth) * size_t(part.outHeight));
    EXPECT_EQ(
        converter.Convert(p.y.data(), p.u.data(), p.v.data(), p.width, p.lines, part.x, part.y, part.w, part.h,
                          part.outWidth, part.outHeight, reinterpret_cast<uint8_t*>(got.data()), part.outWidth * 4),
        taken);
    if (taken) {
      EXPECT_EQ(got, Reference(p, part)) << part.outWidth << " x " << part.outHeight;
    }
  }
}

}  // namespace
