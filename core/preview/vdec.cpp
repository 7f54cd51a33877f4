// The preview decoder: libavcodec's H.264 decoder fed whole access units by a
// splitter of our own, pictures handed out at the preview size.
#include "core/preview/vdec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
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
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> picture;  // packed I420 of width x height
  std::vector<uint8_t> input;    // bytes not yet sent: input[inputPos, inputLen) (only grows)
  size_t inputPos = 0;           // start of the access unit being gathered
  size_t inputLen = 0;
  size_t scanPos = 0;            // where the search for the unit's end goes on
  bool unitHasSlice = false;     // the unit being gathered holds a slice already
  bool draining = false;
  bool endSent = false;  // the last unit and the end of stream went in
  // False until the decoder has taken a key frame: a decoder that joins a
  // stream mid-way passes over the units before it (they cannot decode
  // without their parameter sets and reference pictures) without a word.
  bool synced = false;
  bool haveSps = false, havePps = false;
  int64_t unitsPassedOver = 0;
  // The last sequence and picture parameter sets the decoder took (NAL bytes
  // from the header on). A stream that repeats them with every picture has
  // the repeats left out: each one the decoder takes costs a large cleared
  // allocation and its tables rebuilt, and changes nothing.
  std::vector<uint8_t> lastSps, lastPps;
  std::vector<uint8_t> filtered;  // a unit without its repeats, padded
  // Units go to the decoder as packets that refer to these buffers (no copy
  // in libavcodec); true while the decoder holds the packet. Should it keep
  // one past its call, the buffers it refers to are set aside unchanged until
  // the decoder goes, and later units go as copies.
  bool packetHeld = false;
  bool copyPackets = false;
  std::vector<std::vector<uint8_t>> setAside;
};

// What an access unit holds, as far as joining a stream goes.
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
  return avcodec_open2(d.ctx, codec, nullptr) >= 0;
}

// The unit without the parameter sets equal to the last ones taken, or the
// unit itself when none is left out; records the ones that go in. A new
// sequence set forgets the picture set (the decoder drops picture sets of a
// replaced sequence set). An empty result: nothing to send.
void LeaveOutRepeats(Decoder& d, const uint8_t** unit, int* size) {
  const uint8_t* b = *unit;
  const int n = *size;
  // NAL units as [start code, end): the header at start code + 3.
  struct Nal {
    int code, end;
  };
  Nal nals[64];
  int count = 0;
  for (int i = 0; i + 3 <= n;) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      if (count == 64) return;  // an unusual unit: sent as it is
      if (count) nals[count - 1].end = i;
      nals[count++] = Nal{i, n};
      i += 3;
    } else {
      ++i;
    }
  }
  bool drop[64]{};
  bool any = false;
  for (int k = 0; k < count; ++k) {
    const int from = nals[k].code + 3, end = nals[k].end;
    if (from >= end) continue;
    const int type = b[from] & 0x1F;
    if (type != 7 && type != 8) continue;
    std::vector<uint8_t>& last = type == 7 ? d.lastSps : d.lastPps;
    if (last.size() == size_t(end - from) && std::memcmp(last.data(), b + from, last.size()) == 0) {
      drop[k] = any = true;
      continue;
    }
    last.assign(b + from, b + end);
    if (type == 7) d.lastPps.clear();
  }
  if (!any) return;
  d.filtered.clear();
  if (count && nals[0].code > 0) d.filtered.insert(d.filtered.end(), b, b + nals[0].code);
  for (int k = 0; k < count; ++k)
    if (!drop[k]) d.filtered.insert(d.filtered.end(), b + nals[k].code, b + nals[k].end);
  const size_t kept = d.filtered.size();
  d.filtered.resize(kept + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  *unit = d.filtered.data();
  *size = static_cast<int>(kept);
}

void DropInput(Decoder& d, const char* why) {
  if (d.inputPos < d.inputLen)
    qCInfo(lcDevice, "preview decoder: %zu bytes dropped (%s)", d.inputLen - d.inputPos, why);
  d.inputPos = d.inputLen = d.scanPos = 0;
  d.unitHasSlice = false;
}

// Finds the end of the access unit that starts at inputPos: the start code of
// the next unit's first NAL unit (an access unit delimiter, SEI, parameter
// set or reserved type 14..18, or a slice whose first macroblock is 0) once
// the unit holds a slice. False when the bytes so far do not show it yet; the
// search goes on from where it stopped when more bytes come.
bool FindUnitEnd(Decoder& d, size_t* end) {
  const uint8_t* b = d.input.data();
  const size_t n = d.inputLen;
  size_t i = std::max(d.scanPos, d.inputPos);  // next start code at or after i
  while (i + 2 < n) {
    const auto* one = static_cast<const uint8_t*>(std::memchr(b + i + 2, 1, n - i - 2));
    if (!one) {
      i = n - 2;  // the last two bytes may begin a start code
      break;
    }
    const size_t k = static_cast<size_t>(one - b);
    if (b[k - 1] != 0 || b[k - 2] != 0) {
      i = k - 1;
      continue;
    }
    const size_t code = k - 2;
    const size_t need = k + 2 < n ? 0 : 1;  // the NAL header and the byte after it
    if (need) {
      i = code;
      break;
    }
    const int type = b[k + 1] & 0x1F;
    const bool slice = type == 1 || type == 2 || type == 5;
    const bool opens = (type >= 6 && type <= 9) || (type >= 14 && type <= 18) || (slice && (b[k + 2] & 0x80));
    if (opens && d.unitHasSlice && code > d.inputPos) {
      d.scanPos = code;
      *end = code;
      return true;
    }
    d.unitHasSlice = d.unitHasSlice || slice;
    i = k - 1;
  }
  d.scanPos = std::max(i, d.inputPos);
  return false;
}

// Takes the access unit at inputPos when its end is known (or, draining,
// whatever is left); false when there is none yet.
bool NextUnit(Decoder& d, bool rest, const uint8_t** unit, int* size) {
  size_t end = 0;
  if (!FindUnitEnd(d, &end)) {
    if (!rest || d.inputPos >= d.inputLen) return false;
    end = d.inputLen;
  }
  *unit = d.input.data() + d.inputPos;
  *size = static_cast<int>(end - d.inputPos);
  d.inputPos = d.scanPos = end;
  d.unitHasSlice = false;
  return true;
}

// Back to a fresh decoder after a drain: held pictures and gathered bytes gone.
void Restart(Decoder& d) {
  avcodec_flush_buffers(d.ctx);
  d.inputPos = d.inputLen = d.scanPos = 0;
  d.unitHasSlice = false;
  d.draining = false;
  d.endSent = false;
  d.synced = false;  // the flushed decoder holds no reference pictures: wait for a key frame again
  d.lastSps.clear();
  d.lastPps.clear();
}

void PacketReleased(void* opaque, uint8_t*) { static_cast<Decoder*>(opaque)->packetHeld = false; }

bool Send(Decoder& d, const uint8_t* data, int size) {
  d.packet->data = const_cast<uint8_t*>(data);
  d.packet->size = size;
  if (!d.copyPackets) {
    d.packet->buf = av_buffer_create(d.packet->data, size, PacketReleased, &d, AV_BUFFER_FLAG_READONLY);
    d.packetHeld = d.packet->buf != nullptr;
  }
  const int r = avcodec_send_packet(d.ctx, d.packet);
  av_buffer_unref(&d.packet->buf);
  d.packet->data = nullptr;
  d.packet->size = 0;
  if (d.packetHeld) {
    qCInfo(lcDevice, "preview decoder: the decoder keeps its packets; they go as copies from now on");
    d.copyPackets = true;
    d.packetHeld = false;
    // The bytes not yet sent go on in a buffer of their own.
    std::vector<uint8_t> rest(d.input.begin() + static_cast<std::ptrdiff_t>(d.inputPos),
                              d.input.begin() + static_cast<std::ptrdiff_t>(d.inputLen));
    rest.resize(rest.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    d.scanPos = d.scanPos > d.inputPos ? d.scanPos - d.inputPos : 0;
    d.inputLen -= d.inputPos;
    d.inputPos = 0;
    d.setAside.push_back(std::move(d.input));
    d.setAside.push_back(std::move(d.filtered));
    d.input = std::move(rest);
    d.filtered.clear();
  }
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
  // Every pass either returns or takes a unit or moves the drain on; the
  // bound only guards against a decoder that neither takes nor delivers.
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
    const uint8_t* unit = nullptr;
    int unitSize = 0;
    // A drain takes what is left as the last unit.
    if (NextUnit(d, d.draining, &unit, &unitSize)) {
      if (unitSize > 0 && !d.synced) {
        // Joining: only parameter sets and a key frame go in until a key
        // frame has; what fails before then is part of joining, not an error.
        const UnitKinds k = KindsOf(unit, unitSize);
        if (!k.idr && !k.sps && !k.pps) {
          ++d.unitsPassedOver;
          continue;
        }
        const bool sent = Send(d, unit, unitSize);
        d.lastSps.clear();  // nothing left out until the decoder has joined
        d.lastPps.clear();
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
      if (unitSize > 0) LeaveOutRepeats(d, &unit, &unitSize);
      if (unitSize > 0 && !Send(d, unit, unitSize)) {
        // The unit is lost; the bytes after it wait for the next packet call
        // (a drain goes on with them).
        qCInfo(lcDevice, "preview decoder: a unit of %d bytes could not be decoded", unitSize);
        d.lastSps.clear();  // what the decoder holds now is not known: the next sets go in
        d.lastPps.clear();
        if (!d.draining) return VDEC_NO_PICTURE;
      }
      continue;
    }
    if (!d.draining) return VDEC_NO_PICTURE;
    if (d.endSent) {
      Restart(d);
      return VDEC_DRAINED;
    }
    avcodec_send_packet(d.ctx, nullptr);
    d.endSent = true;
  }
  DropInput(d, "decoder made no progress");
  return VDEC_NO_PICTURE;
}

void Free(Decoder* d) {
  if (!d) return;
  sws_freeContext(d->sws);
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
    d->scanPos = kept ? d->scanPos - d->inputPos : 0;  // the search goes on where it stopped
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
