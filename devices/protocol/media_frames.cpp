// Media-server frames: payload notations, building and sending, and the reader.
#include "devices/protocol/media_frames.h"

#include <atomic>
#include <cstring>

#include "core/device/link_port.h"
#include "platform/codepage.h"

namespace zeb {
namespace {

std::atomic<std::uint8_t> g_sequence{0};

void SendToDevice(const std::vector<std::uint8_t>& bytes, const char* ip) {
  ActiveLinkPort().sendToDevice(bytes.data(), std::uint32_t(bytes.size()), ip);
}

// Hexadecimal digits only, else 0.
std::uint8_t HexPiece(const QString& piece) {
  std::uint32_t v = 0;
  if (piece.isEmpty()) return 0;
  for (QChar ch : piece) {
    const char16_t c = ch.unicode();
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return 0;
    v = (v << 4) | std::uint32_t(d);
  }
  return std::uint8_t(v & 0xFF);
}

// As the C library reads a decimal integer: blanks, a sign, digits.
std::uint8_t DecPiece(const QString& piece) {
  qsizetype i = 0;
  while (i < piece.size() && (piece[i] == QLatin1Char(' ') || (piece[i].unicode() >= 9 && piece[i].unicode() <= 13)))
    ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == QLatin1Char('+') || piece[i] == QLatin1Char('-')))
    negative = piece[i++] == QLatin1Char('-');
  std::uint64_t v = 0;
  for (; i < piece.size() && piece[i].unicode() >= u'0' && piece[i].unicode() <= u'9'; ++i) {
    v = v * 10 + std::uint64_t(piece[i].unicode() - u'0');
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  const std::uint32_t u = std::uint32_t(v);
  return std::uint8_t((negative ? 0u - u : u) & 0xFF);
}

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

// The pieces of a HEX or DEC text. A space ends a piece, so two spaces in a row
// (or a leading one) give an empty piece, read as 0. CR, LF and tab separate
// pieces too but never make an empty one: a line end or the blank before it
// adds no byte.
std::vector<QString> SplitPieces(const QString& text) {
  std::vector<QString> pieces;
  QString piece;
  bool afterBreak = false;  // the last separator was CR, LF or tab
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    const bool isSpace = c == u' ';
    const bool isBreak = c == u'\r' || c == u'\n' || c == u'\t';
    if (!isSpace && !isBreak) {
      piece.append(ch);
      continue;
    }
    const bool wasEmpty = piece.isEmpty();
    if (!wasEmpty || (isSpace && !afterBreak)) pieces.push_back(piece);
    piece.clear();
    afterBreak = isBreak || (afterBreak && wasEmpty);
  }
  if (!piece.isEmpty()) pieces.push_back(piece);
  return pieces;
}

std::uint8_t Checksum8(const std::uint8_t* data, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = std::uint8_t(sum + data[i]);
  return sum;
}

bool VerifyChecksum8(const std::uint8_t* data, std::size_t count, std::uint8_t expected) {
  return Checksum8(data, count) == expected;
}

bool EncodeDevicePayload(const QString& text, int dataType, std::vector<std::uint8_t>* out) {
  out->clear();
  switch (dataType) {
    case DATA_TEXT: {
      const std::string utf8 = ToNarrow(text);
      out->assign(utf8.begin(), utf8.end());
      return true;
    }
    case DATA_HEX:
      for (const QString& piece : SplitPieces(text)) out->push_back(HexPiece(piece));
      return true;
    case DATA_DEC:
      for (const QString& piece : SplitPieces(text)) out->push_back(DecPiece(piece));
      return true;
    default:
      return false;
  }
}

std::vector<std::uint8_t> BuildFrame(const std::vector<std::uint8_t>& payload, std::uint8_t sequence) {
  const std::size_t n = payload.size();
  const std::uint32_t l = std::uint32_t(n + 1);
  std::vector<std::uint8_t> f(n + 12);
  f[0] = 'Z';
  f[1] = 'E';
  f[2] = 'B';
  f[3] = 0x01;
  f[4] = sequence;
  f[5] = 0x00;
  f[6] = std::uint8_t(l);
  f[7] = std::uint8_t(l >> 8);
  f[8] = std::uint8_t(l >> 16);
  f[9] = std::uint8_t(l >> 24);
  f[10] = Checksum8(&f[3], 7);
  if (n) std::memcpy(&f[11], payload.data(), n);
  f[11 + n] = Checksum8(payload.data(), n);
  return f;
}

std::uint8_t CurrentFrameSequence() { return g_sequence.load(); }
void ResetFrameSequenceForTest() { g_sequence.store(0); }

bool SendFramedMessage(const QString& text, const char* deviceIp, int dataType) {
  std::vector<std::uint8_t> payload;
  if (!deviceIp || !EncodeDevicePayload(text, dataType, &payload)) return false;
  SendToDevice(BuildFrame(payload, g_sequence.load()), deviceIp);
  g_sequence.fetch_add(1);
  return true;
}

bool SendRawDeviceData(const QString& text, const char* deviceIp, int dataType) {
  if (!deviceIp || (dataType != DATA_TEXT && dataType != DATA_HEX)) return false;
  std::vector<std::uint8_t> bytes;
  EncodeDevicePayload(text, dataType, &bytes);
  SendToDevice(bytes, deviceIp);
  return true;
}

void FrameReader::Append(const std::uint8_t* data, std::size_t count) {
  bytes_.insert(bytes_.end(), data, data + count);
  const std::size_t at = sums_.size();
  sums_.resize(at + count);  // grows geometrically, as the insert above
  std::uint8_t sum = sums_[at - 1];
  for (std::size_t i = 0; i < count; ++i) {
    sum = std::uint8_t(sum + data[i]);
    sums_[at + i] = sum;
  }
}

// Drops the consumed bytes once they are at least half of what is held, so
// moving the rest costs no more than the bytes that were consumed.
void FrameReader::Compact() {
  if (start_ == bytes_.size()) {
    bytes_.clear();
    sums_.assign(1, 0);
    start_ = 0;
    if (bytes_.capacity() > 1024 * 1024) {
      bytes_.shrink_to_fit();
      sums_.shrink_to_fit();
    }
    return;
  }
  if (start_ < bytes_.size() / 2) return;
  bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(start_));
  sums_.erase(sums_.begin(), sums_.begin() + std::ptrdiff_t(start_));
  start_ = 0;
}

// Counts a bad frame; true when that was one too many.
bool FrameReader::BadFrame() {
  if (++badInARow_ < maxBadFrames_) return false;
  refused_ = true;
  bytes_.clear();
  bytes_.shrink_to_fit();
  sums_.assign(1, 0);
  sums_.shrink_to_fit();
  start_ = 0;
  return true;
}

int FrameReader::Feed(const std::uint8_t* data, std::size_t count, const PayloadFn& onPayload) {
  if (refused_) return 0;
  if (data && count) Append(data, count);
  const std::size_t n = bytes_.size();
  std::size_t pos = start_;
  int handed = 0;
  while (pos < n) {
    const std::uint8_t* b = bytes_.data();
    if (b[pos] != 'Z') {
      const void* z = std::memchr(b + pos, 'Z', n - pos);
      const std::size_t next = z ? std::size_t(static_cast<const std::uint8_t*>(z) - b) : n;
      work_ += next - pos;
      pos = next;
      continue;
    }
    const std::size_t avail = n - pos;
    ++work_;
    if (avail < 3) {
      // The start of a magic at the end: it may go on in the next chunk.
      if (std::memcmp(b + pos, "ZEB", avail) == 0) break;
      ++pos;
      continue;
    }
    if (std::memcmp(b + pos, "ZEB", 3) != 0) {
      ++pos;
      continue;
    }
    if (avail < 11) break;  // the header is not complete yet
    work_ += 10;
    // A header that does not add up is no frame: look for the next magic.
    if (!VerifyChecksum8(b + pos + 3, 7, b[pos + 10])) {
      ++pos;
      continue;
    }
    const std::uint64_t l = Le32(b + pos + 6);
    // A length the protocol never sends.
    if (l == 0 || l > maxLength_) {
      if (BadFrame()) return handed;
      ++pos;
      continue;
    }
    const std::uint64_t total = l + 11;
    if (avail < total) break;
    ++work_;
    const std::size_t payloadAt = pos + 11;
    const std::size_t payloadLength = std::size_t(l - 1);
    const std::uint8_t sum = std::uint8_t(sums_[payloadAt + payloadLength] - sums_[payloadAt]);
    if (sum != b[payloadAt + payloadLength]) {
      if (BadFrame()) return handed;
      ++pos;
      continue;
    }
    work_ += payloadLength;
    badInARow_ = 0;
    std::string payload(reinterpret_cast<const char*>(b + payloadAt), payloadLength);
    pos += std::size_t(total);
    ++handed;
    if (onPayload) onPayload(payload);
  }
  start_ = pos;
  Compact();
  return handed;
}

void FrameReader::Reset() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  sums_.assign(1, 0);
  sums_.shrink_to_fit();
  start_ = 0;
  badInARow_ = 0;
  refused_ = false;
}

}  // namespace zeb
