// The baseline of the start-up and idle scripts: a bare Qt program showing one widget.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(800, 600);
  w.show();
  return app.exec();
}
