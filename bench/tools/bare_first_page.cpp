// A second baseline of the start-up script: a bare Qt program showing the
// least the program's first page shows, a label, a text field and a one-row
// list with a header, so the cost of Qt's first text, first text field and
// first item view is measured apart from the program's own work.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.resize(800, 600);
  auto* label = new QLabel(QStringLiteral("Project Name:"), &w);
  label->move(10, 10);
  auto* edit = new QLineEdit(QStringLiteral("2026-12-16"), &w);
  edit->setGeometry(120, 10, 300, 30);
  auto* list = new QTableWidget(1, 1, &w);
  list->setHorizontalHeaderLabels({QStringLiteral("Project List")});
  list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("2026-12-16")));
  list->setGeometry(450, 10, 300, 500);
  w.show();
  return app.exec();
}
