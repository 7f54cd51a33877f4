#pragma once
// The external devices: one global table of 24 records, the slot number being
// the device index everywhere.
#include <array>
#include <cstdint>
#include <map>

#include <QString>

namespace zeb {

enum DeviceType : std::int32_t { DEVICE_MEDIA_SERVER = 0, DEVICE_CUSTOM = 1 };
enum DeviceProtocol : std::int32_t { DEVICE_TCP = 0, DEVICE_UDP = 1 };

struct DeviceCommand {
  QString data;
  QString name;
  std::int32_t dataType = 0;  // 0 TEXT, 1 HEX, 2 DEC
  std::int32_t flags = 0;     // bit 0 TAKE after sending, bit 1 load a preset
  float delay = 0.0f;         // seconds before the TAKE
  std::int32_t preset = 1;    // 1..300
};

struct DeviceRecord {
  std::int32_t type = DEVICE_MEDIA_SERVER;
  QString name;
  std::int32_t protocol = DEVICE_TCP;
  char ip[16] = {};       // NUL-terminated IPv4 text
  char localIp[16] = {};  // NUL-terminated
  std::int32_t port = 0;
  std::int32_t localPort = 0;
  bool active = false;
  std::map<int, DeviceCommand> commands;  // command index 0..159
  bool connected = false;
};

inline constexpr int kDeviceCount = 24;
using DeviceTable = std::array<DeviceRecord, kDeviceCount>;

// The one table; lives for the whole program.
DeviceTable& GetDeviceTable();

// Copies an IP text into a record's 16-byte field: 15 characters at the most
// and the terminating zero.
void SetDeviceIpText(char (&field)[16], const QString& ip);

}  // namespace zeb
