#include "ui/framed_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "core/color.h"
#include "ui/self_enabled.h"

namespace {
constexpr int kFrame = 2;
}

CMyEdit::CMyEdit(QWidget* parent) : QLineEdit(parent) {
  // The frame takes the place of the system border.
  setFrame(false);
  setTextMargins(kFrame, kFrame, kFrame, kFrame);
  QPalette pal = palette();
  // The panel (frame and edit-grey interior) is painted here; the line edit draws only the text.
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, zeb::ToQColor(zeb::theme::kOrange));
  setPalette(pal);
}

CMyEdit::~CMyEdit() = default;

void CMyEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    // Handled here: neither the edit nor the dialog (default button, close) sees the key.
    zeb::PostMessage(parentWidget(), UM_EDIT_FINISH, key == Qt::Key_Escape ? 27 : 13, zeb::KitCtrlId(this));
    deselect();
    e->accept();
    return;
  }
  // Every character the edit receives is announced before the edit processes it.
  // Delete edits the text but is no character (the keyboard layer still hands it over as DEL).
  QString text = key == Qt::Key_Delete ? QString() : e->text();
  if (key == Qt::Key_Backspace) text = QString(QChar(8));
  if (!text.isEmpty()) zeb::PostMessage(parentWidget(), UM_EDIT_CHAR, text.at(0).unicode(), 0);
  QLineEdit::keyPressEvent(e);
}

void CMyEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The edit's own context menu borrows the focus and gives it back: not a leave.
  if (e->reason() == Qt::PopupFocusReason) return;
  zeb::PostMessage(parentWidget(), UM_EDIT_FINISH, 512, zeb::KitCtrlId(this));
}

void CMyEdit::paintEvent(QPaintEvent* e) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(zeb::ToQColor(zeb::IsSelfEnabled(this) ? zeb::theme::kOrange : zeb::theme::kEditBack));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame), zeb::ToQColor(zeb::theme::kEditBack));
  }
  QLineEdit::paintEvent(e);
}
