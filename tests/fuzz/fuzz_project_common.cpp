// The reader of a project file's closing sections (preset flags and input
// names): any content is read without a fault, only the two flag values are
// ever taken, and reading the file gives what reading its bytes gives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/files/project_save.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile file("fuzz_project_common", ".Prj");
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  ProjectCommonData fromBytes;
  ParseProjectCommonData(bytes, fromBytes);
  for (int p = 0; p < ProjectCommonData::kPresets; ++p)
    if ((fromBytes.presetMain[size_t(p)] | 1) != 1 || (fromBytes.presetAux[size_t(p)] | 2) != 2) std::abort();

  if (!file.Write(data, size)) return 0;
  ProjectCommonData fromFile;
  if (!KeepProjectCommonData(file.Path(), fromFile)) std::abort();
  if (fromFile.presetMain != fromBytes.presetMain || fromFile.presetAux != fromBytes.presetAux ||
      fromFile.inputNames != fromBytes.inputNames)
    std::abort();
  return 0;
}
