#pragma once
// The kit gallery: every control is rendered in each of its states to a PNG
// file in <build>/gallery/, so a person can look at them, and a render that
// came out empty (one colour only) fails the test.
#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace gallery {

inline QString Folder() {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  return QDir(dir).absolutePath();
}

// True when the picture has at least two distinct colours.
inline bool HasContent(const QImage& img) {
  if (img.isNull()) return false;
  const QImage i = img.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = i.pixel(0, 0);
  for (int y = 0; y < i.height(); ++y)
    for (int x = 0; x < i.width(); ++x)
      if (i.pixel(x, y) != first) return true;
  return false;
}

// Renders w (at its current size, on a dark 0x404040 ground so transparent parts show as
// they would on a page) and saves it as <name>.png. Returns the picture.
inline QImage Render(QWidget* w, const QString& name) {
  QImage img(w->size(), QImage::Format_ARGB32);
  img.fill(QColor(0x40, 0x40, 0x40));
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  img.save(Folder() + "/" + name + ".png");
  return img;
}

// Renders and expects content.
inline void Shoot(QWidget* w, const QString& name) {
  const QImage img = Render(w, name);
  EXPECT_TRUE(HasContent(img)) << name.toStdString() << " rendered empty";
}

}  // namespace gallery
