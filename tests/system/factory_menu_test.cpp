#include "system/factory_dlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "system/update_mode.h"
#include "tests/core/device_fixture.h"
#include "tests/system/factory_support.h"
#include "ui/font_size.h"

namespace {

using zeb::test::BoxAnswers;
using zeb::test::FakeMain;
using zeb::test::SpinUntil;

QString Gallery() {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  return QDir(dir).absolutePath();
}

// A program folder and a folder of drives the program is pointed at, for one test.
struct ProgramAndDrives {
  ProgramAndDrives() {
    qputenv("ZEB_PROGRAM_DIR", (program.path() + "/").toUtf8());
    qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
  }
  ~ProgramAndDrives() {
    qunsetenv("ZEB_DRIVES_DIR");
    if (oldProgramDir.isEmpty()) qunsetenv("ZEB_PROGRAM_DIR");
    else qputenv("ZEB_PROGRAM_DIR", oldProgramDir);
  }
  QTemporaryDir program, drives;
  QByteArray oldProgramDir = qgetenv("ZEB_PROGRAM_DIR");
};

class FactoryMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::EnsureFactoryApp();
    mainPtr = std::make_unique<FakeMain>();
    for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
    ASSERT_TRUE(drive.isValid());
    zeb::SetCloseMainWindowHook([this] { ++closes; });
    zeb::SetAccessPromptHook([this](bool) { return typed; });
  }
  void TearDown() override {
    zeb::SetCloseMainWindowHook(nullptr);
    zeb::SetAccessPromptHook(nullptr);
    GetSystemContext().updateMode = 0;
    GetSystemContext().updateDrive.clear();
  }
  void Make(bool updateMode) {
    GetSystemContext().updateMode = updateMode;
    main().resize(1400, 720);
    page = new ZEB_FirmwareUpdateDlg(&main());
    page->SetPage(&main().misc);
    page->Create();
    page->setGeometry(0, 0, 1400, 720);
    page->ShowPanel(true);
    main().show();
  }
  std::vector<int> Visible() {
    std::vector<int> v;
    for (int i = 0; i < kFactoryButtons; ++i)
      if (page->Button(i).isVisible()) v.push_back(i);
    return v;
  }
  void Click(QPoint p) {
    QMouseEvent e(QEvent::MouseButtonPress, p, page->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
  }
  QPoint Centre(int slot) {
    const zeb::Rect r = page->FileBox(slot);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  QTemporaryDir drive;
  std::unique_ptr<FakeMain> mainPtr;
  FakeMain& main() { return *mainPtr; }
  ZEB_FirmwareUpdateDlg* page = nullptr;
  std::optional<QString> typed;
  int closes = 0;
};

TEST_F(FactoryMenu, ButtonsByModeAdvanceAndNetworkPage) {
  Make(false);
  EXPECT_EQ(Visible(), (std::vector<int>{0, 6, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(page->Button(0).isEnabled());
  QTest::mouseClick(&page->Button(12), Qt::LeftButton);
  EXPECT_EQ(Visible(), (std::vector<int>{0, 6, 8, 9, 10, 11, 12, 13, 14, 15}));
  QImage shot = page->grab().toImage();
  shot.save(Gallery() + "/factory_menu_normal.png");

  page->OnFactoryButton(IDC_FACTORY_FIRST + 11);
  EXPECT_EQ(Visible(), (std::vector<int>{0, 6}));
  EXPECT_TRUE(page->NetworkPage().isVisible());
  page->NetworkPage().grab().save(Gallery() + "/factory_network_page.png");
  page->grab().save(Gallery() + "/factory_menu_network.png");
  page->NetworkPage().OnTitleClose();  // posts UM_PANEL_CLOSED 325
  ASSERT_TRUE(SpinUntil([&] { return page->Button(8).isVisible(); }));
  EXPECT_EQ(Visible(), (std::vector<int>{0, 6, 8, 9, 10, 11, 12, 13, 14, 15}));
  QTest::mouseClick(&page->Button(12), Qt::LeftButton);  // Advance off
  page->OnFactoryButton(IDC_FACTORY_FIRST + 11);
  page->NetworkPage().OnTitleClose();
  ASSERT_TRUE(SpinUntil([&] { return page->Button(8).isVisible(); }));
  EXPECT_EQ(Visible(), (std::vector<int>{0, 6, 8, 9, 10, 11, 12}));

  // Outside update mode a click where a file box would be does nothing.
  QFile(drive.filePath("P2_KeyBoard_APP.bin")).open(QIODevice::WriteOnly);
  GetSystemContext().updateDrive = drive.path() + "/";
  page->RefreshUpdateFiles();
  Click(Centre(0));
  EXPECT_FALSE(page->Updater().Selected(0));
}

TEST_F(FactoryMenu, UpdateModeShowsFileBoxesAndSelects) {
  for (const char* name : {"P2_KeyBoard_APP.bin", "P4_KeyBoard_APP.bin", "U79_USBKB_APP.bin"}) {
    QFile f(drive.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1500, 'x'));
  }
  GetSystemContext().updateDrive = drive.path() + "/";
  Make(true);
  page->RefreshUpdateFiles();
  EXPECT_EQ(Visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_FALSE(page->Button(0).isEnabled());
  EXPECT_FALSE(page->Button(1).isEnabled());

  Click(Centre(1));
  Click(Centre(0));  // P2 replaces P4
  Click(Centre(4));
  Click(Centre(2));  // no OLED file: nothing
  EXPECT_TRUE(page->Updater().Selected(0));
  EXPECT_FALSE(page->Updater().Selected(1));
  EXPECT_FALSE(page->Updater().Selected(2));
  EXPECT_TRUE(page->Updater().Selected(4));
  page->grab().save(Gallery() + "/factory_menu_update_mode.png");

  // "Update" with nothing selected asks to select a file.
  Click(Centre(0));
  Click(Centre(4));
  BoxAnswers boxes;
  page->OnFactoryButton(IDC_FACTORY_FIRST + 5);
  ASSERT_TRUE(SpinUntil([&] { return boxes.texts.size() >= 2; }));
  EXPECT_EQ(boxes.texts, (std::vector<QString>{"Update Program?", "Select Update File"}));
}

TEST_F(FactoryMenu, AccessCodesGuardTheirActions) {
  struct Case {
    int button;
    std::optional<QString> typed;
    const char* lastBox;  // nullptr: no box after the question
    int closes;
    const char* busy;     // busy text shown, nullptr none
  } cases[] = {
      {15, QString("quorbelst"), nullptr, 1, nullptr},
      {15, QString("QUORBELST"), nullptr, 1, nullptr},
      {15, QString("QuorBelst"), "Password Error", 0, nullptr},
      {15, QString(""), "Password Error", 0, nullptr},
      {15, std::nullopt, nullptr, 0, nullptr},
      {9, QString("807970"), nullptr, 0, "Continuously switch T-Bar 3 Times within 10 Seconds"},
      {9, QString("807971"), "Password Error", 0, nullptr},
      {13, QString("807970"), nullptr, 0, "Keyboard Detection"},
      {13, QString("quorbelst"), "Password Error", 0, nullptr},
  };
  for (const auto& c : cases) {
    // A page of its own: a detection an earlier case started ends with its page,
    // rather than timing out in the middle of a later case on a slow machine.
    delete page;
    Make(false);
    closes = 0;
    main().busy.clear();
    typed = c.typed;
    BoxAnswers boxes;
    page->OnFactoryButton(IDC_FACTORY_FIRST + c.button);
    SpinUntil([&] { return false; }, 0);
    QApplication::processEvents();
    ASSERT_FALSE(boxes.texts.empty());
    if (c.lastBox) EXPECT_EQ(boxes.texts.back(), c.lastBox) << c.button;
    else EXPECT_EQ(boxes.texts.size(), 1u) << c.button;
    EXPECT_EQ(closes, c.closes) << c.button;
    if (c.busy) {
      ASSERT_FALSE(main().busy.empty()) << c.button;
      EXPECT_EQ(main().busy.back(), c.busy);
    } else {
      EXPECT_TRUE(main().busy.empty()) << c.button;
    }
  }
}

// The IP video board update of button 6: the file on the first drive, the
// question, the busy window while the upload runs, and its result with the title.
TEST_F(FactoryMenu, VideoBoardUploadFromTheFirstDrive) {
  Make(false);
  QTemporaryDir drives;
  QDir().mkpath(drives.path() + "/A_DISK");
  qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
  std::vector<QString> uploaded;
  std::function<void(const QString&)> finish;
  zeb::SetVideoBoardUploadHook([&](QObject*, const QString& path, std::function<void(const QString&)> done) {
    uploaded.push_back(path);
    finish = std::move(done);
    return true;
  });
  struct Restore {
    ~Restore() {
      zeb::SetVideoBoardUploadHook(nullptr);
      qunsetenv("ZEB_DRIVES_DIR");
    }
  } restore;

  {  // No update file on the drive: its message, nothing uploaded.
    BoxAnswers boxes;
    page->OnFactoryButton(IDC_FACTORY_FIRST + 6);
    ASSERT_EQ(boxes.texts, std::vector<QString>{"No Ip Video Update File"});
    EXPECT_TRUE(uploaded.empty());
  }
  QFile f(drives.path() + "/A_DISK/vb_venc.tar.gz");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("archive");
  f.close();
  {  // Cancel at the question: nothing uploaded.
    BoxAnswers boxes;
    boxes.cancel = true;
    page->OnFactoryButton(IDC_FACTORY_FIRST + 6);
    ASSERT_EQ(boxes.texts, std::vector<QString>{"Update Ip Video Output Board ?"});
    EXPECT_TRUE(uploaded.empty());
  }
  {  // OK: the busy window while it runs; a second click meanwhile starts nothing.
    BoxAnswers boxes;
    page->OnFactoryButton(IDC_FACTORY_FIRST + 6);
    ASSERT_EQ(uploaded, std::vector<QString>{drives.path() + "/A_DISK/vb_venc.tar.gz"});
    ASSERT_FALSE(main().busy.empty());
    EXPECT_EQ(main().busy.back(), "Update Ip Video Output Board Program");
    EXPECT_TRUE(page->VideoBoardUploadRunning());
    page->OnFactoryButton(IDC_FACTORY_FIRST + 6);
    EXPECT_EQ(uploaded.size(), 1u);
  }
  QString title;
  BoxAnswers boxes;
  QTimer peek;
  QObject::connect(&peek, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) title = box->Title();
  });
  peek.start(1);
  finish("Update Success,need Restart Machine");
  EXPECT_EQ(boxes.texts.back(), "Update Success,need Restart Machine");
  EXPECT_EQ(title, "Update Ip Video Board");
  EXPECT_EQ(main().busy.back(), QString()) << "the busy window is hidden";
  EXPECT_FALSE(page->VideoBoardUploadRunning());
}

}  // namespace

namespace {

// Factory reset sends the machine its own reset code and nothing else, and only
// after the question was answered with OK.
TEST_F(FactoryMenu, FactoryResetSendsItsOwnCodeAfterTheQuestion) {
  Make(false);
  zeb::test::RecordingLink link;
  zeb::test::AddMachine("10.0.0.7", 7);
  GetSystemContext().connected = 1;
  struct Disconnect {
    ~Disconnect() { zeb::test::ResetContext(); }
  } disconnect;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    zeb::test::RecordingLink::Clear();
    BoxAnswers boxes;
    boxes.cancel = !ok;
    page->OnFactoryButton(IDC_FACTORY_FIRST + 8);
    const auto sent = zeb::test::RecordingLink::Commands();
    if (!ok) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(boxes.texts, std::vector<QString>{"Factory Reset? Need Restart Destination Machine"});
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 38);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{"Factory Reset? Need Restart Destination Machine",
                                                 "Need Restart Destination Machine"}));
  }
}

// "Export dump" copies the crash reports and the program itself to DInfo on the
// first removable drive, so that the reports can be read against that program.
TEST_F(FactoryMenu, DumpExportCopiesTheReportsAndTheProgram) {
  Make(false);
  ProgramAndDrives folders;
  const QTemporaryDir& program = folders.program;
  const QTemporaryDir& drives = folders.drives;
  QDir().mkpath(program.path() + "/DInfo");
  QDir().mkpath(drives.path() + "/A_DISK");
  {
    QFile f(program.path() + "/DInfo/Exception.dmp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("signal 11\n");
    QFile exe(program.path() + "/zeb");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("the program's bytes");
  }
  BoxAnswers boxes;
  page->OnFactoryButton(IDC_FACTORY_FIRST + 14);
  EXPECT_EQ(boxes.texts, std::vector<QString>{"Export File Completion"});
  const QString target = drives.path() + "/A_DISK/DInfo/";
  QFile dump(target + "Exception.dmp");
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.readAll(), QByteArray("signal 11\n"));
  QFile copy(target + "zeb");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "the program's own copy is missing";
  EXPECT_EQ(copy.readAll(), QByteArray("the program's bytes"));
}

// Every caption shows all its lines inside its 156 x 50 button on a
// 1920-pixel screen: the three longest wrap to three lines at the child font and
// take a smaller cell; the others keep the child font.
TEST_F(FactoryMenu, EveryCaptionFitsItsButton) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  Make(true);
  qunsetenv("ZEB_MONITORS");
  QTest::mouseClick(&page->Button(12), Qt::LeftButton);  // Advance: every button shows
  const QImage shot = page->grab().toImage();
  shot.save(Gallery() + "/factory_menu_update_mode.png");
  for (int i = 0; i < kFactoryButtons; ++i) {
    CGdipButton& b = page->Button(i);
    if (!b.isVisible()) continue;
    (void)b.grab();  // paints the caption
    const zeb::Rect r = b.LastCaptionRect();
    EXPECT_GE(r.top, 0) << b.text().toStdString() << ": its first line is cut";
    EXPECT_LE(r.bottom, b.height()) << b.text().toStdString() << ": its last line is cut";
    const bool longCaption = i == 0 || i == 4 || i == 6;
    if (longCaption) EXPECT_LT(b.font().pixelSize(), zeb::PixelSizeForCellHeight(20)) << i;
    else EXPECT_EQ(b.font().pixelSize(), zeb::PixelSizeForCellHeight(20)) << i;
  }
}

// Export DumpFile with no reports to export says so in the text table's words.
TEST_F(FactoryMenu, DumpExportWithoutReportsSaysSoFromTheTextTable) {
  Make(false);
  ProgramAndDrives folders;
  QDir().mkpath(folders.drives.path() + "/A_DISK");
  for (const QString& text : {UiTextEnglish(313), QStringLiteral("Keine Berichte zum Exportieren")}) {
    g_uiTexts[313] = text;  // as the language file's SIDS_313 sets it
    BoxAnswers boxes;
    page->OnFactoryButton(IDC_FACTORY_FIRST + 14);
    EXPECT_EQ(boxes.texts, std::vector<QString>{text});
  }
  EXPECT_EQ(UiTextEnglish(313), QStringLiteral("No dump files to export"));
  EXPECT_FALSE(QFileInfo::exists(folders.drives.path() + "/A_DISK/DInfo")) << "nothing is copied";
}

}  // namespace
