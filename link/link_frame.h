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
  Section = 2,          // payload: pieces [offset u16][length u16][bytes]...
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
extern const std::array<RecordSize, 68> kEventRecordSize;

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
