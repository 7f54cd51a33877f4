/*
 * Turns link datagrams into Frame values and back: a 12-byte header of magic, version, kind,
 * 16-bit code and 32-bit argument, the numbers low byte first, then the payload.
 */
#include "sim/sim_frame.h"

#include <cstring>

namespace zeb::sim {

namespace {
constexpr uint8_t kMagic[4] = {0x5A, 0x45, 0x42, 0x4C};  // "ZEBL"
constexpr uint8_t kVersion = 1;
constexpr size_t kHeader = 12;
}  // namespace

std::optional<Frame> ReadFrame(const uint8_t* data, size_t size) {
  if (size < kHeader || std::memcmp(data, kMagic, 4) != 0 || data[4] != kVersion) return std::nullopt;
  Frame f;
  f.kind = data[5];
  f.code = uint16_t(data[6] | data[7] << 8);
  f.arg = int32_t(uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 | uint32_t(data[11]) << 24);
  // The header carries no payload length: whatever follows it is the payload, so a bare 12-byte
  // datagram gives an empty one.
  f.payload.assign(data + kHeader, data + size);
  return f;
}

std::vector<uint8_t> WriteFrame(uint8_t kind, uint16_t code, int32_t arg, const void* payload, size_t length) {
  std::vector<uint8_t> out(kHeader + length);
  std::memcpy(out.data(), kMagic, 4);
  out[4] = kVersion;
  out[5] = kind;
  out[6] = uint8_t(code);
  out[7] = uint8_t(code >> 8);
  for (int i = 0; i < 4; ++i) out[size_t(8 + i)] = uint8_t(uint32_t(arg) >> (8 * i));
  if (length) std::memcpy(out.data() + kHeader, payload, length);
  return out;
}

}  // namespace zeb::sim
