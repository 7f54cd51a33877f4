#pragma once
// The access-code prompt: a small modal window that asks for one line of
// masked text and hands it back. It compares nothing itself.
#include <QLabel>
#include <QString>

#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"

inline constexpr int IDC_PASSWORD_EDIT = 1256;
inline constexpr int IDC_PASSWORD_OK = 1359;
inline constexpr int IDC_PASSWORD_CANCEL = 1346;
inline constexpr int IDC_PASSWORD_HINT = 1363;
inline constexpr int IDC_PASSWORD_LABEL = 1378;

class ZEB_PasswordDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 311;
  static constexpr int kWidth = 463, kHeight = 288;  // 309 x 177 dialog units

  explicit ZEB_PasswordDlg(QWidget* parent = nullptr);
  ~ZEB_PasswordDlg() override;

  // 0 keeps the hint line visible; any other value hides it.
  void SetHideHint(int flag) { m_hideHint = flag != 0; }
  // The typed text after OK; empty after Cancel.
  QString GetText() const { return m_text; }

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  bool PreTranslateMessage(QKeyEvent* e) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void OnOkButton();
  void OnCancelButton();
  // UM_EDIT_FINISH from the field: Enter (13) and Escape (27) end the prompt as
  // OK; a finish caused by the field losing the focus (512) does not end it.
  void OnEditFinish(zeb::WPARAM reason);

  CMyEdit& Edit() { return m_edit; }
  CGdipButton& OkButton() { return m_ok; }
  CGdipButton& CancelButton() { return m_cancel; }
  QLabel& HintLabel() { return m_hint; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void End(int code);

  QString m_text;
  CGdipButton m_ok;
  CGdipButton m_cancel;
  CMyEdit m_edit;
  QLabel m_label;
  QLabel m_hint;
  bool m_hideHint = false;
  bool m_ended = false;
};
