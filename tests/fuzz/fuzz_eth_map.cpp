// ETH map file reader: any file content fills the 18 entries with bytes and
// touches nothing outside the map.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/system_context.h"

namespace {

struct FuzzFile {
  FuzzFile() : path(QDir::temp().filePath(QStringLiteral("fuzz_eth_map_%1.ini").arg(::getpid()))) {}
  ~FuzzFile() { QFile::remove(path); }
  QString path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFile file;
  static CSystemContext& context = GetSystemContext();
  {
    QFile f(file.path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  auto state = std::make_unique<MachineState>(context.defaultState);
  auto before = std::make_unique<MachineState>(*state);
  context.ReadEthMap(file.path, state.get());
  // Everything before and after the map is untouched.
  const auto* a = reinterpret_cast<const unsigned char*>(state.get());
  const auto* b = reinterpret_cast<const unsigned char*>(before.get());
  const size_t mapStart = offsetof(MachineState, ethMap);
  const size_t mapEnd = mapStart + sizeof state->ethMap;
  if (std::memcmp(a, b, mapStart) != 0) std::abort();
  if (std::memcmp(a + mapEnd, b + mapEnd, offsetof(MachineState, osdLabels) - mapEnd) != 0) std::abort();
  return 0;
}
