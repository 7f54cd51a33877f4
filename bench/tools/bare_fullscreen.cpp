// The memory script's baseline: a bare Qt program showing one window over the
// whole first screen, as the program's main window covers it.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowFlags(Qt::FramelessWindowHint);
  w.setGeometry(QGuiApplication::primaryScreen()->geometry());
  w.show();
  return app.exec();
}
