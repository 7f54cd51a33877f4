#pragma once
// The program's own message box. At most one is open: a new request while one
// is open closes the open one and shows nothing (returns 0). The open box ends
// as if its CANCEL button were pressed when it shows CANCEL (so a pending
// yes/no question is never confirmed by an unrelated notice), as OK otherwise.
#include <QLabel>
#include <QString>
#include <array>

#include "core/rect.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"

inline constexpr int IDC_MSG_TEXT = 1344;
inline constexpr int IDC_MSG_OK = 1345;
inline constexpr int IDC_MSG_CANCEL = 1346;
inline constexpr int IDC_MSG_ICON = 1347;

// Flags: bit 0 shows CANCEL; 0x10 or 0x20 shows the notice sign.
inline constexpr int MB_OKCANCEL_FLAG = 0x01;
inline constexpr int MB_ICON_FLAGS = 0x30;

// 1 when the box was closed with OK, 0 when closed with CANCEL or when no box was shown.
// title null: the current UI text SIDS_175.
int ShowMessage(const QString& text, const QString* title, int flags);

class ZEB_MessageDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 282;
  static constexpr int kWidth = 463, kHeight = 288;  // 309 x 177 dialog units

  explicit ZEB_MessageDlg(QWidget* parent = nullptr);
  ~ZEB_MessageDlg() override;

  void SetMessage(const QString& text, const QString* title, int flags);
  static bool RegisterWindowClass();
  void ApplyLanguage() override;
  bool OnInitDialog() override;
  bool PreTranslateMessage(QKeyEvent* e) override;
  void OnButton(int id);
  // A newer request closes this box: CANCEL when it shows CANCEL, else OK.
  void Preempt();

  // Where the box goes for a cursor position: centred on the first monitor that holds the cursor.
  // False (the box keeps its own centring) when no monitor holds it.
  static bool CenterOnMonitor(const zeb::Rect* monitors, int count, zeb::Point cursor, QSize box, QPoint* topLeft);

  QString Title() const { return m_title; }
  QString Text() const { return m_text; }
  int Flags() const { return m_flags; }
  CGdipButton& OkButton() { return m_buttons[0]; }
  CGdipButton& CancelButton() { return m_buttons[1]; }
  QLabel& TextControl() { return m_textCtrl; }
  QLabel& IconControl() { return m_iconCtrl; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void done(int r) override;

 private:
  void SetupButtons();

  std::array<CGdipButton, 2> m_buttons;
  QLabel m_textCtrl;
  QLabel m_iconCtrl;
  QString m_text;
  QString m_title;
  int m_flags = 0;
};
