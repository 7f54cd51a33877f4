// The preview decoder: pictures from any packet split, the drain, a cut
// stream, pictures of another size, and bad input.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include <cstring>
#include <random>

#include "sim/stream/test_picture.h"
#include "tests/core/preview/preview_streams.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace zeb::test;

namespace {

// The field colour of input 3 (blue), by hand from the studio-range BT.601 matrix.
constexpr double kBlueY = 41, kBlueCb = 240, kBlueCr = 110;

void ExpectBlueField(const Picture& p) {
  // Top band of frame 0: clear of the bar (left edge), the number (centre) and the counter (bottom).
  EXPECT_NEAR(kBlueY, MeanLuma(p, 40, 8, 340, 40), 3);
  EXPECT_NEAR(kBlueCb, MeanChroma(p, 0, 40, 8, 340, 40), 3);
  EXPECT_NEAR(kBlueCr, MeanChroma(p, 1, 40, 8, 340, 40), 3);
}

// Collects the decoder's "could not be decoded" lines while it lives.
class FailureLines {
 public:
  FailureLines() {
    QLoggingCategory::setFilterRules(QStringLiteral("zeb.device.info=true"));
    lines_().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      if (text.contains(QLatin1String("could not be decoded"))) lines_() << text;
    });
  }
  ~FailureLines() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  int Count() const { return static_cast<int>(lines_().size()); }

 private:
  static QStringList& lines_() {
    static QStringList l;
    return l;
  }
  QtMessageHandler previous_;
};

// libavcodec's own decoder given each unit whole, nothing left out.
std::vector<Picture> PlainDecode(const Units& units) {
  std::vector<Picture> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  EXPECT_EQ(0, avcodec_open2(ctx, codec, nullptr));
  const auto receive = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      VdecPicture p;
      p.luma = frame->data[0], p.cb = frame->data[1], p.cr = frame->data[2];
      p.width = frame->width, p.height = frame->height;
      p.lumaStride = frame->linesize[0], p.chromaStride = frame->linesize[1];
      out.push_back(Copy(p));
    }
  };
  for (const auto& u : units) {
    EXPECT_EQ(0, av_new_packet(packet, static_cast<int>(u.size())));
    std::memcpy(packet->data, u.data(), u.size());
    avcodec_send_packet(ctx, packet);
    av_packet_unref(packet);
    receive();
  }
  avcodec_send_packet(ctx, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return out;
}

}  // namespace

TEST(Vdec, JoiningMidStreamWaitsForTheKeyFrameWithoutReportingFailures) {
  const Units& units = TestStream(5, 60);
  // Joined at each point of the first group of pictures, in link-sized pieces
  // and in whole units: silence until the IDR of frame 25, then every picture.
  for (size_t from : {1u, 7u, 24u}) {
    for (size_t piece : {size_t{1400}, size_t{0}}) {
      SCOPED_TRACE(testing::Message() << "from " << from << ", pieces " << piece);
      FailureLines failures;
      Decoder d;
      std::vector<Picture> got;
      if (piece) {
        got = d.FeedChunks(Joined(units, from), {piece});
      } else {
        for (size_t i = from; i < units.size(); ++i)
          for (Picture& p : d.Feed(units[i].data(), static_cast<int32_t>(units[i].size()))) got.push_back(std::move(p));
      }
      for (Picture& p : d.Drain()) got.push_back(std::move(p));
      EXPECT_EQ(35u, got.size());
      EXPECT_EQ(0, failures.Count());
    }
  }
}

TEST(Vdec, AFailureAfterJoiningIsStillReported) {
  const Units& units = TestStream(5, 30);
  FailureLines failures;
  Decoder d;
  for (size_t i = 0; i < 10; ++i) d.Feed(units[i].data(), static_cast<int32_t>(units[i].size()));
  ASSERT_EQ(0, failures.Count());
  // A slice naming picture parameter set 511 (first_mb 0, P, pps_id 511): no
  // stream can have it.
  const uint8_t broken[] = {0, 0, 0, 1, 0x41, 0xC0, 0x10, 0x07, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78};
  d.Feed(broken, sizeof broken);
  std::vector<Picture> after;
  for (size_t i = 10; i < units.size(); ++i)
    for (Picture& p : d.Feed(units[i].data(), static_cast<int32_t>(units[i].size()))) after.push_back(std::move(p));
  EXPECT_GE(failures.Count(), 1);
  EXPECT_FALSE(after.empty()) << "the stream goes on at its next key frame";
}

TEST(Vdec, TwentyFiveFramesGiveTwentyFourPicturesAndTheLastAtTheDrain) {
  const Units& units = TestStream(3, 25);
  ASSERT_EQ(25u, units.size());
  const std::vector<uint8_t> bytes = Joined(units);

  std::vector<Picture> reference;
  {
    Decoder d;
    for (const auto& u : units)
      for (Picture& p : d.Feed(u.data(), static_cast<int32_t>(u.size()))) reference.push_back(std::move(p));
    ASSERT_EQ(24u, reference.size()) << "the parser holds the last unit until the next begins";
    for (Picture& p : d.Drain()) reference.push_back(std::move(p));
    ASSERT_EQ(25u, reference.size());
    ExpectBlueField(reference[0]);
    EXPECT_NE(reference[0], reference[1]) << "the bar moves";
  }

  std::mt19937 random(20);
  std::vector<size_t> randomSizes;
  for (int i = 0; i < 200; ++i) randomSizes.push_back(std::uniform_int_distribution<size_t>(1, 5000)(random));
  const struct {
    const char* name;
    std::vector<size_t> sizes;
  } splits[] = {{"whole stream", {bytes.size()}}, {"random pieces", randomSizes}, {"single bytes", {1}}};
  for (const auto& s : splits) {
    SCOPED_TRACE(s.name);
    Decoder d;
    std::vector<Picture> got = d.FeedChunks(bytes, s.sizes);
    EXPECT_EQ(24u, got.size());
    for (Picture& p : d.Drain()) got.push_back(std::move(p));
    ASSERT_EQ(25u, got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(reference[i], got[i]) << "picture " << i;
  }
}

TEST(Vdec, AfterTheDrainTheDecoderStartsAfresh) {
  const Units& units = TestStream(3, 25);
  Decoder d;
  const std::vector<uint8_t> bytes = Joined(units);
  d.Feed(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(1u, d.Drain().size());
  EXPECT_EQ(0u, d.Drain().size()) << "a second drain finds nothing: -2 at once";
  std::vector<Picture> again = d.Feed(bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(24u, again.size());
  EXPECT_EQ(1u, d.Drain().size());
}

TEST(Vdec, ACutStreamResumesAtTheNextIdr) {
  const Units& units = TestStream(5, 60);
  std::vector<Picture> reference;
  {
    Decoder d;
    const std::vector<uint8_t> all = Joined(units);
    reference = d.Feed(all.data(), static_cast<int32_t>(all.size()));
    for (Picture& p : d.Drain()) reference.push_back(std::move(p));
    ASSERT_EQ(60u, reference.size());
  }
  // Joined in the middle of the first group of pictures: nothing is shown
  // until the IDR of frame 25, and from there every picture is exact.
  Decoder d;
  const std::vector<uint8_t> cut = Joined(units, 7);
  std::vector<Picture> got = d.FeedChunks(cut, {1400});
  for (Picture& p : d.Drain()) got.push_back(std::move(p));
  ASSERT_EQ(35u, got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(reference[25 + i], got[i]) << "picture " << i;
}

TEST(Vdec, ALargerStreamLeavesPackedAtThePreviewSize) {
  const Units& units = TestStream(3, 3, 704, 480);
  ASSERT_EQ(3u, units.size());
  Decoder d;
  std::vector<Picture> got;
  for (const auto& u : units)
    for (Picture& p : d.Feed(u.data(), static_cast<int32_t>(u.size()))) got.push_back(std::move(p));
  for (Picture& p : d.Drain()) got.push_back(std::move(p));
  ASSERT_EQ(3u, got.size());  // Copy() checked 352 x 240 with packed strides
  ExpectBlueField(got[0]);
}

// Streams that repeat their parameter sets with every picture, one after
// another, the middle one of another size (a new sequence set, the same
// picture set bytes): every picture is the one a fresh decoder makes of its
// own stream, so a repeat left out never hides a change.
TEST(Vdec, StreamsOneAfterAnotherDecodeAsEachAlone) {
  const Units* streams[] = {&TestStream(3, 30), &TestStream(3, 30, 704, 480), &TestStream(4, 30)};
  std::vector<Picture> reference;
  std::vector<uint8_t> all;
  for (const Units* units : streams) {
    const std::vector<uint8_t> bytes = Joined(*units);
    Decoder alone;
    for (Picture& p : alone.Feed(bytes.data(), static_cast<int32_t>(bytes.size()))) reference.push_back(std::move(p));
    for (Picture& p : alone.Drain()) reference.push_back(std::move(p));
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  ASSERT_EQ(90u, reference.size());
  // The first stream alone, as libavcodec makes it of every byte.
  const std::vector<Picture> plain = PlainDecode(*streams[0]);
  ASSERT_EQ(30u, plain.size());
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i], reference[i]) << "plain picture " << i;
  Decoder d;
  std::vector<Picture> got = d.FeedChunks(all, {1500, 700, 3000});
  for (Picture& p : d.Drain()) got.push_back(std::move(p));
  ASSERT_EQ(reference.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(reference[i], got[i]) << "picture " << i;
}

TEST(Vdec, GarbageEndsThePacketAndTheNextStreamStillDecodes) {
  Decoder d;
  std::mt19937 random(7);
  std::vector<uint8_t> junk(20000);
  for (auto& b : junk) b = static_cast<uint8_t>(random());
  // Start codes among the junk make the parser hand units to the decoder.
  for (size_t i = 0; i + 4 < junk.size(); i += 997) junk[i] = 0, junk[i + 1] = 0, junk[i + 2] = 1, junk[i + 3] = 0x65;
  VdecPicture p;
  EXPECT_EQ(-1, VdecDecodeFrame(d.handle(), junk.data(), static_cast<int32_t>(junk.size()), 0, &p, 0));
  EXPECT_TRUE(d.Drain().empty());  // the drain goes through the rest of the junk and ends with -2
  const std::vector<uint8_t> bytes = Joined(TestStream(3, 25));
  EXPECT_EQ(24u, d.Feed(bytes.data(), static_cast<int32_t>(bytes.size())).size());
}

TEST(Vdec, RefusesSizesAndCallsItCannotServe) {
  const struct {
    int w, h;
  } bad[] = {{0, 15}, {22, 0}, {-1, 15}, {257, 15}, {22, 257}};
  for (const auto& b : bad) {
    VdecAttr attr;
    attr.widthMbs = b.w;
    attr.heightMbs = b.h;
    EXPECT_EQ(nullptr, VdecCreate(&attr)) << b.w << " x " << b.h;
  }
  EXPECT_EQ(nullptr, VdecCreate(nullptr));
  VdecPicture p;
  const uint8_t byte = 0;
  EXPECT_EQ(-1, VdecDecodeFrame(nullptr, &byte, 1, 0, &p, 0));
  Decoder d;
  EXPECT_EQ(-1, VdecDecodeFrame(d.handle(), &byte, 1, 0, nullptr, 0));
  EXPECT_EQ(-1, VdecDecodeFrame(d.handle(), nullptr, 0, 0, &p, 0)) << "nothing fed: no picture";
}
