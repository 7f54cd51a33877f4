// The snapshot file: colours, the header of a preview-sized file, padded
// rows, replacing a file and a folder that does not exist.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "core/files/snapshot_bmp.h"

namespace {

// Writes the picture, then reads the finished file back as raw bytes. The checks here do not stop
// the test, because a function returning a value cannot use ASSERT. A file that cannot be opened
// comes back empty, so callers assert the size before they index into it.
QByteArray Save(const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb, const std::vector<uint8_t>& cr,
                unsigned w, unsigned h, const QString& path) {
  EXPECT_TRUE(SaveI420AsBmp(y.data(), cb.data(), cr.data(), w, h, path));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Reads four bytes with the lowest first, starting from the top one: 46 00 00 00 (hex) gives 70.
// The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes beside
// it.
uint32_t U32(const QByteArray& b, int at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

}  // namespace

TEST(SnapshotBmp, ColoursFollowTheStudioRangeMatrixTruncatedAndClamped) {
  QTemporaryDir dir;
  const struct {
    uint8_t y, cb, cr;
    uint8_t r, g, b;
  } cases[] = {
      {16, 128, 128, 0, 0, 0},        // black
      {235, 128, 128, 254, 254, 254}, // 1.164 x 219 = 254.916, truncated
      {0, 128, 128, 0, 0, 0},         // -18 clamped
      {81, 90, 240, 254, 0, 0},       // red
  };
  for (const auto& c : cases) {
    const QByteArray f = Save(std::vector<uint8_t>(4, c.y), {c.cb}, {c.cr}, 2, 2, dir.filePath("c.bmp"));
    // Two pixels take 6 bytes, padded to 8, and two such rows follow the 54 header bytes: 70 in
    // all.
    ASSERT_EQ(54 + 2 * 8, f.size());
    for (int px : {0, 1}) {
      // The bytes of a pixel lie in the order blue, green, red, the reverse of the table's
      // columns.
      EXPECT_EQ(c.b, static_cast<uint8_t>(f[54 + 3 * px])) << int(c.y) << "/" << int(c.cb) << "/" << int(c.cr);
      EXPECT_EQ(c.g, static_cast<uint8_t>(f[54 + 3 * px + 1]));
      EXPECT_EQ(c.r, static_cast<uint8_t>(f[54 + 3 * px + 2]));
    }
  }
}

TEST(SnapshotBmp, PreviewPictureHeaderAndTopDownRows) {
  QTemporaryDir dir;
  std::vector<uint8_t> y(352 * 240, 16), cb(176 * 120, 128), cr(176 * 120, 128);
  // Marking one edge row tells the row order apart: a bottom-up file would have this white row
  // first.
  for (int x = 0; x < 352; ++x) y[239 * 352 + x] = 235;  // the bottom row white
  const QByteArray f = Save(y, cb, cr, 352, 240, dir.filePath("DecodeBmp8.bmp"));
  const struct {
    int offset, size;
    // A row is 352 x 3 = 1056 bytes and needs no padding, so the pixels take 240 x 1056 = 253440
    // bytes and the file 54 more. The negative height is what marks the rows as top-down.
    uint32_t value;
  } header[] = {
      {0, 2, 0x4D42}, {2, 4, 253494}, {6, 2, 0},  {8, 2, 0},      {10, 4, 54},     {14, 4, 40},
      {18, 4, 352},   {22, 4, 0xFFFFFF10 /* -240 */},              {26, 2, 1},      {28, 2, 24},
      {30, 4, 0},     {34, 4, 253440},  {38, 4, 2834}, {42, 4, 2834}, {46, 4, 0}, {50, 4, 0},
  };
  ASSERT_EQ(253494, f.size());
  for (const auto& h : header) {
    // U32 takes in four bytes, so a two-byte field keeps just its low half; the upper half belongs
    // to the next field.
    const uint32_t v = h.size == 2 ? (U32(f, h.offset) & 0xFFFF) : U32(f, h.offset);
    EXPECT_EQ(h.value, v) << "offset " << h.offset;
  }
  EXPECT_EQ(0, static_cast<uint8_t>(f[54]));                      // top row black
  EXPECT_EQ(254, static_cast<uint8_t>(f[54 + 239 * 1056]));       // last row white
  EXPECT_EQ(254, static_cast<uint8_t>(f[253494 - 1]));
  EXPECT_EQ(QStringList{"DecodeBmp8.bmp"}, QDir(dir.path()).entryList(QDir::Files)) << "no temporary file left";
}

TEST(SnapshotBmp, ChromaIsSharedByTwoByTwoBlocksAndRowsArePaddedToFourBytes) {
  QTemporaryDir dir;
  // 4 x 4 luma at black level; the four chroma blocks lift blue by 0, 40, 80, 121.
  const std::vector<uint8_t> y(16, 16), cb = {128, 148, 168, 188}, cr(4, 128);
  const QByteArray f = Save(y, cb, cr, 4, 4, dir.filePath("c.bmp"));
  ASSERT_EQ(54 + 4 * 12, f.size());
  const uint8_t blue[4] = {0, 40, 80, 121};
  // Row 3, x 1 falls in chroma block 1 * 2 + 0 = 2, so its blue is 80. Four pixels make exactly 12
  // bytes per row.
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(blue[(row / 2) * 2 + x / 2], static_cast<uint8_t>(f[54 + row * 12 + 3 * x]));

  // 2 x 2: 6 bytes of pixels padded to 8 per row.
  const QByteArray g = Save(std::vector<uint8_t>(4, 235), {128}, {128}, 2, 2, dir.filePath("c.bmp"));
  // The same path held 102 bytes a moment ago, so this size also shows that nothing of the longer
  // file remains.
  ASSERT_EQ(70, g.size());
  EXPECT_EQ(70u, U32(g, 2));
  EXPECT_EQ(16u, U32(g, 34));
  for (int row = 0; row < 2; ++row) {
    // Byte 5 is the red of the second pixel; bytes 6 and 7 are the padding, which has to be zero.
    EXPECT_EQ(254, static_cast<uint8_t>(g[54 + row * 8 + 5]));
    EXPECT_EQ(0, g[54 + row * 8 + 6]);
    EXPECT_EQ(0, g[54 + row * 8 + 7]);
  }
}

TEST(SnapshotBmp, AFolderThatDoesNotExistWritesNothingAndSaysSo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("missing/DecodeBmp8.bmp");
  // A 2 x 2 picture has one sample in each chroma plane, so a single byte can serve as both.
  const uint8_t y[4] = {16, 16, 16, 16}, c = 128;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(SaveI420AsBmp(y, &c, &c, 2, 2, path));
  EXPECT_EQ("Could not write file\n", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + ".tmp"));
}
