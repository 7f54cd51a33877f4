// The GIF block walker and frame splitter on files built by our GIF writer and
// then cut or altered at chosen places.
#include "core/files/gif_decoder.h"

#include <gtest/gtest.h>

#include "resources/artgen/gif_encoder.h"

namespace {

QImage Indexed(int w, int h, int index) {
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorCount(4);
  img.fill(uint(index));
  return img;
}

const QVector<QRgb> kPal = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// Three frames: a full one, a disposal-2 frame and a disposal-3 frame, with a comment in between.
QByteArray ThreeFrames() {
  std::vector<gifenc::Frame> frames = {
      {Indexed(10, 8, 1), 0, 0, 0, 1, -1},
      {Indexed(4, 5, 2), 2, 3, 25, 2, -1},
      {Indexed(3, 3, 3), 1, 1, 5, 3, -1},
  };
  QByteArray gif = gifenc::Encode(10, 8, kPal, frames);
  // A comment extension before the last frame's graphic control extension.
  const qsizetype last = gif.lastIndexOf(QByteArray::fromHex("21F904"));
  gif.insert(last, QByteArray::fromHex("21FE0568656C6C6F00"));
  return gif;
}

TEST(GifSplit, FramesCarryTheirPlaceDelayAndDisposal) {
  const QByteArray gif = ThreeFrames();
  const zeb::gif::Split s = zeb::gif::SplitGif(gif);
  ASSERT_TRUE(s.isGif);
  EXPECT_EQ(s.width, 10);
  EXPECT_EQ(s.height, 8);
  ASSERT_EQ(s.frameCount, 3);
  ASSERT_EQ(s.frames.size(), 3u);
  struct Want {
    int left, top, width, height, delay, disposal;
  };
  const Want want[] = {{0, 0, 10, 8, 0, 1}, {2, 3, 4, 5, 25, 2}, {1, 1, 3, 3, 5, 3}};
  const QByteArray head = gif.left(13 + 12);  // header, screen descriptor, 4-colour table
  for (int i = 0; i < 3; ++i) {
    const zeb::gif::Frame& f = s.frames[size_t(i)];
    EXPECT_EQ(f.left, want[i].left) << i;
    EXPECT_EQ(f.top, want[i].top) << i;
    EXPECT_EQ(f.width, want[i].width) << i;
    EXPECT_EQ(f.height, want[i].height) << i;
    EXPECT_EQ(f.delay, want[i].delay) << i;
    EXPECT_EQ(f.disposal, want[i].disposal) << i;
    // A complete one-frame GIF: the file's head, the frame's blocks, a trailer.
    EXPECT_TRUE(f.bytes.startsWith(head)) << i;
    EXPECT_EQ(f.bytes.back(), char(0x3B)) << i;
    EXPECT_EQ(f.bytes.mid(25, 3), QByteArray::fromHex("21F904")) << i;
    const zeb::gif::Split one = zeb::gif::SplitGif(f.bytes);
    EXPECT_EQ(one.frameCount, 1) << i;
  }
  // The comment before frame 3 is not part of it.
  EXPECT_FALSE(s.frames[2].bytes.contains("hello"));
}

TEST(GifSplit, FrameWithoutControlExtensionHasNoDelay) {
  QByteArray gif = gifenc::Encode(4, 4, kPal, {{Indexed(4, 4, 1), 0, 0, 7, 1, -1}, {Indexed(4, 4, 2), 0, 0, 7, 1, -1}});
  const qsizetype second = gif.indexOf(QByteArray::fromHex("21F904"), gif.indexOf(QByteArray::fromHex("21F904")) + 1);
  gif.remove(second, 8);
  const zeb::gif::Split s = zeb::gif::SplitGif(gif);
  ASSERT_EQ(s.frames.size(), 2u);
  EXPECT_EQ(s.frames[0].delay, 7);
  EXPECT_EQ(s.frames[1].delay, -1);
  EXPECT_EQ(s.frames[1].disposal, 0);
}

TEST(GifSplit, SingleFrameIsCountedButNotCut) {
  const zeb::gif::Split s = zeb::gif::SplitGif(gifenc::Encode(4, 4, kPal, {{Indexed(4, 4, 1), 0, 0, 0, 1, -1}}));
  EXPECT_TRUE(s.isGif);
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_TRUE(s.frames.empty());
}

TEST(GifSplit, BrokenDataStopsTheWalkWhereItBreaks) {
  const QByteArray good = ThreeFrames();
  const qsizetype third = good.lastIndexOf(QByteArray::fromHex("21FE"));
  struct Case {
    const char* what;
    QByteArray data;
    bool isGif;
    int frames;
  };
  QByteArray unknownBlock = good;
  unknownBlock.insert(third, char(0x99));
  QByteArray badVersion = good;
  badVersion[4] = '8';
  QByteArray hugeTable = good.left(13);
  hugeTable[10] = char(0x87);  // a 768-byte table that is not there
  const Case cases[] = {
      {"chain cut inside the last frame", good.left(good.size() - 4), true, 2},
      {"cut inside the first frame's descriptor", good.left(13 + 12 + 8 + 19 + 5), true, 0},
      {"unrecognised block before frame 3", unknownBlock, true, 2},
      {"no trailer", good.left(good.size() - 1), true, 3},
      {"shorter than a screen descriptor", good.left(12), false, 0},
      {"GIF88a", badVersion, false, 0},
      {"global colour table past the end", hugeTable, false, 0},
      {"not a GIF at all", QByteArray("BM\x10\x00\x00\x00", 6), false, 0},
  };
  for (const Case& c : cases) {
    const zeb::gif::Split s = zeb::gif::SplitGif(c.data);
    EXPECT_EQ(s.isGif, c.isGif) << c.what;
    EXPECT_EQ(s.frameCount, c.frames) << c.what;
    EXPECT_EQ(s.frames.size(), c.frames >= 2 ? size_t(c.frames) : 0u) << c.what;
  }
}

TEST(GifWalker, BlockLengthsFollowTheBlockKinds) {
  const QByteArray gif = ThreeFrames();
  zeb::gif::Walker w(gif);
  ASSERT_TRUE(w.ReadHeader());
  EXPECT_EQ(w.GlobalColorTableSize(), 12);
  w.RewindToFirstBlock();
  EXPECT_EQ(w.Offset(), 25u);
  // The file starts with the looping application extension: 14 + chain of 3 data bytes + terminator.
  EXPECT_EQ(w.BlockTypeAt(25), zeb::gif::BlockType::Application);
  EXPECT_EQ(w.BlockLength(25), 14u + 5u);
  EXPECT_EQ(w.BlockTypeAt(25 + 19), zeb::gif::BlockType::GraphicControl);
  EXPECT_EQ(w.BlockLength(25 + 19), 8u);
  EXPECT_EQ(w.BlockTypeAt(25 + 27), zeb::gif::BlockType::ImageDescriptor);
  EXPECT_EQ(w.BlockTypeAt(std::size_t(gif.size() - 1)), zeb::gif::BlockType::Trailer);
  EXPECT_EQ(w.BlockLength(std::size_t(gif.size() - 1)), 1u);
  EXPECT_EQ(w.BlockTypeAt(std::size_t(gif.size())), zeb::gif::BlockType::Unknown);
}

}  // namespace
