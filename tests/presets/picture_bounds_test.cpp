// The Presets area's pictures from files a project from a drive may bring: a
// name picture (PFile%d.BMP) and the effect page's picture pane refuse a file
// far beyond what their picture can be, unread and with a log line.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "presets/picture_pane.h"
#include "presets/preset_picture.h"
#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/support/widget_app.h"
#include "ui/image_utils.h"

namespace {

using zeb::test::kThreeGiB;
using zeb::test::MakeSparseFile;

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PresetPictureBounds, ANamePictureFileFarBeyondANamePictureIsNotRead) {
  zeb::test::EnsureWidgetApp("test_presets");
  QTemporaryDir dir;
  // A real name picture, then the same bytes at the head of files of growing size.
  const QString real = dir.filePath("PFile0.BMP");
  QImage white(zeb::presets::kPictureWidth, zeb::presets::kPictureHeight, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(zeb::presets::SaveNamePicture(white, real));
  const QByteArray bmp = FileBytes(real);
  ASSERT_EQ(bmp.size(), 446);
  zeb::presets::KeyPicture want{};
  ASSERT_TRUE(zeb::presets::ReadKeyPicture(real, want));
  struct Case {
    qint64 size;
    bool read;
  } cases[] = {{446, true}, {zeb::presets::kMaxNamePictureBytes, true},
               {zeb::presets::kMaxNamePictureBytes + 1, false}, {kThreeGiB, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const QString path = dir.filePath("PFile1.BMP");
    ASSERT_TRUE(MakeSparseFile(path, bmp, c.size));
    zeb::test::LogCapture log;
    zeb::presets::KeyPicture rows{};
    EXPECT_EQ(zeb::presets::ReadKeyPicture(path, rows), c.read);
    if (c.read) {
      EXPECT_EQ(rows, want) << "the rows of the name picture at the file's head";
    }
    EXPECT_EQ(log.Text().contains("preset name picture not read"), !c.read) << log.Text().toStdString();
  }
}

TEST(PresetPictureBounds, ThePicturePaneRefusesAFileBeyondOneFrame) {
  zeb::test::EnsureWidgetApp("test_presets");
  QTemporaryDir dir;
  QImage blue(64, 36, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const QString small = dir.filePath("EffImage1.bmp"), huge = dir.filePath("EffImage2.bmp");
  ASSERT_TRUE(blue.save(small, "BMP"));
  ASSERT_TRUE(MakeSparseFile(huge, FileBytes(small), kThreeGiB));
  ZEB_MemoryBkgDlg pane;
  pane.LoadImage(small);
  EXPECT_TRUE(pane.HasPicture());
  zeb::test::LogCapture log;
  const qint64 before = PictureFileBytesRead();
  pane.LoadImage(huge);
  EXPECT_FALSE(pane.HasPicture());
  EXPECT_EQ(PictureFileBytesRead(), before);
  EXPECT_TRUE(log.Text().contains("EffImage2.bmp")) << log.Text().toStdString();
}

}  // namespace
