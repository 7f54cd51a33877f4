// The effect page's picture pane shows a picture file a project from a drive
// may bring: a file far beyond one frame is refused, unread and with a log line.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/support/widget_app.h"
#include "transitions/picture_pane.h"
#include "ui/image_utils.h"

namespace {

using zeb::test::kThreeGiB;
using zeb::test::MakeSparseFile;

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PicturePaneBounds, AFileBeyondOneFrameIsRefusedUnread) {
  zeb::test::EnsureWidgetApp("test_transitions");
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
