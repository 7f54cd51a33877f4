// Text-file reader: any file content reads as lines without line ends, and the
// sequential INI lookup ends on every input, rewinding at most once.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct FuzzFile {
  FuzzFile() : path(QDir::temp().filePath(QStringLiteral("fuzz_textfile_%1.txt").arg(::getpid()))) {}
  ~FuzzFile() { QFile::remove(path); }
  QString path;
};

const QString& FuzzPath() {
  static const FuzzFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    QFile f(FuzzPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  CStdioFileEx file;
  if (!file.Open(FuzzPath(), CStdioFileEx::modeRead | CStdioFileEx::typeText | CStdioFileEx::shareDenyWrite))
    return 0;
  const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  QString line;
  std::size_t lines = 0;
  while (file.ReadString(line)) {
    Check(++lines <= size);
    Check(!line.contains(QLatin1Char('\n')));
    if (!utf16) Check(line.size() <= 4095);
  }
  Check(file.GetPosition() == file.GetLength());

  file.SeekToBegin();
  QString value, current;
  StreamIniLookup(QStringLiteral("S"), QStringLiteral("K"), value, current, &file);
  StreamIniLookup(QStringLiteral("S"), QStringLiteral("Missing key"), value, current, &file);
  StreamIniLookup(QString(), QString(), value, current, &file);
  return 0;
}
