// The simulator's own reading and writing of link frames (the peer side of
// docs/link-protocol.md), kept apart from the library's code on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zeb::sim {

enum Kind : uint8_t {
  kCommand = 1,
  kSection = 2,
  kPanelCommand = 3,
  kUsbKeyboardCommand = 4,
  kPresetIcon = 5,
  kFirmware = 6,
  kVideoConnect = 7,
  kUsbOpen = 8,
  kPanelHello = 9,
  kValues = 10,
  kEvent = 0x80,
  kUsbOpenAnswer = 0x81,
};

struct Frame {
  uint8_t kind = 0;
  uint16_t code = 0;
  int32_t arg = 0;
  std::vector<uint8_t> payload;
};

// Null when the datagram is not a frame of ours (length, magic, version).
std::optional<Frame> ReadFrame(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteFrame(uint8_t kind, uint16_t code, int32_t arg, const void* payload, size_t length);

}  // namespace zeb::sim
