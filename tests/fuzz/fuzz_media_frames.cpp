// Feeds arbitrary bytes to the media-server frame reader in random splits:
// the payloads read must not depend on where the chunks were cut, every
// payload must come from a frame whose sums check, and every payload goes on
// to the reply parser and the "Preset_operate" reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/protocol/media_frames.h"
#include "devices/protocol/media_server_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the cuts.
  std::uint32_t cut = std::uint32_t(data[0]) << 8 | data[1];
  data += 2;
  size -= 2;

  std::vector<std::string> whole, split;
  zeb::FrameReader a, b;
  a.Feed(data, size, [&](const std::string& p) { whole.push_back(p); });
  for (std::size_t at = 0; at < size;) {
    cut = cut * 1103515245u + 12345u;
    const std::size_t n = std::min<std::size_t>(size - at, 1 + (cut >> 16) % 64);
    b.Feed(data + at, n, [&](const std::string& p) { split.push_back(p); });
    at += n;
  }
  if (whole != split) std::abort();

  zeb::MediaServerCache cache;
  const QString ip = QStringLiteral("10.0.0.1");
  for (const std::string& p : whole) {
    std::vector<std::uint8_t> payload(p.begin(), p.end());
    const std::vector<std::uint8_t> frame = zeb::BuildFrame(payload, 0);
    zeb::FrameReader again;
    int n = 0;
    again.Feed(frame.data(), frame.size(), [&](const std::string& q) { n += q == p; });
    if (n != 1) std::abort();
    for (const zeb::ReplyUpdate& u : zeb::ParseServerReply(p, ip, cache))
      for (const zeb::ServerScene& s : u.record.scenes)
        for (const zeb::ServerLayer& l : s.layers)
          if (l.picture.size() > zeb::ServerLayer::kMaxPicture) std::abort();
    zeb::ParsePresetOperate(payload.data(), payload.size(), {});
  }
  return 0;
}
