// Text-file reader: any file content reads as lines without line ends, and the
// sequential INI lookup ends on every input, rewinding at most once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile input("fuzz_textfile", ".txt");
  if (!input.Write(data, size)) return 0;
  CStdioFileEx file;
  if (!file.Open(input.Path(), CStdioFileEx::modeRead | CStdioFileEx::typeText | CStdioFileEx::shareDenyWrite))
    return 0;
  const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  QString line;
  std::size_t lines = 0;
  while (file.ReadString(line)) {
    zeb::fuzz::Check(++lines <= size);
    zeb::fuzz::Check(!line.contains(QLatin1Char('\n')));
    if (!utf16) zeb::fuzz::Check(line.size() <= 4095);
  }
  zeb::fuzz::Check(file.GetPosition() == file.GetLength());

  file.SeekToBegin();
  QString value, current;
  StreamIniLookup(QStringLiteral("S"), QStringLiteral("K"), value, current, &file);
  StreamIniLookup(QStringLiteral("S"), QStringLiteral("Missing key"), value, current, &file);
  StreamIniLookup(QString(), QString(), value, current, &file);
  return 0;
}
