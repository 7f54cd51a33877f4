// PictureScaler: a part of a 4:2:0 picture scaled to any size.
#include "core/preview/picture_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeb {

namespace {

constexpr int kMaxSide = 16384;

// The eight-pixel words below are stored in memory order.
static_assert(std::endian::native == std::endian::little);

// Source index under the centre of output index i, for n outputs over the
// source span [first, first + span).
int32_t Centre(int i, int n, int first, int span) {
  return first + static_cast<int32_t>((int64_t{2} * i + 1) * span / (int64_t{2} * n));
}

// Every other byte of a row: dst[i] = src[2 i] for i < n, reading no byte at
// or beyond src + avail.
void HalveRow(const uint8_t* src, uint8_t* dst, size_t n, size_t avail) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen at a time: the even bytes of 32 kept as 16-bit words, packed back to bytes.
  const __m128i even = _mm_set1_epi16(0x00FF);
  for (; i + 16 <= n && 2 * i + 32 <= avail; i += 16) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), even);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 16)), even);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) dst[i] = src[2 * i];
}

// halving: the columns are first, first + 2, first + 4, ... of rows srcPitch long.
void ScalePlane(const uint8_t* src, const std::vector<int32_t>& columns, const std::vector<int32_t>& rows, uint8_t* dst,
                int pitch, bool halving, int srcPitch) {
  const int32_t* col = columns.data();
  const size_t n = columns.size();
  int32_t last = -1;
  for (int32_t rowOffset : rows) {
    if (rowOffset == last) {
      std::memcpy(dst, dst - pitch, n);  // enlarged: the same source row again
    } else if (halving) {
      HalveRow(src + rowOffset + col[0], dst, n, size_t(srcPitch - col[0]));
    } else {
      const uint8_t* line = src + rowOffset;
      size_t i = 0;
      // Eight pixels gathered into one word, stored at once.
      for (; i + 8 <= n; i += 8) {
        const uint64_t v = uint64_t{line[col[i]]} | uint64_t{line[col[i + 1]]} << 8 |
                           uint64_t{line[col[i + 2]]} << 16 | uint64_t{line[col[i + 3]]} << 24 |
                           uint64_t{line[col[i + 4]]} << 32 | uint64_t{line[col[i + 5]]} << 40 |
                           uint64_t{line[col[i + 6]]} << 48 | uint64_t{line[col[i + 7]]} << 56;
        std::memcpy(dst + i, &v, sizeof v);
      }
      for (; i < n; ++i) dst[i] = line[col[i]];
    }
    last = rowOffset;
    dst += pitch;
  }
}

}  // namespace

void PictureScaler::Prepare(const Geometry& g) {
  geometry_ = g;
  const int outW[2] = {g.outWidth, (g.outWidth + 1) / 2};
  const int outH[2] = {g.outHeight, (g.outHeight + 1) / 2};
  // Luma spans the part; chroma the chroma samples that cover it.
  const int first[2][2] = {{g.left, g.top}, {g.left / 2, g.top / 2}};
  const int end[2][2] = {{g.right, g.bottom}, {(g.right + 1) / 2, (g.bottom + 1) / 2}};
  const int pitch[2] = {g.width, g.width / 2};
  for (int p = 0; p < 2; ++p) {
    columns_[p].resize(size_t(outW[p]));
    for (int i = 0; i < outW[p]; ++i) columns_[p][size_t(i)] = Centre(i, outW[p], first[p][0], end[p][0] - first[p][0]);
    halving_[p] = outW[p] > 0;
    for (int i = 0; i < outW[p]; ++i) halving_[p] = halving_[p] && columns_[p][size_t(i)] == columns_[p][0] + 2 * i;
    rows_[p].resize(size_t(outH[p]));
    for (int j = 0; j < outH[p]; ++j)
      rows_[p][size_t(j)] = Centre(j, outH[p], first[p][1], end[p][1] - first[p][1]) * pitch[p];
  }
  pitches_[0] = g.outWidth;
  pitches_[1] = pitches_[2] = outW[1];
  const size_t lumaBytes = size_t(g.outWidth) * size_t(g.outHeight);
  const size_t chromaBytes = size_t(outW[1]) * size_t(outH[1]);
  buffer_.resize(lumaBytes + 2 * chromaBytes);
}

bool PictureScaler::Scale(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width, int lines, int x,
                          int y, int w, int h, int outWidth, int outHeight) {
  planes_[0] = planes_[1] = planes_[2] = nullptr;
  if (!luma || !cb || !cr || width <= 0 || lines <= 0 || outWidth <= 0 || outHeight <= 0 || outWidth > kMaxSide ||
      outHeight > kMaxSide)
    return false;
  // Within the even part of the picture every chroma sample the part needs
  // exists, whatever the parity of its edges.
  const int64_t right = std::min<int64_t>(int64_t{x} + w, width & ~1);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + h, lines & ~1);
  const int left = std::max(x, 0), top = std::max(y, 0);
  if (right <= left || bottom <= top) return false;
  const Geometry g{width, lines, left, top, static_cast<int>(right), static_cast<int>(bottom), outWidth, outHeight};
  if (!(g == geometry_) || buffer_.empty()) Prepare(g);

  const size_t lumaBytes = size_t(pitches_[0]) * size_t(outHeight);
  const size_t chromaBytes = size_t(pitches_[1]) * rows_[1].size();
  planes_[0] = buffer_.data();
  planes_[1] = planes_[0] + lumaBytes;
  planes_[2] = planes_[1] + chromaBytes;
  ScalePlane(luma, columns_[0], rows_[0], planes_[0], pitches_[0], halving_[0], width);
  ScalePlane(cb, columns_[1], rows_[1], planes_[1], pitches_[1], halving_[1], width / 2);
  ScalePlane(cr, columns_[1], rows_[1], planes_[2], pitches_[2], halving_[1], width / 2);
  return true;
}

}  // namespace zeb
