// Reads arbitrary bytes as a 1-bit .bmp into a preset-icon buffer.
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstdint>

#include "core/files/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One scratch file per process, removed when the fuzzer exits.
  static const struct Scratch {
    QString path = QStringLiteral("/tmp/zeb-fuzz-bitmap-%1.bmp").arg(getpid());
    ~Scratch() { QFile::remove(path); }
  } scratch;
  const QString& path = scratch.path;
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  unsigned char buffer[384];
  ReadMonoBitmapBits(buffer, sizeof buffer, path);
  unsigned char big[4096];
  ReadMonoBitmapBits(big, sizeof big, path);
  return 0;
}
