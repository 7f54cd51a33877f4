// Preview decoding: the channel's decoder (parser, low delay, packed copy or
// scaling) against bare libavcodec decoding of the same access units.
//   build/bench/bench_preview_decode
#include <benchmark/benchmark.h>

#include <vector>

#include "core/preview/vdec.h"
#include "sim/stream/h264_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Units = std::vector<std::vector<uint8_t>>;

const Units& Stream(int width, int height) {
  static Units small = zeb::sim::EncodeTestStream(3, 250, 352, 240);
  static Units large = zeb::sim::EncodeTestStream(3, 100, 704, 480);
  return width == 352 ? small : large;
}

void Vdec(benchmark::State& state) {
  const Units& units = Stream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  VdecAttr attr;
  attr.widthMbs = 22;
  attr.heightMbs = 15;
  attr.bufferCount = 16;
  VdecHandle h = VdecCreate(&attr);
  int64_t pictures = 0;
  VdecPicture p;
  for (auto _ : state) {
    for (const auto& u : units) {
      for (int32_t r = VdecDecodeFrame(h, u.data(), static_cast<int32_t>(u.size()), 0, &p, 0); r == 0;
           r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 0)) {
        benchmark::DoNotOptimize(p.luma[0]);
        ++pictures;
      }
    }
    for (int32_t r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1); r == 0; r = VdecDecodeFrame(h, nullptr, 0, 0, &p, 1))
      ++pictures;
  }
  VdecDestroy(h);
  state.SetItemsProcessed(pictures);
  state.counters["us_per_picture"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

void BareLibavcodec(benchmark::State& state) {
  const Units& units = Stream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t pictures = 0;
  for (auto _ : state) {
    for (const auto& u : units) {
      pkt->data = const_cast<uint8_t*>(u.data());
      pkt->size = static_cast<int>(u.size());
      avcodec_send_packet(ctx, pkt);
      while (avcodec_receive_frame(ctx, frame) == 0) {
        benchmark::DoNotOptimize(frame->data[0][0]);
        ++pictures;
        av_frame_unref(frame);
      }
    }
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

}  // namespace

BENCHMARK(Vdec)->Args({352, 240})->Args({704, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(BareLibavcodec)->Args({352, 240})->Args({704, 480})->Unit(benchmark::kMillisecond);
