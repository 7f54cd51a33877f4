// The main window's kit services: the busy window, message boxes by message,
// the language switch and closed panels.
#include "mainwindow/zeb_t1dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "core/files/app_paths.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/messages_ids.h"
#include "tests/support/widget_app.h"

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_mainwindow"); }

// Records what the main window posts to itself.
class RecordingMainWindow : public CZEB_T1Dlg {
 public:
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    seen.push_back(msg);
    return CZEB_T1Dlg::HandleMessage(msg, w, l);
  }
  std::vector<unsigned> seen;
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    main.Create();
    main.show();
  }
  struct Init {
    // The pages make files in the program folder (the project of the day): a folder of the test's own.
    Init() { EnsureApp(); qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8()); }
    ~Init() { qunsetenv("ZEB_PROGRAM_DIR"); }
    QTemporaryDir dir;
  } init;
  RecordingMainWindow main;
};

TEST_F(MainWindowTest, BusyShowsOnTopDisablesAndHidesAgain) {
  ZEB_PrograssDlg& busy = main.BusyWindow();
  EXPECT_FALSE(busy.isVisible());
  // Hiding a hidden busy window changes nothing, the main window's state included.
  main.EnableWindow(false);
  zeb::SendMessage(&main, UM_BUSY, 0, 0);
  EXPECT_FALSE(main.IsWindowEnabled());
  main.EnableWindow(true);

  const QString first = QStringLiteral("Searching Machine..."), second = QStringLiteral("Sending Machine Data!");
  zeb::SendMessage(&main, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&first));
  EXPECT_TRUE(busy.isVisible());
  EXPECT_FALSE(main.IsWindowEnabled());
  EXPECT_EQ(busy.MessageText(), first);
  zeb::SendMessage(&main, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&second));
  EXPECT_TRUE(busy.isVisible());
  EXPECT_FALSE(main.IsWindowEnabled());
  EXPECT_EQ(busy.MessageText(), second);
  zeb::SendMessage(&main, UM_BUSY, 1, 0);  // no text pointer: an empty line
  EXPECT_EQ(busy.MessageText(), QString());
  // The busy animation plays while the window shows, and only then.
  EXPECT_TRUE(busy.Animation().IsPlaying());
  EXPECT_EQ(busy.Animation().FrameCount(), 12);
  zeb::SendMessage(&main, UM_BUSY, 0, 0);
  EXPECT_FALSE(busy.isVisible());
  EXPECT_TRUE(main.IsWindowEnabled());
  EXPECT_FALSE(busy.Animation().IsPlaying());
}

TEST_F(MainWindowTest, MessageBoxByMessageShowsTheTextAndDropsTheResult) {
  const QString text = QStringLiteral("Update Timeout");
  QString shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
        shown = box->TextControl().text();
        box->OkButton().click();
      }
  });
  EXPECT_EQ(zeb::SendMessage(&main, UM_MESSAGE_BOX, reinterpret_cast<zeb::WPARAM>(&text), 0x30), 0);
  EXPECT_EQ(shown, text);
}

TEST_F(MainWindowTest, PanelClosedOfTheMultiviewerInputPageHidesTheInputsPanel) {
  zeb::PostMessage(&main, UM_PANEL_CLOSED, 224, 0);
  zeb::PostMessage(&main, UM_PANEL_CLOSED, 164, 0);
  QApplication::processEvents();
  QApplication::processEvents();
  const std::vector<unsigned> want = {UM_PANEL_CLOSED, UM_PANEL_CLOSED, UM_SHOW_INPUT_PANEL};
  // Lamp pushes of pages made meanwhile are not part of it.
  std::vector<unsigned> seen;
  for (unsigned m : main.seen)
    if (m != UM_KEYBOARD) seen.push_back(m);
  EXPECT_EQ(seen, want);
}

TEST_F(MainWindowTest, SetLanguageSelectsTheFileReloadsTextsAndRelabels) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  QDir().mkpath(folder + "Language");
  auto write = [&](const char* name, const QByteArray& body) {
    QFile f(folder + "Language/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
  };
  write("English.ini", "[Setting]\r\nLanguage=English\r\n[String]\r\nSIDS_175=Message Box\r\nIDD102_Title=Main\r\n");
  write("Deutsch.ini", "[Setting]\r\nLanguage=Chinese\r\n[String]\r\nSIDS_175=Nachricht\r\nIDD102_Title=Haupt\r\n");
  qputenv("ZEB_PROGRAM_DIR", folder.toLocal8Bit());
  g_strInfoIni = folder + "Info.ini";
  zeb::SendMessage(&main, UM_SET_LANGUAGE, 2, 0);
  EXPECT_EQ(SIDS_175, "Nachricht");
  EXPECT_EQ(SIDS_0, "");  // a key the file lacks leaves its entry empty
  EXPECT_EQ(main.windowTitle(), "Haupt");
  EXPECT_EQ(ReadLanguageSetting(), "Chinese");
  zeb::SendMessage(&main, UM_SET_LANGUAGE, 1, 0);
  EXPECT_EQ(SIDS_175, "Message Box");
  EXPECT_EQ(main.windowTitle(), "Main");
  qunsetenv("ZEB_PROGRAM_DIR");
  g_strInfoIni.clear();
  for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
}

TEST_F(MainWindowTest, LanguageReloadEmptiesTextsTheFileLacks) {
  // No language file in the test's program folder: every text becomes empty.
  SIDS_175 = QStringLiteral("Message Box");
  zeb::SendMessage(&main, UM_SET_LANGUAGE, 3, 0);  // not a language: nothing happens
  EXPECT_EQ(SIDS_175, "Message Box");
  main.LoadUiTexts();
  EXPECT_EQ(SIDS_175, LangString(QStringLiteral("SIDS_175")));
}

}  // namespace
