// BMP writing (byte for byte) and reading the rows of 1-bit BMP files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "core/files/bitmap_file.h"
#include "tests/support/file_size_limit.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Le16(Bytes& b, unsigned v) { b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}); }
void Le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The 54 header bytes as the format lays them out.
Bytes Header(std::uint32_t fileSize, std::uint32_t pixelOffset, std::int32_t w, std::int32_t h, unsigned bits) {
  Bytes b{'B', 'M'};
  Le32(b, fileSize);
  Le32(b, 0);            // two reserved words
  Le32(b, pixelOffset);
  Le32(b, 40);
  Le32(b, static_cast<std::uint32_t>(w));
  Le32(b, static_cast<std::uint32_t>(h));
  Le16(b, 1);
  Le16(b, bits);
  for (int i = 0; i < 6; ++i) Le32(b, 0);  // compression, image size, resolutions, colours
  return b;
}

Bytes ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray a = f.readAll();
  return Bytes(a.begin(), a.end());
}

void WriteAll(const QString& path, const Bytes& b) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
}

class BitmapFile : public ::testing::Test {
 protected:
  QString Path(const char* name) { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(BitmapFile, OneBitFileIsByteExact) {
  QImage img(100, 10, QImage::Format_RGB32);
  img.fill(Qt::black);
  for (int x = 0; x < 8; ++x) img.setPixel(x, 0, qRgb(255, 255, 255));  // top row, first 8
  img.setPixel(99, 9, qRgb(250, 250, 250));                             // bottom row, last (near white)
  ASSERT_TRUE(SaveBitmapFile(img, Path("p.bmp"), 1));

  Bytes expected = Header(222, 62, 100, 10, 1);
  expected.insert(expected.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});  // black, white
  Bytes rows(160, 0);
  rows[0 * 16 + 12] = 0x10;  // file row 0 = bottom row; pixel 99 = bit 3 of byte 12
  rows[9 * 16 + 0] = 0xFF;   // file row 9 = top row
  expected.insert(expected.end(), rows.begin(), rows.end());
  EXPECT_EQ(ReadAll(Path("p.bmp")), expected);
}

TEST_F(BitmapFile, TrueColourFilesAreByteExact) {
  QImage img(2, 2, QImage::Format_RGB32);
  img.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
  img.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
  img.setPixel(0, 1, qRgb(0x77, 0x88, 0x99));
  img.setPixel(1, 1, qRgb(0xAA, 0xBB, 0xCC));

  ASSERT_TRUE(SaveBitmapFile(img, Path("p24.bmp"), 24));
  Bytes e24 = Header(70, 54, 2, 2, 24);
  // Rows of 8 bytes (6 + 2 padding), bottom row first, blue green red.
  e24.insert(e24.end(), {0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0, 0, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0});
  EXPECT_EQ(ReadAll(Path("p24.bmp")), e24);

  ASSERT_TRUE(SaveBitmapFile(img, Path("p32.bmp"), 17));  // rounded up to 24
  EXPECT_EQ(ReadAll(Path("p32.bmp")), e24);

  ASSERT_TRUE(SaveBitmapFile(img, Path("p32.bmp"), 32));
  Bytes e32 = Header(70, 54, 2, 2, 32);
  e32.insert(e32.end(), {0x99, 0x88, 0x77, 0, 0xCC, 0xBB, 0xAA, 0, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0});
  EXPECT_EQ(ReadAll(Path("p32.bmp")), e32);
}

TEST_F(BitmapFile, IndexedDepthsCarryTheirTableAndSize) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  for (const auto& [bits, rowBytes] : {std::pair{4u, 4u}, std::pair{8u, 4u}}) {
    ASSERT_TRUE(SaveBitmapFile(img, Path("i.bmp"), static_cast<std::uint16_t>(bits)));
    const Bytes b = ReadAll(Path("i.bmp"));
    const std::uint32_t palette = 4u << bits;
    ASSERT_EQ(b.size(), 54 + palette + rowBytes * 2);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 54), Header(54 + palette + rowBytes * 2, 54 + palette, 3, 2, bits));
    // The pixel's palette entry is pure red.
    const unsigned index = bits == 4 ? b[54 + palette] >> 4 : b[54 + palette];
    EXPECT_EQ(Bytes(b.begin() + 54 + 4 * index, b.begin() + 58 + 4 * index), (Bytes{0, 0, 0xFF, 0}));
  }
  EXPECT_FALSE(SaveBitmapFile(img, dir.filePath("no/such/folder/x.bmp"), 1));
}

// A preset's name picture is rewritten at every rename: a disk that fills up
// in the middle of the new picture leaves the old one whole, and nothing else
// in the folder.
TEST_F(BitmapFile, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  QImage name(64, 48, QImage::Format_RGB32);
  name.fill(Qt::black);
  ASSERT_TRUE(SaveBitmapFile(name, Path("PFile3.BMP"), 1));
  const Bytes old = ReadAll(Path("PFile3.BMP"));
  ASSERT_EQ(old.size(), 446u);

  name.fill(Qt::white);
  {
    zeb::test::ScopedFileSizeLimit full(200);
    ASSERT_TRUE(full.Ok());
    EXPECT_FALSE(SaveBitmapFile(name, Path("PFile3.BMP"), 1));
  }
  EXPECT_EQ(ReadAll(Path("PFile3.BMP")), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PFile3.BMP"});

  // With room again the new picture replaces the old one.
  ASSERT_TRUE(SaveBitmapFile(name, Path("PFile3.BMP"), 1));
  const Bytes now = ReadAll(Path("PFile3.BMP"));
  ASSERT_EQ(now.size(), 446u);
  EXPECT_EQ(now[62], 0xFF) << "the first row is white now";
}

TEST_F(BitmapFile, ReadsTopRowFirstAsFarAsBufferAndHeightGo) {
  // Each row r of a 64-wide picture gets its own pattern: white pixels at x = r.
  auto picture = [](int h) {
    QImage img(64, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < h; ++y) img.setPixel(y % 64, y, qRgb(255, 255, 255));
    return img;
  };
  auto expectedRow = [](int y, unsigned char* row) {
    std::fill(row, row + 8, 0);
    row[(y % 64) / 8] = static_cast<unsigned char>(0x80 >> (y % 8));
  };

  for (int h : {48, 64, 20}) {
    SCOPED_TRACE(h);
    ASSERT_TRUE(SaveBitmapFile(picture(h), Path("m.bmp"), 1));
    unsigned char buf[384];
    ASSERT_TRUE(ReadMonoBitmapBits(buf, sizeof buf, Path("m.bmp")));
    unsigned char want[384];
    std::fill(want, want + 384, 0xFF);
    for (int y = 0; y < std::min(h, 48); ++y) expectedRow(y, want + 8 * y);
    EXPECT_EQ(Bytes(buf, buf + 384), Bytes(want, want + 384));
  }
}

TEST_F(BitmapFile, UnusableFilesLeaveTheBufferWhite) {
  unsigned char buf[64];
  std::fill(buf, buf + 64, 0x42);
  EXPECT_FALSE(ReadMonoBitmapBits(buf, sizeof buf, Path("missing.bmp")));
  EXPECT_EQ(buf[0], 0x42);  // untouched

  auto withRows = [](Bytes b, std::size_t n) {
    b.insert(b.end(), n, 0x00);
    return b;
  };
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"not 1-bit", withRows(Header(54 + 64, 54, 16, 4, 8), 64)},
      {"width 0", withRows(Header(54 + 64, 54, 0, 4, 1), 64)},
      {"negative width", withRows(Header(54 + 64, 54, -32, 4, 1), 64)},
      {"negative height", withRows(Header(54 + 64, 54, 32, -4, 1), 64)},
      {"pixels past the end", withRows(Header(54 + 64, 0x7FFFFFF0, 32, 4, 1), 64)},
      {"short header", Bytes{'B', 'M', 1, 2, 3}},
      {"huge width", withRows(Header(54 + 64, 54, 0x7FFFFFFF, 0x7FFFFFFF, 1), 64)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(Path("bad.bmp"), c.file);
    std::fill(buf, buf + 64, 0x42);
    EXPECT_TRUE(ReadMonoBitmapBits(buf, sizeof buf, Path("bad.bmp")));
    EXPECT_EQ(Bytes(buf, buf + 64), Bytes(64, 0xFF));
  }
}

}  // namespace
