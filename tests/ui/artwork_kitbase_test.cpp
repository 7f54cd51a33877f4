// The kit's images exist by type and id at the sizes the layouts use, and none is one colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QBuffer>

#include "tests/ui/gallery.h"
#include "tests/ui/kitbase_support.h"
#include "resources/resources.h"

namespace {

TEST(KitArtwork, EveryImageHasItsSizeAndShowsSomething) {
  kitbase_test::EnsureApp();
  const struct {
    const char* type;
    int id, w, h, frames;
  } cases[] = {
      {"PNG", 156, 13, 200, 1},  {"PNG", 157, 13, 200, 1},   {"PNG", 158, 24, 24, 1},   {"PNG", 159, 160, 45, 1},
      {"PNG", 169, 120, 40, 1},  {"PNG", 170, 120, 40, 1},   {"PNG", 171, 84, 36, 1},   {"PNG", 172, 84, 36, 1},
      {"PNG", 259, 128, 128, 1}, {"PNG", 260, 128, 128, 1},  {"PNG", 261, 26, 26, 1},   {"PNG", 262, 26, 26, 1},
      {"PNG", 329, 26, 26, 1},   {"PNG", 330, 170, 26, 1},   {"PNG", 331, 170, 26, 1},  {"BMP", 286, 64, 64, 1},
      {"GIF", 254, 126, 22, 12}, {"GIF", 247, 168, 168, 17}, {"ICO", 128, 32, 32, 1},
  };
  for (const auto& c : cases) {
    QByteArray bytes = zeb::res::Bytes(c.type, c.id);
    ASSERT_FALSE(bytes.isEmpty()) << c.type << " " << c.id;
    QBuffer buf(&bytes);
    QImageReader reader(&buf);
    const QImage img = reader.read();
    EXPECT_EQ(img.size(), QSize(c.w, c.h)) << c.type << " " << c.id;
    EXPECT_TRUE(gallery::HasContent(img)) << c.type << " " << c.id;
    if (c.frames > 1) {
      EXPECT_EQ(reader.imageCount(), c.frames) << c.id;
    }
  }
  // The two faces of a pair differ.
  EXPECT_NE(zeb::res::Bytes("PNG", 261), zeb::res::Bytes("PNG", 262));
  EXPECT_NE(zeb::res::Bytes("PNG", 259), zeb::res::Bytes("PNG", 260));
  // The message sign is a 24-bit bitmap.
  const QByteArray bmp = zeb::res::Bytes("BMP", 286);
  ASSERT_GE(bmp.size(), 30);
  EXPECT_EQ(quint8(bmp[28]), 24);
}

}  // namespace
