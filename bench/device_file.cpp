// Opening a device configuration file of about 1.1 MB, as a start-up does:
// LoadDeviceFile, which reads the file once; and, for comparison, the same
// lookups made one by one through StreamIniLookup on the open file (how the
// file used to be read), which rescans it for every key that is not on the
// next line. The file holds 24 custom devices of 160 commands each, written
// last device first and each command's keys in reverse, so that no key stands
// where the scan is. Run: build/bench/bench_device_file
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"
#include "devices/protocol/device_file.h"

namespace {

const QString& BigFile() {
  static const QString path = [] {
    const QString p = QDir::tempPath() + QStringLiteral("/bench_device_file_%1.ini").arg(qint64(::getpid()));
    QByteArray f;
    const QByteArray pad(180, 'x');
    for (int n = zeb::kDeviceCount - 1; n >= 0; --n) {
      f += "[DEVICE" + QByteArray::number(n) + "]\r\n";
      for (int k = zeb::kCommandCellCount - 1; k >= 0; --k) {
        const QByteArray K = QByteArray::number(k);
        f += "EXDEVICELOADPRESET" + K + "=2\r\nEXDEVICECOMMANDDATADELAYTIME" + K + "=0.5\r\nEXDEVICECOMMANDDATA" + K +
             "=1\r\nDEVICECOMMANDDATATYPE" + K + "=0\r\nDEVICECOMMANDNAME" + K + "=Cmd\r\nDEVICECOMMAND" + K + "=" + pad +
             "\r\nDEVICECOMMANDID" + K + "=" + K + "\r\n";
      }
      f += "DEVICECOMMANDNUM=160\r\nDEVICEPROTOCOL=1\r\nDEVICETYPE=1\r\nDEVICEIP=10.0.0." + QByteArray::number(n + 1) +
           "\r\nDEVICEACTIVE=1\r\n";
    }
    QFile out(p);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(f);
    return p;
  }();
  return path;
}

void BM_LoadDeviceFile(benchmark::State& state) {
  const QString& path = BigFile();
  for (auto _ : state) {
    zeb::DeviceTable table{};
    zeb::CommandCellSlots cells;
    zeb::DeviceFileLoadWork work;
    const bool ok = zeb::LoadDeviceFile(path, table, cells, &work);
    benchmark::DoNotOptimize(ok);
    state.counters["lines_examined"] = double(work.linesExamined);
  }
  state.counters["file_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadDeviceFile)->Unit(benchmark::kMillisecond);

// The largest file the program writes: 24 devices of 160 commands, each
// command at the editor's limit with multi-line data, saved (the writer counts
// the bytes first), then read as a start-up reads it. The file goes at exit.
struct TempFile {
  QString path;
  ~TempFile() { QFile::remove(path); }
};

const QString& FileAtTheBound() {
  static const TempFile file{[] {
    const QString p = QDir::tempPath() + QStringLiteral("/bench_device_file_bound_%1.ini").arg(qint64(::getpid()));
    const QString name(zeb::kCommandNameLimit, QLatin1Char('n'));
    QString data;
    while (zeb::CommandFileBytes(data + QLatin1Char('x'), name) <= zeb::kCommandFileBytes)
      data += data.size() % 80 == 79 ? QLatin1Char('\n') : QLatin1Char('x');
    zeb::DeviceTable table{};
    for (zeb::DeviceRecord& r : table) {
      r.active = true;
      r.name = QString(zeb::kDeviceNameLimit, QLatin1Char('d'));
      for (int i = 0; i < zeb::kCommandCellCount; ++i) r.commands.emplace(i, zeb::DeviceCommand{data, name});
    }
    zeb::CommandCellSlots cells;
    cells.fill(0);
    zeb::SaveDeviceFile(p, table, cells);
    return p;
  }()};
  return file.path;
}

void BM_SaveDeviceFileAtTheBound(benchmark::State& state) {
  const QString& path = FileAtTheBound();
  zeb::DeviceTable table{};
  zeb::CommandCellSlots cells;
  zeb::LoadDeviceFile(path, table, cells);
  const QString copy = path + QStringLiteral(".copy");
  for (auto _ : state) benchmark::DoNotOptimize(zeb::SaveDeviceFile(copy, table, cells));
  state.counters["file_bytes"] = double(QFile(copy).size());
  QFile::remove(copy);
}
BENCHMARK(BM_SaveDeviceFileAtTheBound)->Unit(benchmark::kMillisecond);

void BM_LoadDeviceFileAtTheBound(benchmark::State& state) {
  const QString& path = FileAtTheBound();
  for (auto _ : state) {
    zeb::DeviceTable table{};
    zeb::CommandCellSlots cells;
    benchmark::DoNotOptimize(zeb::LoadDeviceFile(path, table, cells));
  }
  state.counters["file_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_LoadDeviceFileAtTheBound)->Unit(benchmark::kMillisecond);

// The lookups of a load, in the order the loader asks for them, one by one
// through a sequential scan of the open file.
void BM_LookupsByScan(benchmark::State& state) {
  const QString& path = BigFile();
  for (auto _ : state) {
    CStdioFileEx f;
    if (!f.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) {
      state.SkipWithError("cannot open");
      return;
    }
    QString current, value;
    auto get = [&](const QString& s, const QString& k) { return StreamIniLookup(s, k, value, current, &f); };
    for (int n = 0; n < zeb::kDeviceCount; ++n) {
      const QString sec = QStringLiteral("DEVICE%1").arg(n);
      for (const char* k : {"DEVICEACTIVE", "DEVICEIP", "DEVICENAME", "DEVICEPORT", "DEVICETYPE", "DEVICELOCALIP",
                            "DEVICELOCALPORT", "DEVICEPROTOCOL", "DEVICECOMMANDNUM"})
        get(sec, QString::fromLatin1(k));
      for (int k = 0; k < zeb::kCommandCellCount; ++k)
        for (const char* key : {"DEVICECOMMANDID", "DEVICECOMMAND", "DEVICECOMMANDNAME", "DEVICECOMMANDDATATYPE",
                                "EXDEVICECOMMANDDATA", "EXDEVICECOMMANDDATADELAYTIME", "EXDEVICELOADPRESET"})
          get(sec, QString::fromLatin1(key) + QString::number(k));
    }
  }
}
BENCHMARK(BM_LookupsByScan)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
