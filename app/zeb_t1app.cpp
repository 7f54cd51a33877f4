#include "app/zeb_t1app.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include "app/after_first_expose.h"
#include "core/files/app_paths.h"
#include "core/log.h"
#include "core/text/language.h"
#include "core/main_window_services.h"
#include "core/files/path_utils.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/crash_dump.h"
#include "platform/single_instance.h"
#include "ui/modal_loops.h"

bool CZEB_T1App::SocketsAvailable() {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  close(s);
  return true;
}

void CZEB_T1App::InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

void CZEB_T1App::InstallDefaultFont() {
  // The windows' texts are in Arial. A control made before its window hands it
  // that font lays out its text in the default font first, which then costs a
  // font face of its own; tooltips and standard dialogs read Arial too.
  QFont font = QApplication::font();
  font.setFamily(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

void CZEB_T1App::LoadFirstFontFace() {
  // The first control that touches the accessibility bridge waits for its
  // session-bus connection, made on a thread since the application object
  // came up. The first text's font face and shaper load before that, meanwhile.
  (void)QFontMetrics(QApplication::font()).boundingRect(QStringLiteral("Project"));
}

namespace {

int g_terminationPipe[2] = {-1, -1};
// Without an expose (a platform that never reports one) termination signals are heard from then on.
constexpr int kListenWithoutExposeMs = 1000;

void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_terminationPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void CZEB_T1App::InstallTerminationHandler() {
  if (g_terminationPipe[0] >= 0) return;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_terminationPipe) != 0) {
    g_terminationPipe[0] = g_terminationPipe[1] = -1;
    qCWarning(lcUi) << "termination signals cannot be handled: no socket pair" << std::strerror(errno);
    return;
  }
  // The UI thread starts listening once the window is up (its first notifier
  // costs a type registration the first picture need not wait for); a signal
  // before then waits in the socket pair and is handled at once.
  static bool listening = false;
  const auto listen = [] {
    if (listening) return;
    listening = true;
    auto* notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
      char buffer[16];
      while (read(g_terminationPipe[0], buffer, sizeof buffer) > 0) {
      }
      // The window closes as its close button would (the project is saved,
      // the link ends), then every modal loop ends: a message box or a chain
      // of them open meanwhile must not keep the program waiting for an answer.
      static bool closing = false;
      if (auto* dlg = dynamic_cast<CZEB_T1Dlg*>(g_pMainDlg); dlg && !closing) {
        closing = true;
        dlg->OnClose();
      }
      zeb::EndAllModalLoops();
    });
  };
  zeb::RunAfterFirstExpose(listen);
  QTimer::singleShot(kListenWithoutExposeMs, QCoreApplication::instance(), listen);
  struct sigaction sa = {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void CZEB_T1App::RunMainWindow() {
  CZEB_T1Dlg dlg(nullptr);
  g_pMainDlg = &dlg;
  // The window shows first; its hidden pages and the device link follow.
  dlg.ShowBeforeHiddenPages();
  dlg.DoModal();
  g_pMainDlg = nullptr;
}

bool CZEB_T1App::InitInstance() {
  // 1. One instance per user; a second one ends silently.
  if (!zeb::AcquireSingleInstance(kInstanceName)) return false;
  InstallFontSubstitutes();
  InstallDefaultFont();
  LoadFirstFontFace();
  // 3., 4. The settings file and the language (writing the language creates "Info.ini").
  g_strInfoIni = GetModuleFolder() + QStringLiteral("Info.ini");
  SelectLanguage(ReadLanguageSetting());
  // 5. From here a crash leaves a dump next to the program.
  zeb::InstallCrashDump(GetModuleFolder().toLocal8Bit().constData());
  // 8. The network start-up.
  if (!SocketsAvailable()) {
    qCWarning(lcUi) << "no UDP socket can be made; the program ends";
    QMessageBox::warning(nullptr, QApplication::applicationName(),
                         QString::fromUtf8("Windows 套接字初始化失败。"), QMessageBox::Ok);
    return false;
  }
  InstallTerminationHandler();
  // 10.-12. The main window's modal run is the run of the program.
  RunMainWindow();
  return false;
}

int CZEB_T1App::ExitInstance() { return 0; }
