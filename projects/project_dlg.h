#pragma once
// The PROJECT page (PAGE_PROJECT): the list of known projects, the three modes
// New, Open and Save with the name box and "OK", deleting one or every
// project, sending the current state to the machine, and copying the projects
// to and from the first removable drive.
//
// The page never reads or writes a project file's content: it makes empty
// project files and asks its owner (the main window) to write, read or adopt a
// project with UM_PROJECT_OP. Every name that reaches a folder operation is a
// safe project name (core/files/project_paths.h).
#include <QLabel>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "platform/messages.h"
#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/report_list.h"
#include "ui/shell_messages.h"

// Control ids of dialog 162.
inline constexpr int IDC_PRJ_NEW = 1197;
inline constexpr int IDC_PRJ_OPEN = 1198;
inline constexpr int IDC_PRJ_SAVE = 1199;
inline constexpr int IDC_PRJ_NAME = 1200;
inline constexpr int IDC_PRJ_LIST = 1201;
inline constexpr int IDC_PRJ_NAME_LABEL = 1202;
inline constexpr int IDC_PRJ_OK = 1203;
inline constexpr int IDC_PRJ_DELETE = 1294;
inline constexpr int IDC_PRJ_DELETE_ALL = 1329;
inline constexpr int IDC_PRJ_SEND = 1330;
inline constexpr int IDC_PRJ_GET = 1331;
inline constexpr int IDC_PRJ_IMPORT = 1356;
inline constexpr int IDC_PRJ_EXPORT = 1357;

// Timers of the page (one-shot, 500 ms; the pause of the send job 5,000 ms).
inline constexpr unsigned IDT_SEND_PROJECT_DATA = 400;
inline constexpr unsigned IDT_EXPORT_PROJECTS = 401;
inline constexpr unsigned IDT_IMPORT_PROJECTS = 402;
inline constexpr unsigned IDT_SEND_PROJECT_PAUSE = 403;

class ZEB_ProjectDlg : public CHostedPage {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 162;
  static constexpr int kNameLength = 50;
  enum Mode : int { kModeNew = 0, kModeOpen = 1, kModeSave = 2 };

  explicit ZEB_ProjectDlg(QWidget* parent = nullptr);
  ~ZEB_ProjectDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // The command handlers (WM_COMMAND of the controls).
  void OnCommand(int id);
  void OnModeButton(int id);
  void OnOk();
  void OnDeleteProject();
  void OnDeleteAllProjects();
  void OnSendData();
  void OnExportProjects();
  void OnImportProjects();
  void OnListClick(int item, int subItem);
  void OnProjectTimer(unsigned id);

  // The list (Info.ini, the names in memory and the rows kept in step).
  void AppendProject(const QString& name);
  int SelectProjectByName(const QString& name);
  void RescanProjects();
  void InitCurrentProject();

  // What the send job hands to the machine, step by step (a command code, or a
  // state section when section is true). Unset: the system context's senders.
  using SendStep = std::function<void(bool section, int code)>;
  void SetSendStep(SendStep step) { m_sendStep = std::move(step); }
  void SetSendPauseMs(unsigned ms) { m_sendPauseMs = ms; }

  int Mode() const { return m_mode; }
  const QStringList& ProjectNames() const { return m_names; }
  CListCtrlCl& List() { return m_list; }
  CMyEdit& NameBox() { return m_name; }
  CGdipButton* Button(int id);
  bool IsSending() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void InitButtons();
  void FillProjectList();
  void RebuildRows();
  void Layout();
  void UpdateOkEnabled();
  // Asks the owner for a project operation (UM_PROJECT_OP, lParam: a copy of path); its answer.
  zeb::LRESULT RunProjectOp(int op, const QString& path);
  // PRJOP_SAVE_AS of the current project, saying so when the write failed.
  void SaveCurrentProject();
  void Busy(bool show, const QString* text = nullptr);
  void RunSendFirstPart();
  void RunSendSecondPart();
  void RunExport();
  void RunImport();
  void SendStepNow(bool section, int code);

  // Page buttons in the order New, Open, Save, Delete, Delete All, Send, Get, Import, Export.
  std::array<CGdipButton, 9> m_buttons;
  CGdipButton m_ok;
  CMyEdit m_name;
  QLabel m_nameLabel;
  CListCtrlCl m_list;
  int m_mode = -1;
  QStringList m_names;
  std::unique_ptr<zeb::IdTimers> m_timers;
  SendStep m_sendStep;
  unsigned m_sendPauseMs = 5000;
  QString m_busyText;
};
