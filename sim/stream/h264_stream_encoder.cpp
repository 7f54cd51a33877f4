// The preview stream encoder: libavcodec's libx264 at ultrafast/zerolatency.
#include "sim/stream/h264_stream_encoder.h"

#include "sim/stream/test_picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace zeb::sim {

// Holds the libavcodec objects behind the public class. A null ctx is the one sign of an encoder
// that is not open: IsOpen reports it and EncodeNext refuses to work on it.
struct H264StreamEncoder::Impl {
  int input = 0;
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t next = 0;
  std::string error;

  // The libav free calls accept pointers that are still null, so this also cleans up after an Open
  // that stopped halfway.
  ~Impl() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
  }

  bool Open(int width, int height) {
    if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);  // no per-run summary
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return Fail("libx264 is not available in libavcodec");
    ctx = avcodec_alloc_context3(codec);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!ctx || !frame || !packet) return Fail("out of memory");
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, kFramesPerSecond};
    ctx->framerate = AVRational{kFramesPerSecond, 1};
    ctx->gop_size = kGop;
    // With scenecut off below, the key frames stay on a fixed grid: frames 0, 25, 50 and so on.
    ctx->keyint_min = kGop;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;  // one thread: the same stream on every run
    ctx->bit_rate = 400000;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "x264-params", "scenecut=0:repeat-headers=1", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) return Fail("the H.264 encoder could not be opened");
    // The format and size must be set before av_frame_get_buffer, which works out the plane sizes
    // from them.
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) return Fail("out of memory");
    return true;
  }

  // Frees only the context, which marks the encoder as closed; frame and packet stay until the
  // destructor.
  bool Fail(const char* why) {
    error = why;
    avcodec_free_context(&ctx);
    return false;
  }
};

H264StreamEncoder::H264StreamEncoder(int input, int width, int height) : impl_(std::make_unique<Impl>()) {
  impl_->input = input;
  // The result is not needed here: a failure stays readable as a null ctx and the text in error.
  impl_->Open(width, height);
}

H264StreamEncoder::~H264StreamEncoder() = default;

bool H264StreamEncoder::IsOpen() const { return impl_->ctx != nullptr; }
const std::string& H264StreamEncoder::Error() const { return impl_->error; }
int64_t H264StreamEncoder::Frame() const { return impl_->next; }

bool H264StreamEncoder::EncodeNext(std::vector<uint8_t>* unit) {
  Impl& m = *impl_;
  unit->clear();
  // The encoder may still hold a reference to the last picture's buffer. Making the frame writable
  // gives it a buffer of its own in that case, so drawing cannot alter a picture already handed
  // over.
  if (!m.ctx || av_frame_make_writable(m.frame) < 0) return false;
  DrawTestPicture(m.input, m.next, m.frame->width, m.frame->height, m.frame->data[0], m.frame->linesize[0],
                  m.frame->data[1], m.frame->data[2], m.frame->linesize[1]);
  // The pts counts in time_base units of 1/25 s, so frame 50 is shown at 2 s.
  m.frame->pts = m.next++;
  if (avcodec_send_frame(m.ctx, m.frame) < 0) return false;
  // Zero latency: every frame comes out as soon as it went in.
  for (;;) {
    const int r = avcodec_receive_packet(m.ctx, m.packet);
    // EAGAIN is the normal way out: the encoder has no more output until it gets another frame.
    if (r == AVERROR(EAGAIN)) break;
    if (r < 0) return false;
    // The bytes are copied out before the unref below releases the packet's data.
    unit->insert(unit->end(), m.packet->data, m.packet->data + m.packet->size);
    av_packet_unref(m.packet);
  }
  return !unit->empty();
}

std::vector<std::vector<uint8_t>> EncodeTestStream(int input, int frames, int width, int height) {
  H264StreamEncoder encoder(input, width, height);
  std::vector<std::vector<uint8_t>> units;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> unit;
    // One failed frame discards the units gathered so far, so a caller gets the full count or
    // nothing.
    if (!encoder.EncodeNext(&unit)) return {};
    units.push_back(std::move(unit));
  }
  return units;
}

}  // namespace zeb::sim
