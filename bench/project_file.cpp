// Opening and writing a whole project file (3,665 lines plus four 4K inputs,
// flagged presets and named inputs) against their floors: reading the same
// file through the text-file class and splitting every line into key and
// value in one pass, and writing the same bytes with one buffered write.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include "core/files/project_file.h"
#include "core/files/stdio_file_ex.h"
#include "core/system_context.h"

namespace {

struct Fixture {
  Fixture() {
    MachineRecord record;
    std::strcpy(record.ipText, "127.0.0.2");
    record.current = 1;
    MachineState& s = record.state;
    for (int i = 0; i < MachineState::kInputs; ++i) {
      s.inputs[i].IPBOARDSLOT = uint8_t(i / 4);
      s.inputs[i].IPBOARDINDEX = uint8_t(i % 4);
      s.inputs[i].IPBOARDTYPE = i % 10 == 3 ? 12 : 1;
      s.inputs[i].IPBOARDCAPHACTSTD = 1920;
      s.inputs[i].IPBOARDCAPVACTSTD = 1080;
    }
    for (int n = 0; n < 2; ++n)
      for (int l = 0; l < 16; ++l) s.mainBlocks[n].layers[l].VSHS = -100 * l;
    ctx.machines.push_back(record);
    for (int p = 0; p < 300; p += 3) common.presetMain[size_t(p)] = 1;
    for (int p = 0; p < 300; p += 5) common.presetAux[size_t(p)] = 2;
    for (int i = 0; i < 40; i += 2) common.inputNames[size_t(i)] = QStringLiteral("Camera %1").arg(i);
    common.transitionTime = 1.5f;
    path = dir.filePath("Show.Prj");
    floorPath = dir.filePath("Floor.Prj");
    if (WriteProjectFileTo(path, &ctx.machines[0].state, common) != ProjectWriteResult::Written) std::abort();
    bytes = FormatProjectFile(ctx.machines[0].state, common);
  }
  CSystemContext ctx;
  ProjectCommonData common;
  QTemporaryDir dir;
  QString path, floorPath;
  QByteArray bytes;
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_ReadProjectFile(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    const ProjectReadResult r = ReadProjectFile(f.ctx, f.path);
    if (r != ProjectReadResult::Applied) state.SkipWithError("not applied");
    benchmark::DoNotOptimize(r);
  }
  state.counters["lines"] = double(f.bytes.count('\n'));
}
BENCHMARK(BM_ReadProjectFile)->Unit(benchmark::kMicrosecond);

void BM_FloorReadAndSplit(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    CStdioFileEx file(f.path, CStdioFileEx::modeRead | CStdioFileEx::typeText);
    QString line, key, value;
    qsizetype total = 0;
    while (file.ReadString(line)) {
      const qsizetype eq = line.indexOf(u'=');
      key = line.left(eq);
      value = line.mid(eq + 1);
      total += key.size() + value.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_FloorReadAndSplit)->Unit(benchmark::kMicrosecond);

void BM_WriteProjectFile(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    const ProjectWriteResult r = WriteProjectFileTo(f.path, &f.ctx.machines[0].state, f.common);
    if (r != ProjectWriteResult::Written) state.SkipWithError("not written");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_WriteProjectFile)->Unit(benchmark::kMicrosecond);

void BM_FloorOneBufferedWrite(benchmark::State& state) {
  Fixture& f = Data();
  const QByteArray native = f.floorPath.toLocal8Bit();
  for (auto _ : state) {
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, f.bytes.constData(), size_t(f.bytes.size())) != f.bytes.size()) state.SkipWithError("write");
    ::close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}
BENCHMARK(BM_FloorOneBufferedWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_ReadPresetFile(benchmark::State& state) {
  Fixture& f = Data();
  MachineState snapshot;
  for (auto _ : state) benchmark::DoNotOptimize(ReadPresetFile(f.path, snapshot));
}
BENCHMARK(BM_ReadPresetFile)->Unit(benchmark::kMicrosecond);
}  // namespace
