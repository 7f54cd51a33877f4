// Media-server frames: the bytes of a frame, the three payload notations, the
// process-wide sequence byte, and the reader over chunks split anywhere,
// several frames in one chunk, bad sums and lengths the protocol never sends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "devices/protocol/media_frames.h"
#include "tests/devices/device_bytes_to.h"

namespace zeb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Spaces are skipped one at a time and digits are read in pairs, so "5A 45" gives two bytes. A
// lone digit at the end is left out, because the loop needs two characters.
Bytes Hex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records what would go to the link.
struct SentLog {
  // The sequence byte outlives a test, so it is reset on both sides: the first frame logged here
  // carries 0, and so does the first frame of the next test.
  SentLog() { ResetFrameSequenceForTest(); }
  ~SentLog() { ResetFrameSequenceForTest(); }
  std::vector<Bytes> frames;
  std::vector<std::string> ips;
  // Declared last, so it is built after the two vectors its callback fills and destroyed before
  // them. The callback holds this, so a SentLog must stay where it was built.
  test::DeviceBytesTo to{[this](const std::uint8_t* d, std::uint32_t n, const char* ip) {
    frames.emplace_back(d, d + n);
    ips.emplace_back(ip);
  }};
};

const char kGetAllInfo[] = "<zebConsole type = \"request\" ver= \"1\"><cmdRequest cmd=\"GetAllInfo\"/></zebConsole>";

TEST(MediaFrames, FrameBytesFollowTheLayout) {
  SentLog log;
  ASSERT_TRUE(SendFramedMessage(QString::fromLatin1(kGetAllInfo), "10.0.0.5", DATA_TEXT));
  ASSERT_TRUE(SendFramedMessage(QString(), "10.0.0.5", DATA_TEXT));
  ASSERT_TRUE(SendFramedMessage(QString::fromUtf8("é"), "10.0.0.6", DATA_TEXT));
  ASSERT_EQ(log.frames.size(), 3u);
  // The length field is little-endian and counts the payload plus its sum byte: 81 + 1 = 82 =
  // 0x52, and the 11 header bytes bring the frame to 93. Byte 10 is the sum of bytes 3 to 9, here
  // 0x01 + 0x52 = 0x53; the last byte is the low byte of the payload's sum.
  EXPECT_EQ(log.frames[0], Cat({Hex("5A 45 42 01 00 00 52 00 00 00 53"), Text(kGetAllInfo), Hex("96")}));
  EXPECT_EQ(log.frames[0].size(), 93u);
  EXPECT_EQ(log.frames[1], Hex("5A 45 42 01 01 00 01 00 00 00 03 00")) << "empty payload, sequence 1";
  // C3 + A9 = 0x16C, of which the sum byte keeps 6C. The length counts two UTF-8 bytes and the
  // sum, not one character.
  EXPECT_EQ(log.frames[2], Hex("5A 45 42 01 02 00 03 00 00 00 06 C3 A9 6C")) << "UTF-8 bytes, sequence 2";
  EXPECT_EQ(log.ips, (std::vector<std::string>{"10.0.0.5", "10.0.0.5", "10.0.0.6"}));
  EXPECT_FALSE(SendFramedMessage(QStringLiteral("x"), "10.0.0.5", 3)) << "unknown data type";
  EXPECT_EQ(log.frames.size(), 3u);
  // The three frames took 0, 1 and 2. The refused message used up no number, so 3 is still the
  // next one.
  EXPECT_EQ(CurrentFrameSequence(), 3);
}

TEST(MediaFrames, TheSequenceByteWrapsAfter255) {
  SentLog log;
  for (int i = 0; i < 257; ++i) SendFramedMessage(QString(), "10.0.0.5", DATA_HEX);
  ASSERT_EQ(log.frames.size(), 257u);
  EXPECT_EQ(log.frames[255][4], 0xFF);
  // The sum is 0x101 and only its low byte, 0x01, is kept. One frame later the sequence is back at
  // 0 and carries nothing into the byte after it, so that header sums to 0x02.
  EXPECT_EQ(log.frames[255][10], 0x01 + 0xFF + 0x01 - 0x100);
  EXPECT_EQ(log.frames[256][4], 0x00) << "the 257th frame";
  EXPECT_EQ(log.frames[256][10], 0x02);
}

// A piece that is no number still yields a byte, 00, and encoding succeeds. Larger values keep
// their low byte (1FF gives FF, 256 gives 00), -1 gives FF, and a decimal piece is read up to its
// first non-digit, so 12ab gives 12 = 0C.
TEST(MediaFrames, PayloadNotations) {
  struct Case {
    const char* text;
    int type;
    const char* hex;
  } cases[] = {
      {"01 FF 7", DATA_HEX, "01 FF 07"},
      {"1FF", DATA_HEX, "FF"},
      {"G1", DATA_HEX, "00"},
      {"01  02", DATA_HEX, "01 00 02"},  // an empty piece between two spaces
      {"01 02 ", DATA_HEX, "01 02"},     // none after a trailing space
      {" 0a", DATA_HEX, "00 0A"},        // one before a leading space
      {"256 -1", DATA_DEC, "00 FF"},
      {"12ab +3 x", DATA_DEC, "0C 03 00"},
      {"AB", DATA_TEXT, "41 42"},
  };
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_TRUE(EncodeDevicePayload(QString::fromLatin1(c.text), c.type, &out)) << c.text;
    EXPECT_EQ(out, Hex(c.hex)) << c.text;
  }
}

TEST(MediaFrames, RawDeviceDataHasNoFrame) {
  SentLog log;
  EXPECT_TRUE(SendRawDeviceData(QStringLiteral("Go"), "10.0.0.9", DATA_TEXT));
  EXPECT_TRUE(SendRawDeviceData(QStringLiteral("01 FF"), "10.0.0.9", DATA_HEX));
  EXPECT_FALSE(SendRawDeviceData(QStringLiteral("1 2"), "10.0.0.9", DATA_DEC)) << "a custom device gets no DEC";
  EXPECT_EQ(log.frames, (std::vector<Bytes>{Text("Go"), Hex("01 FF")}));
  EXPECT_EQ(CurrentFrameSequence(), 0) << "raw data does not count";
}

// ---- the reader -----------------------------------------------------------------

Bytes FrameOf(const std::string& payload, std::uint8_t seq = 0) { return BuildFrame(Text(payload), seq); }

// The reader keeps a partial frame between chunks and between calls, so a test can go on with the
// same reader. Payloads come back in the order in which their frames were completed.
std::vector<std::string> FeedAll(FrameReader& r, const std::vector<Bytes>& chunks) {
  std::vector<std::string> got;
  for (const Bytes& c : chunks) r.Feed(c.data(), c.size(), [&](const std::string& p) { got.push_back(p); });
  return got;
}

TEST(MediaFrameReader, ReadsEveryCompleteFrameAndKeepsAPartialOne) {
  const Bytes a = FrameOf("<a/>"), b = FrameOf("<b/>", 1), c = FrameOf("<c/>", 2);
  FrameReader r;
  EXPECT_EQ(FeedAll(r, {Cat({a, b})}), (std::vector<std::string>{"<a/>", "<b/>"})) << "two frames in one chunk";
  // A frame split 10 + rest, one with only 2 bytes first, and a trailing partial one.
  const Bytes both = Cat({Hex("00 11"), a, b, c});
  // Each frame has 16 bytes, so the stream has 2 + 48 = 50. The cuts at 12, 13 and 47 leave the
  // first header one byte short, then deliver its sum byte alone, and hold back the end of the
  // third frame.
  const std::vector<Bytes> chunks = {Bytes(both.begin(), both.begin() + 12), Bytes(both.begin() + 12, both.begin() + 13),
                                     Bytes(both.begin() + 13, both.end() - 3), Bytes(both.end() - 3, both.end())};
  EXPECT_EQ(FeedAll(r, chunks), (std::vector<std::string>{"<a/>", "<b/>", "<c/>"}));
  EXPECT_FALSE(r.Collecting());
}

TEST(MediaFrameReader, BadFramesAreSkippedAndTheNextGoodOneIsRead) {
  Bytes badPayload = FrameOf("<x/>");
  badPayload.back() = std::uint8_t(badPayload.back() + 1);
  Bytes badHeader = FrameOf("<y/>");
  badHeader[10] ^= 1;
  // With its header sum right, only the length can give this frame away; a reader that believed it
  // would swallow the good frame while waiting for 4 GiB.
  const Bytes huge = Hex("5A 45 42 01 00 00 FF FF FF FF FD");  // L = 0xFFFFFFFF, header sum right
  // The length includes the payload's sum byte, so even an empty payload has 1.
  const Bytes zero = Hex("5A 45 42 01 00 00 00 00 00 00 01");  // L = 0
  const Bytes big = Hex("5A 45 42 01 00 00 01 00 00 01 03");   // 16 MiB + 1: above the cap
  const Bytes good = FrameOf("<ok/>");
  // Fed apart and then in one chunk, because recovery must not depend on a chunk ending where the
  // bad frame ends.
  for (const Bytes& bad : {badPayload, badHeader, huge, zero, big}) {
    FrameReader r;
    EXPECT_EQ(FeedAll(r, {bad}), std::vector<std::string>{});
    EXPECT_EQ(FeedAll(r, {good}), std::vector<std::string>{"<ok/>"});
    FrameReader together;
    EXPECT_EQ(FeedAll(together, {Cat({bad, good})}), std::vector<std::string>{"<ok/>"});
    EXPECT_FALSE(together.Collecting());
  }
}

TEST(MediaFrameReader, AnySplitGivesTheSamePayloads) {
  // After the stray 5A 45 comes another 5A, not 42. That byte must count as the start of the next
  // frame, or the 3000-byte payload would be lost.
  const Bytes stream = Cat({FrameOf("first"), Hex("5A 45"), FrameOf(std::string(3000, 'x')), FrameOf(""),
                            FrameOf("<last/>")});
  const std::vector<std::string> expected = {"first", std::string(3000, 'x'), "", "<last/>"};
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size();) {
      // Pieces have 1 to 40 bytes; the added 1 keeps the loop moving. The fixed seed repeats the
      // same cuts on every run, so a failing round can be run again.
      const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + rng() % 40);
      chunks.emplace_back(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + n));
      at += n;
    }
    FrameReader r;
    ASSERT_EQ(FeedAll(r, chunks), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace zeb
