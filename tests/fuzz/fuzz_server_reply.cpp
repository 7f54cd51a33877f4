// Reads arbitrary text as media-server replies into a cache that already holds
// a record of the server, merges the result back as the scene browser would,
// and reads the text as a custom device's message: the cache must stay inside
// the caps of a reply, pictures inside their 8,000 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devices/protocol/media_server_info.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRecord(const zeb::MediaServerInfo& r) {
  Check(r.scenes.size() <= zeb::kMaxScenesPerReply);
  std::size_t layers = 0;
  for (const zeb::ServerScene& s : r.scenes) {
    Check(s.layers.size() <= zeb::kMaxLayersPerScene);
    layers += s.layers.size();
    for (const zeb::ServerLayer& l : s.layers) Check(l.picture.size() <= zeb::ServerLayer::kMaxPicture);
  }
  Check(layers <= zeb::kMaxLayersPerReply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const QString ip = QStringLiteral("10.0.0.1");
  zeb::MediaServerCache cache;
  zeb::MediaServerInfo start;
  start.ip = ip;
  start.scenes.resize(3);
  for (int i = 0; i < 3; ++i) start.scenes[std::size_t(i)].layers.resize(std::size_t(i + 1));
  cache.Store(start);
  std::size_t configs = 0;
  for (const zeb::ReplyUpdate& u : zeb::ParseServerReply(text, ip, cache)) {
    ++configs;
    CheckRecord(u.record);
    Check(u.scene.layers.size() <= zeb::kMaxLayersPerScene);
    zeb::MediaServerInfo back = u.record;
    if (!u.scene.layers.empty()) back.scenes.push_back(u.scene);
    Check(cache.MergeFromBrowser(back));
  }
  Check(configs <= zeb::kMaxConfigsPerReply);
  if (const auto r = cache.Get(ip)) Check(r->scenes.size() == 3 || r->scenes.size() <= zeb::kMaxScenesPerReply);
  int operations = 0;
  zeb::PresetOperateHandler h;
  h.loadPreset = [&](int n) {
    Check(n >= 0 && n < 300);
    ++operations;
  };
  h.take = [&] { ++operations; };
  zeb::ParsePresetOperate(data, size, h);
  Check(std::size_t(operations) <= zeb::kMaxPresetOperations);
  return 0;
}
