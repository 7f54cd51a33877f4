// The configuration files of the external devices (see the header).
#include "devices/device_config_dlg.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "core/color.h"
#include "core/files/app_paths.h"
#include "core/files/folder_utils.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "devices/device_file_texts.h"
#include "devices/device_ids.h"
#include "devices/device_style.h"
#include "devices/media_server_dlg.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

using namespace zeb;

namespace zeb {

// Keeps a folder of device configuration files and lets the user create, open, save, delete,
// import and export them. The page holds the devices themselves: loading, saving and clearing go
// to it as messages with a file path. The names stand in m_names, in Info.ini and in the list
// widget, and the three share one numbering, so changes go through Register or RebuildList.
// m_current is the file the page's devices belong to, empty for none. OpenAtStart may run before
// the controls exist, so the methods it uses test the widgets for null.
bool IsPlainConfigName(const QString& name) {
  if (name.isEmpty() || name.contains(QStringLiteral(".."))) return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// Cuts at the first dot, not the last: "show.v2.ini" gives "show". An empty path gives an empty
// title, which is what the title bar shows when no file is current.
QString ConfigTitle(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  const qsizetype dot = file.indexOf(QLatin1Char('.'));
  return dot < 0 ? file : file.left(dot);
}

}  // namespace zeb

namespace {

const QString kNumSection = QStringLiteral("ConfigFileNum");
// Name lists already written stand under this section name; with another word here they would no
// longer be found.
const QString kPathSection = QStringLiteral("COnfigFilePath");
const QString kCfgSection = QStringLiteral("DevCfgFile");

// The settings file the rest of the program reads "CfgFile" from.
QString InfoIni() { return g_strInfoIni.isEmpty() ? GetModuleFolder() + QStringLiteral("Info.ini") : g_strInfoIni; }

// A new configuration file holds only the UTF-16 byte order mark.
bool CreateEmptyFile(const QString& path) {
  QFile f(path);
  // Truncate empties a file that is already there, so both callers first check that the path does
  // not exist.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Two bytes in all, which OnOk's size test counts as a file with nothing in it.
  return f.write("\xFF\xFE", 2) == 2;
}

// The order ties ids, captions and m_buttons together. New, Open and Save must stay the first
// three: they form the radio group, and m_mode indexes m_buttons with them.
const int kToolIds[7] = {ZEB_DeviceConfigDlg::IDC_NEW,    ZEB_DeviceConfigDlg::IDC_OPEN,
                         ZEB_DeviceConfigDlg::IDC_SAVE,   ZEB_DeviceConfigDlg::IDC_DELETE,
                         ZEB_DeviceConfigDlg::IDC_DELETE_ALL, ZEB_DeviceConfigDlg::IDC_IMPORT,
                         ZEB_DeviceConfigDlg::IDC_EXPORT};
const char* kToolCaptions[7] = {"New File", "Open File", "Save File", "Delete File", "Delete All Files", "Import File",
                                "Export File"};

std::optional<RemovableDrive> FirstDrive() {
  std::vector<RemovableDrive> drives = ListRemovableDrives();
  if (drives.empty()) return std::nullopt;
  // The lowest drive letter wins, so with E and G plugged in, export and import both use E.
  return *std::min_element(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a.letter < b.letter; });
}

// What tells one content of a file on the disk from another that was put in
// its place; all zero when there is no file.
struct FileStamp {
  // Device and inode change when another file takes the path; size and time change when the same
  // file is written over.
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& path) {
  struct stat st {};
  // No path and no file give the same zero stamp, so a file missing both before and after an
  // import counts as unchanged.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  // Seconds are widened to 64 bits before the multiplication, and the nanoseconds let two writes
  // within one second differ where the file system records them.
  return {st.st_dev, st.st_ino, st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// What a folder copy from source to target left out of what it copies: a link
// or anything but a file or a folder is passed over by design, though the
// copy names it (no copy of it took its place).
QStringList LeftOut(const QStringList& failed, const QString& source, const QString& target) {
  QStringList out;
  for (const QString& path : failed) {
    // The copy may name a file by its place in the target. With the target /m/DEVConfigFile,
    // /m/DEVConfigFile/a/x.ini becomes a/x.ini and is looked up under the source; a path outside
    // the target is taken as it stands.
    const QString inTarget = QDir(target).relativeFilePath(path);
    const QFileInfo from(inTarget.startsWith(QStringLiteral("..")) ? path : QDir(source).filePath(inTarget));
    // The link test comes first because exists follows links and is false for a broken one. A
    // source file that has vanished is neither kind, so it stays in the list as a failure.
    if (from.isSymLink() || (from.exists() && !from.isFile() && !from.isDir())) continue;
    out << path;
  }
  return out;
}

bool IsRealFolder(const QString& path) {
  const QFileInfo fi(path);
  // isDir follows links, so a link to a folder has to be ruled out separately.
  return fi.isDir() && !fi.isSymLink();
}

}  // namespace

ZEB_DeviceConfigDlg::ZEB_DeviceConfigDlg(QWidget* page, MessageTarget* busy)
    : MBaseDialog(IDD, page, 0, 158, false, 0, true, false), m_page(page), m_busy(busy) {}

// Ends in a slash, since PathOf and the copy calls put names straight after it: "demo" becomes
// DEVConfigFile/demo.ini.
QString ZEB_DeviceConfigDlg::Folder() { return GetModuleFolder() + QStringLiteral("DEVConfigFile/"); }

QString ZEB_DeviceConfigDlg::PathOf(const QString& name) { return Folder() + name + QStringLiteral(".ini"); }

CGdipButton* ZEB_DeviceConfigDlg::Button(int id) const {
  if (id == IDC_OK) return m_ok;
  for (int i = 0; i < 7; ++i)
    if (kToolIds[i] == id) return m_buttons[i];
  return nullptr;
}

bool ZEB_DeviceConfigDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  CreateTitleButtons();
  setStyleSheet(DeviceDialogStyle());
  for (int i = 0; i < 7; ++i) {
    auto* b = new CGdipButton(this);
    b->Create(QString::fromLatin1(kToolCaptions[i]), Rect{0, 0, 10, 10}, this, kToolIds[i]);
    b->LoadNormalImage(169);
    b->LoadCheckedImage(170);
    // Only New, Open and Save stay pressed as a choice; the other four act at once when clicked.
    b->SetRadioMode(i < 3);
    b->SetChecked(i == 0 ? 1 : 0);
    b->SetTextColor(i == 0 ? zeb::theme::kOrange : zeb::theme::kLightText);
    const int id = kToolIds[i];
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_buttons[i] = b;
  }
  // Matches the button checked in the loop above; OnButton relies on m_mode naming the button now
  // lit.
  m_mode = kNew;
  m_ok = new CGdipButton(this);
  m_ok->Create(QStringLiteral("OK"), Rect{0, 0, 10, 10}, this, IDC_OK);
  m_cancel = new CGdipButton(this);
  m_cancel->Create(QStringLiteral("Cancel"), Rect{0, 0, 10, 10}, this, 1346);
  for (CGdipButton* b : {m_ok, m_cancel}) {
    b->LoadNormalImage(169);
    b->SetTextColor(zeb::theme::kOrange);
  }
  m_cancel->hide();
  connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { ShowPanel(false); });
  m_label = new QLabel(QStringLiteral("Config File:"), this);
  m_label->setProperty(kControlIdProperty, 1396);
  m_name = new QLineEdit(this);
  m_name->setProperty(kControlIdProperty, 1200);
  m_name->setMaxLength(50);
  m_list = new QListWidget(this);
  m_list->setProperty(kControlIdProperty, 1201);
  // The list's one column heading, drawn as the other lists' headers are.
  m_listHeading = new QLabel(SIDS_280, this);
  m_listHeading->setObjectName(QStringLiteral("fileListHeading"));
  m_listHeading->setStyleSheet(
      QStringLiteral("background: %1; color: %2; padding-left: 6px;")
          .arg(zeb::StyleSheetColor(zeb::theme::kClient), zeb::StyleSheetColor(zeb::theme::kLightText)));
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { OnFileListClick(m_list->row(it)); });
  // m_names and m_current may have been filled while there was no list or name edit; they are
  // copied into the controls here without opening the file a second time.
  if (m_opened) {
    // Opened at start: the controls show what it opened.
    ListNames();
    m_name->setText(ConfigTitle(m_current));
  } else {
    OpenAtStart();
  }
  resize(975, 750);
  return true;
}

// Works once, whether called at program start or by OnInitDialog. The list is read before the file
// is opened, because Register writes at index m_names.size(): with the names not yet read, it
// would overwrite the first one.
void ZEB_DeviceConfigDlg::OpenAtStart() {
  if (m_opened) return;
  m_opened = true;
  FillFileList();
  OpenStartupFile();
}

void ZEB_DeviceConfigDlg::FillFileList() {
  // A missing or unreadable count reads as 0, and a count too large is cut to kMaxFiles.
  const int count = std::clamp(IniRead(InfoIni(), kNumSection, QStringLiteral("FileNum")).toInt(), 0, kMaxFiles);
  m_names.clear();
  for (int i = 0; i < count; ++i) {
    const QString name = IniRead(InfoIni(), kPathSection, FormatIndexedKey(QStringLiteral("FilePath"), i));
    // A row without a name (a count above the names written) is not listed.
    if (!name.isEmpty()) m_names << name;
  }
  // A gap shifts the numbering, so the keys are written anew: a count of 4 with the name at 2
  // empty leaves three names, and the one at 3 moves to 2.
  RebuildList(m_names.size() != count);
}

void ZEB_DeviceConfigDlg::ListNames() {
  if (!m_list) return;
  m_list->clear();
  // Each row carries its index in m_names, which is also the number of its key in Info.ini;
  // deleting and clicking both use it.
  for (int j = 0; j < m_names.size(); ++j) (new QListWidgetItem(m_names[j], m_list))->setData(Qt::UserRole, j);
}

// With writeKeys the names are numbered again from 0. It does not delete keys above the new count,
// so callers that shorten the list delete the section first.
void ZEB_DeviceConfigDlg::RebuildList(bool writeKeys) {
  if (writeKeys) {
    // Only names that Info.ini took are listed and counted.
    QStringList kept;
    for (const QString& name : std::as_const(m_names))
      if (WriteName(int(kept.size()), name)) kept << name;
    m_names = kept;
  }
  ListNames();
  // FillFileList reads no further than this count, so a key left above it is not listed.
  IniWrite(InfoIni(), kNumSection, QStringLiteral("FileNum"), FormatInt(std::int32_t(m_names.size())));
}

// Adds at the end and does not look for duplicates; callers come here only for a file that did not
// exist before.
bool ZEB_DeviceConfigDlg::Register(const QString& name) {
  if (m_names.size() >= kMaxFiles) {
    qCWarning(lcFiles) << "configuration file" << name << "not listed: the list holds" << kMaxFiles << "files";
    return false;
  }
  // The name is counted only once Info.ini holds it.
  if (!WriteName(int(m_names.size()), name)) {
    qCWarning(lcFiles) << "configuration file" << name << "not listed: its name cannot be kept in Info.ini";
    return false;
  }
  m_names << name;
  // Written after the name, so the count does not cover a name Info.ini refused.
  IniWrite(InfoIni(), kNumSection, QStringLiteral("FileNum"), FormatInt(std::int32_t(m_names.size())));
  if (m_list) (new QListWidgetItem(name, m_list))->setData(Qt::UserRole, int(m_names.size() - 1));
  return true;
}

bool ZEB_DeviceConfigDlg::WriteName(int index, const QString& name) {
  return WritePrivateProfileString(kPathSection, FormatIndexedKey(QStringLiteral("FilePath"), index), name, InfoIni());
}

// The path goes to the page as a pointer and must live through the call; for clearing there is
// none. An owner that takes no messages gives 0.
int ZEB_DeviceConfigDlg::SendFile(int op, const QString* path) {
  auto* page = dynamic_cast<MessageTarget*>(m_page);
  return page ? int(SendMessage(page, UM_DEVICE_FILE, WPARAM(op), LPARAM(path))) : 0;
}

DeviceFileResult ZEB_DeviceConfigDlg::LoadIntoPage(const QString& path) {
  return DeviceFileResult(SendFile(DEVFILE_LOAD, &path));
}

void ZEB_DeviceConfigDlg::OpenStartupFile() {
  QDir().mkpath(Folder());
  // The file used last, as the settings name it. If it is no longer there, a file named after
  // today's date takes its place.
  m_current = GetDeviceConfigFile();
  if (!m_current.isEmpty() && QFileInfo(m_current).isFile()) {
    if (m_name) m_name->setText(ConfigTitle(m_current));
  } else {
    const QString title = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    m_current = PathOf(title);
    // A file already made today is opened again as it is; only a newly created one is added to the
    // list.
    if (!QFileInfo::exists(m_current)) {
      if (CreateEmptyFile(m_current)) Register(title);
    }
    IniWrite(InfoIni(), kCfgSection, QStringLiteral("CfgFile"), m_current);
    if (m_name) m_name->setText(title);
  }
  if (const DeviceFileResult r = LoadIntoPage(m_current); r != DeviceFileResult::done) {
    // A file not read whole never becomes current, so nothing writes over it;
    // the page starts empty. Info.ini keeps naming it: the next start tries
    // it again.
    const QString text = DeviceFileNotReadText(m_current, r) + QLatin1Char('\n') + DeviceFileNoneCurrentText();
    m_current.clear();
    if (m_name) m_name->clear();
    SendFile(DEVFILE_CLEAR, nullptr);
    // Said once the program's windows are up.
    QTimer::singleShot(0, this, [this, text] { Report(text); });
  }
}

// Reads the current file again after its content changed on the disk. When that fails no file is
// current, so a later save of the current file has nothing to write over.
void ZEB_DeviceConfigDlg::ReopenCurrent() {
  const DeviceFileResult r = LoadIntoPage(m_current);
  if (r == DeviceFileResult::done) return;
  const QString text = DeviceFileNotReadText(m_current, r) + QLatin1Char('\n') + DeviceFileNoLongerCurrentText();
  m_current.clear();
  update();
  Report(text);
}

bool ZEB_DeviceConfigDlg::SaveCurrentFile() {
  // Without a current file there is nothing to write, and callers may go on as after a good save;
  // false tells them to stop, and the user has been told why.
  if (m_current.isEmpty()) return true;
  const auto r = DeviceFileResult(SendFile(DEVFILE_SAVE, &m_current));
  if (r == DeviceFileResult::done) return true;
  qCWarning(lcFiles) << "device file not saved:" << m_current;
  Report(DeviceFileNotSavedText(r));
  return false;
}

void ZEB_DeviceConfigDlg::OnButton(int id) {
  switch (id) {
    case IDC_NEW:
    case IDC_OPEN:
    case IDC_SAVE: {
      // Needs the three ids to be consecutive and in the order of the modes, as the result indexes
      // m_buttons.
      const int mode = id - IDC_NEW;
      // New, Open and Save only choose what OK will do; no file is touched here.
      if (mode == m_mode) return;
      if (m_mode >= 0) {
        m_buttons[m_mode]->SetChecked(0);
        m_buttons[m_mode]->SetTextColor(zeb::theme::kLightText);
      }
      m_buttons[mode]->SetChecked(1);
      m_buttons[mode]->SetTextColor(zeb::theme::kOrange);
      m_mode = mode;
      return;
    }
    case IDC_DELETE: {
      if (!Ask(g_uiTexts[273] + QStringLiteral("?"))) return;
      QListWidgetItem* sel = m_list->currentItem();
      // The current item can stay set after its selection is cleared, so both are tested before a
      // file is removed.
      if (!sel || !sel->isSelected()) return;
      const int i = sel->data(Qt::UserRole).toInt();
      if (i < 0 || i >= m_names.size()) return;
      // The whole section goes because the numbering shrinks: deleting one of three names rewrites
      // keys 0 and 1, and key 2 would stay behind.
      DeletePrivateProfileSection(kPathSection, InfoIni());
      QDir().mkpath(Folder());
      QFile::remove(PathOf(m_names[i]));
      m_names.removeAt(i);
      RebuildList(true);
      return;
    }
    case IDC_DELETE_ALL: {
      if (!Ask(g_uiTexts[274] + QStringLiteral("?"))) return;
      QDir().mkpath(Folder());
      DeleteFolder(Folder());
      if (m_list->count() > 0) DeletePrivateProfileSection(kPathSection, InfoIni());
      m_names.clear();
      RebuildList(false);
      // With no file named here and none current, the next start falls back to a file named after
      // the date.
      IniWrite(InfoIni(), kCfgSection, QStringLiteral("CfgFile"), QString());
      m_current.clear();
      update();
      return;
    }
    case IDC_IMPORT:
      Busy(true, 230);
      // The copy blocks the window's thread, so half a second goes by first for the busy window to
      // appear.
      QTimer::singleShot(500, this, [this] { RunImport(); });
      return;
    case IDC_EXPORT:
      Busy(true, 231);
      QTimer::singleShot(500, this, [this] { RunExport(); });
      return;
    default:
      return;
  }
}

void ZEB_DeviceConfigDlg::Busy(bool on, int text) {
  if (!m_busy) return;
  // Kept in a member because only a pointer is sent, and the text has to outlive this call while
  // the busy window shows.
  if (on) m_busyText = g_uiTexts[text];
  SendMessage(m_busy, UM_BUSY, WPARAM(on ? 1 : 0), LPARAM(on ? &m_busyText : nullptr));
  // The busy window's end lifts the main window and its pages: the panel the
  // user works in comes back in front of them.
  if (!on) KeepInFront();
}

void ZEB_DeviceConfigDlg::KeepInFront() {
  // A hidden panel is left alone, as a message may be reported while the user is elsewhere.
  if (!isVisible()) return;
  raise();
  activateWindow();
}

// The message box changes which window is in front, so the panel is lifted again once it closes;
// Ask does the same.
void ZEB_DeviceConfigDlg::Report(const QString& text) {
  ::ShowMessage(text, nullptr, 0);
  KeepInFront();
}

bool ZEB_DeviceConfigDlg::Ask(const QString& question) {
  const bool yes = ::ShowMessage(question, nullptr, MB_OKCANCEL_FLAG) == 1;
  KeepInFront();
  return yes;
}

void ZEB_DeviceConfigDlg::RunExport() {
  const auto drive = FirstDrive();
  if (!drive) {
    Busy(false, 0);
    Report(g_uiTexts[112]);
    return;
  }
  QDir().mkpath(Folder());
  const QString target = drive->root + QStringLiteral("DEVConfigFile");
  QDir().mkpath(target);
  QStringList failed;
  const bool listed = CopyFolder(Folder(), target + QLatin1Char('/'), &failed) != 0;
  // Links and special files are taken out first, or their being passed over would make a good
  // export count as failed.
  failed = LeftOut(failed, Folder(), target);
  if (!failed.isEmpty()) qCWarning(lcFiles) << "configuration export left out" << failed;
  Busy(false, 0);
  // A copy that left anything out is a failure and names the first file.
  Report(listed && failed.isEmpty() ? SIDS_307 : ConfigCopyFailedText(false, failed, Folder(), target));
}

void ZEB_DeviceConfigDlg::RunImport() {
  const auto drive = FirstDrive();
  if (!drive) {
    Busy(false, 0);
    Report(g_uiTexts[112]);
    return;
  }
  const QString source = drive->root + QStringLiteral("DEVConfigFile");
  // A link in place of the folder is refused like a missing one.
  if (IsRealFolder(source)) {
    QDir().mkpath(Folder());
    QStringList failed;
    // Taken before the copy, as the comparison below needs the state of the current file from
    // before the import.
    const FileStamp current = StampOf(m_current);
    const bool listed = CopyFolder(source + QLatin1Char('/'), Folder(), &failed) != 0;
    failed = LeftOut(failed, source, Folder());
    if (!failed.isEmpty()) qCWarning(lcFiles) << "configuration import left out" << failed;
    // Done even when some files failed, since the others are in the folder by now and have to be
    // listed.
    RebuildFileList();
    Report(listed && failed.isEmpty() ? SIDS_306 : ConfigCopyFailedText(true, failed, source, Folder()));
    // A current file the import replaced is what the page shows now: the
    // close never writes the devices of the old one over it.
    if (!m_current.isEmpty() && StampOf(m_current) != current) ReopenCurrent();
  } else {
    Report(SIDS_308);
  }
  Busy(false, 0);
}

// The list from what the folder holds: every file with ".ini" in its name,
// sub-folders included, links never followed.
void ZEB_DeviceConfigDlg::RebuildFileList() {
  // The old keys go first, as the folder may now give fewer names than before.
  if (m_list->count() > 0) DeletePrivateProfileSection(kPathSection, InfoIni());
  m_names.clear();
  std::vector<QString> stack{Folder()};
  while (!stack.empty()) {
    const QString dir = stack.back();
    stack.pop_back();
    // System also lists special files and broken links. With NoSort the names come in the folder's
    // own order, which becomes their numbering.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo& fi : entries) {
      // Passing over links keeps the walk inside the folder, and a link to a parent cannot send it
      // round in circles.
      if (fi.isSymLink()) continue;
      if (fi.isDir()) {
        stack.push_back(fi.filePath());
      } else if (fi.fileName().contains(QStringLiteral(".ini"))) {
        // Leaves this folder only; the folders still on the stack are walked, but add nothing once
        // the list is full.
        if (m_names.size() >= kMaxFiles) break;
        m_names << ConfigTitle(fi.fileName());
      }
    }
  }
  RebuildList(true);
}

// Takes the first row whose text is exactly the title; without one the selection stays as it was
// and the result is -1.
int ZEB_DeviceConfigDlg::SelectFileInList(const QString& title) {
  for (int r = 0; r < m_list->count(); ++r)
    if (m_list->item(r)->text() == title) {
      m_list->clearSelection();
      m_list->setCurrentRow(r);
      m_list->item(r)->setSelected(true);
      return r;
    }
  return -1;
}

void ZEB_DeviceConfigDlg::OnFileListClick(int row) {
  if (row < 0 || row >= m_list->count()) return;
  const int i = m_list->item(row)->data(Qt::UserRole).toInt();
  // The name comes from Info.ini by the row's index, so it depends on list and keys sharing one
  // numbering.
  const QString name = IniRead(InfoIni(), kPathSection, FormatIndexedKey(QStringLiteral("FilePath"), i));
  m_name->setText(ConfigTitle(name));
  // A click fills in the name and switches to Open, but nothing is loaded until OK.
  OnButton(IDC_OPEN);
}

void ZEB_DeviceConfigDlg::OnOk() {
  const QString name = m_name->text();
  // The name becomes a file in the folder and nothing else.
  if (!IsPlainConfigName(name)) {
    Report(SIDS_304);
    return;
  }
  QDir().mkpath(Folder());
  const QString path = PathOf(name);
  // Ignores case, so "Demo" is taken as the current file when that is demo.ini. With no current
  // file it is false.
  const bool isCurrent = path.compare(m_current, Qt::CaseInsensitive) == 0;
  if (m_mode == kNew) {
    // Choosing New with the current file's own name saves the page to it first; the test below
    // then finds the file and creates nothing.
    if (isCurrent && !SaveCurrentFile()) return;
    if (QFileInfo::exists(path)) {
      Report(g_uiTexts[275]);
      update();
      return;
    }
    if (!CreateEmptyFile(path)) {
      qCWarning(lcFiles) << "configuration file not created:" << path;
      Report(SIDS_305);
      return;
    }
    // Comes after the file was created, so a failure above leaves the devices on the page.
    SendFile(DEVFILE_CLEAR, nullptr);
    // A file the list could not take still becomes current below; it just has no row to select.
    if (Register(name)) {
      m_list->clearSelection();
      // Register adds at the end, so the new file is in the last row.
      m_list->setCurrentRow(int(m_list->count() - 1));
    }
    m_current = path;
    IniWrite(InfoIni(), kCfgSection, QStringLiteral("CfgFile"), path);
  } else if (m_mode == kOpen) {
    // Devices not saved stay on the page: nothing else is opened over them.
    if (!isCurrent && !SaveCurrentFile()) return;
    // A missing file and one under 3 bytes, such as a new file with its 2-byte mark alone, get a
    // message of their own and never reach the page.
    const QFileInfo fi(path);
    if (!fi.exists()) {
      Report(g_uiTexts[276]);
    } else if (fi.size() < 3) {
      Report(g_uiTexts[277]);
    } else if (const DeviceFileResult r = LoadIntoPage(path); r != DeviceFileResult::done) {
      // The file is not read and never written over: it does not become
      // current, and the current file stops being current when it is the one
      // refused (what the page holds is no longer what it holds).
      QString text = DeviceFileNotReadText(path, r) + QLatin1Char('\n');
      if (isCurrent) {
        m_current.clear();
        text += DeviceFileNoLongerCurrentText();
      } else {
        text += DeviceFileCurrentStaysText();
      }
      Report(text);
    } else {
      SelectFileInList(ConfigTitle(path));
      // Set only after the page has read the file whole, so a refused file cannot become the one
      // later saves write to.
      m_current = path;
      IniWrite(InfoIni(), kCfgSection, QStringLiteral("CfgFile"), path);
    }
  } else if (m_mode == kSave) {
    // Asked before the save, which creates the file; afterwards a new name could not be told from
    // one already listed.
    const bool existed = QFileInfo::exists(path);
    if (existed && !Ask(g_uiTexts[278])) return;
    // The old file stays until the new content is written whole; a save that
    // fails leaves no file of its own and lists no name.
    const auto r = DeviceFileResult(SendFile(DEVFILE_SAVE, &path));
    if (r == DeviceFileResult::done && !existed) Register(name);
    Report(r == DeviceFileResult::done ? SIDS_279 : DeviceFileNotSavedText(r));
  }
  // The title bar shows the current file's title and may have to change.
  update();
}

void ZEB_DeviceConfigDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  if (!m_list) return;
  const QRect area = rect().adjusted(4, 36, -4, -4);
  // The list takes a fifth of the width at the right: at 975 x 750 it is 193 px wide and starts at
  // x 773.
  const int listW = area.width() / 5;
  constexpr int kHeadingHeight = 30;
  m_listHeading->setGeometry(area.right() - 4 - listW, area.top() + 4, listW, kHeadingHeight);
  m_list->setGeometry(area.right() - 4 - listW, area.top() + 4 + kHeadingHeight, listW, area.height() - 8 - kHeadingHeight);
  const int leftW = area.width() - listW - 8;
  // A button's width, cut from what the list leaves: 766 px give 141.
  const int unit = (leftW - 60) / 5;
  const int editTop = area.top() + area.height() / 2 - 15;
  m_label->setGeometry(area.left() + 20, editTop, 110, 30);
  // right() is the last pixel inside the label, so adding 21 leaves a gap of 20; the OK button's
  // 16 leaves 15 in the same way.
  m_name->setGeometry(m_label->geometry().right() + 21, editTop, unit * 2, 30);
  // OK is 48 px high beside a 30 px edit, and 9 px up centres it.
  m_ok->setGeometry(m_name->geometry().right() + 16, editTop - 9, unit / 2, 48);
  // Four buttons stand above the name edit and three below it: with the edit at y 376, the rows
  // start at 290 and 426.
  for (int i = 0; i < 4; ++i) m_buttons[i]->setGeometry(area.left() + 20 + i * (unit + 15), editTop - 68 - 48 + 30, unit, 48);
  for (int i = 4; i < 7; ++i)
    m_buttons[i]->setGeometry(m_name->geometry().left() + (i - 4) * (unit + 15), editTop + 30 + 20, unit, 48);
}

void ZEB_DeviceConfigDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, ConfigTitle(m_current), 0);
  FillBackground(&p, true);
}

void ZEB_DeviceConfigDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // The heading has no control id by which the language file could find it, so its text is set
  // here.
  if (m_listHeading) m_listHeading->setText(SIDS_280);
  update();
}
