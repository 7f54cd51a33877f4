#pragma once
// The shell's list of the machines found, until the Destination page shows
// their cards: one row per machine with its display name, IP text and online
// state, the current machine marked. It paints from the machine list each
// time; Refresh() after a device event.
#include <QWidget>

namespace zeb {

class MachinesStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 28;

  explicit MachinesStrip(QWidget* parent = nullptr);

  void Refresh() { update(); }

  // The text of one row as the strip shows it (position in the machine list).
  static QString RowText(int position);
  // The rows in list order; "No machine found" while the list is empty.
  static QStringList Rows();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace zeb
