// The link's datagram parser on arbitrary bytes: it must never read outside
// the datagram, and whatever it accepts must lie inside it.
#include "link/link_frame.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb::link;
  // Copy into an exact-size buffer so the sanitizer sees any overread.
  uint8_t* buf = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(buf, data, size);
  ParsedFrame out;
  if (ParseDatagram(buf, size, &out) == ParseResult::Ok && out.header.kind == FrameKind::Event) {
    const ParsedEvent& e = out.event;
    if (e.id >= kEventRecordSize.size()) std::abort();
    if (e.length && (e.data < buf || e.data + e.length > buf + size)) std::abort();
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < e.length; ++i) sink = sink + e.data[i];
    for (char16_t c : e.text) sink = sink + uint8_t(c);
  }
  std::free(buf);
  return 0;
}
