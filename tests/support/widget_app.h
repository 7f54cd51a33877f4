#pragma once
// The application object of a widget test program, and a bounded wait that
// keeps the event loop turning.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <functional>

namespace zeb::test {

// Makes the program's QApplication once; name (a string literal) is its argv[0].
// With mapArial, Arial is drawn in Liberation Sans, as the program does at start.
inline void EnsureWidgetApp(const char* name, bool mapArial = false) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    new QApplication(argc, argv);
  }
  if (mapArial) QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

// The same on a real X server only: false when there is no display.
inline bool EnsureXWidgetApp(const char* name) {
  if (!QApplication::instance() && qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  EnsureWidgetApp(name);
  return true;
}

// Turns the event loop until done() or ms have passed; done()'s last answer.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace zeb::test
