#include "link/link_frame.h"

#include <arpa/inet.h>

#include <cstring>

namespace zeb::link {

namespace {

constexpr RecordSize kNever{1, 0};
constexpr RecordSize Exactly(uint32_t n) { return {n, n}; }

constexpr std::array<RecordSize, 68> MakeTable() {
  std::array<RecordSize, 68> t{};
  for (auto& e : t) e = kNever;
  t[0] = Exactly(kSearchAnswerSize);  // EVT_SEARCH_ANSWER
  t[1] = Exactly(kSearchAnswerSize);  // EVT_QUERY_ANSWER
  t[2] = {1, kMaxPreviewPacket};      // EVT_PREVIEW_STREAM
  t[3] = Exactly(1);                  // EVT_PREVIEW_STATE
  t[4] = Exactly(1);                  // EVT_VIDEO_LINK_RESULT
  t[5] = Exactly(10);                 // EVT_USB_KEYS
  t[6] = Exactly(23);                 // EVT_PANEL_KEYS
  t[7] = Exactly(2);                  // EVT_TBAR
  t[8] = Exactly(10);                 // EVT_BOARD_SLOT
  t[9] = Exactly(156);                // EVT_INPUT
  t[10] = Exactly(156);               // EVT_INPUT_CHANGED
  t[11] = Exactly(14);                // EVT_ETH_ENTRY
  t[12] = Exactly(3);                 // EVT_MAIN_PAGE_BYTES
  for (int id : {13, 14, 17, 18}) t[size_t(id)] = Exactly(44);  // output records
  for (int id : {15, 16, 19, 20}) t[size_t(id)] = Exactly(52);  // layer records + index
  t[21] = Exactly(9);                 // EVT_AUX_LOOP
  t[22] = Exactly(32);                // EVT_STATUS
  t[23] = Exactly(34);                // EVT_INPUT_TIMING
  t[24] = Exactly(12);                // EVT_DEVICE_INFO
  t[25] = Exactly(44);                // EVT_BOARD_STATUS
  t[26] = Exactly(56);                // EVT_INPUT_PARTS
  t[27] = Exactly(1);                 // EVT_BKG_CAPTURE
  t[28] = Exactly(14);                // EVT_OUTPUT_EFFECT
  t[29] = Exactly(1);                 // EVT_EFFECT_CAPTURE
  t[30] = Exactly(15);                // EVT_MAIN_LAYER_KEY_0
  t[31] = Exactly(15);                // EVT_MAIN_LAYER_KEY_1
  t[32] = Exactly(12);                // EVT_MV_INPUT_WINDOW
  t[33] = Exactly(36);                // EVT_MV_BUS_WINDOW
  for (int id : {34, 35, 36, 37}) t[size_t(id)] = Exactly(52);  // blend records + index
  t[38] = Exactly(20);                // EVT_INPUT_VGA
  t[42] = Exactly(32);                // EVT_HEARTBEAT
  t[43] = Exactly(8);                 // EVT_BKG_SLOTS
  t[44] = Exactly(2);                 // EVT_PANEL_PORT
  t[46] = Exactly(20);                // EVT_BOARD_VERSIONS
  t[47] = Exactly(9);                 // EVT_LINK_STATUS
  t[48] = Exactly(20);                // EVT_LINK_TABLE
  t[49] = Exactly(6);                 // EVT_VIDEO_BOARD_IP
  t[50] = Exactly(2);                 // EVT_FW_ERASE_RESULT
  t[51] = Exactly(1);                 // EVT_USB_FW_ERASE_RESULT
  t[52] = Exactly(2);                 // EVT_FW_BLOCK_ACK
  t[53] = Exactly(1);                 // EVT_USB_FW_BLOCK_ACK
  t[54] = Exactly(5);                 // EVT_FW_VERSION
  t[55] = Exactly(2);                 // EVT_USB_FW_VERSION
  t[57] = Exactly(0);                 // EVT_DETECT_DONE
  t[58] = Exactly(1);                 // EVT_DETECT_ERROR
  t[62] = {kLabelRecordSize, kLabelRecordSize + 2 * kMaxLabelTextUnits};  // EVT_MV_LABEL + text
  t[64] = Exactly(1);                 // EVT_RESERVED_64
  t[65] = Exactly(1);                 // EVT_MEDIA_SERVER_STATE
  return t;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

const std::array<RecordSize, 68> kEventRecordSize = MakeTable();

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
  out->header = h;
  out->event = ParsedEvent{};
  if (h.kind == FrameKind::UsbOpenAnswer) return length == 0 ? ParseResult::Ok : ParseResult::TooLong;
  if (h.kind != FrameKind::Event) return ParseResult::UnknownKind;
  if (h.code >= kEventRecordSize.size()) return ParseResult::UnknownEvent;
  const RecordSize rs = kEventRecordSize[h.code];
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
      if (std::memchr(v, 0, 16) == nullptr) return ParseResult::Malformed;
      if (v[0] != 0) {
        if (!IsIpv4(v)) return ParseResult::Malformed;
        e.videoIp = v;
      }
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
