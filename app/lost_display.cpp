#include "app/lost_display.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>

// After the toolkit's headers: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

namespace {

QtMessageHandler g_previousHandler = nullptr;

[[noreturn]] void EndNow() {
  // Only write(2) and _exit: the thread that noticed may hold any lock.
  static const char kLine[] = "zeb: the X display is gone; the program ends\n";
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(1);
}

int OnXlibIoError(Display*) { EndNow(); }

// The toolkit's X connection reports its loss in one warning and then calls exit(1).
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_previousHandler) g_previousHandler(type, context, text);
  if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"))) EndNow();
}

}  // namespace

namespace zeb {

void EndAtOnceOnLostDisplay() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // SDL's video start chains its own handler to this one.
  XSetIOErrorHandler(&OnXlibIoError);
  g_previousHandler = qInstallMessageHandler(&OnMessage);
}

}  // namespace zeb
