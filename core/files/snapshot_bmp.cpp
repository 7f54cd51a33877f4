// The preview snapshot file: I420 to BGR with the studio-range BT.601
// coefficients, written as a top-down 24-bit BMP.
#include "core/files/snapshot_bmp.h"

#include <QFile>

#include <cstdio>
#include <vector>

#include "core/log.h"
#include "platform/file_io.h"

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
// Shifting puts the low byte first on a host of either byte order, as BMP fields need.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

uint8_t Clamp(double v) {
  const long i = static_cast<long>(v);  // toward zero, then clamped
  return static_cast<uint8_t>(i > 255 ? 255 : i < 0 ? 0 : i);
}

bool Fail(const QString& path, const char* why) {
  std::fputs("Could not write file\n", stdout);
  std::fflush(stdout);
  qCWarning(lcFiles, "snapshot %s not written: %s", qUtf8Printable(path), why);
  return false;
}

}  // namespace

bool SaveI420AsBmp(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, unsigned width, unsigned height,
                   const QString& path) {
  // The 16384 bounds keep the sizes within the header's 32-bit fields: at most 49152 * 16384 =
  // 805306368 pixel bytes.
  if (!luma || !cb || !cr || width == 0 || height == 0 || width > 16384 || height > 16384)
    return Fail(path, "no picture");
  // Rounds the row up to a multiple of 4: width 6 gives 18 bytes, stored as 20. The zero fill of
  // the file supplies the padding.
  const uint64_t row = (3ULL * width + 3) & ~3ULL;
  const uint64_t pixelBytes = row * height;
  QByteArray file(qsizetype(54 + pixelBytes), '\0');
  auto* h = reinterpret_cast<uint8_t*>(file.data());
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(54 + pixelBytes));
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, width);
  // A negative height marks the rows as top-down, so row 0 of the picture comes first; 480 is
  // stored as 0xFFFFFE20.
  Put32(h + 22, static_cast<uint32_t>(-static_cast<int32_t>(height)));
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  Put32(h + 34, static_cast<uint32_t>(pixelBytes));
  Put32(h + 38, 2834);
  Put32(h + 42, 2834);

  const unsigned cw = width / 2;
  for (unsigned y = 0; y < height; ++y) {
    uint8_t* out = h + 54 + y * row;
    for (unsigned x = 0; x < width; ++x) {
      // Each 2x2 block of pixels shares one chroma sample: at width 8, x 5 and y 3 give 1 * 4 + 2
      // = 6.
      const unsigned c = (y / 2) * cw + x / 2;
      // In a grey pixel luma 16 gives 0 and luma 235 gives 254.9, which Clamp cuts to 254.
      const double e = 1.164 * (luma[y * width + x] - 16);
      const int u = cb[c] - 128, v = cr[c] - 128;
      out[3 * x] = Clamp(e + 2.017 * u);
      out[3 * x + 1] = Clamp(e - 0.813 * v - 0.392 * u);
      out[3 * x + 2] = Clamp(e + 1.596 * v);
    }
  }

  // The old snapshot stays whole until the new one replaces it.
  const char* why = "";
  if (!zeb::ReplaceFileContent(path, file, &why))
    return Fail(path, why);
  return true;
}
