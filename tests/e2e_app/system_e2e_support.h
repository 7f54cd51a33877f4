#pragma once
// Shared pieces of the service-page end-to-end tests: a program folder with
// the language files, the main window run in this process against a zeb-sim
// process, and the simulator's log read by target, kind and code.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/files/app_paths.h"
#include "core/files/path_utils.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/support/sim_runner.h"
#include "tests/support/widget_app.h"

namespace zeb::test {

// A program folder as installed; the program is pointed at it.
struct E2eProgramFolder {
  E2eProgramFolder() {
    // The folders an installed program carries: the language files and the default lock logo.
    for (const QString& sub : {QStringLiteral("Language"), QStringLiteral("LockMachine")}) {
      QDir().mkpath(folder.path() + "/" + sub);
      const QDir source(QStringLiteral(ZEB_BIN_DIR "/") + sub);
      for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), folder.path() + "/" + sub + "/" + name);
    }
    qputenv("ZEB_PROGRAM_DIR", Path().toUtf8());
  }
  ~E2eProgramFolder() { qunsetenv("ZEB_PROGRAM_DIR"); }
  QString Path() const { return folder.path() + "/"; }
  void Put(const QString& name, const QByteArray& bytes) const {
    QFile f(Path() + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  QTemporaryDir folder;
};

// The main window of this process talking to the simulator over loopback.
struct E2eMainWindow {
  explicit E2eMainWindow(const SimRunner& sim) {
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(sim.BasePort());
    GetSystemContext().machines.clear();
    // As the program starts: the settings file, then the language it names.
    g_strInfoIni = GetModuleFolder() + QStringLiteral("Info.ini");
    SelectLanguage(ReadLanguageSetting());
    g_pMainDlg = &main;
    main.Create();
    main.show();
  }
  ~E2eMainWindow() {
    if (main.LinkRunning()) main.OnClose();
    g_pMainDlg = nullptr;
    zeb::link::SetBasePort(0);
  }
  CZEB_T1Dlg main;
};

// What follows `key` in each log line that holds it, in log order, from line `from` on.
inline std::vector<std::string> LoggedAfter(const SimRunner& sim, const std::string& key, std::size_t from = 0) {
  std::vector<std::string> out;
  const auto lines = sim.LogLines();
  for (std::size_t i = from; i < lines.size(); ++i)
    if (const auto at = lines[i].find(key); at != std::string::npos) out.push_back(lines[i].substr(at + key.size()));
  return out;
}

// Payloads of the log lines "time target kind code payload" with that kind and
// code (any target), in log order, from line `from` on.
inline std::vector<std::string> Logged(const SimRunner& sim, const std::string& kind, int code, std::size_t from = 0) {
  return LoggedAfter(sim, " " + kind + " " + std::to_string(code) + " ", from);
}

// The filler 0x55 of `bytes` payload bytes, as the log writes it in hex.
inline std::string FillerHex(int bytes) { return std::string(std::size_t(2 * bytes), '5'); }

}  // namespace zeb::test
