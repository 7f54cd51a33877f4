// The link's frame format (docs/link-protocol.md) and the record sizes that
// every incoming event is checked against before a callback sees it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb::link {

// Every datagram starts with this 12-byte header, little-endian:
//   0..3  magic "ZEBL"
//   4     version (kFrameVersion)
//   5     frame kind (FrameKind)
//   6..7  code: command code, section, keyboard code, event id, icon key, file
//   8..11 argument: layer or output index, preview channel, icon bank, ids
constexpr std::array<uint8_t, 4> kFrameMagic = {'Z', 'E', 'B', 'L'};
constexpr uint8_t kFrameVersion = 1;
constexpr size_t kFrameHeaderSize = 12;
constexpr size_t kMaxDatagram = 65507;

enum class FrameKind : uint8_t {
  // to machines, keyboards and the video board
  Command = 1,          // payload: 32 bytes
  Section = 2,          // payload: spans [offset u16][length u16][bytes]...
  PanelCommand = 3,     // payload: 0..255 bytes
  UsbKeyboardCommand = 4,
  PresetIcon = 5,       // code: key 0..14, argument: bank 0..1, payload: 384 bytes
  Firmware = 6,         // code: file 0..2, payload: 1,024 bytes
  VideoConnect = 7,     // payload: 16-byte local IPv4 text
  UsbOpen = 8,          // argument: vendor id | product id << 16
  PanelHello = 9,       // asks the control keyboard to report its ports
  Values = 10,          // payload: [id u8][length u8][bytes]... answers of the value requests
  // from machines, keyboards and the video board
  Event = 0x80,         // code: event id, argument: index, payload: the record
  UsbOpenAnswer = 0x81  // argument: vendor id | product id << 16
};

struct FrameHeader {
  FrameKind kind{};
  uint16_t code = 0;
  int32_t arg = 0;
};

// Writes header and payload into one datagram.
std::vector<uint8_t> BuildFrame(FrameKind kind, uint16_t code, int32_t arg, const uint8_t* payload,
                                size_t length);

// Allowed record length of an event from the wire: [min, max]. Ids that never
// arrive from the wire (value requests, 45, 63, and the external-device
// events 66 and 67, which the link makes itself) have min > max.
struct RecordSize {
  uint32_t min;
  uint32_t max;
};
constexpr uint32_t kSearchAnswerSize = 22;  // 6-byte MAC + 16-byte video-board IPv4 text
constexpr uint32_t kLabelRecordSize = 40;
constexpr uint32_t kMaxLabelTextUnits = 64;  // UTF-16 code units after the 40-byte label record
constexpr uint32_t kMaxPreviewPacket = kMaxDatagram - kFrameHeaderSize;
namespace detail {
inline constexpr RecordSize kNever{1, 0};
inline constexpr RecordSize Exactly(uint32_t n) { return {n, n}; }

inline constexpr std::array<RecordSize, 68> MakeTable() {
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

}  // namespace detail
inline constexpr std::array<RecordSize, 68> kEventRecordSize = detail::MakeTable();

// Why a datagram was refused.
enum class ParseResult { Ok, BadMagic, UnknownKind, UnknownEvent, TooShort, TooLong, Malformed };

// One parsed event, pointing into the datagram (text copied out).
struct ParsedEvent {
  uint16_t id = 0;
  int32_t index = 0;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  std::string videoIp;          // 0, 1: empty when none
  std::u16string text;          // 62: the label text
};

// A parsed datagram from a peer: either an event or a USB keyboard answer.
struct ParsedFrame {
  FrameHeader header;
  ParsedEvent event;
};

// Checks magic, version, kind and, for events, the id and the record length;
// never reads outside [data, data + size).
ParseResult ParseDatagram(const uint8_t* data, size_t size, ParsedFrame* out);

// True for a dotted IPv4 text that inet_pton accepts.
bool IsIpv4(const char* text);

}  // namespace zeb::link
