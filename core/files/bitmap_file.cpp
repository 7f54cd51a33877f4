/*
 * Writes a QImage as an uncompressed BMP file and reads the pixel rows of a 1-bit BMP into a
 * caller's buffer. Saving settles on a depth of 1, 4, 8, 24 or 32 bits, builds the complete file
 * in memory and only then replaces the one on disk. Reading takes size and depth from the 54-byte
 * header and copies as many rows as fit. Both directions turn the rows over, since the file stores
 * the bottom row first.
 */
#include "core/files/bitmap_file.h"

#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVector>
#include <array>
#include <cstring>
#include <cerrno>
#include <vector>

#include "core/log.h"
#include "platform/file_io.h"

namespace {

void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
std::uint32_t Get32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift, because a value of 128 or more moved up
  // by 24 would not fit an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint16_t ScreenDepth() {
  // A program without a GUI application object or a screen gets 32.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
    return static_cast<std::uint16_t>(QGuiApplication::primaryScreen()->depth());
  return 32;
}

std::uint16_t RoundDepth(std::uint16_t bits) {
  // The first depth that is large enough wins: 5 becomes 8, 16 becomes 24, and 30 falls through to
  // 32.
  for (std::uint16_t d : {1, 4, 8, 24}) if (bits <= d) return d;
  return 32;  // deeper screens are stored as 32 bits
}

// Colour tables of the indexed depths: black and white; the 16 standard
// colours; those 16, a 6x6x6 colour cube and 24 greys.
QVector<QRgb> ColourTable(int bits) {
  static const QRgb k16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  QVector<QRgb> t;
  if (bits == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  // The constants carry no alpha, so qRgb rebuilds each one as an opaque colour.
  for (QRgb c : k16) t.push_back(qRgb(qRed(c), qGreen(c), qBlue(c)));
  if (bits == 4) return t;
  // The cube takes entries 16 to 231 at 16 + 36r + 6g + b, so pure red (5, 0, 0) is entry 196.
  // With the greys from 8 to 238 the table has exactly 256 entries.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back(qRgb(r * 51, g * 51, b * 51));
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + i * 10;
    t.push_back(qRgb(v, v, v));
  }
  return t;
}

}  // namespace

bool SaveBitmapFile(const QImage& bitmap, const QString& fileName, std::uint16_t bitsIn) {
  const std::uint16_t bits = RoundDepth(bitsIn == 0 ? ScreenDepth() : bitsIn);
  const int width = bitmap.width();
  const int height = bitmap.height();
  // Rows are padded to a multiple of four bytes: 10 pixels at 24 bits need 30 bytes and take 32.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const QVector<QRgb> table = bits <= 8 ? ColourTable(bits) : QVector<QRgb>{};
  // Four bytes for each of the 2^bits entries, for example 1024 at 8 bits.
  const std::size_t paletteBytes = bits <= 8 ? 4u << bits : 0;
  const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);
  const std::size_t total = 54 + paletteBytes + imageBytes;
  if (total > 0xFFFFFFFFu) {
    qCWarning(lcFiles).noquote() << "bitmap not written, larger than a BMP file can hold:" << fileName;
    return false;
  }

  // The zero fill matters: it provides the row padding, the header fields not set below and the
  // fourth byte of each palette entry, and the packed pixels are merged into it with OR.
  std::vector<unsigned char> out(total, 0);
  Put16(out, 0, 0x4D42);
  Put32(out, 2, static_cast<std::uint32_t>(total));
  Put32(out, 10, static_cast<std::uint32_t>(54 + paletteBytes));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<std::uint32_t>(width));
  Put32(out, 22, static_cast<std::uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, bits);
  for (int i = 0; i < table.size(); ++i) {
    out[54 + 4 * i] = static_cast<unsigned char>(qBlue(table[i]));
    out[55 + 4 * i] = static_cast<unsigned char>(qGreen(table[i]));
    out[56 + 4 * i] = static_cast<unsigned char>(qRed(table[i]));
  }

  unsigned char* pixels = out.data() + 54 + paletteBytes;
  if (bits <= 8) {
    const QImage indexed =
        bitmap.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    for (int y = 0; y < height; ++y) {
      const uchar* src = indexed.constScanLine(y);
      // Image row 0 goes to the end of the pixel area.
      unsigned char* dst = pixels + rowBytes * static_cast<std::size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        const unsigned v = src[x];
        if (bits == 8) dst[x] = static_cast<unsigned char>(v);
        else if (bits == 4) dst[x / 2] |= static_cast<unsigned char>(x % 2 ? v : v << 4);
        else if (v) dst[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  } else {
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    // At 32 bits the step is 4 and the fourth byte of each pixel stays 0.
    const int step = bits / 8;
    for (int y = 0; y < height; ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
      unsigned char* dst = pixels + rowBytes * static_cast<std::size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        dst[x * step] = static_cast<unsigned char>(qBlue(src[x]));
        dst[x * step + 1] = static_cast<unsigned char>(qGreen(src[x]));
        dst[x * step + 2] = static_cast<unsigned char>(qRed(src[x]));
      }
    }
  }

  // The old picture stays whole until the new one replaces it.
  const char* why = "";
  const QByteArray bytes(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
  if (!zeb::ReplaceFileContent(fileName, bytes, &why)) {
    // Saved first, because the logging below may change errno.
    const int err = errno;
    qCWarning(lcFiles).noquote() << "bitmap not written:" << fileName + QLatin1Char(':') << zeb::ReasonText(why, err);
    return false;
  }
  return true;
}

// False means that the file could not be opened, and buffer is then untouched. Once it is open the
// result is true, and whatever could not be read stays 0xFF, up to the whole buffer for a short or
// non-1-bit file.
bool ReadMonoBitmapBits(unsigned char* buffer, std::size_t size, const QString& path) {
  // Only a regular file: a FIFO or a device would block the read or never end.
  zeb::FileReadResult result = zeb::FileReadResult::failed;
  const char* why = "";
  const int fd = zeb::OpenRegularFileForReading(QFile::encodeName(path), -1, nullptr, &result, &why);
  if (fd < 0) {
    const int err = errno;
    qCInfo(lcFiles).noquote() << "bitmap not read:" << path + QLatin1Char(':') << zeb::ReasonText(why, err);
    return false;
  }
  QFile file;
  // After a successful open the QFile closes the descriptor; only on failure is it still ours to
  // close.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  unsigned char header[54] = {};
  const qint64 got = file.read(reinterpret_cast<char*>(header), sizeof header);
  if (size) std::memset(buffer, 0xFF, size);
  if (got != static_cast<qint64>(sizeof header)) return true;

  const std::uint32_t pixelOffset = Get32(header + 10);
  const std::int32_t width = static_cast<std::int32_t>(Get32(header + 18));
  const std::int32_t height = static_cast<std::int32_t>(Get32(header + 22));
  const std::uint16_t bits = Get16(header + 28);
  // A width of 0 or less would divide by zero below, a negative height seek
  // before the pixels: such a file reads as one that is not 1-bit.
  if (bits != 1 || width <= 0 || height <= 0) return true;

  const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) + 31) / 32) * 4;
  // Only whole rows are copied: a width of 128 gives 16-byte rows, so a buffer of 100 bytes
  // receives the top 6.
  const std::uint64_t rows = std::min<std::uint64_t>(size / rowBytes, static_cast<std::uint64_t>(height));
  for (std::uint64_t i = 0; i < rows; ++i) {
    // With a height of 64, buffer row 0 comes from stored row 63. The bits are copied as stored,
    // without consulting the palette.
    const std::uint64_t at = pixelOffset + (static_cast<std::uint64_t>(height) - 1 - i) * rowBytes;
    if (!file.seek(static_cast<qint64>(at))) break;
    const qint64 n = file.read(reinterpret_cast<char*>(buffer + i * rowBytes), static_cast<qint64>(rowBytes));
    (void)n;  // a short read leaves the rest of the row 0xFF
  }
  return true;
}
