/*
 * Packs outgoing frames into datagrams and checks incoming ones before their content is used.
 * BuildFrame writes the header field by field and appends the payload. ParseDatagram goes the
 * other way in widening steps: header, kind, record length, then the checks that belong to one
 * event id. The functions share no state, but a parsed event points into the caller's buffer,
 * which must outlive it.
 */
#include "link/link_frame.h"

#include <arpa/inet.h>

#include <cstring>

namespace zeb::link {

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::vector<uint8_t> BuildFrame(FrameKind kind, uint16_t code, int32_t arg, const uint8_t* payload,
                                size_t length) {
  std::vector<uint8_t> f(kFrameHeaderSize + length);
  std::memcpy(f.data(), kFrameMagic.data(), 4);
  f[4] = kFrameVersion;
  f[5] = uint8_t(kind);
  f[6] = uint8_t(code);
  f[7] = uint8_t(code >> 8);
  uint32_t a = uint32_t(arg);
  for (int i = 0; i < 4; ++i) f[size_t(8 + i)] = uint8_t(a >> (8 * i));
  // A frame without payload may pass a null pointer, which memcpy must not be given.
  if (length) std::memcpy(f.data() + kFrameHeaderSize, payload, length);
  return f;
}

bool IsIpv4(const char* text) {
  if (!text) return false;
  in_addr a{};
  return inet_pton(AF_INET, text, &a) == 1;
}

ParseResult ParseDatagram(const uint8_t* data, size_t size, ParsedFrame* out) {
  if (!data || size < kFrameHeaderSize || std::memcmp(data, kFrameMagic.data(), 4) != 0 ||
      data[4] != kFrameVersion)
    return ParseResult::BadMagic;
  FrameHeader h;
  h.kind = FrameKind(data[5]);
  h.code = Get16(data + 6);
  h.arg = int32_t(Get32(data + 8));
  const uint8_t* payload = data + kFrameHeaderSize;
  const size_t length = size - kFrameHeaderSize;
  // From here on out->header is filled even when the result is a refusal; after BadMagic, out is
  // untouched.
  out->header = h;
  out->event = ParsedEvent{};
  if (h.kind == FrameKind::UsbOpenAnswer) return length == 0 ? ParseResult::Ok : ParseResult::TooLong;
  if (h.kind != FrameKind::Event) return ParseResult::UnknownKind;
  if (h.code >= kEventRecordSize.size()) return ParseResult::UnknownEvent;
  const RecordSize rs = kEventRecordSize[h.code];
  // Unused ids hold {1, 0}. Without this test they would come out as TooShort or TooLong.
  if (rs.min > rs.max) return ParseResult::UnknownEvent;
  if (length < rs.min) return ParseResult::TooShort;
  if (length > rs.max) return ParseResult::TooLong;

  ParsedEvent& e = out->event;
  e.id = h.code;
  e.index = h.arg;
  e.data = payload;
  e.length = uint32_t(length);
  switch (h.code) {
    case 0:
    case 1: {
      // MAC, then the video board's IPv4 text: all zero for none, otherwise a
      // NUL-terminated valid address.
      const char* v = reinterpret_cast<const char*>(payload + 6);
      // A zero within these 16 bytes is what lets IsIpv4 and the string assignment below stop
      // inside the record.
      if (std::memchr(v, 0, 16) == nullptr) return ParseResult::Malformed;
      if (v[0] != 0) {
        if (!IsIpv4(v)) return ParseResult::Malformed;
        e.videoIp = v;
      }
      // Callers see just the MAC as data; the address travels in videoIp.
      e.length = 6;
      break;
    }
    case 2:
      if (h.arg < 0 || h.arg > 17) return ParseResult::Malformed;  // preview channel
      break;
    case 15: case 16: case 19: case 20:
      if (h.arg < 0 || h.arg > 15) return ParseResult::Malformed;  // layer index
      break;
    case 34: case 35: case 36: case 37:
      if (h.arg < 0 || h.arg > 7) return ParseResult::Malformed;  // output index
      break;
    case 62: {
      // Cannot wrap, as at least 40 bytes are present. A 46-byte record leaves 6, three code
      // units; 45 leaves 5 and is refused.
      const size_t textBytes = length - kLabelRecordSize;
      if (textBytes % 2 != 0) return ParseResult::Malformed;
      for (size_t i = 0; i < textBytes; i += 2)
        e.text.push_back(char16_t(Get16(payload + kLabelRecordSize + i)));
      e.length = kLabelRecordSize;
      break;
    }
    default:
      break;
  }
  return ParseResult::Ok;
}

}  // namespace zeb::link
