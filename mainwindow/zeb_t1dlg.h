#pragma once
// The main window: the program's one modal window. It owns the busy window
// and a message box object that registers the box at start-up, applies the
// language to itself and its pages, and serves the kit's messages (UM_BUSY,
// UM_MESSAGE_BOX, UM_SET_LANGUAGE, UM_PANEL_CLOSED).
#include "mainwindow/main_device_services.h"
#include "ui/mbase_dialog.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

class CZEB_T1Dlg : public MBaseDialog, public CMainDeviceServices {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 102;
  // The multiviewer input page; its close hides the inputs panel.
  static constexpr unsigned kMultiviewerInputPageId = 224;

  explicit CZEB_T1Dlg(QWidget* parent = nullptr);
  ~CZEB_T1Dlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void LoadUiTexts();

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  ZEB_PrograssDlg& BusyWindow() { return m_progressDlg; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  zeb::LRESULT OnBusy(zeb::WPARAM wParam, zeb::LPARAM lParam);

  ZEB_PrograssDlg m_progressDlg;
  ZEB_MessageDlg m_messageDlg;
};
