#pragma once
// The busy window: a small borderless dark window with an animated GIF and one
// line of text, shown on top by the main window while a page runs a long
// operation (UM_BUSY).
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QString>

#include "ui/animated_picture.h"

inline constexpr int IDC_PROGRESS_TEXT = 61421;
inline constexpr int IDC_PROGRESS_ANIMATION = 61422;
inline constexpr int IDC_PROGRESS_BAR = 61423;

class CProgressDlg : public QDialog {
  Q_OBJECT
 public:
  CProgressDlg(unsigned idd, QWidget* parent);
  ~CProgressDlg() override;

  // Creates the window (hidden) and its controls once.
  bool Create();
  virtual bool OnInitDialog();
  void SetMessageText(const QString& text);
  QString MessageText() const { return m_text.text(); }
  void LoadAnimation(unsigned gifResourceId);

  CPictureEx& Animation() { return m_animation; }
  QLabel& TextControl() { return m_text; }
  QProgressBar& ProgressBar() { return m_progress; }
  unsigned GetDialogId() const { return m_idd; }

 protected:
  void CreateBrushes();
  void CreateControls();

 private:
  unsigned m_idd;
  bool m_initialised = false;
  QProgressBar m_progress;
  CPictureEx m_animation;
  QLabel m_text;
  QFont m_font;
};

class ZEB_PrograssDlg : public CProgressDlg {
  Q_OBJECT
 public:
  explicit ZEB_PrograssDlg(QWidget* parent = nullptr);
  bool OnInitDialog() override;

  // The window's size in pixels (dialog 252).
  static constexpr int kWidth = 320, kHeight = 141;

 protected:
  void paintEvent(QPaintEvent* e) override;
};
