// The preview decoder: libavcodec's H.264 decoder behind a parser, pictures
// handed out packed at the preview size.
#include "core/preview/vdec.h"

#include <cstring>
#include <vector>

#include "core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kMaxSide = 4096;
// Largest picture the decoder accepts from a stream (a 4K frame); a stream
// announcing more is refused rather than allocated.
constexpr int64_t kMaxStreamPixels = 4096LL * 2304;
// Undecoded bytes carried into the next packet call, at most.
constexpr size_t kMaxCarriedInput = 1 << 20;

struct Decoder {
  AVCodecContext* ctx = nullptr;
  AVCodecParserContext* parser = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> picture;  // packed I420 of width x height
  std::vector<uint8_t> input;    // the packet being parsed, zero padded (only grows)
  size_t inputPos = 0;
  size_t inputLen = 0;
  bool draining = false;
  bool endSent = false;  // the parser's last unit and the end of stream went in
  // False until the decoder has taken a key frame: a decoder that joins a
  // stream mid-way passes over the units before it (they cannot decode
  // without their parameter sets and reference pictures) without a word.
  bool synced = false;
  bool haveSps = false, havePps = false;
  int64_t unitsPassedOver = 0;
};

// What a unit from the parser holds, as far as joining a stream goes.
struct UnitKinds {
  bool sps = false, pps = false, idr = false;
};

UnitKinds KindsOf(const uint8_t* unit, int size) {
  UnitKinds k;
  for (int i = 0; i + 3 < size; ++i) {
    if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1) continue;
    switch (unit[i + 3] & 0x1F) {
      case 5: k.idr = true; break;
      case 7: k.sps = true; break;
      case 8: k.pps = true; break;
      default: break;
    }
    i += 3;
  }
  return k;
}

bool OpenCodec(Decoder& d) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return false;
  d.ctx = avcodec_alloc_context3(codec);
  if (!d.ctx) return false;
  d.ctx->thread_count = 1;
  d.ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  d.ctx->max_pixels = kMaxStreamPixels;
  if (avcodec_open2(d.ctx, codec, nullptr) < 0) return false;
  d.parser = av_parser_init(AV_CODEC_ID_H264);
  return d.parser != nullptr;
}

void DropInput(Decoder& d, const char* why) {
  if (d.inputPos < d.inputLen)
    qCInfo(lcDevice, "preview decoder: %zu bytes dropped (%s)", d.inputLen - d.inputPos, why);
  d.inputPos = d.inputLen = 0;
}

// Back to a fresh decoder after a drain: held pictures and parser state gone.
void Restart(Decoder& d) {
  avcodec_flush_buffers(d.ctx);
  av_parser_close(d.parser);
  d.parser = av_parser_init(AV_CODEC_ID_H264);
  d.inputPos = d.inputLen = 0;
  d.draining = false;
  d.endSent = false;
  d.synced = false;  // the flushed decoder holds no reference pictures: wait for a key frame again
}

bool Send(Decoder& d, const uint8_t* data, int size) {
  d.packet->data = const_cast<uint8_t*>(data);
  d.packet->size = size;
  const int r = avcodec_send_packet(d.ctx, d.packet);
  d.packet->data = nullptr;
  d.packet->size = 0;
  return r >= 0 || r == AVERROR(EAGAIN);
}

bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// A frame of the picture size in planar 4:2:0 goes out as the decoder left it
// (its planes and strides, held until the next call); any other is scaled
// into the picture buffer. False when it cannot be delivered.
bool Deliver(Decoder& d, const AVFrame* f, VdecPicture* p) {
  const int w = d.width, h = d.height, cw = w / 2;
  if (f->width <= 0 || f->height <= 0 || f->format < 0) return false;
  p->width = w;
  p->height = h;
  p->cropBottom = 0;
  if (f->width == w && f->height == h && IsPlanar420(f->format) && f->linesize[0] >= w && f->linesize[1] >= cw &&
      f->linesize[2] == f->linesize[1]) {
    p->luma = f->data[0];
    p->cb = f->data[1];
    p->cr = f->data[2];
    p->lumaStride = f->linesize[0];
    p->chromaStride = f->linesize[1];
    return true;
  }
  uint8_t* dst[4] = {d.picture.data(), d.picture.data() + w * h, d.picture.data() + w * h + cw * (h / 2), nullptr};
  d.sws = sws_getCachedContext(d.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.sws) return false;
  const int dstStride[4] = {w, cw, cw, 0};
  if (sws_scale(d.sws, f->data, f->linesize, 0, f->height, dst, dstStride) != h) return false;
  p->luma = dst[0];
  p->cb = dst[1];
  p->cr = dst[2];
  p->lumaStride = w;
  p->chromaStride = cw;
  return true;
}

int32_t NextPicture(Decoder& d, VdecPicture* out) {
  // Every pass either returns or consumes input or moves the drain on; the
  // bound only guards against a parser that neither consumes nor delivers.
  for (int guard = 0; guard < 1 << 20; ++guard) {
    // Unreferences the frame handed out by the call before.
    const int r = avcodec_receive_frame(d.ctx, d.frame);
    if (r == 0) {
      if (Deliver(d, d.frame, out)) return VDEC_OK;
      av_frame_unref(d.frame);
      qCInfo(lcDevice, "preview decoder: a picture could not be converted; dropped");
      continue;
    }
    if (r == AVERROR_EOF) {
      Restart(d);
      return VDEC_DRAINED;
    }
    if (r != AVERROR(EAGAIN)) {
      qCInfo(lcDevice, "preview decoder: decode error %d", r);
      if (d.draining) {  // the drain ends here; what the decoder held is lost
        Restart(d);
        return VDEC_DRAINED;
      }
      return VDEC_NO_PICTURE;
    }
    if (d.inputPos < d.inputLen) {
      uint8_t* unit = nullptr;
      int unitSize = 0;
      const int used = av_parser_parse2(d.parser, d.ctx, &unit, &unitSize, d.input.data() + d.inputPos,
                                        static_cast<int>(d.inputLen - d.inputPos), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (used < 0 || (used == 0 && unitSize == 0)) {
        DropInput(d, "parser stalled");
        return VDEC_NO_PICTURE;
      }
      d.inputPos += static_cast<size_t>(used);
      if (unitSize > 0 && !d.synced) {
        // Joining: only parameter sets and a key frame go in until a key
        // frame has; what fails before then is part of joining, not an error.
        const UnitKinds k = KindsOf(unit, unitSize);
        if (!k.idr && !k.sps && !k.pps) {
          ++d.unitsPassedOver;
          continue;
        }
        const bool sent = Send(d, unit, unitSize);
        d.haveSps = d.haveSps || (sent && k.sps);
        d.havePps = d.havePps || (sent && k.pps);
        if (sent && k.idr && d.haveSps && d.havePps) {
          d.synced = true;
          qCDebug(lcDevice, "preview decoder: joined the stream at a key frame, %lld units passed over",
                  static_cast<long long>(d.unitsPassedOver));
          d.unitsPassedOver = 0;
        } else if (!sent) {
          ++d.unitsPassedOver;
        }
        continue;
      }
      if (unitSize > 0 && !Send(d, unit, unitSize)) {
        // The unit is lost; the bytes after it wait for the next packet call
        // (a drain goes on with them).
        qCInfo(lcDevice, "preview decoder: a unit of %d bytes could not be decoded", unitSize);
        if (!d.draining) return VDEC_NO_PICTURE;
      }
      continue;
    }
    if (!d.draining) return VDEC_NO_PICTURE;
    if (d.endSent) {
      Restart(d);
      return VDEC_DRAINED;
    }
    uint8_t* unit = nullptr;
    int unitSize = 0;
    av_parser_parse2(d.parser, d.ctx, &unit, &unitSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (unitSize > 0) Send(d, unit, unitSize);  // an error here still ends in the drain below
    avcodec_send_packet(d.ctx, nullptr);
    d.endSent = true;
  }
  DropInput(d, "decoder made no progress");
  return VDEC_NO_PICTURE;
}

void Free(Decoder* d) {
  if (!d) return;
  sws_freeContext(d->sws);
  if (d->parser) av_parser_close(d->parser);
  av_packet_free(&d->packet);
  av_frame_free(&d->frame);
  avcodec_free_context(&d->ctx);
  delete d;
}

}  // namespace

VdecHandle VdecCreate(const VdecAttr* attr) {
  if (!attr) return nullptr;
  // Broken streams are reported once by our own lines, not per slice by libavcodec.
  static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
  (void)quiet;
  const int64_t w = int64_t{attr->widthMbs} * 16, h = int64_t{attr->heightMbs} * 16;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    qCWarning(lcDevice, "preview decoder: picture size %lld x %lld refused", static_cast<long long>(w),
              static_cast<long long>(h));
    return nullptr;
  }
  auto* d = new Decoder;
  d->width = static_cast<int>(w);
  d->height = static_cast<int>(h);
  d->frame = av_frame_alloc();
  d->packet = av_packet_alloc();
  if (!d->frame || !d->packet || !OpenCodec(*d)) {
    qCWarning(lcDevice, "preview decoder: the H.264 decoder could not be opened");
    Free(d);
    return nullptr;
  }
  d->picture.assign(static_cast<size_t>(w * h * 3 / 2), 0);
  return d;
}

int32_t VdecDecodeFrame(VdecHandle handle, const uint8_t* data, int32_t length, int64_t timeStamp,
                        VdecPicture* picture, int32_t flags) {
  auto* d = static_cast<Decoder*>(handle);
  if (!d || !picture) return VDEC_NO_PICTURE;
  if (data && length > 0) {
    if (d->draining && !(flags & VDEC_FLAG_DRAIN)) {
      qCInfo(lcDevice, "preview decoder: a drain was left unfinished; held pictures dropped");
      Restart(*d);
    }
    // Bytes a decode error or the caller's picture bound left over go first.
    size_t kept = d->inputLen - d->inputPos;
    if (kept + static_cast<size_t>(length) > kMaxCarriedInput) {
      DropInput(*d, "too much undecoded input");
      kept = 0;
    }
    if (kept) std::memmove(d->input.data(), d->input.data() + d->inputPos, kept);
    const size_t need = kept + static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (d->input.size() < need) d->input.resize(need);  // grows once, never cleared again
    std::memcpy(d->input.data() + kept, data, static_cast<size_t>(length));
    std::memset(d->input.data() + kept + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    d->inputPos = 0;
    d->inputLen = kept + static_cast<size_t>(length);
  }
  if (flags & VDEC_FLAG_DRAIN) d->draining = true;
  return NextPicture(*d, picture);
}

void VdecDestroy(VdecHandle handle) { Free(static_cast<Decoder*>(handle)); }
