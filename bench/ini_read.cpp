// 10,000 key reads from a 1,000-key INI file through IniRead: with the parsed copy
// kept between reads, against parsing the file again for every read (as a system
// without that copy does).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/files/ini.h"
#include "platform/profile.h"

namespace {

constexpr int kSections = 10;
constexpr int kKeysPerSection = 100;
constexpr int kReads = 10000;

struct Fixture {
  Fixture() {
    path = dir.filePath("bench.ini");
    QByteArray text;
    for (int s = 0; s < kSections; ++s) {
      text += "[SECTION" + QByteArray::number(s) + "]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k)
        text += "KEY" + QByteArray::number(k) + "=" + QByteArray::number(s * 1000 + k) + ".500000\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::abort();
    for (int s = 0; s < kSections; ++s) sections << QString("SECTION%1").arg(s);
    for (int k = 0; k < kKeysPerSection; ++k) keys << QString("KEY%1").arg(k);
  }
  QTemporaryDir dir;
  QString path;
  QStringList sections, keys;
};

Fixture& Data() {
  static Fixture f;
  return f;
}

template <bool kReparse>
void ReadKeys(benchmark::State& state) {
  Fixture& f = Data();
  zeb::ClearProfileCache();
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      if constexpr (kReparse) zeb::InvalidateProfileCache(f.path);
      const int n = (i * 7) % (kSections * kKeysPerSection);  // walk every key, not in file order
      QString v = IniRead(f.path, f.sections[n / kKeysPerSection], f.keys[n % kKeysPerSection]);
      benchmark::DoNotOptimize(v);
      if (v.isEmpty()) state.SkipWithError("key not found");
    }
  }
  state.SetItemsProcessed(state.iterations() * kReads);
}

void BM_IniRead_ParsedCopy(benchmark::State& state) { ReadKeys<false>(state); }
void BM_IniRead_ReparseEachRead(benchmark::State& state) { ReadKeys<true>(state); }

BENCHMARK(BM_IniRead_ParsedCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniRead_ReparseEachRead)->Unit(benchmark::kMillisecond);

}  // namespace
