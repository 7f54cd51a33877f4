// Walks and splits arbitrary bytes as a GIF; every frame must be a well-formed slice.
#include <cstdint>
#include <cstdlib>

#include "core/files/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const zeb::gif::Split s = zeb::gif::SplitGif(bytes);
  for (const zeb::gif::Frame& f : s.frames) {
    if (f.bytes.size() < 14 || f.bytes.back() != char(0x3B)) std::abort();
    if (f.disposal < 0 || f.disposal > 7) std::abort();
  }
  if (!s.isGif && (s.frameCount != 0 || !s.frames.empty())) std::abort();
  return 0;
}
