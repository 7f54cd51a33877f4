#pragma once
// A small GIF89a writer of our own: one global palette, frames with their
// graphic control extension (delay, disposal, optional transparent index) and
// LZW-compressed pixels. Used by the artwork generator and by tests that need
// GIF files with particular frame layouts.
#include <QByteArray>
#include <QImage>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gifenc {

struct Frame {
  QImage image;          // Format_Indexed8 against the file's palette, or any format (mapped to the palette)
  int left = 0, top = 0;
  int delay = 0;         // hundredths of a second
  int disposal = 1;
  int transparent = -1;  // palette index, or -1
};

namespace detail {

class BitWriter {
 public:
  void Put(unsigned code, int bits) {
    acc_ |= std::uint32_t(code) << n_;
    n_ += bits;
    while (n_ >= 8) {
      bytes_.push_back(char(acc_ & 0xFF));
      acc_ >>= 8;
      n_ -= 8;
    }
  }
  QByteArray Finish() {
    if (n_ > 0) bytes_.push_back(char(acc_ & 0xFF));
    acc_ = 0;
    n_ = 0;
    return bytes_;
  }

 private:
  QByteArray bytes_;
  std::uint32_t acc_ = 0;
  int n_ = 0;
};

inline QByteArray Lzw(const std::vector<std::uint8_t>& px, int minCode) {
  const unsigned clear = 1u << minCode, eoi = clear + 1;
  BitWriter out;
  std::unordered_map<std::uint32_t, unsigned> dict;
  unsigned next = eoi + 1;
  int size = minCode + 1;
  out.Put(clear, size);
  if (px.empty()) {
    out.Put(eoi, size);
    return out.Finish();
  }
  unsigned prefix = px[0];
  for (std::size_t i = 1; i < px.size(); ++i) {
    const std::uint32_t key = (prefix << 8) | px[i];
    auto it = dict.find(key);
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    out.Put(prefix, size);
    dict[key] = next++;
    if (next > (1u << size) && size < 12) ++size;
    if (next >= 4095) {
      out.Put(clear, size);
      dict.clear();
      next = eoi + 1;
      size = minCode + 1;
    }
    prefix = px[i];
  }
  out.Put(prefix, size);
  out.Put(eoi, size);
  return out.Finish();
}

inline void U16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}

}  // namespace detail

// Writes an animation of width x height with the palette (at most 256 colours) and frames.
inline QByteArray Encode(int width, int height, QVector<QRgb> palette, const std::vector<Frame>& frames, bool loop = true) {
  int bits = 1;
  while ((1 << bits) < palette.size()) ++bits;
  palette.resize(1 << bits);
  QByteArray b("GIF89a");
  detail::U16(b, width);
  detail::U16(b, height);
  b.append(char(0x80 | 0x70 | (bits - 1)));
  b.append(char(0));
  b.append(char(0));
  for (QRgb c : palette) {
    b.append(char(qRed(c)));
    b.append(char(qGreen(c)));
    b.append(char(qBlue(c)));
  }
  if (loop) b.append(QByteArray::fromHex("21FF0B4E45545343415045322E300301000000"));
  const int minCode = std::max(2, bits);
  for (const Frame& f : frames) {
    QImage img = f.image.format() == QImage::Format_Indexed8
                     ? f.image
                     : f.image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    b.append(QByteArray::fromHex("21F904"));
    b.append(char(((f.disposal & 7) << 2) | (f.transparent >= 0 ? 1 : 0)));
    detail::U16(b, f.delay);
    b.append(char(f.transparent >= 0 ? f.transparent : 0));
    b.append(char(0));
    b.append(char(0x2C));
    detail::U16(b, f.left);
    detail::U16(b, f.top);
    detail::U16(b, img.width());
    detail::U16(b, img.height());
    b.append(char(0));
    b.append(char(minCode));
    std::vector<std::uint8_t> px;
    px.reserve(std::size_t(img.width()) * std::size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
      const uchar* line = img.constScanLine(y);
      px.insert(px.end(), line, line + img.width());
    }
    const QByteArray data = detail::Lzw(px, minCode);
    for (qsizetype i = 0; i < data.size(); i += 255) {
      const qsizetype n = std::min<qsizetype>(255, data.size() - i);
      b.append(char(n));
      b.append(data.constData() + i, n);
    }
    b.append(char(0));
  }
  b.append(char(0x3B));
  return b;
}

}  // namespace gifenc
