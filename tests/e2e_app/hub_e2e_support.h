// What the hub's end-to-end tests share: the main window in this process in a
// private program folder, talking over loopback to a simulator, bounded waits,
// the message boxes it shows, and the simulator's command log read by key.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/files/app_paths.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"

namespace zeb::test::hub {

using zeb::test::EnsureApp;
using zeb::test::Pump;
inline void Settle(int ms) { Pump([] { return false; }, ms); }

// Index of the first log line from `from` on that contains key; -1 when none.
inline int FirstLine(const std::vector<std::string>& lines, const std::string& key, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The payloads of the log lines "time TARGET KIND CODE HEX" holding key (" TARGET KIND CODE "), from line `from` on.
inline std::vector<std::string> Payloads(const std::vector<std::string>& lines, const std::string& key, int from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i) {
    const auto at = lines[i].find(key);
    if (at != std::string::npos) out.push_back(lines[i].substr(at + key.size()));
  }
  return out;
}

// "TARGET KIND CODE" of the CMD and SEC lines to one machine, from line `from` on, without the
// periodic version query.
inline std::vector<std::string> MachineTraffic(const std::vector<std::string>& lines, const std::string& ip, int from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i) {
    const std::string& l = lines[i];
    for (const char* kind : {" CMD ", " SEC "}) {
      const auto at = l.find(" " + ip + kind);
      if (at == std::string::npos) continue;
      const auto end = l.find(' ', at + ip.size() + 6);
      std::string entry = l.substr(at + 1, end - at - 1);
      // The program's own version query (CMD 60) goes out every few seconds whatever is tested.
      if (entry != ip + " CMD 60") out.push_back(std::move(entry));
    }
  }
  return out;
}

// n bytes of the 0x55 filler, as hex.
inline std::string Filler(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "55";
  return s;
}

// The main window in this process, in a private program folder with the
// language files, its link on the simulator's ports over loopback.
class MainWindowRun {
 public:
  explicit MainWindowRun(const SimRunner& sim) {
    EnsureApp();
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(sim.BasePort());
    QDir().mkpath(folder_.path() + "/Language");
    const QDir source(QStringLiteral(ZEB_BIN_DIR "/Language"));
    for (const QString& name : source.entryList(QDir::Files))
      QFile::copy(source.filePath(name), folder_.path() + "/Language/" + name);
    qputenv("ZEB_PROGRAM_DIR", Folder().toUtf8());
    // The settings file and the language, as the program's start sets them.
    g_strInfoIni = Folder() + QStringLiteral("Info.ini");
    SelectLanguage(QStringLiteral("English"));
    ResetRunState();
    main_ = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main_.get();
    // A modal box nobody closes would hold the test for ever.
    WatchMessages();
  }
  ~MainWindowRun() {
    if (main_->LinkRunning()) main_->OnClose();
    g_pMainDlg = nullptr;
    main_.reset();
    ResetRunState();
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni.clear();
  }
  MainWindowRun(const MainWindowRun&) = delete;
  MainWindowRun& operator=(const MainWindowRun&) = delete;

  // The program folder, with its trailing '/'.
  QString Folder() const { return folder_.path() + "/"; }
  CZEB_T1Dlg& Main() { return *main_; }

  // Opens the window; true once `machines` machines are known, the inquiry
  // of the current one is over and it is connected.
  bool StartAndInquire(std::size_t machines) {
    main_->Create();
    main_->show();
    CSystemContext& c = GetSystemContext();
    // Every search answer of the current machine starts its inquiry again:
    // wait until the search is over and the inquiry has stayed done a while.
    QElapsedTimer quiet;
    const bool ok = Pump([&] {
      const bool done = c.machines.size() == machines && !c.inquiryRunning && c.connected &&
                        !main_->Search().IsSearching();
      if (!done) quiet.invalidate();
      else if (!quiet.isValid()) quiet.start();
      return done && quiet.elapsed() >= 1000;
    });
    if (!ok)
      qWarning("no inquiry: %zu machines, inquiry running %d, connected %d, panel locked %d, searching %d",
               c.machines.size(), int(c.inquiryRunning), int(c.connected), int(c.panelLocked),
               int(main_->Search().IsSearching()));
    return ok;
  }

  // Message boxes are answered by clicking their "OK" with the X pointer
  // (needs the xcb platform) instead of being ended at once.
  void AnswerBoxesWithPointer() {
    pointerAnswers_ = true;
    watcher_->setInterval(100);
  }

  // The texts of the message boxes shown so far (each closed at once).
  const std::vector<QString>& Messages() const { return messages_; }

 private:
  void WatchMessages() {
    auto* t = new QTimer(main_.get());
    watcher_ = t;
    QObject::connect(t, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
          if (!pointerAnswers_) {
            messages_.push_back(box->Text());
            box->EndDialog(IDOK);
          } else if (box != pointed_ || pointedAt_.elapsed() > 1000) {
            // Once it is on screen, its "OK" clicked with the real pointer (again if it stays).
            if (box != pointed_) messages_.push_back(box->Text());
            pointed_ = box;
            pointedAt_.start();
            ClickWithPointer(box->OkButton());
          }
        }
    });
    t->start(10);
  }

  // What one run leaves in the process-wide context and the next program
  // start would not find: a close in the middle of an inquiry leaves it
  // running and the panel locked.
  static void ResetRunState() {
    CSystemContext& c = GetSystemContext();
    c.FreeAllPresetSnapshots();
    c.machines.clear();
    c.connected = 0;
    c.inquiryRunning = 0;
    c.panelReady = c.panelLocked = 0;
    c.groupMode = c.currentGroup = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
  }

  QTemporaryDir folder_;
  std::unique_ptr<CZEB_T1Dlg> main_;
  std::vector<QString> messages_;
  QTimer* watcher_ = nullptr;
  bool pointerAnswers_ = false;
  QPointer<QWidget> pointed_;
  QElapsedTimer pointedAt_;
};

}  // namespace zeb::test::hub
