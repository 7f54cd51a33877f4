#pragma once
// Preview test streams made by the simulator's encoder (built once per test
// program) and a decoder driver that keeps copies of every picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "core/preview/vdec.h"
#include "sim/stream/h264_stream_encoder.h"

namespace zeb::test {

using Units = std::vector<std::vector<uint8_t>>;

// The first `frames` access units of an input's test stream.
inline const Units& TestStream(int input, int frames, int width = 352, int height = 240) {
  static std::map<std::tuple<int, int, int, int>, Units> cache;
  Units& units = cache[{input, frames, width, height}];
  if (units.empty()) units = zeb::sim::EncodeTestStream(input, frames, width, height);
  return units;
}

inline std::vector<uint8_t> Joined(const Units& units, size_t from = 0, size_t to = SIZE_MAX) {
  std::vector<uint8_t> all;
  for (size_t i = from; i < units.size() && i < to; ++i) all.insert(all.end(), units[i].begin(), units[i].end());
  return all;
}

// One packed 352 x 240 picture: luma, then Cb, then Cr.
using Picture = std::vector<uint8_t>;

// Keeps a packed copy of a delivered picture after checking its size and strides.
inline Picture Copy(const VdecPicture& p) {
  EXPECT_EQ(352, p.width);
  EXPECT_EQ(240, p.height);
  EXPECT_GE(p.lumaStride, 352);
  EXPECT_GE(p.chromaStride, 176);
  EXPECT_EQ(0, p.cropBottom);
  Picture out;
  for (int y = 0; y < 240; ++y) out.insert(out.end(), p.luma + y * p.lumaStride, p.luma + y * p.lumaStride + 352);
  for (const uint8_t* plane : {p.cb, p.cr})
    for (int y = 0; y < 120; ++y)
      out.insert(out.end(), plane + y * p.chromaStride, plane + y * p.chromaStride + 176);
  return out;
}

class Decoder {
 public:
  Decoder() {
    VdecAttr attr;
    attr.widthMbs = 22;
    attr.heightMbs = 15;
    attr.bufferCount = 16;
    handle_ = VdecCreate(&attr);
    EXPECT_NE(nullptr, handle_);
  }
  ~Decoder() { VdecDestroy(handle_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Feeds one packet the way a channel does: the packet call, then null
  // calls until -1; returns the pictures.
  std::vector<Picture> Feed(const uint8_t* data, int32_t length) {
    std::vector<Picture> out;
    VdecPicture p;
    int32_t r = VdecDecodeFrame(handle_, data, length, 0, &p, 0);
    for (int guard = 0; r == 0 && guard < 64; ++guard) {
      out.push_back(Copy(p));
      r = VdecDecodeFrame(handle_, nullptr, 0, 0, &p, 0);
    }
    EXPECT_EQ(-1, r);
    return out;
  }
  // Feeds the bytes in pieces of the given sizes (cycled).
  std::vector<Picture> FeedChunks(const std::vector<uint8_t>& bytes, const std::vector<size_t>& sizes) {
    std::vector<Picture> out;
    size_t at = 0;
    for (size_t k = 0; at < bytes.size(); ++k) {
      const size_t n = std::min(sizes[k % sizes.size()], bytes.size() - at);
      for (Picture& p : Feed(bytes.data() + at, static_cast<int32_t>(n))) out.push_back(std::move(p));
      at += n;
    }
    return out;
  }
  // Drains: the held-back pictures, then -2.
  std::vector<Picture> Drain() {
    std::vector<Picture> out;
    VdecPicture p;
    int32_t r = VdecDecodeFrame(handle_, nullptr, 0, 0, &p, 1);
    for (int guard = 0; r == 0 && guard < 64; ++guard) {
      out.push_back(Copy(p));
      r = VdecDecodeFrame(handle_, nullptr, 0, 0, &p, 1);
    }
    EXPECT_EQ(-2, r);
    return out;
  }
  VdecHandle handle() const { return handle_; }

 private:
  VdecHandle handle_ = nullptr;
};

// Mean of a plane area of a packed picture (x, y in luma pixels).
inline double MeanLuma(const Picture& p, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += p[y * 352 + x];
  return sum / ((x1 - x0) * (y1 - y0));
}
inline double MeanChroma(const Picture& p, int plane, int x0, int y0, int x1, int y1) {
  const uint8_t* c = p.data() + 352 * 240 + plane * 176 * 120;
  double sum = 0;
  for (int y = y0 / 2; y < y1 / 2; ++y)
    for (int x = x0 / 2; x < x1 / 2; ++x) sum += c[y * 176 + x];
  return sum / ((x1 - x0) / 2 * ((y1 - y0) / 2));
}

}  // namespace zeb::test
