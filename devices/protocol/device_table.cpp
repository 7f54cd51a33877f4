// The global table of external devices.
#include "devices/protocol/device_table.h"

#include <algorithm>
#include <cstring>

namespace zeb {

DeviceTable& GetDeviceTable() {
  // Constructed on the first call, so initializers of other globals can already use it.
  static DeviceTable table;
  return table;
}

void SetDeviceIpText(char (&field)[16], const QString& ip) {
  const QByteArray bytes = ip.toLatin1();
  // Clearing all 16 bytes first supplies the terminator and leaves no old tail when a shorter text
  // replaces a longer one.
  std::memset(field, 0, sizeof field);
  std::memcpy(field, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), sizeof field - 1));
}

}  // namespace zeb
