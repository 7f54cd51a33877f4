// Device configuration files arrive from removable drives: any content loads
// without a crash, and what loads is held to the table's fields.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/protocol/device_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct FuzzFile {
  FuzzFile() : path(QDir::temp().filePath(QStringLiteral("fuzz_device_file_%1.ini").arg(::getpid()))) {}
  ~FuzzFile() { QFile::remove(path); }
  QString path;
};

const QString& FuzzPath() {
  static const FuzzFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    QFile f(FuzzPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  zeb::DeviceTable table{};
  zeb::CommandCellSlots cells;
  cells.fill(-1);
  if (!zeb::LoadDeviceFile(FuzzPath(), table, cells)) return 0;
  for (const zeb::DeviceRecord& r : table) {
    Check(std::memchr(r.ip, 0, sizeof r.ip) != nullptr);
    Check(std::memchr(r.localIp, 0, sizeof r.localIp) != nullptr);
    Check(r.type == 0 || r.type == 1);
    Check(r.protocol == 0 || r.protocol == 1);
    Check(r.commands.size() <= std::size_t(zeb::kCommandCellCount));
    for (const auto& [i, c] : r.commands) {
      Check(i >= 0 && i < zeb::kCommandCellCount);
      Check(cells[std::size_t(i)] >= 0 && cells[std::size_t(i)] < zeb::kCellsPerPage);
      Check(c.preset >= 1 && c.preset <= 300);
      Check(c.delay >= 0.0f && c.delay <= 10.0f);
      Check(c.dataType >= 0 && c.dataType <= 2);
    }
  }
  return 0;
}
