#pragma once
// One application object for the factory tests (timers and widgets need it).
#include <QApplication>

namespace zeb::test {
inline void EnsureFactoryApp() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_system";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}
}  // namespace zeb::test
