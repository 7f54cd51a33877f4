#pragma once
// The fuzz input as a file of its own, for readers that take a path: one file
// per target and process in the temporary folder, removed at exit.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zeb::fuzz {

class InputFile {
 public:
  // `stem` and `suffix` name the file, e.g. ("fuzz_eth_map", ".ini").
  InputFile(const char* stem, const char* suffix)
      : path_(QDir::temp().filePath(QStringLiteral("%1_%2%3").arg(QLatin1String(stem)).arg(::getpid()).arg(QLatin1String(suffix)))) {}
  ~InputFile() { QFile::remove(path_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Replaces the file's bytes with the input; false when it cannot be written.
  bool Write(const std::uint8_t* data, std::size_t size) const {
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
  }
  const QString& Path() const { return path_; }

 private:
  QString path_;
};

// A property of the reader's result that must hold for every input.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace zeb::fuzz
