/*
 * Converts between UTF-16 text and UTF-8 bytes. One encoder template produces the bytes and its
 * two callers differ only in what they do with them: ToNarrow appends each byte, NarrowSize counts
 * it, so size and string cannot disagree. Decoding is left to Qt.
 */
#include "platform/codepage.h"

namespace zeb {

int GetACP() { return kUtf8CodePage; }

QString FromNarrow(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

namespace {

// Calls put(byte) for every UTF-8 byte of text; unpaired surrogates give '#'.
template <typename Put>
void EncodeUtf8(QStringView text, Put&& put) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    // The i + 1 < n test comes first, so a high surrogate at the very end reads nothing past the
    // text and gives '#'.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(c)) {
      put('#');
      continue;
    }
    if (c < 0x80) {
      put(static_cast<char>(c));
    } else if (c < 0x800) {
      put(static_cast<char>(0xC0 | (c >> 6)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      put(static_cast<char>(0xE0 | (c >> 12)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // U+1F600 becomes F0 9F 98 80: 3 bits, then three groups of 6.
      put(static_cast<char>(0xF0 | (c >> 18)));
      put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

}  // namespace

std::string ToNarrow(QStringView text) {
  std::string out;
  // A lower bound, exact for ASCII; other text makes the string grow.
  out.reserve(static_cast<std::size_t>(text.size()));
  EncodeUtf8(text, [&](char b) { out.push_back(b); });
  return out;
}

std::size_t NarrowSize(QStringView text) {
  std::size_t n = 0;
  EncodeUtf8(text, [&](char) { ++n; });
  return n;
}

}  // namespace zeb
