// The floor of the preview idle measurement: bare libavcodec decoding the
// streams the simulator's video board sends (the same encoder, inputs 1..N at
// 352 x 240, 25 frames per second each, one access unit per frame), in real
// time on one thread per stream, with nothing else done with the pictures.
//   bare_decode [streams]      (default 12; runs until it is ended)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "sim/stream/h264_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

void DecodeForever(const std::vector<std::vector<uint8_t>>& units) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(ctx, codec, nullptr) < 0) std::exit(1);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto period = std::chrono::milliseconds(1000 / zeb::sim::H264StreamEncoder::kFramesPerSecond);
  auto next = std::chrono::steady_clock::now();
  for (size_t f = 0;; ++f) {
    const auto& u = units[f % units.size()];
    pkt->data = const_cast<uint8_t*>(u.data());
    pkt->size = static_cast<int>(u.size());
    avcodec_send_packet(ctx, pkt);
    while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
    next += period;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int streams = argc > 1 ? std::atoi(argv[1]) : 12;
  std::vector<std::vector<std::vector<uint8_t>>> all;
  for (int i = 1; i <= streams; ++i) {
    all.push_back(zeb::sim::EncodeTestStream(i, zeb::sim::H264StreamEncoder::kGop));
    if (all.back().empty()) return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::vector<std::thread> threads;
  for (const auto& units : all) threads.emplace_back(DecodeForever, std::cref(units));
  for (auto& t : threads) t.join();
}
