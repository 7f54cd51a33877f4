// A preset's name picture (PFile%d.BMP) from a project a drive may bring: a
// file far beyond what the picture can be is refused, unread and with a log line.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

}  // namespace
