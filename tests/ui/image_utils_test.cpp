// Image loading from resources, files and memory, stretched drawing and the
// off-screen drawing context.
#include "ui/image_utils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "tests/ui/kitbase_support.h"
#include "resources/resources.h"

namespace {

using kitbase_test::AppInit;

class ImageLoadingTest : public testing::Test {
 protected:
  AppInit app;
};

TEST_F(ImageLoadingTest, ResourceLoadsReplaceAndFailCleanly) {
  // One holder is used for all the loads, so each check also shows what became of the image before
  // it.
  ImageHolder h;
  EXPECT_FALSE(LoadImageFromResource(99999, "PNG", &h));
  EXPECT_EQ(h.image, nullptr);
  EXPECT_TRUE(h.memory.isEmpty());
  ASSERT_TRUE(LoadImageFromResource(158, "PNG", &h));
  EXPECT_EQ(h.image->size(), QSize(24, 24));
  // Loading again frees the old image first; a failure leaves the holder empty.
  ASSERT_TRUE(LoadImageFromResource(259, "PNG", &h));
  EXPECT_EQ(h.image->size(), QSize(128, 128));
  EXPECT_FALSE(LoadImageFromResource(99999, "PNG", &h));
  EXPECT_EQ(h.image, nullptr);

  // -7 can be no real size, so finding it again proves that a failed lookup leaves both values
  // untouched. Callers have to set them beforehand.
  int w = -7, hgt = -7;
  GetResourceImageSize(99999, "PNG", &w, &hgt);
  EXPECT_EQ(w, -7);
  EXPECT_EQ(hgt, -7);
  GetResourceImageSize(171, "PNG", &w, &hgt);
  EXPECT_EQ(QSize(w, hgt), QSize(84, 36));

  // On success the caller owns the new image and must delete it; on failure the pointer stays
  // null.
  QImage* img = nullptr;
  EXPECT_FALSE(CreateImageFromResource(99999, "PNG", &img));
  EXPECT_EQ(img, nullptr);
  EXPECT_TRUE(CreateImageFromResource(286, "BMP", &img));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->size(), QSize(64, 64));
  delete img;

  CGdiPlusBitmapResource bmp;
  EXPECT_FALSE(bmp.LoadFromResource(99999, "PNG"));
  EXPECT_EQ(bmp.bitmap(), nullptr);
  EXPECT_TRUE(bmp.LoadFromResource(262, "PNG"));
  EXPECT_NE(bmp.bitmap(), nullptr);
}

TEST_F(ImageLoadingTest, BytesDecodeByTheirSignature) {
  // Each kind the resources hold, decoded as the decoder's own guess would.
  struct Case {
    const char* type;
    int id;
  };
  for (const Case c : {Case{"PNG", 158}, Case{"GIF", 254}, Case{"BMP", 286}, Case{"ICO", 128}}) {
    SCOPED_TRACE(c.type);
    const QByteArray bytes = zeb::res::Bytes(c.type, c.id);
    // Loading without naming a format lets Qt tell the kind from the content, which gives the size
    // to compare with.
    QImage guessed;
    ASSERT_TRUE(guessed.loadFromData(bytes));
    QImage image;
    ASSERT_TRUE(DecodeImageBytes(bytes, &image));
    EXPECT_EQ(image.size(), guessed.size());
    QPixmap pixmap;
    ASSERT_TRUE(DecodeImageBytes(bytes, &pixmap));
    EXPECT_EQ(pixmap.size(), guessed.size());
  }
  // Bytes of a kind not named here go to the decoder's guess; bytes that are
  // no picture decode to nothing.
  QImage source(5, 3, QImage::Format_RGB32);
  source.fill(Qt::red);
  QByteArray ppm;
  QBuffer buffer(&ppm);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.save(&buffer, "PPM"));
  QImage image;
  ASSERT_TRUE(DecodeImageBytes(ppm, &image));
  EXPECT_EQ(image.size(), QSize(5, 3));
  // Emptied first, so that the null check below is not answered by the 5 x 3 picture decoded
  // before.
  image = QImage();
  // Starts with "BM", the signature of a BMP file, but no picture follows: a matching signature
  // does not make the decoding succeed.
  EXPECT_FALSE(DecodeImageBytes(QByteArray("BMnot a picture"), &image));
  EXPECT_TRUE(image.isNull());
}

TEST_F(ImageLoadingTest, FilesAndMemory) {
  QTemporaryDir dir;
  const QString empty = dir.path() + "/empty.png", text = dir.path() + "/text.png", good = dir.path() + "/good.png";
  // Opening for writing creates the file, and the temporary object closes it again at the end of
  // the statement, leaving 0 bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  {
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("this is not a picture");
  }
  const QByteArray png = zeb::res::Bytes("PNG", 158);
  {
    // The block closes the file, so its bytes are on disk before the loaders read it.
    QFile f(good);
    f.open(QIODevice::WriteOnly);
    f.write(png);
  }
  const struct {
    QString path;
    bool ok;
  } cases[] = {{empty, false}, {text, false}, {dir.path() + "/missing.png", false}, {good, true}};
  for (const auto& c : cases) {
    ImageHolder h;
    EXPECT_EQ(LoadImageFromFile(c.path, &h, kMaxFramePictureBytes), c.ok) << c.path.toStdString();
    EXPECT_EQ(h.image != nullptr, c.ok) << c.path.toStdString();
    QImage* img = nullptr;
    // Unlike LoadImageFromFile, this returns true for all four paths, so the result says nothing
    // about the picture. The pointer is null for the empty and the missing file, but text.png
    // gives an image object although it holds no picture.
    EXPECT_TRUE(CreateImageFromFile(c.path, &img, kMaxFramePictureBytes));
    const bool exists = QFile::exists(c.path) && QFile(c.path).size() > 0;
    EXPECT_EQ(img != nullptr, exists) << c.path.toStdString();
    delete img;
  }
  ImageHolder h;
  EXPECT_TRUE(LoadImageFromMemory(reinterpret_cast<const unsigned char*>(png.constData()), unsigned(png.size()), &h));
  EXPECT_FALSE(LoadImageFromMemory(reinterpret_cast<const unsigned char*>("abc"), 3, &h));
  EXPECT_EQ(h.image, nullptr);
}

TEST_F(ImageLoadingTest, StretchedDrawingCoversTheWholeRectangle) {
  QImage src(2, 1, QImage::Format_ARGB32);
  src.setPixel(0, 0, qRgb(255, 0, 0));
  src.setPixel(1, 0, qRgb(0, 0, 255));
  QImage target(40, 40, QImage::Format_ARGB32);
  target.fill(Qt::black);
  QPainter p(&target);
  // A missing rectangle or a missing source is refused with false and does not crash.
  EXPECT_FALSE(DrawImageStretched(&src, &p, nullptr));
  EXPECT_FALSE(DrawImageStretched(nullptr, &p, nullptr));
  // Left, top, right and bottom, so 20 wide and 30 high. Right and bottom lie just outside: pixel
  // x = 30 must stay black.
  const zeb::Rect r{10, 5, 30, 35};
  EXPECT_TRUE(DrawImageStretched(&src, &p, &r));
  p.end();
  // The two source pixels are stretched to about 10 columns each. The samples sit near opposite
  // corners, away from the middle where the colours may blend.
  EXPECT_EQ(target.pixel(11, 6), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(28, 33), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(9, 20), qRgb(0, 0, 0));
  EXPECT_EQ(target.pixel(30, 20), qRgb(0, 0, 0));
}

TEST_F(ImageLoadingTest, OffScreenContextPutsItsPictureOnTheTargetInTargetCoordinates) {
  QImage target(50, 50, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  QPainter p(&target);
  {
    // The inner block matters: the picture reaches the target when this object is destroyed.
    CMemuDC dc(&p, {10, 10, 30, 30}, true);
    EXPECT_TRUE(dc.offScreen());
    // Copy-background starts from the target's pixels.
    dc->fillRect(12, 12, 5, 5, Qt::red);
    EXPECT_EQ(target.pixel(13, 13), qRgb(255, 255, 255));  // nothing shows until the end
  }
  EXPECT_EQ(target.pixel(13, 13), qRgb(255, 0, 0));
  // Inside the context's rectangle but never painted on; it is still white because the context
  // began with a copy of the target.
  EXPECT_EQ(target.pixel(25, 25), qRgb(255, 255, 255));
  p.setClipRect(0, 0, 20, 40);
  {
    CMemuDC dc(&p, {}, false);
    // Given an empty rectangle, the context takes the painter's clip, here 20 x 40.
    EXPECT_EQ(dc.rect(), (zeb::Rect{0, 0, 20, 40}));
  }
  p.end();
}

}  // namespace
