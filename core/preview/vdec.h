#pragma once
// The H.264 decoder behind every preview channel: one decoder per channel,
// driven through three calls and two records with fixed offsets.
//
// A packet call (data, length > 0) takes the bytes (link packets need not be
// whole access units) and returns 0 with the first picture they complete, or
// -1 when they complete none. A call with a null packet returns the next
// picture the same bytes completed, or -1. A call with flags 1 drains the
// decoder: each call returns one held-back picture, then -2 once none is
// left, and the decoder starts afresh for the packets that follow. A decode
// error ends the packet: the unit in error is lost and the call returns -1;
// the packet's bytes after that unit are decoded at the next packet call, so
// the stream picks up again at its next IDR.
//
// Every picture leaves as 4:2:0 planes of the size given in macroblocks at
// creation (352 x 240 for previews): width x height luma bytes, Cb and Cr of
// (width / 2) x (height / 2), each line at its stride (at least the width of
// its plane; a picture the decoder made at that size keeps its own strides,
// with no copy). Pictures of any other size or format are scaled to it,
// packed. The planes stay valid until the next call on the same handle.
#include <cstddef>
#include <cstdint>

struct VdecAttr {
  int32_t reserved0 = 0;  // never written
  int32_t reserved4 = 0;
  int32_t widthMbs = 0;   // picture width / 16, rounded up
  int32_t heightMbs = 0;  // picture height / 16, rounded up
  int32_t bufferCount = 0;
  int32_t reserved20 = 0;
  void* reserved24 = nullptr;
  int64_t reserved32 = 0;  // never written
};
static_assert(sizeof(VdecAttr) == 40);
static_assert(offsetof(VdecAttr, widthMbs) == 8);
static_assert(offsetof(VdecAttr, heightMbs) == 12);
static_assert(offsetof(VdecAttr, bufferCount) == 16);
static_assert(offsetof(VdecAttr, reserved24) == 24);
static_assert(offsetof(VdecAttr, reserved32) == 32);

struct VdecPicture {
  const uint8_t* luma = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t lumaStride = 0;
  int32_t chromaStride = 0;
  int32_t reserved40[3]{};
  int32_t cropBottom = 0;  // lines cut off at the bottom
  int32_t reserved56[2]{};
};
static_assert(sizeof(VdecPicture) == 64);
static_assert(offsetof(VdecPicture, luma) == 0);
static_assert(offsetof(VdecPicture, cb) == 8);
static_assert(offsetof(VdecPicture, cr) == 16);
static_assert(offsetof(VdecPicture, width) == 24);
static_assert(offsetof(VdecPicture, height) == 28);
static_assert(offsetof(VdecPicture, lumaStride) == 32);
static_assert(offsetof(VdecPicture, chromaStride) == 36);
static_assert(offsetof(VdecPicture, cropBottom) == 52);

using VdecHandle = void*;

constexpr int32_t VDEC_FLAG_DRAIN = 1;
constexpr int32_t VDEC_OK = 0;
constexpr int32_t VDEC_NO_PICTURE = -1;
constexpr int32_t VDEC_DRAINED = -2;

// Null when the size is out of range (0 or above 4096 pixels a side) or the
// decoder cannot be opened.
VdecHandle VdecCreate(const VdecAttr* attr);
int32_t VdecDecodeFrame(VdecHandle handle, const uint8_t* data, int32_t length, int64_t timeStamp,
                        VdecPicture* picture, int32_t flags);
void VdecDestroy(VdecHandle handle);
