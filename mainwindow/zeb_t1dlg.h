#pragma once
// The main window: the program's one modal window. It owns the busy window
// and a message box object that registers the box at start-up, applies the
// language to itself and its pages, and serves the kit's messages (UM_BUSY,
// UM_MESSAGE_BOX, UM_SET_LANGUAGE, UM_PANEL_CLOSED). Its initialisation joins
// the device side: the link's dispatcher and callbacks, the link itself, the
// USB keyboard and the start-up timers; its close ends the link.
#include <memory>

#include "mainwindow/main_device_services.h"
#include "mainwindow/machine_search.h"
#include "ui/mbase_dialog.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

class CGdipButton;
namespace zeb {
class MachinesStrip;
}

// Timers of the main window besides those of the device side.
constexpr unsigned IDT_AUTO_SEARCH = 43966;      // 2,000 ms one-shot after start-up
constexpr unsigned IDT_INQUIRY_TIMEOUT = 44241;  // 30,000 ms
constexpr unsigned IDT_QUERY_OTHERS = 44242;     // 5,000 ms one-shot after an inquiry

class CZEB_T1Dlg : public MBaseDialog, public CMainDeviceServices {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 102;
  // The multiviewer input page; its close hides the inputs panel.
  static constexpr unsigned kMultiviewerInputPageId = 224;
  static constexpr unsigned kAutoSearchDelayMs = 2000;
  static constexpr unsigned kVersionQueryDelayMs = 5000;
  static constexpr unsigned kInquiryTimeoutMs = 30000;
  static constexpr unsigned kQueryOthersDelayMs = 5000;

  explicit CZEB_T1Dlg(QWidget* parent = nullptr);
  ~CZEB_T1Dlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void LoadUiTexts();

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Makes sure "Info.ini" exists in the program folder: a missing file is created
  // (never replaced) as UTF-16LE text holding [Setting] Language=English.
  static void EnsureInfoIni();
  // The update-mode flag of "Info.ini" [UpdateMode] UpdateMode (a non-zero number).
  static bool ReadUpdateMode();

  // The window's close: the device link ends, then the modal run.
  void OnClose();

  // What the main window does with a device event (the shell's part of it).
  void OnDeviceEvent(int id, int value);
  void OnDeviceTimer(unsigned id) override;

  // The core's services on the real window.
  void ShowMessageBox(const QString& text) override;
  bool IsWindowEnabled() const override { return isEnabled(); }
  void EnableWindow(bool enable) override { setEnabled(enable); }
  void SendKeyLamps() override { CMainDeviceServices::SendKeyLamps(); }

  ZEB_PrograssDlg& BusyWindow() { return m_progressDlg; }
  zeb::MachineSearch& Search() { return m_search; }
  zeb::MachinesStrip* MachinesList() const { return m_machines; }
  CGdipButton* ShellCloseButton() const { return m_closeShell.get(); }
  bool LinkRunning() const { return m_linkStarted; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  zeb::LRESULT OnBusy(zeb::WPARAM wParam, zeb::LPARAM lParam);
  void StartDeviceLink();
  void StopDeviceLink();
  void StartInquiry();
  void EndInquiry();
  void PlaceShell();

  ZEB_PrograssDlg m_progressDlg;
  ZEB_MessageDlg m_messageDlg;
  zeb::MachineSearch m_search;
  zeb::MachinesStrip* m_machines = nullptr;
  std::unique_ptr<CGdipButton> m_closeShell;
  bool m_linkStarted = false;
};
