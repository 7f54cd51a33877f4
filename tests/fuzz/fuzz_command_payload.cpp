// Command payload builder: any code, any caller bytes (indexes included) and
// any state bytes build 32 bytes or drop the command, never reading outside
// the state, the link table or the label list.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/device/command_sender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 36) return 0;
  const auto code = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  std::uint8_t d[32];
  std::memcpy(d, data + 2, 32);
  const std::uint8_t flags = data[34];
  const std::uint8_t tbar = data[35];
  data += 36;
  size -= 36;

  // Exactly sized buffers, so the sanitizer sees any read past their ends.
  std::vector<std::uint8_t> state(zeb::wire::kStateSize), target(zeb::wire::kStateSize);
  for (std::size_t i = 0; i < state.size() && size; ++i) state[i] = target[state.size() - 1 - i] = data[i % size];
  std::vector<std::uint8_t> link(24), members(16);
  for (std::size_t i = 0; i < 24 && size; ++i) link[i] = members[i % 16] = data[(i * 7) % size];

  zeb::CommandSources src;
  if (flags & 1) src.currentState = state.data();
  if (flags & 2) src.hasTarget = true;
  if (flags & 4) src.targetState = target.data();
  if (flags & 8) src.linkTable = link.data();
  if (flags & 16) src.groupMembers = members.data();
  src.currentIp = (flags & 32) ? "127.0.0.12" : (flags & 64) ? "127.0.0.1234" : nullptr;
  src.tbarPosition = tbar;
  src.labelText = [&](int label) {
    if (label < 0 || label >= 40) std::abort();  // a label index out of range reached the text lookup
    return QString(label % 3 ? 25 : 3, QChar(0x20AC));
  };

  zeb::Payload out;
  if (zeb::BuildCommandPayload(code, d, src, out) && !(flags & 1) && !(flags & 8) && !src.hasTarget) {
    // Without a current machine only the layouts that read no state build.
    if (code == 47 || code == 48) std::abort();
  }
  return 0;
}
