/*
 * Runs the project page: a click arrives in OnCommand, which switches the mode, acts on the name
 * box through OnOk, or starts a job. The page handles files and folders itself but leaves project
 * content to its owner, reached through RunProjectOp. Send, export and import raise the busy
 * window, wait on a timer and continue in OnProjectTimer. CurrentProjectPath names the project in
 * use, and SaveCurrentProject writes it before New, Open, export and import go on. The names in
 * m_names, the list file and the visible rows must change together, because each row stores its
 * index into m_names.
 */
#include "projects/project_dlg.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/folder_utils.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "platform/drives.h"
#include "ui/light_label.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"

namespace {

constexpr unsigned kFaceImage = 169;
constexpr unsigned kCheckedFaceImage = 170;
// The wait between raising the busy window and starting the job returns control to the event loop,
// so the window can appear before the job occupies the UI thread.
constexpr unsigned kJobDelayMs = 500;

struct ButtonDef {
  int id;
  const char* caption;
};
// The order is fixed by code that uses bare indexes: 0 to 2 are the modes in the order of the Mode
// enum, 0 to 4 form the top row and 5 to 8 the bottom row, and 6 is the hidden button. m_buttons
// runs parallel to this table.
constexpr ButtonDef kButtons[9] = {
    {IDC_PRJ_NEW, "New Project"},
    {IDC_PRJ_OPEN, "Open Project"},
    {IDC_PRJ_SAVE, "Save Project"},
    {IDC_PRJ_DELETE, "Delete Project"},
    {IDC_PRJ_DELETE_ALL, "Delete All Projects"},
    {IDC_PRJ_SEND, "Send Data To Destination"},
    {IDC_PRJ_GET, "Get Data From Destination"},
    {IDC_PRJ_IMPORT, "Import Project"},
    {IDC_PRJ_EXPORT, "Export Project"},
};

// Compares text only, ignoring case: two spellings of one location, such as a relative and an
// absolute path, count as different.
bool SamePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A name the page lets "OK" act on: a safe folder name that also comes back
// whole from the list (a file title ends at the first dot).
bool AcceptableName(const QString& name) { return IsSafeProjectName(name) && !name.contains(u'.'); }

// Creates one level only, since mkdir does not make missing parents; callers therefore make the
// projects folder before a project's own folder. A failure is logged and not returned.
void MakeFolder(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return;
  if (!QDir().mkdir(folder)) qCInfo(lcFiles) << "folder not created:" << folder;
}

// The first removable drive, by letter.
std::optional<zeb::RemovableDrive> FirstRemovableDrive() {
  std::vector<zeb::RemovableDrive> drives = zeb::ListRemovableDrives();
  // An empty list has to leave here, because min_element would return end() and dereferencing that
  // is undefined.
  if (drives.empty()) return std::nullopt;
  return *std::min_element(drives.begin(), drives.end(),
                           [](const auto& a, const auto& b) { return a.letter < b.letter; });
}

}  // namespace

// One IdTimers object serves all delayed jobs of the page; the id given to Set comes back to
// OnProjectTimer, which picks the job.
ZEB_ProjectDlg::ZEB_ProjectDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Project")) {
  m_timers = std::make_unique<zeb::IdTimers>(this, [this](unsigned id) { OnProjectTimer(id); });
}

ZEB_ProjectDlg::~ZEB_ProjectDlg() = default;

// Finds a button by control id, with the OK button handled apart because it is not in the table.
// An unknown id gives a null pointer, which the caller must check.
CGdipButton* ZEB_ProjectDlg::Button(int id) {
  if (id == IDC_PRJ_OK) return &m_ok;
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (kButtons[i].id == id) return &m_buttons[i];
  return nullptr;
}

// Creates the controls first, then fills them. The list has to be read before InitCurrentProject,
// which looks in m_names and may append to it, and the selection comes after both so that a newly
// added project has a row to select.
bool ZEB_ProjectDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i].Create(QString::fromLatin1(kButtons[i].caption), zeb::Rect{0, 0, 120, 40}, this, kButtons[i].id);
    // The index is captured by value, so each button keeps its own id after the loop has ended.
    connect(&m_buttons[i], &QAbstractButton::clicked, this, [this, i] { OnCommand(kButtons[i].id); });
  }
  m_buttons[6].hide();  // "Get Data From Destination" is not offered
  m_ok.Create(QStringLiteral("OK"), zeb::Rect{0, 0, 120, 40}, this, IDC_PRJ_OK);
  connect(&m_ok, &QAbstractButton::clicked, this, [this] { OnCommand(IDC_PRJ_OK); });
  m_name.setParent(this);
  zeb::SetKitCtrlId(&m_name, IDC_PRJ_NAME);
  m_name.resize(200, 32);
  m_name.show();
  connect(&m_name, &QLineEdit::textChanged, this, [this] { UpdateOkEnabled(); });
  m_nameLabel.setParent(this);
  zeb::SetKitCtrlId(&m_nameLabel, IDC_PRJ_NAME_LABEL);
  m_nameLabel.setText(QStringLiteral("Project Name:"));
  m_nameLabel.setAlignment(Qt::AlignCenter);
  zeb::MakeLightLabel(&m_nameLabel);
  m_nameLabel.show();
  m_list.setParent(this);
  zeb::SetKitCtrlId(&m_list, IDC_PRJ_LIST);
  m_list.show();
  connect(&m_list, &CListCtrlCl::ListClick, this, [this](int item, int sub) { OnListClick(item, sub); });
  ApplyChildFont();

  InitButtons();
  m_name.setMaxLength(kNameLength);
  FillProjectList();
  InitCurrentProject();
  SelectProjectByName(GetPathFileTitle(CurrentProjectPath));
  // Needed although textChanged is connected: that signal does not fire when the text stays the
  // same, for example when it was empty and remains so.
  UpdateOkEnabled();
  Layout();
  return true;
}

// Gives the buttons their faces and puts the page in New mode. The checked, orange button and
// m_mode have to agree, because OnModeButton uses m_mode to find the button it must reset.
void ZEB_ProjectDlg::InitButtons() {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CGdipButton& b = m_buttons[i];
    b.LoadNormalImage(kFaceImage);
    b.LoadCheckedImage(kCheckedFaceImage);
    // The first three behave as radio buttons, as they choose a mode; the others are plain
    // commands.
    b.SetRadioMode(i < 3);
    b.SetTextColor(i == 0 ? zeb::theme::kOrange : zeb::theme::kLightText);
    b.setFont(ChildFont());
    b.SetChecked(i == 0 ? 1 : 0);
  }
  m_mode = kModeNew;
  m_ok.LoadNormalImage(kFaceImage);
  m_ok.SetTextColor(zeb::theme::kLightText);
  m_ok.setFont(ChildFont());
}

void ZEB_ProjectDlg::FillProjectList() {
  QPalette pal = m_list.palette();
  pal.setColor(QPalette::Base, zeb::ToQColor(zeb::theme::kInnerPanel));
  pal.setColor(QPalette::Window, zeb::ToQColor(zeb::theme::kInnerPanel));
  m_list.setPalette(pal);
  m_list.SetTextColor(zeb::theme::kOrange);
  m_list.SetHeaderBkColor(64, 64, 64, 0);
  m_list.SetHeaderTextColor(zeb::theme::kLightText);
  // The column is inserted only once, so running this again does not add a second one. Layout also
  // takes its presence as a sign that the list is ready.
  if (m_list.columnCount() == 0) m_list.InsertColumn(0, QStringLiteral("Project List"), LVCFMT_LEFT, 375);
  m_list.SetFontHW(23, 0);
  m_list.SetRowHeight(30);
  m_names = ReadProjectList();
  // A count beyond the names that are there was cut to them: keep Info.ini in step.
  if (IniRead(InfoIniFilePath(), QStringLiteral("ProjectNum"), QStringLiteral("ProjectNum")) !=
      QString::number(m_names.size()))
    WriteProjectList(m_names);
  RebuildRows();
}

// Recreates every row with its index in m_names as item data. After a removal the old numbers
// would be wrong: with three names, removing index 1 leaves the last row holding 2 while the valid
// indexes are 0 and 1.
void ZEB_ProjectDlg::RebuildRows() {
  m_list.DeleteAllItems();
  for (int j = 0; j < m_names.size(); ++j) {
    m_list.InsertItem(j, m_names[j]);
    m_list.SetItemData(j, std::uintptr_t(j));
  }
  m_list.clearSelection();
}

// Adds a name at the end of the memory list, the list file and the rows, in that order. Duplicates
// are not checked here, so callers first make sure that the project is new or unlisted.
void ZEB_ProjectDlg::AppendProject(const QString& name) {
  m_names << name;
  WriteProjectList(m_names);
  const int row = int(m_names.size()) - 1;
  m_list.InsertItem(row, name);
  m_list.SetItemData(row, std::uintptr_t(row));
}

// Selects the first row whose text equals the name, case included, and returns its index. Without
// a match it returns -1 and leaves the selection as it was.
int ZEB_ProjectDlg::SelectProjectByName(const QString& name) {
  for (int r = 0; r < m_list.GetItemCount(); ++r) {
    if (m_list.GetItemText(r, 0) != name) continue;
    if (m_list.GetSelectedItem() != r) {
      m_list.clearSelection();
      m_list.SelectItem(r);
    }
    return r;
  }
  return -1;
}

// Replaces the list with what CollectProjectFiles finds, for use after operations that may have
// changed several projects or stopped partway.
void ZEB_ProjectDlg::RescanProjects() {
  m_names = CollectProjectFiles();
  WriteProjectList(m_names);
  RebuildRows();
}

// Settles which project is in use at start. The recorded path wins if its file exists; otherwise a
// project named after the current day is used, and created when it is missing.
void ZEB_ProjectDlg::InitCurrentProject() {
  MakeFolder(GetProjectsFolder());
  QString path = GetProjectFilePath();
  CurrentProjectPath = path;
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    m_name.setText(GetPathFileTitle(path));
    return;
  }
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  MakeFolder(GetProjectFolderPath(day));
  path = GetProjectFilePathFor(day);
  CurrentProjectPath = path;
  if (!QFileInfo(path).exists()) {
    CreateEmptyProjectFile(path);
    AppendProject(day);
  } else if (!m_names.contains(day)) {
    AppendProject(day);  // on disk but missing from the list: listed, so it can be found
  }
  // Recorded only on this branch, because on the early return the path came from that same record.
  SetProjectFilePath(path);
  m_name.setText(day);
}

// Hiding the page drops a name that was typed but not confirmed: the box and the selection go back
// to the project in use.
void ZEB_ProjectDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (show) return;
  const QString title = GetPathFileTitle(CurrentProjectPath);
  m_name.setText(title);
  SelectProjectByName(title);
}

void ZEB_ProjectDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  m_list.SetHeaderText(0, SIDS_251);
  update();
}

// The commit notice of an edit ends here with 0 and is not passed to the base class, so leaving
// the name box triggers no action; a name takes effect only through OK.
zeb::LRESULT ZEB_ProjectDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_NUMEDIT_COMMIT) return 0;
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

void ZEB_ProjectDlg::OnCommand(int id) {
  switch (id) {
    case IDC_PRJ_NEW:
    case IDC_PRJ_OPEN:
    case IDC_PRJ_SAVE: OnModeButton(id); break;
    case IDC_PRJ_OK: OnOk(); break;
    case IDC_PRJ_DELETE: OnDeleteProject(); break;
    case IDC_PRJ_DELETE_ALL: OnDeleteAllProjects(); break;
    case IDC_PRJ_SEND: OnSendData(); break;
    case IDC_PRJ_IMPORT: OnImportProjects(); break;
    case IDC_PRJ_EXPORT: OnExportProjects(); break;
    default: break;
  }
}

void ZEB_ProjectDlg::OnModeButton(int id) {
  // The ids of the three mode buttons are consecutive, so the difference is the mode: 1198 - 1197
  // = 1, which is kModeOpen. Other ids fall outside 0 to 2 and are ignored, as is the mode already
  // active.
  const int mode = id - IDC_PRJ_NEW;
  if (mode < 0 || mode > 2 || mode == m_mode) return;
  // A mode of -1 means none has been chosen yet, so there is no button to reset.
  if (m_mode >= 0) {
    m_buttons[size_t(m_mode)].SetChecked(0);
    m_buttons[size_t(m_mode)].SetTextColor(zeb::theme::kLightText);
  }
  m_buttons[size_t(mode)].SetChecked(1);
  m_buttons[size_t(mode)].SetTextColor(zeb::theme::kOrange);
  m_mode = mode;
}

// A click on a name only prepares an open: it fills the name box and switches to Open mode, and
// nothing is loaded until OK is pressed. Clicks outside the rows or the first column are ignored.
void ZEB_ProjectDlg::OnListClick(int item, int subItem) {
  if (item < 0 || subItem != 0 || item >= m_list.GetItemCount()) return;
  const int i = int(m_list.GetItemData(item));
  m_name.setText(GetPathFileTitle(ReadProjectListName(i)));
  OnModeButton(IDC_PRJ_OPEN);
}

void ZEB_ProjectDlg::UpdateOkEnabled() { m_ok.SetEnabled(AcceptableName(m_name.text())); }

void ZEB_ProjectDlg::SaveCurrentProject() {
  // Written before the page moves on; a file that could not be written is
  // reported (with no machine there is nothing to write, and nothing to say).
  if (RunProjectOp(PRJOP_SAVE_AS, CurrentProjectPath) == kProjectOpFailed)
    ShowMessage(SIDS_299, nullptr, 0);
}

zeb::LRESULT ZEB_ProjectDlg::RunProjectOp(int op, const QString& path) {
  // The owner receives a pointer, so the string must live until SendMessage returns. The copy also
  // keeps the text steady if the owner changes CurrentProjectPath, which callers pass here by
  // reference.
  const QString copy = path;
  return zeb::SendMessage(Owner(), UM_PROJECT_OP, zeb::WPARAM(op), reinterpret_cast<zeb::LPARAM>(&copy));
}

// Acts on the typed name according to the mode. The name is checked again here, so a call that
// does not come from the enabled OK button cannot pass a refused name to the folder functions.
void ZEB_ProjectDlg::OnOk() {
  const QString name = m_name.text();
  if (!AcceptableName(name)) {
    qCInfo(lcFiles) << "project name refused:" << name;
    return;
  }
  MakeFolder(GetProjectsFolder());
  MakeFolder(GetProjectFolderPath(name));
  const QString path = GetProjectFilePathFor(name);

  switch (m_mode) {
    case kModeNew: {
      // The project in use is written first, so no edit is lost.
      SaveCurrentProject();
      if (QFileInfo(path).exists()) {
        ShowMessage(SIDS_225, nullptr, 0);
        return;
      }
      CreateEmptyProjectFile(path);
      // The owner adopts the new path after the file exists and after the previous project was
      // written under its old path.
      RunProjectOp(PRJOP_SET_PATH, path);
      AppendProject(name);
      m_list.clearSelection();
      m_list.SelectItem(int(m_names.size()) - 1);
      // The answer 1 is OK in a Windows-style message box; any other answer leaves the machine as
      // it is.
      if (ShowMessage(SIDS_224, nullptr, MB_OKCANCEL_FLAG) == 1) OnSendData();
      return;
    }
    case kModeOpen: {
      SaveCurrentProject();
      const QFileInfo info(path);
      if (!info.exists()) {
        ShowMessage(SIDS_226, nullptr, 0);
        return;
      }
      if (!info.isFile()) return;
      // Files of up to 2 bytes are stopped here without asking the owner; from 3 bytes on, the
      // owner decides whether the content can be used.
      if (info.size() <= 2) {
        ShowMessage(SIDS_227, nullptr, 0);
        return;
      }
      if (RunProjectOp(PRJOP_OPEN, path) != kProjectOpDone) {
        // The main window kept the project it had: this file does not fit the machine.
        qCInfo(lcFiles) << "project not opened:" << path;
        SelectProjectByName(GetPathFileTitle(CurrentProjectPath));
        ShowMessage(SIDS_302, nullptr, 0);
        return;
      }
      SelectProjectByName(GetPathFileTitle(CurrentProjectPath));
      if (ShowMessage(SIDS_224, nullptr, MB_OKCANCEL_FLAG) == 1) OnSendData();
      return;
    }
    case kModeSave: {
      // A new name is created and listed without a question; an existing one is overwritten only
      // after the user agrees.
      if (!QFileInfo(path).exists()) {
        CreateEmptyProjectFile(path);
        AppendProject(name);
      } else if (ShowMessage(SIDS_228, nullptr, MB_OKCANCEL_FLAG) != 1) {
        return;
      }
      // Saving under another name first brings over the whole folder of the current project, so
      // files beside the project file come along. With no current project, or the same path, only
      // the project file is written below.
      if (!CurrentProjectPath.isEmpty() && !SamePath(path, CurrentProjectPath)) {
        const QString source = GetPathFolder(CurrentProjectPath);
        const QString target = GetProjectFolderPath(name);
        // A current file that lies in the target folder itself (a hand-edited
        // FilePath) must not lose its folder before it is copied from.
        const bool sameFolder = QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath();
        if (!sameFolder) {
          DeleteProjectFolder(name);
          MakeFolder(target);
          CopyFolder(source, target);
          // The folder copy also brings the current project's file under its old name. Saving A as
          // B would leave A's file in B's folder, so it is removed unless it already has the
          // target's name.
          const QString copied = target + GetPathFileName(CurrentProjectPath);
          if (!SamePath(copied, path)) QFile::remove(copied);
        }
      }
      // Saving over the current file: the writer replaces it whole, so it is
      // not deleted first (a failed write then leaves the old project).
      // "Save Project Ok" only once the file holds the whole project.
      const bool saved = RunProjectOp(PRJOP_SAVE_AS, path) == kProjectOpDone;
      if (!saved) qCWarning(lcFiles) << "project not saved:" << path;
      ShowMessage(saved ? SIDS_198 : SIDS_299, nullptr, 0);
      return;
    }
    default: return;
  }
}

// Deletes the selected project after a confirmation. The folder goes first and the list entry
// follows only if that worked; with no row selected nothing happens.
void ZEB_ProjectDlg::OnDeleteProject() {
  if (ShowMessage(SIDS_222 + u'?', nullptr, MB_OKCANCEL_FLAG) != 1) return;
  const int row = m_list.GetSelectedItem();
  if (row < 0) return;
  const int i = int(m_list.GetItemData(row));
  if (i < 0 || i >= m_names.size()) return;
  const QString name = m_names[i];
  MakeFolder(GetProjectsFolder());
  if (IsSafeProjectName(name)) {
    // When the project in use is the one being deleted, its path is cleared, so a later
    // SaveCurrentProject does not name a file in that folder.
    if (SamePath(CurrentProjectPath, GetProjectFilePathFor(name))) CurrentProjectPath.clear();
    if (!DeleteProjectFolder(name)) {
      // The folder is still there: the row stays, so the list says what is on disk.
      qCWarning(lcFiles) << "project kept in the list, its folder was not deleted:" << name;
      ShowMessage(SIDS_303, nullptr, 0);
      return;
    }
  } else {
    // A hand-edited entry that cannot name a project folder: only the row goes.
    qCInfo(lcFiles) << "project list entry removed without a folder operation:" << name;
  }
  m_names.removeAt(i);
  WriteProjectList(m_names);
  RebuildRows();
}

void ZEB_ProjectDlg::OnDeleteAllProjects() {
  if (ShowMessage(SIDS_223 + u'?', nullptr, MB_OKCANCEL_FLAG) != 1) return;
  const bool emptied = DeleteAllProjectFolders();
  // Both the path in memory and the recorded one are cleared, even if some folders could not be
  // deleted, so no project is in use afterwards.
  CurrentProjectPath.clear();
  SetProjectFilePath(QString());
  if (!emptied) {
    // Whatever stayed on disk stays listed.
    RescanProjects();
    ShowMessage(SIDS_303, nullptr, 0);
    return;
  }
  m_names.clear();
  WriteProjectList(m_names);
  RebuildRows();
}

void ZEB_ProjectDlg::Busy(bool show, const QString* text) {
  if (show) {
    // The text is kept in a member because the owner gets a pointer to it; it stays valid for as
    // long as the busy window is up.
    m_busyText = text ? *text : QString();
    zeb::SendMessage(Owner(), UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&m_busyText));
  } else {
    zeb::SendMessage(Owner(), UM_BUSY, 0, 0);
  }
}

void ZEB_ProjectDlg::OnSendData() {
  // Without a ready panel nothing is sent and no busy window is raised.
  if (!GetSystemContext().panelReady) return;
  Busy(true, &SIDS_229);
  m_timers->Set(IDT_SEND_PROJECT_DATA, kJobDelayMs);
}

void ZEB_ProjectDlg::OnExportProjects() {
  Busy(true, &SIDS_231);
  m_timers->Set(IDT_EXPORT_PROJECTS, kJobDelayMs);
}

void ZEB_ProjectDlg::OnImportProjects() {
  Busy(true, &SIDS_230);
  m_timers->Set(IDT_IMPORT_PROJECTS, kJobDelayMs);
}

// True from the request until the second part starts, covering both the initial delay and the
// pause between the parts. Export and import do not count.
bool ZEB_ProjectDlg::IsSending() const {
  return m_timers->IsSet(IDT_SEND_PROJECT_DATA) || m_timers->IsSet(IDT_SEND_PROJECT_PAUSE);
}

void ZEB_ProjectDlg::OnProjectTimer(unsigned id) {
  switch (id) {
    case IDT_SEND_PROJECT_DATA: RunSendFirstPart(); break;
    case IDT_SEND_PROJECT_PAUSE: RunSendSecondPart(); break;
    case IDT_EXPORT_PROJECTS: RunExport(); break;
    case IDT_IMPORT_PROJECTS: RunImport(); break;
    default: break;
  }
}

// Passes one step to the installed function, or else to the system context, where a section number
// is narrowed to 8 bits and a command code to 16.
void ZEB_ProjectDlg::SendStepNow(bool section, int code) {
  if (m_sendStep) {
    m_sendStep(section, code);
    return;
  }
  CSystemContext& ctx = GetSystemContext();
  if (section) ctx.SendStateSection(uint8_t(code));
  else ctx.SendCommand(uint16_t(code), nullptr);
}

void ZEB_ProjectDlg::RunSendFirstPart() {
  m_timers->Kill(IDT_SEND_PROJECT_DATA);
  // The clear commands go out before any section, so they cannot wipe data that was just sent.
  for (int code : {CMD_MAIN_CLEAR_0, CMD_MAIN_CLEAR_1, CMD_AUX_CLEAR_0, CMD_AUX_CLEAR_1}) SendStepNow(false, code);
  for (int section : {SEC_PROJECT_COMMON, SEC_AUX_BLOCK_0, SEC_MAIN_KEYS_0, SEC_MAIN_BLOCK_0}) SendStepNow(true, section);
  // The machine takes the first blocks before the second ones follow; the
  // busy window keeps the user out meanwhile, the UI thread runs on.
  m_timers->Set(IDT_SEND_PROJECT_PAUSE, m_sendPauseMs);
}

// Sends the remaining sections after the pause and takes down the busy window that OnSendData
// raised.
void ZEB_ProjectDlg::RunSendSecondPart() {
  m_timers->Kill(IDT_SEND_PROJECT_PAUSE);
  for (int section : {SEC_AUX_BLOCK_1, SEC_MAIN_KEYS_1, SEC_MAIN_BLOCK_1}) SendStepNow(true, section);
  Busy(false);
}

// Writes the current project first, so the copy on the drive includes the latest edits, then
// copies the whole projects folder to "Project/" on the drive.
void ZEB_ProjectDlg::RunExport() {
  SaveCurrentProject();
  m_timers->Kill(IDT_EXPORT_PROJECTS);
  const auto drive = FirstRemovableDrive();
  if (!drive) {
    qCInfo(lcFiles) << "export: no removable drive";
    Busy(false);
    ShowMessage(SIDS_112, nullptr, 0);
    return;
  }
  MakeFolder(GetProjectsFolder());
  const bool ok = CopyProjectsFolder(GetProjectsFolder(), drive->root + QStringLiteral("Project/"));
  Busy(false);
  ShowMessage(ok ? SIDS_219 : SIDS_297, nullptr, 0);
}

void ZEB_ProjectDlg::RunImport() {
  SaveCurrentProject();
  m_timers->Kill(IDT_IMPORT_PROJECTS);
  const auto drive = FirstRemovableDrive();
  if (!drive) {
    qCInfo(lcFiles) << "import: no removable drive";
    Busy(false);
    ShowMessage(SIDS_112, nullptr, 0);
    return;
  }
  const QString source = drive->root + QStringLiteral("Project/");
  const QFileInfo info(source);
  if (!info.isDir() || info.isSymLink()) {
    qCInfo(lcFiles) << "import: no projects on the drive" << drive->root;
    ShowMessage(SIDS_221, nullptr, 0);
    Busy(false);
    return;
  }
  MakeFolder(GetProjectsFolder());
  QStringList skipped;
  const bool ok = CopyProjectsFolder(source, GetProjectsFolder(), &skipped);
  // Runs even when the copy was incomplete, so the projects that did arrive are listed.
  RescanProjects();
  // What could not be copied is named, never reported as a completed import.
  QString text = ok ? SIDS_220 : SIDS_298;
  // Adds the number of skipped entries and the first of them, relative to the source: three
  // skipped with "A/x" in front adds a line reading "3: A/x".
  if (!skipped.isEmpty())
    text += QStringLiteral("\n%1: %2").arg(skipped.size()).arg(QDir(source).relativeFilePath(skipped.front()));
  ShowMessage(text, nullptr, 0);
  Busy(false);
}

void ZEB_ProjectDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_252, 0);
  FillBackground(&p, true);
}

void ZEB_ProjectDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  Layout();
}

void ZEB_ProjectDlg::Layout() {
  // A resize can arrive before OnInitDialog has set up the controls; there is nothing to place
  // until the list has its column.
  if (!IsInitialised() && m_list.columnCount() == 0) return;
  zeb::Rect area{4, 36, width() - 4, height() - 4};
  // The list takes the right fifth.
  {
    const int right = area.right - 4;
    const int left = right - area.Width() / 5;
    m_list.setGeometry(zeb::Rect{left, area.top + 4, right, area.bottom - 4}.ToQRect());
    m_list.setColumnWidth(0, std::max(0, m_list.width() - 5));
    area.right = left;
  }
  // Five widths and four gaps of 15 make the top row, and dividing by 7 leaves room on both sides.
  // For a page 1000 wide the area left of the list is 790, so w = 730 / 7 = 104 and Save starts at
  // 4 + 686 / 2 = 347.
  const int w = std::max(0, (area.Width() - 60) / 7);
  const int h = m_buttons[2].height();
  const int saveLeft = area.left + (area.Width() - w) / 2;
  const int top = area.top + area.Height() / 3 - h / 2;
  const int openLeft = saveLeft - w - 15;
  const int newLeft = openLeft - w - 15;
  const int deleteLeft = saveLeft + w + 15;
  const int deleteAllLeft = deleteLeft + w + 15;
  const int lefts[5] = {newLeft, openLeft, saveLeft, deleteLeft, deleteAllLeft};
  for (int i = 0; i < 5; ++i) m_buttons[size_t(i)].setGeometry(lefts[i], top, w, h);
  // The name box under the top row, the label before it and "OK" after it.
  const int boxTop = top + h + 20;
  const int boxRight = deleteAllLeft + w;
  m_name.setGeometry(newLeft, boxTop, std::max(0, boxRight - newLeft), m_name.height());
  const QSize label = m_nameLabel.sizeHint();
  m_nameLabel.setGeometry(newLeft - label.width() - 4, boxTop, label.width() + 4, m_name.height());
  m_ok.setGeometry(boxRight + 20, boxTop, m_ok.width(), m_ok.height());
  // The bottom row: Send, (Get, hidden), Import, Export.
  int left = newLeft;
  const int rowTop = boxTop + m_name.height() + 10;
  // The hidden button keeps its slot, so Import and Export stand one place further right than the
  // visible buttons alone would need.
  for (size_t i = 5; i < 9; ++i) {
    m_buttons[i].setGeometry(left, rowTop, w, h);
    left += w + 15;
  }
}
