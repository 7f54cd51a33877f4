// The reader of a project file's closing sections (preset flags and input
// names): any content is read without a fault, only the two flag values are
// ever taken, and reading the file gives what reading its bytes gives.
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/files/project_save.h"

namespace {

struct FuzzFile {
  FuzzFile() : path(QDir::temp().filePath(QStringLiteral("fuzz_project_common_%1.Prj").arg(::getpid()))) {}
  ~FuzzFile() { QFile::remove(path); }
  QString path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFile file;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  ProjectCommonData fromBytes;
  ParseProjectCommonData(bytes, fromBytes);
  for (int p = 0; p < ProjectCommonData::kPresets; ++p)
    if ((fromBytes.presetMain[size_t(p)] | 1) != 1 || (fromBytes.presetAux[size_t(p)] | 2) != 2) std::abort();

  {
    QFile f(file.path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(bytes.data(), bytes.size());
  }
  ProjectCommonData fromFile;
  if (!KeepProjectCommonData(file.path, fromFile)) std::abort();
  if (fromFile.presetMain != fromBytes.presetMain || fromFile.presetAux != fromBytes.presetAux ||
      fromFile.inputNames != fromBytes.inputNames)
    std::abort();
  return 0;
}
