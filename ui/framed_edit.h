#pragma once
// CMyEdit: the text edit of the dark pages with a rounded frame (orange when
// enabled, dark grey when disabled). It posts to its parent UM_EDIT_FINISH for
// Enter (13), Escape (27) and focus loss (512) with the control id in lParam,
// and UM_EDIT_CHAR for every character typed.
#include <QLineEdit>

#include "ui/kitctl_messages.h"

class CMyEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CMyEdit(QWidget* parent = nullptr);
  ~CMyEdit() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};
