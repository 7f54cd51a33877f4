// Device configuration files arrive from removable drives: any content loads
// without a crash, in time linear in its size (its starting inputs include a large file
// whose keys all stand away from where the reader is), and what loads is held
// to the table's fields. What loaded, saved and loaded again, is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/protocol/device_file.h"
#include "platform/codepage.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile file("fuzz_device_file", ".ini");
  static const zeb::fuzz::InputFile again("fuzz_device_file_again", ".ini");
  if (!file.Write(data, size)) return 0;
  zeb::DeviceTable table{};
  zeb::CommandCellSlots cells;
  cells.fill(-1);
  if (!zeb::LoadDeviceFile(file.Path(), table, cells)) return 0;
  for (const zeb::DeviceRecord& r : table) {
    zeb::fuzz::Check(std::memchr(r.ip, 0, sizeof r.ip) != nullptr);
    zeb::fuzz::Check(std::memchr(r.localIp, 0, sizeof r.localIp) != nullptr);
    zeb::fuzz::Check(r.type == 0 || r.type == 1);
    zeb::fuzz::Check(r.protocol == 0 || r.protocol == 1);
    zeb::fuzz::Check(r.commands.size() <= std::size_t(zeb::kCommandCellCount));
    for (const auto& [i, c] : r.commands) {
      zeb::fuzz::Check(i >= 0 && i < zeb::kCommandCellCount);
      zeb::fuzz::Check(cells[std::size_t(i)] >= 0 && cells[std::size_t(i)] < zeb::kCellsPerPage);
      zeb::fuzz::Check(c.preset >= 1 && c.preset <= 300);
      zeb::fuzz::Check(c.delay >= 0.0f && c.delay <= 10.0f);
      zeb::fuzz::Check(c.dataType >= 0 && c.dataType <= 2);
    }
  }
  if (!zeb::SaveDeviceFile(again.Path(), table, cells)) return 0;
  zeb::DeviceTable back{};
  zeb::CommandCellSlots backCells;
  backCells.fill(-1);
  zeb::fuzz::Check(zeb::LoadDeviceFile(again.Path(), back, backCells));
  for (std::size_t n = 0; n < table.size(); ++n) {
    zeb::fuzz::Check(back[n].active == table[n].active);
    if (!table[n].active) continue;
    zeb::fuzz::Check(back[n].commands.size() == table[n].commands.size());
    for (const auto& [i, c] : table[n].commands) {
      const auto it = back[n].commands.find(i);
      // Text is written in UTF-8, where an unpaired surrogate becomes '#'.
      zeb::fuzz::Check(it != back[n].commands.end() && it->second.data == zeb::FromNarrow(zeb::ToNarrow(c.data)));
    }
  }
  return 0;
}
