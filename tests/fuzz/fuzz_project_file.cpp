// Project and preset file reader: any file content is read without a fault;
// the in-memory key lookup gives exactly what a line-by-line scan of the file
// (StreamIniLookup) gives; a preset read touches only the fields the format
// carries.
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files/ini.h"
#include "core/files/project_file.h"
#include "core/files/project_format.h"
#include "core/files/stdio_file_ex.h"
#include "core/records/machine_state.h"
#include "core/system_context.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

// Names the lookups ask for: the file's own sections and keys and a few of the format.
void CollectNames(const QString& path, QStringList& sections, QStringList& keys) {
  sections = {QStringLiteral("SWDISPCHOICE"), QStringLiteral("OPCFGNODE0"), QString()};
  keys = {QStringLiteral("SWDISPCHOICE"), QStringLiteral("OPBRIGHTNESS1"), QString()};
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return;
  QString line;
  while (file.ReadString(line) && sections.size() + keys.size() < 64) {
    if (line.startsWith(u'[')) sections << line.mid(1, line.indexOf(u']') - 1);
    else keys << line.left(line.indexOf(u'='));
  }
}

// Names the lookup of the format's names takes: ASCII without '='.
bool FormatName(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80 || c == u'=') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile file("fuzz_project_file", ".Prj");
  if (!file.Write(data, size)) return 0;

  // The lookup against the scan, over a sequence of lookups chosen by the input.
  QStringList sections, keys;
  CollectNames(file.Path(), sections, keys);
  zeb::project::ProjectLines lines;
  CStdioFileEx scan;
  if (!lines.Load(file.Path()) || !scan.Open(file.Path(), CStdioFileEx::modeRead | CStdioFileEx::typeText)) return 0;
  QString current, scanValue, linesValue;
  for (std::size_t j = 0; j < 24; ++j) {
    const std::uint8_t a = size ? data[(j * 7) % size] : 0, b = size ? data[(j * 13 + 1) % size] : 0;
    const QString& section = sections[a % sections.size()];
    const QString& key = keys[b % keys.size()];
    const bool s = StreamIniLookup(section, key, scanValue, current, &scan);
    bool l;
    if (FormatName(section) && FormatName(key) && (a & 1)) {
      // The form the readers of the format use.
      const QByteArray s1 = section.toLatin1(), k1 = key.toLatin1();
      zeb::project::ProjectValue value;
      l = lines.Lookup(QLatin1StringView(s1), QLatin1StringView(k1), value);
      if (l) linesValue = value.ToString();
    } else {
      l = lines.Lookup(QStringView(section), QStringView(key), linesValue);
    }
    if (s != l || scanValue != linesValue) std::abort();
  }

  // A preset read changes nothing outside the fields of the format.
  auto snapshot = std::make_unique<MachineState>();
  std::memset(static_cast<void*>(snapshot->ethMap), 0xA5, sizeof snapshot->ethMap);
  snapshot->auxBlocks[1].layers[9].VSHS = 0x5A5A5A5A;
  if (!ReadPresetFile(file.Path(), *snapshot)) return 0;
  for (const EthEntry& e : snapshot->ethMap)
    if (e.ETHSLOT != 0xA5 || e.ETHAREA != 0xA5) std::abort();
  if (snapshot->auxBlocks[1].layers[9].VSHS != 0x5A5A5A5A) std::abort();

  // Opening: a refused file changes nothing of the machine; an applied one
  // keeps the machine's own ETH map and display choices.
  static CSystemContext& context = GetSystemContext();
  if (context.machines.empty()) {
    MachineRecord record;
    std::strcpy(record.ipText, "127.0.0.2");
    record.current = 1;
    context.machines.push_back(record);
  }
  MachineState& machine = *context.GetCurrentState();
  machine.mainProgramBlock = 1;
  std::memset(static_cast<void*>(machine.ethMap), 0x3C, sizeof machine.ethMap);
  const auto before = std::make_unique<MachineState>(machine);
  const ProjectReadResult read = ReadProjectFile(context, file.Path());
  if (read == ProjectReadResult::Applied) {
    if (machine.mainProgramBlock != 1 || std::memcmp(machine.ethMap, before->ethMap, sizeof machine.ethMap) != 0)
      std::abort();
  } else if (std::memcmp(static_cast<const void*>(&machine), static_cast<const void*>(before.get()),
                         offsetof(MachineState, osdLabels)) != 0) {
    std::abort();
  }
  return 0;
}
