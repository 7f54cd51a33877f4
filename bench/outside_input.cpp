// What one hostile input costs the thread that reads it, by size: a media
// server's back-to-back frame headers whose payloads never add up (fed in the
// link's 64 KiB chunks), XML replies of unmatched end tags and of start tags
// never closed, and the merge of a reply's layers into the server cache. Each
// reports the input's bytes per second; the work should stay linear, so the
// rate stays flat as the size grows. Uses only the readers' public calls, so
// the same file measures an older build of them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "devices/protocol/media_frames.h"
#include "devices/protocol/media_server_info.h"
#include "devices/protocol/xml_doc.h"

namespace {

std::vector<std::uint8_t> BadHeaders(std::size_t bytes) {
  const std::size_t blocks = bytes / 11;
  std::size_t q = blocks / 2;
  if (q % 2 == 0) ++q;
  const std::uint32_t l = std::uint32_t(11 * q + 1);
  std::vector<std::uint8_t> h = {'Z', 'E', 'B', 0x01, 0x00, 0x00, std::uint8_t(l), std::uint8_t(l >> 8),
                                 std::uint8_t(l >> 16), std::uint8_t(l >> 24), 0};
  h[10] = zeb::Checksum8(&h[3], 7);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < blocks; ++i) out.insert(out.end(), h.begin(), h.end());
  return out;
}

void FrameReaderBadHeaders(benchmark::State& state) {
  const auto stream = BadHeaders(std::size_t(state.range(0)));
  for (auto _ : state) {
    zeb::FrameReader r;
    int n = 0;
    for (std::size_t at = 0; at < stream.size(); at += 65536)
      n += r.Feed(stream.data() + at, std::min<std::size_t>(65536, stream.size() - at), nullptr);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(FrameReaderBadHeaders)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

std::u16string Repeat(const char16_t* piece, std::size_t n) {
  std::u16string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

void XmlUnmatchedEndTags(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  const std::u16string text = Repeat(u"<a>", n) + Repeat(u"</b>", n);
  for (auto _ : state) {
    zeb::CXmlDoc doc(text);
    benchmark::DoNotOptimize(doc.ElementCount());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(XmlUnmatchedEndTags)->RangeMultiplier(4)->Range(1 << 10, 64 << 10)->Unit(benchmark::kMillisecond);

void XmlUnclosedNesting(benchmark::State& state) {
  const std::u16string text = Repeat(u"<a>", std::size_t(state.range(0)));
  for (auto _ : state) {
    zeb::CXmlDoc doc(text);
    benchmark::DoNotOptimize(doc.ElementCount());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(XmlUnclosedNesting)->RangeMultiplier(4)->Range(1 << 10, 64 << 10)->Unit(benchmark::kMillisecond);

void MergeCurrentInfo(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0));
  const QString ip = QStringLiteral("10.0.0.5");
  zeb::MediaServerInfo cached;
  cached.ip = ip;
  zeb::ServerScene scene;
  for (std::size_t i = 0; i < n; ++i) {
    zeb::ServerLayer l;
    l.posId = std::int32_t(i);
    scene.layers.push_back(l);
  }
  cached.scenes = {scene};
  zeb::MediaServerCache cache;
  cache.Store(cached);
  for (auto _ : state) benchmark::DoNotOptimize(cache.MergeCurrentInfo(ip, cached, true, scene, nullptr));
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}
BENCHMARK(MergeCurrentInfo)->RangeMultiplier(4)->Range(1 << 10, 64 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
