// The program's stand-ins for the decoder and SDL functions: the first call
// loads the library and reaches the real function with its arguments intact
// (registers and those passed on the stack), later calls go straight there.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

TEST(LazyMediaLibs, CallsReachTheRealFunctionsWithTheirArguments) {
  // Looked up by name: a stand-in bound to the wrong function answers wrong.
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  ASSERT_NE(h264, nullptr);
  EXPECT_STREQ(h264->name, "h264");
  EXPECT_EQ(avcodec_find_decoder(AV_CODEC_ID_H264), h264) << "second call through the stored address";

  // Ten arguments, four of them on the stack: a 16 x 16 limited-range white
  // picture (Y 235, U = V 128) becomes white RGB.
  SwsContext* sws = sws_getCachedContext(nullptr, 16, 16, AV_PIX_FMT_YUV420P, 8, 8, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  AVFrame* frame = av_frame_alloc();
  ASSERT_NE(frame, nullptr);
  std::uint8_t y[16 * 16], u[8 * 8], v[8 * 8];
  std::memset(y, 235, sizeof y);
  std::memset(u, 128, sizeof u);
  std::memset(v, 128, sizeof v);
  const std::uint8_t* const src[4] = {y, u, v, nullptr};
  const int srcStride[4] = {16, 8, 8, 0};
  std::uint8_t rgb[8 * 8 * 4] = {};
  std::uint8_t* const dst[4] = {rgb, nullptr, nullptr, nullptr};
  const int dstStride[4] = {8 * 4, 0, 0, 0};
  EXPECT_EQ(sws_scale(sws, src, srcStride, 0, 16, dst, dstStride), 8);
  for (int i = 0; i < 8 * 8; ++i) {
    EXPECT_GE(rgb[i * 4 + 0], 250) << i;
    EXPECT_GE(rgb[i * 4 + 1], 250) << i;
    EXPECT_GE(rgb[i * 4 + 2], 250) << i;
  }
  sws_freeContext(sws);
  av_frame_free(&frame);
  EXPECT_EQ(frame, nullptr);

  // SDL: a value set is the value read back through another stand-in.
  EXPECT_EQ(SDL_SetHint("ZEB_LAZY_TEST_HINT", "1"), SDL_TRUE);
  EXPECT_NE(SDL_GetError(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
}
