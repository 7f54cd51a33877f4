// zeb-artgen <out-dir>: draws every registered image into <out-dir>/<TYPE>/<id>
// and writes <out-dir>/images.qrc listing them as :/<TYPE>/<id>.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <map>
#include <utility>

#include "artgen.h"

namespace art {

// The list is a local static, so it is built on the first call. Registrations that run while other
// source files' globals are being initialised therefore find it ready, whatever order those files
// come in.
static std::vector<Image>& Registry() {
  static std::vector<Image> images;
  return images;
}

bool Register(Image image) {
  Registry().push_back(std::move(image));
  return true;
}

const std::vector<Image>& All() { return Registry(); }

// The writer fills the byte array through the buffer. A format Qt cannot write leaves the array
// empty, which main reports as an error.
static QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.write(image);
  return bytes;
}

QByteArray EncodePng(const QImage& image) { return Encode(image, "png"); }
QByteArray EncodeBmp(const QImage& image) { return Encode(image, "bmp"); }
QByteArray EncodeIco(const QImage& image) { return Encode(image, "ico"); }

}  // namespace art

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: zeb-artgen <out-dir>\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  std::map<std::pair<QString, int>, const art::Image*> seen;
  QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource>\n";
  for (const art::Image& img : art::All()) {
    const QString type = QString::fromLatin1(img.type);
    // Type and id together form the output path, so a second image with the same pair would
    // overwrite the first. PNG 1 and LOGO 1 can both exist.
    if (!seen.emplace(std::make_pair(type, img.id), &img).second) {
      std::fprintf(stderr, "zeb-artgen: %s %d registered twice\n", img.type, img.id);
      return 1;
    }
    const QByteArray bytes = img.make();
    if (bytes.isEmpty()) {
      std::fprintf(stderr, "zeb-artgen: %s %d (%s) came out empty\n", img.type, img.id, img.what);
      return 1;
    }
    QDir().mkpath(out + "/" + type);
    const QString rel = type + "/" + QString::number(img.id);
    QFile f(out + "/" + rel);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "zeb-artgen: cannot write %s\n", qPrintable(f.fileName()));
      return 1;
    }
    // The path is relative to images.qrc, and the alias repeats it, so PNG 300 ends up at
    // :/PNG/300, the form zeb::res::Path builds.
    qrc += "  <file alias=\"" + rel + "\">" + rel + "</file>\n";
  }
  qrc += "</qresource>\n</RCC>\n";
  // The list is written last, after each image file it names.
  QFile q(out + "/images.qrc");
  if (!q.open(QIODevice::WriteOnly)) return 1;
  q.write(qrc.toUtf8());
  return 0;
}
