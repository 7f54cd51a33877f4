// What an end-to-end test of the main window in this process needs: the
// application, a bounded wait that keeps the event loop running, and a
// program folder with the language files that the link and the main window
// are pointed at for the test's run and let go of at its end.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "core/system_context.h"
#include "link/link_config.h"
#include "tests/support/widget_app.h"

namespace zeb::test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_e2e_app"); }

// Runs the event loop until done() or ms have passed; the last answer of done().
inline bool Pump(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) return true;
    QThread::msleep(5);
  }
  return done();
}

// A program folder with the English language file; the link talks to the
// simulator on basePort over loopback only. Everything goes back at the end.
class MainWindowRun {
 public:
  explicit MainWindowRun(std::uint16_t basePort) {
    QDir().mkpath(folder_.path() + "/Language");
    QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), folder_.path() + "/Language/English.ini");
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    qputenv("ZEB_PROGRAM_DIR", (folder_.path() + "/").toUtf8());
    zeb::link::SetBasePort(basePort);
    GetSystemContext().machines.clear();
  }
  ~MainWindowRun() {
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
  }
  MainWindowRun(const MainWindowRun&) = delete;
  MainWindowRun& operator=(const MainWindowRun&) = delete;

  QString Path() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
};

}  // namespace zeb::test
