#include "ui/image_utils.h"

#include <QPaintDevice>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/log.h"
#include "platform/file_io.h"
#include "resources/resources.h"
#include "ui/resource_cache.h"

namespace {

// The format named by the bytes' signature; null when none is known here.
const char* FormatOf(const QByteArray& bytes) {
  const auto starts = [&bytes](std::string_view magic) {
    return bytes.size() >= qsizetype(magic.size()) && std::memcmp(bytes.constData(), magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1A\n")) return "PNG";
  if (starts("GIF87a") || starts("GIF89a")) return "GIF";
  if (starts("BM")) return "BMP";
  if (starts(std::string_view("\0\0\1\0", 4))) return "ICO";
  if (starts("\xFF\xD8\xFF")) return "JPEG";
  return nullptr;
}

QImage* Decode(const QByteArray& bytes) {
  auto* img = new QImage;
  DecodeImageBytes(bytes, img);
  return img;
}

// Compiled-in images never change: each is decoded once and its bytes and
// pixels are shared by every holder (QImage and QByteArray are implicitly
// shared; a holder that paints into its image gets its own copy then). A
// keyboard page of 177 keys loads the same six faces 177 times. Bounded, so
// that a program walking through many large pictures keeps no more than this.
struct DecodedResource {
  QByteArray bytes;  // empty when there is no such resource
  QImage image;      // null when the bytes do not decode
};

DecodedResource DecodeResource(std::string_view type, unsigned id) {
  static zeb::ResourceCache<DecodedResource> cache(64 * 1024 * 1024);
  return cache.Get(
      type, id,
      [&] {
        DecodedResource d;
        d.bytes = zeb::res::Bytes(type, int(id));
        if (!d.bytes.isEmpty()) DecodeImageBytes(d.bytes, &d.image);
        return d;
      },
      [](const DecodedResource& d) { return d.bytes.size() + d.image.sizeInBytes(); });
}

}  // namespace

namespace {
// Bytes that do not decode as their signature says still get the decoder's guess.
template <class Picture>
bool DecodeBySignature(const QByteArray& bytes, Picture* out) {
  if (const char* format = FormatOf(bytes); format && out->loadFromData(bytes, format)) return true;
  return out->loadFromData(bytes);
}
}  // namespace

bool DecodeImageBytes(const QByteArray& bytes, QImage* out) { return DecodeBySignature(bytes, out); }

bool DecodeImageBytes(const QByteArray& bytes, QPixmap* out) { return DecodeBySignature(bytes, out); }

void ImageHolder::Free() {
  delete image;
  image = nullptr;
  memory.clear();
}

// Decodes bytes into an emptied holder, which then owns both; false (and the
// holder left empty) when they do not decode.
static bool FillHolder(QByteArray bytes, ImageHolder* holder) {
  if (bytes.isEmpty()) return false;
  QImage* img = Decode(bytes);
  if (img->isNull()) {
    delete img;
    return false;
  }
  holder->memory = std::move(bytes);
  holder->image = img;
  return true;
}

bool LoadImageFromResource(unsigned id, std::string_view type, ImageHolder* holder) {
  if (!holder) return false;
  holder->Free();
  DecodedResource d = DecodeResource(type, id);
  if (d.image.isNull()) return false;
  holder->memory = std::move(d.bytes);
  holder->image = new QImage(std::move(d.image));
  return true;
}

bool CreateImageFromResource(unsigned id, std::string_view type, QImage** out) {
  if (!out) return false;
  delete *out;
  *out = nullptr;
  DecodedResource d = DecodeResource(type, id);
  if (d.bytes.isEmpty()) return false;
  *out = new QImage(std::move(d.image));
  return true;
}

namespace {
std::atomic<qint64> g_pictureBytesRead{0};
}  // namespace

bool ReadPictureFile(const QString& path, qint64 maxBytes, QByteArray* bytes) {
  bytes->clear();
  const char* why = "";
  // The size is looked at before anything is read: a file beyond the bound costs nothing.
  const zeb::FileReadResult r = zeb::ReadRegularFile(path, std::max<qint64>(maxBytes, 0), *bytes, &why);
  g_pictureBytesRead += bytes->size();
  if (r == zeb::FileReadResult::ok) return !bytes->isEmpty();
  const int err = errno;
  bytes->clear();
  if (r != zeb::FileReadResult::missing)
    qCWarning(lcFiles).noquote() << "picture not read:" << path + QLatin1Char(':') << zeb::ReasonText(why, err)
                                 << QStringLiteral("(at most %1 bytes)").arg(maxBytes);
  return false;
}

qint64 PictureFileBytesRead() { return g_pictureBytesRead.load(); }

bool LoadImageFromFile(QString path, ImageHolder* holder, qint64 maxBytes) {
  if (!holder) return false;
  holder->Free();
  QByteArray bytes;
  if (!ReadPictureFile(path, maxBytes, &bytes)) return false;
  return FillHolder(std::move(bytes), holder);
}

bool CreateImageFromFile(QString path, QImage** out, qint64 maxBytes) {
  if (!out) return true;
  delete *out;
  *out = nullptr;
  QByteArray bytes;
  if (!ReadPictureFile(path, maxBytes, &bytes)) return true;
  *out = Decode(bytes);
  return true;
}

bool LoadImageFromMemory(const unsigned char* bytes, unsigned size, ImageHolder* holder) {
  if (!holder) return false;
  holder->Free();
  if (!bytes || size == 0) return false;
  QByteArray copy(reinterpret_cast<const char*>(bytes), qsizetype(size));
  QImage* img = Decode(copy);
  if (img->isNull()) {
    delete img;
    return false;
  }
  holder->memory = std::move(copy);
  holder->image = img;
  return true;
}

void GetResourceImageSize(unsigned id, std::string_view type, int* width, int* height) {
  const DecodedResource d = DecodeResource(type, id);
  if (d.bytes.isEmpty()) return;
  const QImage& img = d.image;
  if (width) *width = img.isNull() ? 0 : img.width();
  if (height) *height = img.isNull() ? 0 : img.height();
}

bool DrawImageStretched(const QImage* image, QPainter* graphics, const zeb::Rect* rect) {
  if (!image || !graphics || !rect || image->isNull() || !graphics->isActive()) return false;
  graphics->drawImage(rect->ToQRect(), *image, image->rect());
  return true;
}

void CGdiPlusBitmap::FreeBitmap() {
  delete m_pBitmap;
  m_pBitmap = nullptr;
}

void CGdiPlusBitmapResource::FreeAll() {
  FreeBitmap();
  m_buffer.clear();
}

bool CGdiPlusBitmapResource::LoadFromResource(unsigned id, std::string_view type) {
  FreeAll();
  DecodedResource d = DecodeResource(type, id);
  if (d.image.isNull()) return false;
  m_buffer = std::move(d.bytes);
  m_pBitmap = new QImage(std::move(d.image));
  return true;
}

CMemuDC::CMemuDC(QPainter* target, const zeb::Rect& rect, bool copyBackground) : m_pDC(target) {
  QPaintDevice* dev = target ? target->device() : nullptr;
  m_bMemDC = dev && dev->devType() != QInternal::Printer;
  if (!m_bMemDC) return;
  m_rect = rect;
  if (m_rect == zeb::Rect{}) {
    const QRect box = target->hasClipping() ? target->clipBoundingRect().toAlignedRect()
                                            : QRect(0, 0, dev->width(), dev->height());
    m_rect = zeb::Rect::FromQRect(box);
  }
  m_bitmap = QImage(std::max(m_rect.Width(), 1), std::max(m_rect.Height(), 1), QImage::Format_ARGB32_Premultiplied);
  m_bitmap.fill(Qt::transparent);
  if (copyBackground) {
    // Where the target's pixels can be read (an image or a pixmap), start from them.
    const QRect src = target->transform().mapRect(m_rect.ToQRect());
    if (dev->devType() == QInternal::Image) {
      const QImage part = static_cast<QImage*>(dev)->copy(src).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter p(&m_bitmap);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, part);
    } else if (dev->devType() == QInternal::Pixmap) {
      const QImage part = static_cast<QPixmap*>(dev)->copy(src).toImage();
      QPainter p(&m_bitmap);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, part);
    }
  }
  m_painter.begin(&m_bitmap);
  // Drawing uses the target's coordinates.
  m_painter.setWindow(m_rect.left, m_rect.top, m_bitmap.width(), m_bitmap.height());
  m_painter.setViewport(0, 0, m_bitmap.width(), m_bitmap.height());
  m_painter.setFont(target->font());
}

CMemuDC::~CMemuDC() {
  if (!m_bMemDC) return;
  m_painter.end();
  const QPainter::CompositionMode mode = m_pDC->compositionMode();
  m_pDC->setCompositionMode(QPainter::CompositionMode_Source);
  m_pDC->drawImage(QPoint(m_rect.left, m_rect.top), m_bitmap);
  m_pDC->setCompositionMode(mode);
}
