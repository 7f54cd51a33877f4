/*
 * Builds the access-code prompt and turns each way of answering it into one result. The OK button,
 * Return or Enter and the field's finish message all lead to OnOkButton, and the Cancel button to
 * OnCancelButton; both settle the text first and then close through End. The flag m_ended makes
 * the first answer final, so a finish message that arrives during closing can neither replace the
 * text nor end the dialog again.
 */
#include "system/password_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/log.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/kitctl_messages.h"

namespace {
// Dialog units to pixels of this template (309 x 177 units -> 463 x 288 pixels).
QRect Dlu(int x, int y, int w, int h) {
  // Multiplies before dividing, because 463 / 309 alone would truncate to 1. An x of 125 units
  // gives 57875 / 309 = 187 pixels, rounded down.
  auto px = [](int u) { return u * 463 / 309; };
  auto py = [](int u) { return u * 288 / 177; };
  return QRect(px(x), py(y), px(w), py(h));
}
}  // namespace

// The field and labels are members that also have this dialog as Qt parent. Members are destroyed
// before the base class, so they leave the parent's child list before it would delete them.
ZEB_PasswordDlg::ZEB_PasswordDlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 0, false, 0, true, false), m_edit(this), m_label(this), m_hint(this) {
  resize(kWidth, kHeight);
}

ZEB_PasswordDlg::~ZEB_PasswordDlg() = default;

bool ZEB_PasswordDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  m_label.setText(QStringLiteral("Password:"));
  m_label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_label.setGeometry(Dlu(18, 62, 79, 18));
  zeb::SetKitCtrlId(&m_label, IDC_PASSWORD_LABEL);

  m_edit.setGeometry(Dlu(125, 59, 94, 18));
  m_edit.setAlignment(Qt::AlignCenter);
  m_edit.setEchoMode(QLineEdit::Password);
  zeb::SetKitCtrlId(&m_edit, IDC_PASSWORD_EDIT);

  m_ok.Create(QStringLiteral("OK"), zeb::Rect::FromQRect(Dlu(50, 129, 50, 14)), this, IDC_PASSWORD_OK);
  m_cancel.Create(QStringLiteral("Cancel"), zeb::Rect::FromQRect(Dlu(182, 130, 50, 14)), this, IDC_PASSWORD_CANCEL);
  for (CGdipButton* b : {&m_ok, &m_cancel}) {
    b->LoadNormalImage(171);
    b->SetTextColor(zeb::theme::kOrange);
  }
  connect(&m_ok, &QAbstractButton::clicked, this, [this] { OnOkButton(); });
  connect(&m_cancel, &QAbstractButton::clicked, this, [this] { OnCancelButton(); });

  m_hint.setText(QStringLiteral("Enter the access code"));
  m_hint.setAlignment(Qt::AlignCenter);
  m_hint.setGeometry(Dlu(65, 94, 153, 21));
  zeb::SetKitCtrlId(&m_hint, IDC_PASSWORD_HINT);

  ApplyChildFont();
  ApplyLanguage();
  m_hint.setVisible(!m_hideHint);
  return false;
}

void ZEB_PasswordDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // SetHideHint only stores the flag. It reaches the label here and in OnInitDialog, so a flag set
  // later shows at the next ApplyLanguage.
  m_hint.setVisible(!m_hideHint);
}

void ZEB_PasswordDlg::End(int code) {
  if (m_ended) return;
  m_ended = true;
  EndDialog(code);
}

void ZEB_PasswordDlg::OnOkButton() {
  if (m_ended) return;
  // Taken before End, so that the text is in place once the caller sees IDOK.
  m_text = m_edit.text();
  End(IDOK);
}

void ZEB_PasswordDlg::OnCancelButton() {
  if (m_ended) return;
  m_text.clear();
  End(IDCANCEL);
}

void ZEB_PasswordDlg::OnEditFinish(zeb::WPARAM reason) {
  // The focus leaving the field (to the Cancel button, say) is no answer.
  if (reason == 512) return;
  OnOkButton();
}

zeb::LRESULT ZEB_PasswordDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_EDIT_FINISH) {
    OnEditFinish(wParam);
    return 0;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

bool ZEB_PasswordDlg::PreTranslateMessage(QKeyEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      OnOkButton();
      return true;
    }
    // Reported as handled without reaching the base class, so Escape does not end the prompt on
    // this path.
    if (e->key() == Qt::Key_Escape) return true;
  }
  return MBaseDialog::PreTranslateMessage(e);
}

void ZEB_PasswordDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_203, 1);
  FillBackground(&p, true);
}
