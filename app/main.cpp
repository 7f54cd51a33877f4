#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDBusConnection>
#include <clocale>
#include <thread>

#include "app/lost_display.h"
#include "app/zeb_t1app.h"
#include "canvas/sdl_glue.h"
#include "core/text/language.h"
#include "platform/restart.h"
#include "platform/session_bus.h"

int main(int argc, char** argv) {
  // The hidden helper mode of a self-restart: no window, no lock.
  if (zeb::IsRestartHelperCall(argc, argv)) return zeb::RunRestartHelper(argc, argv);
  // Before any thread starts: a session bus that cannot be launched is not tried.
  zeb::SkipImpossibleSessionBusLaunch();
  // Layouts are in real pixels: no scaling of the screen's pixel sizes.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The windows are placed in screen coordinates: X11 (XWayland on a Wayland
  // desktop) unless the user chose a platform (QT_QPA_PLATFORM or -platform).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  // Live views are native child windows; their siblings stay alien.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  // Reading the font configuration and its caches takes milliseconds; it runs
  // beside the display connection, so the first text does not wait for it.
  std::jthread fontConfiguration([] { FcInit(); });
  // The settings and language files are read beside it too.
  std::jthread languageFiles([] { PreloadLanguageFiles(); });
  int code = 0;
  {
    QApplication app(argc, argv);
    zeb::EndAtOnceOnLostDisplay();
    // The accessibility bridge connects to the session bus when the first text is
    // set; the connection (or a failed attempt to launch a bus where there is
    // none) is made here beside the window's construction instead.
    std::jthread sessionBus([] { QDBusConnection::sessionBus(); });
    // SDL's video start opens a connection of its own to the display and its
    // input method (tens of milliseconds) and loads its libraries: it waits for
    // the first live view shown.
    SetPreviewSdlStart(&zeb::StartPreviewSdlOnFirstView);
    // Numbers in files are always in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    CZEB_T1App theApp;
    theApp.InitInstance();
    code = theApp.ExitInstance();
  }
  // SDL ends after the toolkit, as its own display connection outlived the window's.
  zeb::StopPreviewSdl();
  return code;
}
