#pragma once
// The link operations the core sends through. They point at the device link;
// a unit test may point them at a recorder of its own.
#include <cstdint>

namespace zeb {

struct LinkPort {
  int (*sendCommand)(std::uint16_t code, const std::uint8_t payload[32], const char* target);
  int (*sendSection)(std::uint8_t section, const void* state, const char* target);
  int (*sendPanelCommand)(std::uint16_t code, const std::uint8_t* data, std::uint8_t length);
  int (*sendUsbKeyboardCommand)(std::uint16_t code, const std::uint8_t* data, std::uint8_t length);
  int (*sendPresetIcon)(std::uint8_t key, const std::uint8_t picture[384], std::uint8_t bank);
  int (*sendFirmwareChunk)(const std::uint8_t block[1024], std::uint8_t file);
  int (*connectVideoBoard)(const char* localIp, const char* videoBoardIp);
  // An external device's bytes (a media server's frame, a custom device's command).
  void (*sendToDevice)(const std::uint8_t* data, std::uint32_t length, const char* deviceIp);
};

// The port in use (the device link unless replaced).
LinkPort& ActiveLinkPort();
// The device link's own operations.
LinkPort DeviceLinkPort();

}  // namespace zeb
