#pragma once
// The configuration files of the external devices: a panel of the
// media-server page that makes, opens and saves the files under
// DEVConfigFile/, deletes one or all, copies the folder to and from the first
// removable drive, keeps the list in Info.ini and remembers the current file.
// At start it opens the current file (or a new file named after today); its
// controls are made when the panel is first shown (Create). A file that was
// not read whole (larger than a device file can be, or unreadable) never
// becomes the current file, so neither the close nor Open nor New writes
// over it; the panel says so in a box.
#include <QString>
#include <QStringList>

#include "devices/protocol/device_file.h"
#include "platform/messages.h"
#include "ui/mbase_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class CGdipButton;

namespace zeb {
// A typed configuration name is a plain file name: not empty, without "/",
// "\\", ".." or control characters.
bool IsPlainConfigName(const QString& name);
// The text before the first dot of a file name (folders dropped).
QString ConfigTitle(const QString& path);
}  // namespace zeb

class ZEB_DeviceConfigDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 340;
  static constexpr int kMaxFiles = 100;
  enum Mode { kNew = 0, kOpen = 1, kSave = 2 };
  enum ButtonId {
    IDC_NEW = 1397,
    IDC_OPEN = 1398,
    IDC_SAVE = 1399,
    IDC_DELETE = 1400,
    IDC_IMPORT = 1401,
    IDC_EXPORT = 1402,
    IDC_DELETE_ALL = 1403,
    IDC_OK = 1345,
  };

  // page: the media-server page (UM_DEVICE_FILE); busy: where UM_BUSY goes.
  ZEB_DeviceConfigDlg(QWidget* page, zeb::MessageTarget* busy = nullptr);

  // The list of files from Info.ini and the current file opened into the page
  // (once, before or by Create).
  void OpenAtStart();
  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void OnButton(int id);
  void OnOk();
  void OnFileListClick(int row);
  // Writes the page's devices into the current file (none: nothing to do);
  // false, said in a box, when they could not be written.
  bool SaveCurrentFile();
  // The import and export run 500 ms after their button; tests may call them.
  void RunImport();
  void RunExport();

  int Mode() const { return m_mode; }
  const QString& CurrentPath() const { return m_current; }
  const QStringList& Names() const { return m_names; }
  QLineEdit* NameEdit() const { return m_name; }
  QListWidget* FileList() const { return m_list; }
  QLabel* ListHeading() const { return m_listHeading; }
  CGdipButton* Button(int id) const;

  // The folder of the files, with a trailing '/'.
  static QString Folder();
  static QString PathOf(const QString& name);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The start-up file opened into the page; a file not read whole is said in
  // a box and leaves no file current.
  void OpenStartupFile();
  zeb::DeviceFileResult LoadIntoPage(const QString& path);
  // The current file read again into the page (an import replaced it); when
  // it is not read whole it is current no more, and the box says so.
  void ReopenCurrent();
  void FillFileList();
  bool Register(const QString& name);
  // The list control shows m_names (when the controls are made).
  void ListNames();
  void RebuildList(bool writeKeys);
  void RebuildFileList();
  int SelectFileInList(const QString& title);
  int SendFile(int op, const QString* path);
  void Busy(bool on, int text);
  // Writes FilePath<index>; false when Info.ini refused it.
  bool WriteName(int index, const QString& name);
  // A box shown from the panel; the panel stays in front of the main window
  // once it is answered.
  void Report(const QString& text);
  bool Ask(const QString& question);
  void KeepInFront();

  QWidget* m_page;
  zeb::MessageTarget* m_busy;
  CGdipButton* m_buttons[7] = {};
  CGdipButton* m_ok = nullptr;
  CGdipButton* m_cancel = nullptr;
  QListWidget* m_list = nullptr;
  QLineEdit* m_name = nullptr;
  QLabel* m_label = nullptr;
  QLabel* m_listHeading = nullptr;
  bool m_opened = false;
  int m_mode = -1;
  QStringList m_names;
  QString m_current;
  QString m_busyText;  // shown by the busy window while it is up
};
