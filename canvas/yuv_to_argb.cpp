// 4:2:0 to 32-bit pixels with SDL's colours, scaling on the way.
#include "canvas/yuv_to_argb.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zeb {

namespace {

static_assert(std::endian::native == std::endian::little);

constexpr int kMaxSide = 16384;  // as PictureScaler

// BT.601, limited range, in 1/64: R = Y' + 1.596 Cr, G = Y' - 0.3918 Cb -
// 0.813 Cr, B = Y' + 2.0172 Cb with Y' = 1.1644 (Y - 16), Cb and Cr less 128;
// each factor rounded to 1/64 as SDL rounds it.
constexpr int kFraction = 6;
constexpr int kLumaOffset = 16;
constexpr int kLumaFactor = 75;
constexpr int kCrToR = 102;
constexpr int kCbToG = -25;
constexpr int kCrToG = -52;
constexpr int kCbToB = 129;

// SDL's vector path works in 16-bit lanes: a sum may wrap (white with full
// blue does), then it is shifted and saturated. Its other path sums in 32
// bits and looks the result up in a 512-entry table indexed by bits 6 to 14
// of the sum plus 128 * 64: past the table's range the index wraps too. Only
// those 15 bits matter, so both are exact in 16-bit lanes.
#if defined(__SSE2__)
constexpr bool kSdlConvertsInVectors = true;
#else
constexpr bool kSdlConvertsInVectors = false;
#endif
constexpr int kSdlBlock = 32;  // columns of one vector step, rows go in pairs

uint8_t ClampShifted(int16_t sum) {
  const int v = sum >> kFraction;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

uint8_t ClampTabled(int16_t sum) {
  const int index = (static_cast<uint16_t>(sum + (128 << kFraction)) >> kFraction) & 511;
  return static_cast<uint8_t>(std::clamp(index - 128, 0, 255));
}

uint32_t Pixel(int y, int cb, int cr, bool tabled) {
  const auto wrap = [](int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
  const int16_t luma = wrap((y - kLumaOffset) * kLumaFactor);
  const int u = cb - 128, v = cr - 128;
  const int16_t toR = wrap(v * kCrToR), toG = wrap(u * kCbToG + v * kCrToG), toB = wrap(u * kCbToB);
  const auto channel = [&](int16_t chroma) -> uint32_t {
    const int16_t sum = wrap(luma + chroma);
    return tabled ? ClampTabled(sum) : ClampShifted(sum);
  };
  return 0xFF000000u | channel(toR) << 16 | channel(toG) << 8 | channel(toB);
}

struct Row {
  const uint8_t* y;  // at the first column
  const uint8_t* u;
  const uint8_t* v;
  int yStep, cStep;
  int yBefore, cBefore;  // bytes of the row before y and before u, v
  int yAvail, cAvail;    // bytes readable from y and from u, v
};

void ScalarRow(const Row& r, int width, int tabledFrom, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const int c = r.cStep * (x / 2);
    const uint32_t p = Pixel(r.y[r.yStep * x], r.u[c], r.v[c], x >= tabledFrom);
    std::memcpy(out + 4 * x, &p, 4);
  }
}

#if defined(__SSE2__)

inline __m128i Low16(__m128i bytes) { return _mm_and_si128(bytes, _mm_set1_epi16(0x00FF)); }
inline __m128i High16(__m128i bytes) { return _mm_srli_epi16(bytes, 8); }
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Rows prefetched ahead of the row converted (measured on the live views).
constexpr int kLumaRowsAhead = 6;
constexpr int kChromaRowsAhead = 4;

void Prefetch(const uint8_t* p, int bytes) {
  for (int k = 0; k < bytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(p + k), _MM_HINT_T2);
}

// Sixteen samples taken every step bytes from p as two vectors of eight
// 16-bit lanes; false when that would read at or past p + avail.
inline bool LoadLuma(const uint8_t* p, int step, int before, int avail, __m128i& lo, __m128i& hi) {
  if (step == 1) {
    if (avail < 16) return false;
    const __m128i b = Load(p);
    lo = _mm_unpacklo_epi8(b, _mm_setzero_si128());
    hi = _mm_unpackhi_epi8(b, _mm_setzero_si128());
  } else if (avail >= 32) {
    lo = Low16(Load(p));
    hi = Low16(Load(p + 16));
  } else if (avail >= 31 && before >= 1) {
    // The row ends within a byte: read from one byte earlier, the odd bytes.
    lo = High16(Load(p - 1));
    hi = High16(Load(p + 15));
  } else {
    return false;
  }
  return true;
}

// Eight samples the same way, in 16-bit lanes.
inline bool LoadChroma(const uint8_t* p, int step, int before, int avail, __m128i& out) {
  if (step == 1) {
    if (avail < 8) return false;
    out = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
  } else if (avail >= 16) {
    out = Low16(Load(p));
  } else if (avail >= 15 && before >= 1) {
    out = High16(Load(p - 1));
  } else {
    return false;
  }
  return true;
}

template <bool Tabled>
inline __m128i Clamp(__m128i sum) {
  if constexpr (Tabled) {
    const __m128i index = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128 << kFraction)), kFraction),
                                        _mm_set1_epi16(511));
    return _mm_sub_epi16(index, _mm_set1_epi16(128));  // saturated by the pack
  } else {
    return _mm_srai_epi16(sum, kFraction);
  }
}

// Sixteen pixels from luma (two vectors of eight) and eight Cb, Cr samples,
// each in 16-bit lanes, into four vectors of four pixels.
template <bool Tabled>
inline void Block(__m128i yLo, __m128i yHi, __m128i cb, __m128i cr, __m128i out[4]) {
  const __m128i offset = _mm_set1_epi16(kLumaOffset), factor = _mm_set1_epi16(kLumaFactor);
  yLo = _mm_mullo_epi16(_mm_sub_epi16(yLo, offset), factor);
  yHi = _mm_mullo_epi16(_mm_sub_epi16(yHi, offset), factor);
  const __m128i u = _mm_sub_epi16(cb, _mm_set1_epi16(128));
  const __m128i v = _mm_sub_epi16(cr, _mm_set1_epi16(128));
  const __m128i toR = _mm_mullo_epi16(v, _mm_set1_epi16(kCrToR));
  const __m128i toG =
      _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(kCbToG)), _mm_mullo_epi16(v, _mm_set1_epi16(kCrToG)));
  const __m128i toB = _mm_mullo_epi16(u, _mm_set1_epi16(kCbToB));
  // Each chroma sample serves two neighbouring pixels.
  const auto channel = [&](__m128i c) {
    const __m128i lo = Clamp<Tabled>(_mm_add_epi16(_mm_unpacklo_epi16(c, c), yLo));
    const __m128i hi = Clamp<Tabled>(_mm_add_epi16(_mm_unpackhi_epi16(c, c), yHi));
    return _mm_packus_epi16(lo, hi);
  };
  const __m128i r = channel(toR), g = channel(toG), b = channel(toB);
  const __m128i a = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
  const __m128i raLo = _mm_unpacklo_epi8(r, a), raHi = _mm_unpackhi_epi8(r, a);
  out[0] = _mm_unpacklo_epi16(bgLo, raLo);
  out[1] = _mm_unpackhi_epi16(bgLo, raLo);
  out[2] = _mm_unpacklo_epi16(bgHi, raHi);
  out[3] = _mm_unpackhi_epi16(bgHi, raHi);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZEB_YUV_AVX2 1
// Thirty-two pixels at a time where the processor has AVX2: each 128-bit
// half does what the SSE2 block does for sixteen pixels, the same lanes with
// the same arithmetic.
#define ZEB_AVX2 __attribute__((target("avx2")))

ZEB_AVX2 inline __m256i Load256(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Luma of pixels 0-7 and 16-23 (lo), 8-15 and 24-31 (hi).
ZEB_AVX2 inline bool LoadLuma32(const uint8_t* p, int step, int before, int avail, __m256i& lo, __m256i& hi) {
  if (step == 1) {
    if (avail < 32) return false;
    const __m256i b = Load256(p);
    lo = _mm256_unpacklo_epi8(b, _mm256_setzero_si256());
    hi = _mm256_unpackhi_epi8(b, _mm256_setzero_si256());
    return true;
  }
  __m256i a, b;
  bool odd = false;
  if (avail >= 64) {
    a = Load256(p), b = Load256(p + 32);
  } else if (avail >= 63 && before >= 1) {
    a = Load256(p - 1), b = Load256(p + 31), odd = true;
  } else {
    return false;
  }
  lo = _mm256_permute2x128_si256(a, b, 0x20);
  hi = _mm256_permute2x128_si256(a, b, 0x31);
  if (odd) {
    lo = _mm256_srli_epi16(lo, 8), hi = _mm256_srli_epi16(hi, 8);
  } else {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    lo = _mm256_and_si256(lo, low), hi = _mm256_and_si256(hi, low);
  }
  return true;
}

// Chroma of pixels 0-15 (low half) and 16-31 (high half).
ZEB_AVX2 inline bool LoadChroma32(const uint8_t* p, int step, int before, int avail, __m256i& out) {
  if (step == 1) {
    if (avail < 16) return false;
    out = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  } else if (avail >= 32) {
    out = _mm256_and_si256(Load256(p), _mm256_set1_epi16(0x00FF));
  } else if (avail >= 31 && before >= 1) {
    out = _mm256_srli_epi16(Load256(p - 1), 8);
  } else {
    return false;
  }
  return true;
}

template <bool Tabled>
ZEB_AVX2 inline __m256i Clamp32(__m256i sum) {
  if constexpr (Tabled) {
    const __m256i index =
        _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128 << kFraction)), kFraction),
                         _mm256_set1_epi16(511));
    return _mm256_sub_epi16(index, _mm256_set1_epi16(128));
  } else {
    return _mm256_srai_epi16(sum, kFraction);
  }
}

template <bool Tabled>
ZEB_AVX2 inline __m256i Channel32(__m256i c, __m256i yLo, __m256i yHi) {
  return _mm256_packus_epi16(Clamp32<Tabled>(_mm256_add_epi16(_mm256_unpacklo_epi16(c, c), yLo)),
                             Clamp32<Tabled>(_mm256_add_epi16(_mm256_unpackhi_epi16(c, c), yHi)));
}

template <bool Tabled>
ZEB_AVX2 inline void Block32(__m256i yLo, __m256i yHi, __m256i cb, __m256i cr, uint8_t* out) {
  const __m256i offset = _mm256_set1_epi16(kLumaOffset), factor = _mm256_set1_epi16(kLumaFactor);
  yLo = _mm256_mullo_epi16(_mm256_sub_epi16(yLo, offset), factor);
  yHi = _mm256_mullo_epi16(_mm256_sub_epi16(yHi, offset), factor);
  const __m256i u = _mm256_sub_epi16(cb, _mm256_set1_epi16(128));
  const __m256i v = _mm256_sub_epi16(cr, _mm256_set1_epi16(128));
  const __m256i toR = _mm256_mullo_epi16(v, _mm256_set1_epi16(kCrToR));
  const __m256i toG = _mm256_add_epi16(_mm256_mullo_epi16(u, _mm256_set1_epi16(kCbToG)),
                                       _mm256_mullo_epi16(v, _mm256_set1_epi16(kCrToG)));
  const __m256i toB = _mm256_mullo_epi16(u, _mm256_set1_epi16(kCbToB));
  const __m256i r = Channel32<Tabled>(toR, yLo, yHi), g = Channel32<Tabled>(toG, yLo, yHi),
                b = Channel32<Tabled>(toB, yLo, yHi);
  const __m256i a = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
  const __m256i raLo = _mm256_unpacklo_epi8(r, a), raHi = _mm256_unpackhi_epi8(r, a);
  // Each half holds four pixels of its sixteen: put back in order.
  const __m256i p0 = _mm256_unpacklo_epi16(bgLo, raLo), p1 = _mm256_unpackhi_epi16(bgLo, raLo);
  const __m256i p2 = _mm256_unpacklo_epi16(bgHi, raHi), p3 = _mm256_unpackhi_epi16(bgHi, raHi);
  __m256i* d = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(d, _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(d + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
  _mm256_storeu_si256(d + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
  _mm256_storeu_si256(d + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
}

// Whole blocks of 32 from `from` while the samples can be loaded; returns
// where it stopped.
template <bool Tabled>
ZEB_AVX2 int Avx2Span(const Row& r, int from, int to, uint8_t* out) {
  int x = from;
  for (; x + 32 <= to; x += 32) {
    const int yAt = r.yStep * x, cAt = r.cStep * (x / 2);
    __m256i yLo, yHi, cb, cr;
    if (!LoadLuma32(r.y + yAt, r.yStep, r.yBefore + yAt, r.yAvail - yAt, yLo, yHi) ||
        !LoadChroma32(r.u + cAt, r.cStep, r.cBefore + cAt, r.cAvail - cAt, cb) ||
        !LoadChroma32(r.v + cAt, r.cStep, r.cBefore + cAt, r.cAvail - cAt, cr))
      break;
    Block32<Tabled>(yLo, yHi, cb, cr, out + 4 * x);
  }
  return x;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
#define ZEB_YUV_AVX2 0
#endif

template <bool Tabled>
void VectorSpan(const Row& r, int from, int to, uint8_t* out, bool avx2) {
#if ZEB_YUV_AVX2
  if (avx2) from = Avx2Span<Tabled>(r, from, to, out);
#else
  (void)avx2;
#endif
  for (int x = from; x < to; x += 16) {
    const int n = std::min(16, to - x);
    const int yAt = r.yStep * x, cAt = r.cStep * (x / 2);
    __m128i yLo, yHi, cb, cr, px[4];
    if (n == 16 && LoadLuma(r.y + yAt, r.yStep, r.yBefore + yAt, r.yAvail - yAt, yLo, yHi) &&
        LoadChroma(r.u + cAt, r.cStep, r.cBefore + cAt, r.cAvail - cAt, cb) &&
        LoadChroma(r.v + cAt, r.cStep, r.cBefore + cAt, r.cAvail - cAt, cr)) {
      Block<Tabled>(yLo, yHi, cb, cr, px);
      __m128i* d = reinterpret_cast<__m128i*>(out + 4 * x);
      _mm_storeu_si128(d, px[0]);
      _mm_storeu_si128(d + 1, px[1]);
      _mm_storeu_si128(d + 2, px[2]);
      _mm_storeu_si128(d + 3, px[3]);
      continue;
    }
    // The row's end: the samples gathered first.
    alignas(16) uint8_t ys[16]{}, us[8]{}, vs[8]{};
    for (int i = 0; i < n; ++i) ys[i] = r.y[yAt + r.yStep * i];
    for (int i = 0; i < (n + 1) / 2; ++i) {
      us[i] = r.u[cAt + r.cStep * i];
      vs[i] = r.v[cAt + r.cStep * i];
    }
    LoadLuma(ys, 1, 0, 16, yLo, yHi);
    LoadChroma(us, 1, 0, 8, cb);
    LoadChroma(vs, 1, 0, 8, cr);
    Block<Tabled>(yLo, yHi, cb, cr, px);
    std::memcpy(out + 4 * x, px, size_t(4 * n));
  }
}

#endif

}  // namespace

void ConvertYuvRows(const YuvRowSource& src, int outWidth, int outHeight, uint8_t* dst, int pitch, YuvKernel kernel) {
  if (outWidth <= 0 || outHeight <= 0) return;
#if !defined(__SSE2__)
  kernel = YuvKernel::Scalar;
#endif
  [[maybe_unused]] const int lumaSpan = src.lumaStep * (outWidth - 1) + 1;
  [[maybe_unused]] const int chromaSpan = src.chromaStep * ((outWidth + 1) / 2 - 1) + 1;
#if ZEB_YUV_AVX2
  [[maybe_unused]] const bool avx2 = kernel == YuvKernel::Vector && HasAvx2();
#else
  [[maybe_unused]] const bool avx2 = false;
#endif
  for (int j = 0; j < outHeight; ++j) {
    const int32_t chromaRow = src.chromaRows[j / 2];
    const Row r{src.luma + src.lumaRows[j] + src.lumaFirst,
                src.cb + chromaRow + src.chromaFirst,
                src.cr + chromaRow + src.chromaFirst,
                src.lumaStep,
                src.chromaStep,
                src.lumaFirst,
                src.chromaFirst,
                src.lumaAvail - src.lumaFirst,
                src.chromaAvail - src.chromaFirst};
    // Where SDL leaves its vector path for this row: the columns past the
    // last whole block, and the whole of an odd last row.
    const bool vectorRow =
        kSdlConvertsInVectors && outWidth >= kSdlBlock && !(outHeight % 2 == 1 && j == outHeight - 1);
    const int tabledFrom = vectorRow ? outWidth & ~(kSdlBlock - 1) : 0;
    uint8_t* out = dst + std::ptrdiff_t{j} * pitch;
    if (kernel == YuvKernel::Scalar) {
      ScalarRow(r, outWidth, tabledFrom, out);
      continue;
    }
#if defined(__SSE2__)
    // The source rows a few rows ahead on their way into the cache: the
    // picture was last written on another core.
    if (j + kLumaRowsAhead < outHeight) Prefetch(src.luma + src.lumaRows[j + kLumaRowsAhead] + src.lumaFirst, lumaSpan);
    if (j == 0)
      for (int i = 1; i < kLumaRowsAhead && i < outHeight; ++i)
        Prefetch(src.luma + src.lumaRows[i] + src.lumaFirst, lumaSpan);
    if (j % 2 == 0 && j / 2 + kChromaRowsAhead < (outHeight + 1) / 2) {
      const int32_t ahead = src.chromaRows[j / 2 + kChromaRowsAhead] + src.chromaFirst;
      Prefetch(src.cb + ahead, chromaSpan);
      Prefetch(src.cr + ahead, chromaSpan);
    }
    VectorSpan<false>(r, 0, tabledFrom, out, avx2);
    VectorSpan<true>(r, tabledFrom, outWidth, out, avx2);
#endif
  }
}

namespace {

// Source index under the centre of output index i, for n outputs over the
// source span [first, first + span) (PictureScaler's nearest sample).
int32_t Centre(int i, int n, int first, int span) {
  return first + static_cast<int32_t>((int64_t{2} * i + 1) * span / (int64_t{2} * n));
}

// The step of n columns from first when it is 1 or 2 throughout, else 0.
int UniformStep(int n, int first, int span) {
  if (n <= 0) return 0;
  if (n == 1) return 1;
  const int32_t c0 = Centre(0, n, first, span);
  const int step = Centre(1, n, first, span) - c0;
  if (step != 1 && step != 2) return 0;
  for (int i = 2; i < n; ++i)
    if (Centre(i, n, first, span) != c0 + step * i) return 0;
  return step;
}

}  // namespace

void ScaledYuvToArgb::Prepare(const Geometry& g) {
  geometry_ = g;
  prepared_ = true;
  fits_ = false;
  // The part as the scaler clips it: within the even part of the picture.
  const int64_t right = std::min<int64_t>(int64_t{g.x} + g.w, g.width & ~1);
  const int64_t bottom = std::min<int64_t>(int64_t{g.y} + g.h, g.lines & ~1);
  const int left = std::max(g.x, 0), top = std::max(g.y, 0);
  if (right <= left || bottom <= top) return;
  const int r = static_cast<int>(right), b = static_cast<int>(bottom);
  // Luma spans the part; chroma the chroma samples that cover it.
  const int chromaWidth = (g.outWidth + 1) / 2, chromaHeight = (g.outHeight + 1) / 2;
  const int chromaLeft = left / 2, chromaSpan = (r + 1) / 2 - chromaLeft;
  lumaStep_ = UniformStep(g.outWidth, left, r - left);
  chromaStep_ = UniformStep(chromaWidth, chromaLeft, chromaSpan);
  if (lumaStep_ == 0 || chromaStep_ == 0) return;
  lumaFirst_ = Centre(0, g.outWidth, left, r - left);
  chromaFirst_ = Centre(0, chromaWidth, chromaLeft, chromaSpan);
  lumaRows_.resize(size_t(g.outHeight));
  for (int j = 0; j < g.outHeight; ++j) lumaRows_[size_t(j)] = Centre(j, g.outHeight, top, b - top) * g.width;
  chromaRows_.resize(size_t(chromaHeight));
  const int chromaTop = top / 2, chromaLines = (b + 1) / 2 - chromaTop;
  for (int j = 0; j < chromaHeight; ++j)
    chromaRows_[size_t(j)] = Centre(j, chromaHeight, chromaTop, chromaLines) * (g.width / 2);
  fits_ = true;
}

bool ScaledYuvToArgb::Convert(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width, int lines, int x,
                              int y, int w, int h, int outWidth, int outHeight, uint8_t* dst, int pitch,
                              YuvKernel kernel) {
  if (!luma || !cb || !cr || !dst || width <= 0 || lines <= 0 || outWidth <= 0 || outHeight <= 0 ||
      outWidth > kMaxSide || outHeight > kMaxSide)
    return false;
  const Geometry g{width, lines, x, y, w, h, outWidth, outHeight};
  if (!prepared_ || !(g == geometry_)) Prepare(g);
  if (!fits_) return false;
  YuvRowSource s;
  s.luma = luma;
  s.cb = cb;
  s.cr = cr;
  s.lumaRows = lumaRows_.data();
  s.chromaRows = chromaRows_.data();
  s.lumaFirst = lumaFirst_;
  s.lumaStep = lumaStep_;
  s.lumaAvail = width;
  s.chromaFirst = chromaFirst_;
  s.chromaStep = chromaStep_;
  s.chromaAvail = width / 2;
  ConvertYuvRows(s, outWidth, outHeight, dst, pitch, kernel);
  return true;
}

}  // namespace zeb
