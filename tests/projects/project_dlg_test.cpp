// The PROJECT page: its list in Info.ini, New, Open, Save, Delete, Delete All,
// the send job and the copies to and from a removable drive (a fake drive
// folder). Message boxes are answered by clicking their buttons; the main
// window is a stand-in that does what the page relies on.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

#include "tests/support/box_answers.h"
#include "tests/support/permission_checks.h"
#include <unistd.h>

#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "platform/profile.h"
#include "projects/project_dlg.h"
#include "tests/ui/gallery.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"
#include "tests/support/widget_app.h"

namespace {

using zeb::test::BoxAnswers;

void EnsureApp() { zeb::test::EnsureWidgetApp("test_projects", true); }

// Gives an empty array for a file that cannot be opened as well as for one that holds nothing, so
// a comparison with non-empty bytes also fails when the file is missing.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, because QFile::open makes none. The function has to return
// void for ASSERT_TRUE to compile, and a failed open ends only this helper: the calling test goes
// on. The bytes are on disk once f is destroyed at the closing brace.
void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// What the main window does for the page: writes a project on SAVE_AS, adopts
// a path on OPEN (unless told to refuse it, as the reader would for a project
// of other boards) and on SET_PATH, and records the busy window.
struct FakeMain : zeb::MessageTarget {
  struct Op {
    int op;
    QString path;
  };
  // Requests in the order they came, the failed and refused ones too. Tests clear it before a step
  // and then read the front for what the page did first, or the back for what it did last.
  std::vector<Op> ops;
  std::vector<QString> busy;  // shown texts; "" for a hide
  bool refuseOpen = false;
  // Checked ahead of the open in the SAVE_AS branch, so a failed save leaves an existing file as
  // it was instead of truncating it.
  bool failSave = false;
  bool busyVisible = false;

  // For both messages l carries the address of a QString, which is copied here because the
  // sender's string need not outlive the call. For UM_BUSY a non-zero w means show, and l is read
  // only then, so a hide may pass any value. For UM_PROJECT_OP w is the operation code.
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    if (msg == UM_BUSY) {
      busyVisible = w != 0;
      busy.push_back(w ? *reinterpret_cast<const QString*>(l) : QString());
      return 0;
    }
    if (msg != UM_PROJECT_OP) return 0;
    const QString path = *reinterpret_cast<const QString*>(l);
    ops.push_back({int(w), path});
    if (int(w) == PRJOP_SAVE_AS) {
      // An empty path gets its own result, apart from kProjectOpFailed, and creates neither folder
      // nor file.
      if (path.isEmpty()) return kProjectOpNothingToWrite;
      // mkdir makes one level only, so the Project folder must already exist for a save under a
      // new name. Its result is ignored because the folder is often there already; the open below
      // decides whether the save worked.
      QDir().mkdir(GetPathFolderOf(path));
      QFile f(path);
      const bool written = !failSave && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                           f.write("[BOARD]\r\nSaved=1\r\n") > 0;
      return written ? kProjectOpDone : kProjectOpFailed;
    }
    // Returns before the paths below are assigned, so after a refused open both still name the
    // earlier project.
    if (int(w) == PRJOP_OPEN && refuseOpen) return kProjectOpFailed;
    if (int(w) == PRJOP_OPEN || int(w) == PRJOP_SET_PATH) {
      CurrentProjectPath = path;
      SetProjectFilePath(path);
      return kProjectOpDone;
    }
    return 0;
  }
  // Keeps the trailing slash: "/r/Project/Cur/Cur.Prj" gives "/r/Project/Cur/". Without any slash
  // lastIndexOf is -1, left(0) follows, and the result is empty.
  static QString GetPathFolderOf(const QString& p) { return p.left(p.lastIndexOf(u'/') + 1); }
  std::vector<int> OpCodes() const {
    std::vector<int> v;
    for (const Op& o : ops) v.push_back(o.op);
    return v;
  }
};

// Gives each test a program folder of its own in a temporary directory and a FakeMain behind the
// page host. A test first lays out project files, the list and the current path, and then calls
// Open, so that the page finds them when it is created.
class ProjectPageTest : public ::testing::Test {
 protected:
  // Points the program folder and the Info.ini path into the temporary directory and empties the
  // current path, since these outlive a single test. The texts are set to English because the
  // tests compare message boxes word for word. The page is not made here, which leaves room for a
  // test to prepare its files.
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path() + u'/';
    setenv("ZEB_PROGRAM_DIR", root_.toUtf8().constData(), 1);
    g_strInfoIni = root_ + QStringLiteral("Info.ini");
    CurrentProjectPath.clear();
    for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
  }
  // The page goes first, while the folder variables and paths it may use are still set.
  // ZEB_DRIVES_DIR is set by the copy tests alone, and removing a variable that is not set does no
  // harm. A test that raises panelReady must lower it itself.
  void TearDown() override {
    page_.reset();
    unsetenv("ZEB_PROGRAM_DIR");
    unsetenv("ZEB_DRIVES_DIR");
    g_strInfoIni.clear();
    CurrentProjectPath.clear();
  }
  QString Info() const { return root_ + QStringLiteral("Info.ini"); }
  QString Projects() const { return root_ + QStringLiteral("Project/"); }
  QString FileOf(const QString& n) const { return Projects() + n + u'/' + n + QStringLiteral(".Prj"); }
  // Writes names only and makes no folder or file, so a test can list a project that does not
  // exist on disk, such as "Beta" in the list click test.
  void SetList(const QStringList& names) { WriteProjectList(names); }
  // A written project with one machine folder.
  void MakeProject(const QString& n) {
    // The text makes this more than the two-byte file of an empty project, and the name in it lets
    // a test tell whether the file was later replaced. The name is not added to the list; SetList
    // does that.
    Put(FileOf(n), "[BOARD]\r\nName=" + n.toUtf8() + "\r\n");
    Put(Projects() + n + QStringLiteral("/0011223344aa/PresetRename.ini"), "[Preset]\r\n");
  }
  // Unlike FakeMain on PRJOP_SET_PATH, this does not assign CurrentProjectPath itself. A test that
  // needs a particular value there sets it directly.
  void SetCurrent(const QString& n) {
    SetProjectFilePath(FileOf(n));
  }
  // The page is registered before Create, so it already belongs to the host with FakeMain behind
  // it. The assignment builds the new dialog before it destroys an old one, which is why tests
  // that open twice call page_.reset() in between.
  ZEB_ProjectDlg& Open() {
    page_ = std::make_unique<ZEB_ProjectDlg>();
    pages_.Register(page_.get(), PAGE_PROJECT, {});
    page_->resize(1500, 900);
    page_->Create();
    return *page_;
  }
  // Relies on the button ids following IDC_PRJ_NEW in the order of the mode values, so mode 2
  // presses Save. The name is set after the mode, so a name the mode button puts into the box
  // cannot replace it. OnOk is called directly and therefore runs even while the OK button is
  // disabled.
  void Ok(const QString& name, int mode) {
    page_->OnModeButton(IDC_PRJ_NEW + mode);
    page_->NameBox().setText(name);
    page_->OnOk();
  }
  QStringList Rows() const {
    QStringList r;
    for (int i = 0; i < page_->List().GetItemCount(); ++i) r << page_->List().GetItemText(i, 0);
    return r;
  }
  // Clears the selection first so that exactly the given row is chosen. Row numbers shift after a
  // delete, so tests select again before each one.
  void SelectRow(int r) {
    page_->List().clearSelection();
    page_->List().SelectItem(r);
  }
  // Waits for the copy jobs through the busy window and for the send job through IsSending. It
  // gives up after 2000 turns of 5 ms, about ten seconds, without reporting it, so callers check
  // the outcome afterwards.
  void WaitJob() {
    for (int i = 0; i < 2000 && (main_.busyVisible || page_->IsSending()); ++i) QTest_wait(5);
  }
  // Runs an event loop instead of sleeping, because the jobs depend on timers and queued events
  // that would stand still in a blocked thread.
  static void QTest_wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  QTemporaryDir dir_;
  QString root_;
  FakeMain main_;
  // Holds a pointer to main_ and so must be declared after it. Members are destroyed in reverse
  // order: the page, then the host, then the main window, and the temporary folder last.
  zeb::PageHost pages_{&main_};
  std::unique_ptr<ZEB_ProjectDlg> page_;
};

TEST_F(ProjectPageTest, FirstStartMakesTheProjectOfTheDayOnceAndTheListFollowsInfoIni) {
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  ZEB_ProjectDlg& page = Open();
  // A new project file holds just the two bytes FF FE, the UTF-16 little-endian byte order mark.
  // The Open test uses the same content for a project it expects to be refused as empty.
  EXPECT_EQ(ReadAll(FileOf(day)), QByteArray("\xFF\xFE", 2));
  EXPECT_EQ(Rows(), QStringList{day});
  EXPECT_EQ(page.List().GetSelectedItem(), 0);
  EXPECT_EQ(GetProjectFilePath(), FileOf(day));
  EXPECT_EQ(CurrentProjectPath, FileOf(day));
  EXPECT_EQ(page.NameBox().text(), day);
  EXPECT_EQ(page.Mode(), ZEB_ProjectDlg::kModeNew);

  // A later start on the same day creates and lists nothing.
  page_.reset();
  // Info.ini and the day's project survive page_.reset(), so this start finds a current project.
  // The checks cover both the rows shown and the names stored, as either could gain a duplicate
  // alone.
  Open();
  EXPECT_EQ(Rows(), QStringList{day});
  EXPECT_EQ(ReadProjectList(), QStringList{day});
}

TEST_F(ProjectPageTest, ListTakesWhatInfoIniHoldsWithoutATableLimit) {
  MakeProject(QStringLiteral("Cur"));
  SetCurrent(QStringLiteral("Cur"));
  // A count beyond the keys there is cut to them, and Info.ini follows.
  IniWrite(Info(), QStringLiteral("ProjectNum"), QStringLiteral("ProjectNum"), QStringLiteral("5"));
  IniWrite(Info(), QStringLiteral("ProjectPath"), QStringLiteral("ProjectPath0"), QStringLiteral("Cur"));
  // The count of 5 promises ProjectPath0 to ProjectPath4, but only 0 and 1 exist, so two rows are
  // expected and the stored count must become 2.
  IniWrite(Info(), QStringLiteral("ProjectPath"), QStringLiteral("ProjectPath1"), QStringLiteral("B"));
  Open();
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Cur"), QStringLiteral("B")}));
  EXPECT_EQ(IniRead(Info(), QStringLiteral("ProjectNum"), QStringLiteral("ProjectNum")), QStringLiteral("2"));
  EXPECT_EQ(page_->List().GetSelectedItem(), 0);

  // More than the hundred names of old: every one is listed and appended after.
  QStringList many;
  for (int i = 0; i < 150; ++i) many << QStringLiteral("P%1").arg(i);
  SetList(many);
  page_.reset();
  Open();
  EXPECT_EQ(Rows().size(), 150);
  page_->AppendProject(QStringLiteral("P150"));
  EXPECT_EQ(ReadProjectList().size(), 151);
  // P0 to P149 fill rows 0 to 149, so the appended name lands in row 150, and its item data must
  // equal that row index.
  EXPECT_EQ(page_->List().GetItemData(150), 150u);
}

TEST_F(ProjectPageTest, ListClickAndModeButtons) {
  SetList({QStringLiteral("Alpha"), QStringLiteral("Beta")});
  MakeProject(QStringLiteral("Alpha"));
  SetCurrent(QStringLiteral("Alpha"));
  ZEB_ProjectDlg& page = Open();
  // Row -1 stands for a click below the last row and must leave the mode alone; the click on row 1
  // then switches to Open and fills the name box.
  page.OnListClick(-1, 0);  // empty part of the list
  EXPECT_EQ(page.Mode(), ZEB_ProjectDlg::kModeNew);
  page.OnListClick(1, 0);
  EXPECT_EQ(page.NameBox().text(), QStringLiteral("Beta"));
  EXPECT_EQ(page.Mode(), ZEB_ProjectDlg::kModeOpen);
  EXPECT_EQ(page.Button(IDC_PRJ_OPEN)->IsChecked(), 1);
  EXPECT_EQ(page.Button(IDC_PRJ_NEW)->IsChecked(), 0);
  EXPECT_EQ(page.Button(IDC_PRJ_OPEN)->TextColor(), 0x009CEFu);
  EXPECT_EQ(page.Button(IDC_PRJ_NEW)->TextColor(), 0xEBEBEBu);
  page.OnModeButton(IDC_PRJ_SAVE);
  EXPECT_EQ(page.Mode(), ZEB_ProjectDlg::kModeSave);
  EXPECT_EQ(page.NameBox().text(), QStringLiteral("Beta"));
  // Leaving the page puts the current project back into the box and the selection.
  SelectRow(1);
  page.ShowPanel(false);
  EXPECT_EQ(page.NameBox().text(), QStringLiteral("Alpha"));
  EXPECT_EQ(page.List().GetSelectedItem(), 0);
}

TEST_F(ProjectPageTest, NewWritesTheCurrentProjectFirstThenMakesAnEmptyOne) {
  SetList({QStringLiteral("Cur")});
  MakeProject(QStringLiteral("Cur"));
  SetCurrent(QStringLiteral("Cur"));
  Open();
  BoxAnswers boxes;
  boxes.answers = {false};  // prompt 224: do not send
  Ok(QStringLiteral("Fresh"), ZEB_ProjectDlg::kModeNew);
  EXPECT_EQ(ReadAll(FileOf(QStringLiteral("Fresh"))), QByteArray("\xFF\xFE", 2));
  // The order matters: the old project has to be written while it is still the current one, before
  // SET_PATH moves to the new file.
  ASSERT_EQ(main_.ops.size(), 2u);
  EXPECT_EQ(main_.ops[0].op, PRJOP_SAVE_AS);
  EXPECT_EQ(main_.ops[0].path, FileOf(QStringLiteral("Cur")));
  EXPECT_EQ(main_.ops[1].op, PRJOP_SET_PATH);
  EXPECT_EQ(main_.ops[1].path, FileOf(QStringLiteral("Fresh")));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Cur"), QStringLiteral("Fresh")}));
  EXPECT_EQ(page_->List().GetSelectedItem(), 1);
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Send Project Data To Destination")});
  EXPECT_TRUE(main_.busy.empty());

  // The same name again: "The Project is Exist", nothing listed twice.
  Ok(QStringLiteral("Fresh"), ZEB_ProjectDlg::kModeNew);
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("The Project is Exist"));
  EXPECT_EQ(Rows().size(), 2);

  // OK on the offer starts sending the new project.
  int steps = 0;
  // Replaces the real sending with a counter, and the 1 ms pause keeps the job short. The job
  // needs panelReady as well, otherwise nothing is sent.
  page_->SetSendStep([&](bool, int) { ++steps; });
  page_->SetSendPauseMs(1);
  GetSystemContext().panelReady = 1;
  boxes.answers = {true};
  Ok(QStringLiteral("Third"), ZEB_ProjectDlg::kModeNew);
  EXPECT_EQ(main_.busy, std::vector<QString>{QStringLiteral("Sending Machine Data!")});
  WaitJob();
  GetSystemContext().panelReady = 0;
  // Four commands and seven sections make up one complete send.
  EXPECT_EQ(steps, 11);
}

TEST_F(ProjectPageTest, OpenRefusesMissingEmptyAndRefusedProjects) {
  SetList({QStringLiteral("Cur"), QStringLiteral("Empty"), QStringLiteral("Good")});
  MakeProject(QStringLiteral("Cur"));
  MakeProject(QStringLiteral("Good"));
  Put(FileOf(QStringLiteral("Empty")), QByteArray("\xFF\xFE", 2));
  SetCurrent(QStringLiteral("Cur"));
  Open();
  BoxAnswers boxes;
  struct Case {
    const char* name;
    bool refuse;
    const char* text;
    const char* currentAfter;
  };
  // One row for each way an open can fail: no file at all, a file with only the byte order mark,
  // and a sound project that the main window turns down. In each case the current project and its
  // selected row must stay as they were.
  const Case cases[] = {
      {"Gone", false, "The Project isn't Exist", "Cur"},
      {"Empty", false, "The Project Is Empty", "Cur"},
      {"Good", true, "Open Project Failed", "Cur"},
  };
  for (const Case& c : cases) {
    main_.refuseOpen = c.refuse;
    boxes.texts.clear();
    main_.ops.clear();
    Ok(QString::fromLatin1(c.name), ZEB_ProjectDlg::kModeOpen);
    EXPECT_EQ(boxes.texts, std::vector<QString>{QString::fromLatin1(c.text)}) << c.name;
    EXPECT_EQ(CurrentProjectPath, FileOf(QString::fromLatin1(c.currentAfter))) << c.name;
    // Stops the test here if nothing was requested, since the next line reads the first element.
    ASSERT_FALSE(main_.ops.empty());
    EXPECT_EQ(main_.ops[0].op, PRJOP_SAVE_AS) << c.name;  // the current project is written first
    EXPECT_EQ(page_->List().GetSelectedItem(), 0) << c.name;
  }

  // Accepted: the row is selected and sending is offered; CANCEL sends nothing.
  main_.refuseOpen = false;
  boxes.texts.clear();
  boxes.answers = {false};
  Ok(QStringLiteral("Good"), ZEB_ProjectDlg::kModeOpen);
  EXPECT_EQ(main_.ops.back().op, PRJOP_OPEN);
  EXPECT_EQ(CurrentProjectPath, FileOf(QStringLiteral("Good")));
  EXPECT_EQ(page_->List().GetSelectedItem(), 2);
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Send Project Data To Destination")});
  EXPECT_TRUE(main_.busy.empty());
}

TEST_F(ProjectPageTest, SaveUnderANewNameCopiesMachineFoldersButNotTheOldFile) {
  SetList({QStringLiteral("Cur")});
  MakeProject(QStringLiteral("Cur"));
  SetCurrent(QStringLiteral("Cur"));
  CurrentProjectPath = FileOf(QStringLiteral("Cur"));
  Open();
  BoxAnswers boxes;
  Ok(QStringLiteral("Copy"), ZEB_ProjectDlg::kModeSave);
  const QString copy = Projects() + QStringLiteral("Copy/");
  EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("0011223344aa/PresetRename.ini")));
  EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("Cur.Prj")));
  // This is the text FakeMain writes, not the "Name=Cur" of the source, which shows that the file
  // came from SAVE_AS and not from the folder copy. The current path checked below stays on "Cur":
  // saving under another name does not switch projects.
  EXPECT_EQ(ReadAll(FileOf(QStringLiteral("Copy"))), QByteArray("[BOARD]\r\nSaved=1\r\n"));
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Save Project Ok")});
  EXPECT_EQ(CurrentProjectPath, FileOf(QStringLiteral("Cur")));
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Cur"), QStringLiteral("Copy")}));

  // Over an existing project: the question first; CANCEL changes nothing.
  boxes.texts.clear();
  boxes.answers = {false};
  main_.ops.clear();
  Ok(QStringLiteral("Copy"), ZEB_ProjectDlg::kModeSave);
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("The Project is Exist,Overwrite this file?")});
  EXPECT_TRUE(main_.ops.empty());

  // The current project in another letter case: written again in place, no folder deleted.
  boxes.texts.clear();
  // Source and target are the same project here. Handling "CUR" as a different one to be
  // overwritten could remove the very machine folders that are to be kept.
  Ok(QStringLiteral("CUR"), ZEB_ProjectDlg::kModeSave);
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Save Project Ok"));
  EXPECT_TRUE(QFileInfo::exists(Projects() + QStringLiteral("Cur/0011223344aa/PresetRename.ini")));

  // A hand-edited current file that is not named after its folder: saving
  // under the folder's name keeps the folder's machine files.
  Put(Projects() + QStringLiteral("Odd/Other.Prj"), "[BOARD]\r\n");
  Put(Projects() + QStringLiteral("Odd/0011223344aa/PresetRename.ini"), "[Preset]\r\n");
  // Folder and file names differ here, so comparing full file paths would miss that the target
  // folder is also the source folder.
  CurrentProjectPath = Projects() + QStringLiteral("Odd/Other.Prj");
  boxes.texts.clear();
  Ok(QStringLiteral("Odd"), ZEB_ProjectDlg::kModeSave);
  EXPECT_EQ(boxes.texts.back(), QStringLiteral("Save Project Ok"));
  EXPECT_TRUE(QFileInfo::exists(Projects() + QStringLiteral("Odd/0011223344aa/PresetRename.ini")));
  EXPECT_TRUE(QFileInfo::exists(Projects() + QStringLiteral("Odd/Other.Prj")));
  EXPECT_EQ(ReadAll(FileOf(QStringLiteral("Odd"))), QByteArray("[BOARD]\r\nSaved=1\r\n"));

  // The main window could not write the file: the failure text, never "Save Project Ok".
  main_.failSave = true;
  boxes.texts.clear();
  Ok(QStringLiteral("Odd"), ZEB_ProjectDlg::kModeSave);
  // No answer is queued, so the overwrite question is accepted and the save goes ahead to fail.
  // Comparing the whole list also proves that no success text came in between.
  EXPECT_EQ(boxes.texts, (std::vector<QString>{QStringLiteral("The Project is Exist,Overwrite this file?"),
                                               QStringLiteral("Save Project Failed")}));
}

TEST_F(ProjectPageTest, UnsafeNamesNeverReachAFolderOperation) {
  SetList({QStringLiteral("Cur")});
  MakeProject(QStringLiteral("Cur"));
  SetCurrent(QStringLiteral("Cur"));
  Open();
  BoxAnswers boxes;
  // Taken after the page is open, so that anything the start itself creates does not count as a
  // change.
  const QStringList before = QDir(root_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                              QStringLiteral("a\\b"), QStringLiteral("x.y"), QStringLiteral("a") + QChar(0)}) {
    for (int mode : {0, 1, 2}) {
      main_.ops.clear();
      // OnOk runs although the button is disabled, so the empty operation list shows that the
      // handler refuses the name by itself. All three modes are tried because each leads to
      // different file operations.
      Ok(name, mode);
      EXPECT_FALSE(page_->Button(IDC_PRJ_OK)->isEnabled()) << name.toStdString();
      EXPECT_TRUE(main_.ops.empty()) << name.toStdString();
    }
  }
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(QDir(root_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_EQ(QDir(Projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Cur")});
  page_->NameBox().setText(QStringLiteral("Fine"));
  EXPECT_TRUE(page_->Button(IDC_PRJ_OK)->isEnabled());
}

TEST_F(ProjectPageTest, DeleteRemovesOnlyItsOwnProject) {
  // Hand-edited names among real projects.
  SetList({QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("Keep"),
           QStringLiteral("Cur")});
  MakeProject(QStringLiteral("Keep"));
  MakeProject(QStringLiteral("Cur"));
  Put(Projects() + QStringLiteral("a/b/b.Prj"), "[BOARD]\r\n");
  Put(root_ + QStringLiteral("Outside.txt"), "x");
  SetCurrent(QStringLiteral("Cur"));
  Open();
  BoxAnswers boxes;
  // The four unusable names are the first rows, and each delete moves the next one up, so row 0 is
  // right every time. Joined to the projects folder, an empty name or "." would mean that folder
  // itself and ".." the program folder; hence the checks on Keep, Cur and Outside.txt. The row
  // "a/b" goes too, but its file stays.
  for (int k = 0; k < 4; ++k) {
    SelectRow(0);
    page_->OnDeleteProject();
  }
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Keep"), QStringLiteral("Cur")}));
  EXPECT_EQ(ReadProjectList(), (QStringList{QStringLiteral("Keep"), QStringLiteral("Cur")}));
  EXPECT_TRUE(QFileInfo::exists(FileOf(QStringLiteral("Keep"))));
  EXPECT_TRUE(QFileInfo::exists(FileOf(QStringLiteral("Cur"))));
  EXPECT_TRUE(QFileInfo::exists(Projects() + QStringLiteral("a/b/b.Prj")));
  EXPECT_TRUE(QFileInfo::exists(root_ + QStringLiteral("Outside.txt")));
  EXPECT_EQ(boxes.texts.front(), QStringLiteral("Delete The Project?"));

  // CANCEL and no selection change nothing.
  boxes.answers = {false};
  SelectRow(0);
  page_->OnDeleteProject();
  page_->List().clearSelection();
  page_->OnDeleteProject();
  EXPECT_EQ(Rows().size(), 2);

  // The current project: its folder goes and the current path is emptied.
  SelectRow(1);
  page_->OnDeleteProject();
  EXPECT_FALSE(QFileInfo::exists(Projects() + QStringLiteral("Cur")));
  EXPECT_TRUE(CurrentProjectPath.isEmpty());
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("Keep")});
  EXPECT_EQ(page_->List().GetSelectedItem(), -1);

  // A folder that stays on disk (here: its parent takes no deletes) keeps its row.
  if (zeb::test::ScopedPermissionChecks checked; checked.Binding()) {
    // On Unix, removing an entry needs write permission on its parent folder, so taking that from
    // Project keeps the Keep folder in place. The rights are given back right after the attempt,
    // because the steps below write and delete there again.
    QFile::setPermissions(Projects(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    boxes.texts.clear();
    SelectRow(0);
    page_->OnDeleteProject();
    QFile::setPermissions(Projects(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Keep")});
    EXPECT_EQ(ReadProjectList(), QStringList{QStringLiteral("Keep")});
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("Delete Project Failed"));
  }

  // A project folder holding hidden entries goes whole, without a failure.
  Put(Projects() + QStringLiteral("Keep/.hold"), "x");
  // Names starting with a dot are hidden on Unix. A delete that lists only visible entries would
  // leave them behind, and the folder could then not be removed.
  Put(Projects() + QStringLiteral("Keep/.cache/x"), "x");
  boxes.texts.clear();
  SelectRow(0);
  page_->OnDeleteProject();
  EXPECT_FALSE(QFileInfo::exists(Projects() + QStringLiteral("Keep")));
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Delete The Project?")});
}

TEST_F(ProjectPageTest, DeleteAllEmptiesProjectsListAndCurrentProject) {
  SetList({QStringLiteral("A"), QStringLiteral("B")});
  MakeProject(QStringLiteral("A"));
  MakeProject(QStringLiteral("B"));
  Put(root_ + QStringLiteral("Outside.txt"), "x");
  SetCurrent(QStringLiteral("A"));
  Open();
  BoxAnswers boxes;
  // The single refusal is used up by the first box. The second call finds no queued answer and is
  // accepted, so the same question appears twice but only the second one deletes.
  boxes.answers = {false};
  page_->OnDeleteAllProjects();
  EXPECT_EQ(Rows().size(), 2);
  page_->OnDeleteAllProjects();
  EXPECT_EQ(boxes.texts, (std::vector<QString>{QStringLiteral("Delete All Projects?"),
                                                 QStringLiteral("Delete All Projects?")}));
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_TRUE(QDir(Projects()).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(root_ + QStringLiteral("Outside.txt")));
  EXPECT_EQ(IniRead(Info(), QStringLiteral("ProjectNum"), QStringLiteral("ProjectNum")), QStringLiteral("0"));
  EXPECT_TRUE(GetProjectFilePath().isEmpty());
  EXPECT_TRUE(CurrentProjectPath.isEmpty());
}

TEST_F(ProjectPageTest, SendGoesOutInItsOrderWithThePauseBetween) {
  SetList({QStringLiteral("A")});
  MakeProject(QStringLiteral("A"));
  SetCurrent(QStringLiteral("A"));
  Open();
  std::vector<std::pair<bool, int>> sent;
  // The flag tells commands (false) from sections (true), as their codes are separate number
  // ranges: 15 here is a section and 12 a command.
  page_->SetSendStep([&](bool section, int code) { sent.push_back({section, code}); });
  page_->SetSendPauseMs(20);
  CSystemContext& ctx = GetSystemContext();
  ctx.panelReady = 0;
  // With panelReady at 0 the request is dropped at once: no busy window and no job.
  page_->OnSendData();
  EXPECT_TRUE(main_.busy.empty());
  EXPECT_FALSE(page_->IsSending());

  ctx.panelReady = 1;
  page_->OnSendData();
  ASSERT_EQ(main_.busy, std::vector<QString>{QStringLiteral("Sending Machine Data!")});
  EXPECT_TRUE(sent.empty());  // the job runs at the timer's tick
  WaitJob();
  ctx.panelReady = 0;
  // Commands 12, 13, 18, 19; sections 15, 4, 1, 0; pause; sections 6, 3, 2.
  const std::vector<std::pair<bool, int>> expected = {{false, 12}, {false, 13}, {false, 18}, {false, 19},
                                                      {true, 15},  {true, 4},   {true, 1},   {true, 0},
                                                      {true, 6},   {true, 3},   {true, 2}};
  // Checks the order of the steps but not the length of the pause.
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(main_.busy.back(), QString());
  EXPECT_FALSE(main_.busyVisible);
}

TEST_F(ProjectPageTest, ExportAndImportThroughTheFirstRemovableDrive) {
  SetList({QStringLiteral("B"), QStringLiteral("C")});
  MakeProject(QStringLiteral("B"));
  MakeProject(QStringLiteral("C"));
  SetCurrent(QStringLiteral("C"));
  QTemporaryDir drives;
  const QString drive = drives.path() + QStringLiteral("/USB1/");
  QDir().mkpath(drive);
  // A second drive with a project "Z". As Z must not appear among the rows after the import, this
  // shows that only the first drive is read.
  QDir().mkpath(drives.path() + QStringLiteral("/USB2/Project/Z"));
  setenv("ZEB_DRIVES_DIR", drives.path().toUtf8().constData(), 1);
  Open();
  BoxAnswers boxes;

  page_->OnExportProjects();
  EXPECT_EQ(main_.busy, std::vector<QString>{QStringLiteral("Export Project...")});
  WaitJob();
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Export Projects Completion")});
  EXPECT_EQ(main_.ops.front().op, PRJOP_SAVE_AS);  // the current project is written first
  EXPECT_TRUE(QFileInfo::exists(drive + QStringLiteral("Project/B/B.Prj")));
  EXPECT_TRUE(QFileInfo::exists(drive + QStringLiteral("Project/C/0011223344aa/PresetRename.ini")));
  EXPECT_FALSE(main_.busyVisible);

  // The drive holds A and B; the program B and C: afterwards A, B (the drive's) and C.
  Put(drive + QStringLiteral("Project/A/A.Prj"), "[BOARD]\r\nName=A\r\n");
  // Marks the drive's copy of B, so the check after the import can tell that it replaced the
  // program's own B.
  Put(drive + QStringLiteral("Project/B/B.Prj"), "[BOARD]\r\nName=drive\r\n");
  boxes.texts.clear();
  main_.busy.clear();
  page_->OnImportProjects();
  EXPECT_EQ(main_.busy.front(), QStringLiteral("Import Project..."));
  WaitJob();
  EXPECT_EQ(boxes.texts, std::vector<QString>{QStringLiteral("Import Projects Completion")});
  QStringList rows = Rows();
  rows.sort();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  EXPECT_EQ(ReadAll(FileOf(QStringLiteral("B"))), QByteArray("[BOARD]\r\nName=drive\r\n"));
  // The rows are rebuilt by the import, and no row is selected afterwards.
  EXPECT_EQ(page_->List().GetSelectedItem(), -1);
  EXPECT_FALSE(main_.busyVisible);
}

TEST_F(ProjectPageTest, CopyJobsReportWhatWentWrong) {
  SetList({QStringLiteral("A")});
  MakeProject(QStringLiteral("A"));
  SetCurrent(QStringLiteral("A"));
  QTemporaryDir drives;
  setenv("ZEB_DRIVES_DIR", drives.path().toUtf8().constData(), 1);
  Open();
  BoxAnswers boxes;
  // Runs one job to its end and returns the text of the last box, or an empty string if none
  // appeared. Every run also checks that the busy window is gone, whether the job failed or not.
  auto run = [&](void (ZEB_ProjectDlg::*job)()) {
    boxes.texts.clear();
    (page_.get()->*job)();
    WaitJob();
    EXPECT_FALSE(main_.busyVisible);
    return boxes.texts.empty() ? QString() : boxes.texts.back();
  };
  // No drive at all.
  EXPECT_EQ(run(&ZEB_ProjectDlg::OnExportProjects), QStringLiteral("Don't Detect U Disk"));
  EXPECT_EQ(run(&ZEB_ProjectDlg::OnImportProjects), QStringLiteral("Don't Detect U Disk"));
  // A drive whose "Project" cannot become a folder: nothing copied, and it says so.
  Put(drives.path() + QStringLiteral("/USB1/Project"), "not a folder");
  EXPECT_EQ(run(&ZEB_ProjectDlg::OnExportProjects), QStringLiteral("Export Projects Failed"));
  EXPECT_EQ(run(&ZEB_ProjectDlg::OnImportProjects), QStringLiteral("No Project Files"));
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("A")});
  // Importing into a projects folder that cannot be written.
  QFile::remove(drives.path() + QStringLiteral("/USB1/Project"));
  Put(drives.path() + QStringLiteral("/USB1/Project/N/N.Prj"), "[BOARD]\r\n");
  QDir(Projects()).removeRecursively();
  // An ordinary file now has the name of the projects folder, so no folder can be created below
  // it. Unlike permission bits, this also stops a user with full rights.
  Put(root_ + QStringLiteral("Project"), "not a folder");
  EXPECT_EQ(run(&ZEB_ProjectDlg::OnImportProjects), QStringLiteral("Import Projects Failed"));
}

TEST_F(ProjectPageTest, RescanListsProjectFilesFoundBelowTheProjectsFolder) {
  Put(FileOf(QStringLiteral("A")), "x");
  Put(Projects() + QStringLiteral("B/sub/B.Prj"), "x");
  Put(Projects() + QStringLiteral("C/C.Prj.bak"), "x");
  // The search expects ".Prj" in exactly this letter case but not at the end of the name:
  // "C.Prj.bak" gives C, while "d.prj" gives nothing. B is found one folder deeper. With no
  // current project set, opening the page adds the project of the day, which makes four.
  Put(Projects() + QStringLiteral("d/d.prj"), "x");
  Open();
  page_->RescanProjects();
  QStringList rows = Rows();
  rows.sort();
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(rows, (QStringList{day, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  EXPECT_EQ(ReadProjectList().size(), 4);
}

TEST_F(ProjectPageTest, PageLooksRightInTheGallery) {
  SetList({QStringLiteral("2026-12-16"), QStringLiteral("Stage Left"), QStringLiteral("Hall B Wall")});
  MakeProject(QStringLiteral("Stage Left"));
  SetCurrent(QStringLiteral("Stage Left"));
  Open();
  page_->resize(1580, 900);
  // A child widget of a window that is not shown counts as not visible, so without this the check
  // on the Get button would pass for any button.
  page_->show();
  page_->ApplyLanguage();
  EXPECT_EQ(page_->List().columnWidth(0), page_->List().width() - 5);
  // Integer steps: 1580 - 8 = 1572, a fifth of it is 314, 1572 - 314 - 4 - 60 = 1194, and a
  // seventh of that is 170. The tolerance of one pixel allows for rounding in the page's own
  // layout.
  const int w = (1580 - 8 - (1580 - 8) / 5 - 4 - 60) / 7;
  EXPECT_NEAR(page_->Button(IDC_PRJ_SAVE)->width(), w, 1);
  EXPECT_FALSE(page_->Button(IDC_PRJ_GET)->isVisible());
  gallery::Shoot(page_.get(), QStringLiteral("project_page"));
}

}  // namespace
