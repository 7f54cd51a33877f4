// Picture files are read only when they are regular files within the bound
// their reader names: a larger one is refused with a log line before a byte
// of it is read.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/ui/kitbase_support.h"
#include "ui/image_utils.h"

namespace {

QByteArray Png() {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

TEST(PictureFiles, OnlyARegularFileWithinItsReadersBoundIsRead) {
  kitbase_test::AppInit app;
  QTemporaryDir dir;
  const QByteArray png = Png();
  const QString good = dir.filePath("good.png"), huge = dir.filePath("huge.png"), fifo = dir.filePath("fifo.png");
  ASSERT_TRUE(zeb::test::MakeSparseFile(good, png, png.size()));
  ASSERT_TRUE(zeb::test::MakeSparseFile(huge, png, zeb::test::kThreeGiB));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    const char* name;
    QString path;
    qint64 bound;
    qint64 read;      // bytes read from the file
    bool refusedLog;  // a log line names the refusal
  } cases[] = {
      {"a picture within its bound", good, png.size(), png.size(), false},
      {"one byte beyond its bound", good, png.size() - 1, 0, true},
      {"3 GiB for a logo", huge, qint64(32) << 20, 0, true},
      {"3 GiB for a frame picture", huge, kMaxFramePictureBytes, 0, true},
      {"a FIFO (would block)", fifo, kMaxFramePictureBytes, 0, true},
      {"a folder", dir.path(), kMaxFramePictureBytes, 0, true},
      {"no file", dir.filePath("missing.png"), kMaxFramePictureBytes, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ok = c.read > 0;
    zeb::test::LogCapture log;
    const qint64 before = PictureFileBytesRead();
    ImageHolder h;
    EXPECT_EQ(LoadImageFromFile(c.path, &h, c.bound), ok);
    EXPECT_EQ(h.image != nullptr, ok);
    QImage* img = nullptr;
    EXPECT_TRUE(CreateImageFromFile(c.path, &img, c.bound));
    EXPECT_EQ(img != nullptr, ok);
    delete img;
    EXPECT_EQ(PictureFileBytesRead() - before, 2 * c.read);
    EXPECT_EQ(log.Text().contains("picture not read"), c.refusedLog) << log.Text().toStdString();
  }
}

}  // namespace
