// Feeds arbitrary bytes to the preview decoder in pieces the input itself
// chooses, then drains it; every picture must be at the preview size, with
// strides at least its planes' widths, and every byte of it readable.
#include <cstdint>
#include <cstdlib>

#include "core/preview/vdec.h"

namespace {

void Check(const VdecPicture& p) {
  if (p.width != 352 || p.height != 240 || p.lumaStride < 352 || p.chromaStride < 176 || p.cropBottom != 0)
    std::abort();
  unsigned sum = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 352; ++x) sum += p.luma[y * p.lumaStride + x];
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 176; ++x) sum += p.cb[y * p.chromaStride + x] + p.cr[y * p.chromaStride + x];
  if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  VdecAttr attr;
  attr.widthMbs = 22;
  attr.heightMbs = 15;
  attr.bufferCount = 16;
  VdecHandle h = VdecCreate(&attr);
  if (!h) std::abort();
  // The first byte picks the piece size: whole input, or 1 .. 255 * 16 bytes.
  const std::size_t piece = data[0] ? std::size_t{data[0]} * 16 : size;
  ++data;
  --size;
  VdecPicture p;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = size - at < piece ? size - at : piece;
    int32_t r = VdecDecodeFrame(h, data + at, static_cast<int32_t>(n), 0, &p, 0);
    for (int k = 0; r == 0; ++k) {
      if (k >= 16) break;  // a channel's bound per packet
      Check(p);
      r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 0);
    }
    if (r != 0 && r != -1) std::abort();
  }
  int32_t r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1);
  for (int k = 0; r == 0 && k < 64; ++k) {
    Check(p);
    r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1);
  }
  if (r != -2 && r != 0) std::abort();
  VdecDestroy(h);
  return 0;
}
