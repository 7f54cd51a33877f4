// Preview decoding: the channel's decoder (parser, low delay, packed copy or
// scaling) against bare libavcodec decoding of the same access units; and
// eighteen channels in real time against eighteen bare decoders in the same
// real time (CPU per picture of each, in one run).
//   build/bench/bench_preview_decode
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/preview/preview_channel.h"
#include "core/preview/vdec.h"
#include "sim/stream/h264_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Units = std::vector<std::vector<uint8_t>>;

// Both streams are encoded on the first call, whichever size is asked for. Callers fetch theirs
// before the timed loop, so encoding never counts. Only the width selects: 352 gives the small
// stream, and other widths give the large one.
const Units& Stream(int width, int height) {
  static Units small = zeb::sim::EncodeTestStream(3, 250, 352, 240);
  static Units large = zeb::sim::EncodeTestStream(3, 100, 704, 480);
  return width == 352 ? small : large;
}

void Vdec(benchmark::State& state) {
  const Units& units = Stream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  VdecAttr attr;
  // 22 x 15 macroblocks of 16 pixels make 352 x 240. The 704 x 480 run keeps these attributes too,
  // so there the stream is larger than the size set here.
  attr.widthMbs = 22;
  attr.heightMbs = 15;
  attr.bufferCount = 16;
  VdecHandle h = VdecCreate(&attr);
  int64_t pictures = 0;
  VdecPicture p;
  for (auto _ : state) {
    for (const auto& u : units) {
      // The first call hands over the unit. The following ones pass no data and collect further
      // pictures from it, until a nonzero result ends the loop.
      for (int32_t r = VdecDecodeFrame(h, u.data(), static_cast<int32_t>(u.size()), 0, &p, 0); r == 0;
           r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 0)) {
        benchmark::DoNotOptimize(p.luma[0]);
        ++pictures;
      }
    }
    // The last argument is 1 only here, after the final unit, to collect pictures still held back.
    // The same handle then starts the stream again in the next iteration.
    for (int32_t r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1); r == 0; r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1))
      ++pictures;
  }
  VdecDestroy(h);
  state.SetItemsProcessed(pictures);
  // Rate plus invert gives seconds per picture, which the console prints with an SI prefix: 250
  // pictures in 0.05 s are 0.0002 s, shown as 200u.
  state.counters["us_per_picture"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

void BareLibavcodec(benchmark::State& state) {
  const Units& units = Stream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // With one thread, decoding runs in the calling thread, whose CPU time the benchmark measures by
  // default; work on helper threads would be missed.
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t pictures = 0;
  for (auto _ : state) {
    for (const auto& u : units) {
      // The packet only borrows the unit's bytes. Its buf stays unset, so freeing the packet
      // leaves them alone. The cast is needed because AVPacket::data is not const.
      pkt->data = const_cast<uint8_t*>(u.data());
      pkt->size = static_cast<int>(u.size());
      avcodec_send_packet(ctx, pkt);
      while (avcodec_receive_frame(ctx, frame) == 0) {
        benchmark::DoNotOptimize(frame->data[0][0]);
        ++pictures;
        av_frame_unref(frame);
      }
    }
    // A null packet starts draining, after which the decoder accepts no more input until
    // avcodec_flush_buffers below resets it. Without that reset, a second iteration would decode
    // nothing.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) {
      ++pictures;
      av_frame_unref(frame);
    }
    avcodec_flush_buffers(ctx);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  state.SetItemsProcessed(pictures);
  state.counters["us_per_picture"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

// Despite its name it counts nothing: it touches one luma byte, so drawing costs almost nothing,
// and the totals come from the channels. Having no state, one instance can serve all eighteen
// channels.
class CountingViewer : public CPreviewViewer {
 public:
  void ShowFrame(const uint8_t* luma, const uint8_t*, const uint8_t*, int) override {
    benchmark::DoNotOptimize(luma[0]);
  }
};

// Skips the six characters of "VmRSS:" and lets stod read up to the unit, so 51200 kB gives 50.
// The result is 0 if the line is not found.
double ResidentMb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// User plus system time of the whole process, including threads that have already ended, so work
// done off the benchmark's own thread is counted.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Eighteen running channels fed one 25 fps stream each in real time (5 s):
// pictures decoded and drawn, CPU per drawn picture, resident memory.
void Channels18RealTime(benchmark::State& state) {
  const Units& units = Stream(352, 240);
  for (auto _ : state) {
    auto channels = std::make_unique<CPreviewChannel[]>(18);
    CountingViewer viewer;
    for (int i = 0; i < 18; ++i) {
      channels[i].SetChannelIndex(i);
      channels[i].Start();
      channels[i].AddViewer(&viewer, VIEWER_CELL);
    }
    // Taken after the channels have started, so their setup is left out of the CPU figure.
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (size_t f = 0; f < 125; ++f) {
      for (int i = 0; i < 18; ++i) {
        const auto& u = units[f % units.size()];
        channels[i].PushPacket(u.data(), static_cast<int>(u.size()));
      }
      // Each deadline is counted from the start, not from the last wake-up, so late wake-ups do
      // not add up. The last one, f = 124, falls at 5,000 ms.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * (f + 1)));
    }
    // Five frame periods for the channels to finish pending pictures before CPU time and counts
    // are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu = CpuSeconds() - cpu0;
    int64_t decoded = 0, drawn = 0;
    for (int i = 0; i < 18; ++i) {
      decoded += channels[i].PicturesDecoded();
      drawn += channels[i].FramesDispatched();
    }
    state.counters["decoded"] = static_cast<double>(decoded);
    state.counters["drawn"] = static_cast<double>(drawn);
    // For example, 0.9 s of CPU over 2,250 drawn pictures (18 x 125) gives 400. With nothing drawn
    // it reports 0 instead of dividing by zero.
    state.counters["cpu_us_per_drawn"] = drawn ? cpu * 1e6 / static_cast<double>(drawn) : 0;
    state.counters["resident_mb"] = ResidentMb();
    // The viewer is declared after the channels and so destroyed before them; they are stopped
    // while it still exists.
    for (int i = 0; i < 18; ++i) channels[i].Stop();
  }
}

// The floor of Channels18RealTime: bare libavcodec decoding the same packets
// in the same real time, one thread and one decoder per stream (5 s).
void Bare18RealTime(benchmark::State& state) {
  const Units& units = Stream(352, 240);
  for (auto _ : state) {
    std::atomic<int64_t> pictures{0};
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < 18; ++i) {
      // Captures by reference, which holds because the threads are joined before units, start and
      // pictures go out of scope. Opening and freeing each decoder falls inside the measured CPU
      // time here.
      threads.emplace_back([&] {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        for (size_t f = 0; f < 125; ++f) {
          const auto& u = units[f % units.size()];
          pkt->data = const_cast<uint8_t*>(u.data());
          pkt->size = static_cast<int>(u.size());
          avcodec_send_packet(ctx, pkt);
          while (avcodec_receive_frame(ctx, frame) == 0) {
            ++pictures;
            av_frame_unref(frame);
          }
          std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * (f + 1)));
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
      });
    }
    for (auto& t : threads) t.join();
    const double cpu = CpuSeconds() - cpu0;
    state.counters["decoded"] = static_cast<double>(pictures.load());
    state.counters["cpu_us_per_picture"] = pictures ? cpu * 1e6 / static_cast<double>(pictures.load()) : 0;
  }
}

}  // namespace

// One iteration each, since the counters are assigned, not summed, and a further pass would
// overwrite them. Real time is used because the main thread mostly sleeps or waits.
BENCHMARK(Bare18RealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Channels18RealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vdec)->Args({352, 240})->Args({704, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibavcodec)->Args({352, 240})->Args({704, 480})->Unit(benchmark::kMillisecond);
