/*
 * Draws a preset's name as a two-colour picture, packs pictures into key bits, and saves or reads
 * them as bitmap files. Rendering and packing both split at grey 128, so a rendered picture keeps
 * its pixels when packed.
 */
#include "presets/preset_picture.h"

#include <QFileInfo>
#include <QPainter>

#include "core/files/bitmap_file.h"
#include "core/log.h"
#include "ui/gdi_paint.h"

namespace zeb::presets {

QFont NamePictureFont(int screenWidth) {
  QFont f = zeb::gdi::MakeFont(QStringLiteral("Arial"), screenWidth < 1920 ? 18 : 25, 500);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QImage RenderNamePicture(const QString& name, const QFont& font) {
  QImage img(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(font);
  const zeb::gdi::TextExtent e = zeb::gdi::GetTextExtent(font, name);
  // A name wider than the picture starts left of it: 100 pixels give 32 - 50 = -18, so both ends
  // are cut.
  zeb::gdi::TextOutLeftGdi(&p, kPictureWidth / 2 - e.cx / 2, kPictureHeight / 2 - e.cy / 2, name, 0xFFFFFF);
  p.end();
  // Two colours only: whatever the rasteriser left grey becomes black or white.
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] = qGray(row[x]) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
  }
  return img;
}

KeyPicture PictureRows(const QImage& picture) {
  KeyPicture out{};
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  // Pixel x = 10, y = 2 sets bit 0x20 of byte 2 * 8 + 1 = 17. Places a smaller picture does not
  // reach stay 0, which is black.
  for (int y = 0; y < kPictureHeight && y < img.height(); ++y)
    for (int x = 0; x < kPictureWidth && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) >= 128) out[size_t(y * 8 + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
  return out;
}

bool SaveNamePicture(const QImage& picture, const QString& path) {
  if (path.isEmpty()) return false;
  return SaveBitmapFile(picture, path, 1);
}

bool ReadKeyPicture(const QString& path, KeyPicture& out) {
  // A missing file has size 0, so it passes the limit below and the bitmap reader decides the
  // result.
  if (path.isEmpty()) return false;
  // A project from a drive brings these files: one far beyond a name picture is not read.
  if (const qint64 size = QFileInfo(path).size(); size > kMaxNamePictureBytes) {
    qCWarning(lcFiles).noquote() << "preset name picture not read:" << path << "has" << size
                                 << "bytes, a name picture at most" << kMaxNamePictureBytes;
    return false;
  }
  return ReadMonoBitmapBits(out.data(), out.size(), path);
}

}  // namespace zeb::presets
