// Opening and writing a whole project file (3,665 lines plus four 4K inputs,
// flagged presets and named inputs) against their floors. The plain floor of an
// open reads the file with stdio in one fread, splits it into lines at '\n' and
// each line into key and value at the first '=', all as string views with no
// text class; BM_OpenOverPlainFloor times both in turn in the same run and
// reports the open as a multiple of that floor ("ratio"). The older floor reads
// the file through the text-file class line by line. The write's floor is the
// same bytes in one buffered write.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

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

// The plain floor: one fread of the whole file, lines and key/value pairs as views.
std::size_t PlainReadAndSplit(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) std::abort();
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  const auto buffer = std::make_unique<char[]>(std::size_t(size));
  const std::size_t got = std::fread(buffer.get(), 1, std::size_t(size), file);
  std::fclose(file);
  const std::string_view text(buffer.get(), got);
  std::size_t total = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    const std::size_t eq = line.find('=');
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    total += key.size() + value.size();
    benchmark::DoNotOptimize(key.data());
    benchmark::DoNotOptimize(value.data());
    at = end + 1;
  }
  return total;
}

void BM_FloorPlainReadAndSplit(benchmark::State& state) {
  Fixture& f = Data();
  const QByteArray native = QFile::encodeName(f.path);
  for (auto _ : state) benchmark::DoNotOptimize(PlainReadAndSplit(native.constData()));
}
BENCHMARK(BM_FloorPlainReadAndSplit)->Unit(benchmark::kMicrosecond);

// The open and the plain floor in turn, 50 of each per iteration; "ratio" is
// the open's time over the floor's in this run. Both are timed in this
// thread's CPU time, so that time the thread waits for a core on a busy
// machine counts for neither.
double ThreadCpuMicroseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void BM_OpenOverPlainFloor(benchmark::State& state) {
  Fixture& f = Data();
  const QByteArray native = QFile::encodeName(f.path);
  double open = 0, floor = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      const double t0 = ThreadCpuMicroseconds();
      if (ReadProjectFile(f.ctx, f.path) != ProjectReadResult::Applied) state.SkipWithError("not applied");
      const double t1 = ThreadCpuMicroseconds();
      benchmark::DoNotOptimize(PlainReadAndSplit(native.constData()));
      const double t2 = ThreadCpuMicroseconds();
      open += t1 - t0;
      floor += t2 - t1;
    }
  }
  const double n = double(state.iterations()) * 50;
  state.counters["open_us"] = open / n;
  state.counters["floor_us"] = floor / n;
  state.counters["ratio"] = open / floor;
}
BENCHMARK(BM_OpenOverPlainFloor)->Unit(benchmark::kMillisecond);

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
