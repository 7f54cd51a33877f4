// Many new machines answering a search: the system object's work for each new
// MAC (the record, its groups, its presets looked up in the open project)
// as 1,000 answers arrive, the longest single answer and the whole burst,
// against the former preset lookup (300 path builds, each reading Info.ini,
// making the machine folder and testing for the file) for the same machines.
// The Destination page adds one pass over its rows per UI turn, not per answer.
//   build/bench/bench_machine_flood
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "core/files/project_paths.h"
#include "core/system_context.h"

namespace {

constexpr int kMachines = 1000;

struct Project {
  Project() {
    QDir(dir.path()).mkpath(QStringLiteral("Project/Show"));
    const QString file = dir.path() + QStringLiteral("/Project/Show/Show.Prj");
    QFile prj(file);
    prj.open(QIODevice::WriteOnly);
    prj.write("[SWDISPCHOICE]\r\n");
    prj.close();
    QFile info(dir.path() + QStringLiteral("/Info.ini"));
    info.open(QIODevice::WriteOnly);
    info.write("[Project]\r\nFilePath=" + file.toUtf8() + "\r\n");
    info.close();
    setenv("ZEB_PROGRAM_DIR", (dir.path() + u'/').toLocal8Bit().constData(), 1);
  }
  ~Project() { unsetenv("ZEB_PROGRAM_DIR"); }
  QTemporaryDir dir;
};

void Mac(int i, uint8_t mac[6]) {
  mac[0] = 2, mac[1] = 1, mac[2] = 0, mac[3] = uint8_t(i >> 16), mac[4] = uint8_t(i >> 8), mac[5] = uint8_t(i);
}

void Report(benchmark::State& state, double longest, double total) {
  state.counters["longest_answer_ms"] = longest;
  state.counters["burst_ms"] = total;
}

// 1,000 search answers with new MACs, as the program handles them now.
void NewMachines(benchmark::State& state) {
  Project project;
  CSystemContext& c = GetSystemContext();
  for (auto _ : state) {
    c.machines.clear();
    double longest = 0, total = 0;
    for (int i = 0; i < kMachines; ++i) {
      uint8_t mac[6];
      Mac(i, mac);
      const std::string ip = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
      const auto t0 = std::chrono::steady_clock::now();
      c.OnMachineFound(ip.c_str(), mac, nullptr);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest = std::max(longest, ms);
      total += ms;
    }
    Report(state, longest, total);
  }
  c.machines.clear();
}

// The former preset lookup alone, for the same 1,000 machines: 300 path
// builds each, every one making the folder and testing the file.
void FormerPresetLookup(benchmark::State& state) {
  Project project;
  for (auto _ : state) {
    double longest = 0, total = 0;
    for (int i = 0; i < kMachines; ++i) {
      uint8_t mac[6];
      Mac(i, mac);
      const QString macText = MacTextOf(mac);
      const auto t0 = std::chrono::steady_clock::now();
      int found = 0;
      for (int n = 0; n < 300; ++n) found += QFileInfo(GetPresetFilePath(n, macText)).isFile();
      benchmark::DoNotOptimize(found);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      longest = std::max(longest, ms);
      total += ms;
    }
    Report(state, longest, total);
  }
}

}  // namespace

BENCHMARK(NewMachines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FormerPresetLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
