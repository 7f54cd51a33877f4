#include "app/zeb_t1app.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include "core/app_paths.h"
#include "core/language.h"
#include "core/main_window_services.h"
#include "core/path_utils.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/crash_dump.h"
#include "platform/single_instance.h"

bool CZEB_T1App::SocketsAvailable() {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  close(s);
  return true;
}

void CZEB_T1App::InstallFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

void CZEB_T1App::RunMainWindow() {
  CZEB_T1Dlg dlg(nullptr);
  g_pMainDlg = &dlg;
  dlg.DoModal();
  g_pMainDlg = nullptr;
}

bool CZEB_T1App::InitInstance() {
  // 1. One instance per user; a second one ends silently.
  if (!zeb::AcquireSingleInstance(kInstanceName)) return false;
  InstallFontSubstitutes();
  // 3., 4. The settings file and the language (writing the language creates "Info.ini").
  g_strInfoIni = GetModuleFolder() + QStringLiteral("Info.ini");
  SelectLanguage(ReadLanguageSetting());
  // 5. From here a crash leaves a dump next to the program.
  zeb::InstallCrashDump(GetModuleFolder().toLocal8Bit().constData());
  // 8. The network start-up.
  if (!SocketsAvailable()) {
    QMessageBox::warning(nullptr, QApplication::applicationName(),
                         QString::fromUtf8("Windows 套接字初始化失败。"), QMessageBox::Ok);
    return false;
  }
  // 10.-12. The main window's modal run is the run of the program.
  RunMainWindow();
  return false;
}

int CZEB_T1App::ExitInstance() { return 0; }
