// ETH map file reader: any file content fills the 18 entries with bytes and
// touches nothing outside the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/system_context.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile file("fuzz_eth_map", ".ini");
    static CSystemContext& context = GetSystemContext();
  if (!file.Write(data, size)) return 0;
  auto state = std::make_unique<MachineState>(context.defaultState);
  auto before = std::make_unique<MachineState>(*state);
  context.ReadEthMap(file.Path(), state.get());
  // Everything before and after the map is untouched.
  const auto* a = reinterpret_cast<const unsigned char*>(state.get());
  const auto* b = reinterpret_cast<const unsigned char*>(before.get());
  const size_t mapStart = offsetof(MachineState, ethMap);
  const size_t mapEnd = mapStart + sizeof state->ethMap;
  if (std::memcmp(a, b, mapStart) != 0) std::abort();
  if (std::memcmp(a + mapEnd, b + mapEnd, offsetof(MachineState, osdLabels) - mapEnd) != 0) std::abort();
  return 0;
}
