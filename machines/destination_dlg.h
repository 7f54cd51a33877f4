#pragma once
// The Destination page (PAGE_DESTINATION). Until its machine cards and groups
// are built it lists the machines found, one row each with display name, IP
// text and online state, the current machine marked. It repaints only when
// what a row shows has changed.
#include <QStringList>

#include "ui/page_host.h"

class ZEB_DestinationDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 164;
  static constexpr int kRowHeight = 28;

  explicit ZEB_DestinationDlg(QWidget* parent = nullptr);

  // Device events: the rows are compared with what was last drawn; only a
  // change asks for a repaint.
  void OnDeviceEvent(int id, int value) override;
  // Machine search, online marks and selection changes end here too.
  void RefreshMachines();

  // The text of one row (position in the machine list); empty outside the list.
  static QString RowText(int position);
  // The rows in list order; "No machine found" while the list is empty.
  static QStringList Rows();
  // How many repaints the rows asked for (a test and benchmark probe).
  int RowRepaints() const { return rowRepaints_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QRect ListRect() const;
  QStringList shown_;
  QList<bool> online_;
  int rowRepaints_ = 0;
};
