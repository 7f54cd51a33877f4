#pragma once
// Image loading and off-screen drawing.
//
// Pictures are compiled-in resources by type and integer id ("PNG" 158), files
// on disk, or bytes received from a peer. An ImageHolder keeps the encoded bytes
// together with the decoded image; the Create... loaders hand out a bare image
// that owns everything. Failures are reported only through the result: a failed
// load leaves no image, so drawing code that checks the pointer draws nothing.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <memory>
#include <string_view>

#include "core/rect.h"

// The encoded bytes and the image decoded from them, owned together.
struct ImageHolder {
  QByteArray memory;        // encoded bytes; empty when the holder is empty
  QImage* image = nullptr;  // decoded image, owned; null when empty

  ImageHolder() = default;
  ImageHolder(const ImageHolder&) = delete;
  ImageHolder& operator=(const ImageHolder&) = delete;
  ~ImageHolder() { Free(); }

  // Drops the image and the bytes; harmless on an empty holder.
  void Free();
};

// Decodes encoded picture bytes. The format is read from the bytes' signature
// (PNG, GIF, BMP, ICO, JPEG) and handed to the decoder, so that it need not load
// and ask every image plugin in turn; other bytes are left to its own guess.
bool DecodeImageBytes(const QByteArray& bytes, QImage* out);
bool DecodeImageBytes(const QByteArray& bytes, QPixmap* out);

bool LoadImageFromResource(unsigned id, std::string_view type, ImageHolder* holder);
// True when the resource exists (whether it decodes or not: look at (*out)->isNull()).
bool CreateImageFromResource(unsigned id, std::string_view type, QImage** out);
// Picture files are read whole: each reader names the largest file its picture
// can be, and a larger file is refused with a log line before a byte of it is
// read (as is anything but a regular file).
// One video frame as an uncompressed picture: 3840 x 2160 at 32 bits a pixel,
// with room for the headers.
inline constexpr qint64 kMaxFramePictureBytes = qint64(3840) * 2160 * 4 + 64 * 1024;
// The file's bytes when it is a regular file of 1 to maxBytes bytes; false otherwise.
bool ReadPictureFile(const QString& path, qint64 maxBytes, QByteArray* bytes);
// The bytes read from picture files by this process (what a refused file did not cost).
qint64 PictureFileBytesRead();
bool LoadImageFromFile(QString path, ImageHolder* holder, qint64 maxBytes);
// True on every path; *out stays null when the file cannot be read.
bool CreateImageFromFile(QString path, QImage** out, qint64 maxBytes);
// The caller's bytes are copied.
bool LoadImageFromMemory(const unsigned char* bytes, unsigned size, ImageHolder* holder);
// Pixel size of a resource image; width and height stay untouched when the resource is missing,
// and become 0 when it does not decode.
void GetResourceImageSize(unsigned id, std::string_view type, int* width, int* height);
// Draws the whole image scaled into rect. False, drawing nothing, for a null argument or a null image.
bool DrawImageStretched(const QImage* image, QPainter* graphics, const zeb::Rect* rect);

// A decoded bitmap, owned.
class CGdiPlusBitmap {
 public:
  CGdiPlusBitmap() = default;
  CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
  CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;
  virtual ~CGdiPlusBitmap() { FreeBitmap(); }

  void FreeBitmap();
  QImage* bitmap() const { return m_pBitmap; }

 protected:
  QImage* m_pBitmap = nullptr;
};

// A bitmap decoded from a resource; keeps the encoded bytes while it lives.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  ~CGdiPlusBitmapResource() override { FreeAll(); }

  void FreeAll();
  bool LoadFromResource(unsigned id, std::string_view type);

 private:
  QByteArray m_buffer;
};

// Off-screen drawing for one paint: draw through painter(); the destructor puts
// the result on the target in one copy. On a printer nothing is buffered.
class CMemuDC {
 public:
  // rect in the target's logical coordinates; an all-zero rect means the target's clip box
  // (the whole device when the target does not clip). copyBackground starts the buffer with
  // the target's current pixels where the target is an image or a pixmap.
  CMemuDC(QPainter* target, const zeb::Rect& rect, bool copyBackground);
  ~CMemuDC();
  CMemuDC(const CMemuDC&) = delete;
  CMemuDC& operator=(const CMemuDC&) = delete;

  QPainter* painter() { return m_bMemDC ? &m_painter : m_pDC; }
  QPainter* operator->() { return painter(); }
  const zeb::Rect& rect() const { return m_rect; }
  bool offScreen() const { return m_bMemDC; }

 private:
  QImage m_bitmap;
  QPainter m_painter;
  QPainter* m_pDC;
  zeb::Rect m_rect;
  bool m_bMemDC = false;
};
