#include <QApplication>
#include <clocale>

#include "app/zeb_t1app.h"

int main(int argc, char** argv) {
  // Layouts are in real pixels: no scaling of the screen's pixel sizes.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  // Numbers in files are always in the C locale.
  std::setlocale(LC_NUMERIC, "C");
  CZEB_T1App theApp;
  theApp.InitInstance();
  return theApp.ExitInstance();
}
