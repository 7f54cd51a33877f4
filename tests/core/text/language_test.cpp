// The UI text table, language files, text lookup and applying a language to a window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "platform/profile.h"

namespace {

// A control with a text, the way the widget kit's controls expose theirs.
class FakeControl : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(bool visible MEMBER visible)
 public:
  // An id of 0 sets no property at all, so such a control stands for one without an id rather than
  // one numbered 0.
  FakeControl(QObject* parent, int id, QString initial, bool shown = true)
      : QObject(parent), text(std::move(initial)), visible(shown) {
    if (id) setProperty(zeb::kControlIdProperty, id);
  }
  QString text;
  bool visible;
};

// Has windowTitle and no text property, so a caption written to the wrong property leaves the
// expected one unchanged and the test sees it.
class FakeDialog : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString windowTitle MEMBER windowTitle)
 public:
  QString windowTitle = "resource title";
};

// The comparison is exact: blanks and spelling count, such as the two double blanks in "Clear  All
// Layer" and the leading blank of text 62. Tidying a text in the table fails here.
TEST(UiTexts, HoldTheirEnglishTextsExactly) {
  const struct {
    int n;
    const char* text;
  } cases[] = {
      {0, "Aux Output Clone Main Output"},
      {33, "Clear  All  Layer"},
      {62, " The Topmost layer In Output Area, Color Keyer Is Valid"},
      {81, "Current Effect Is Advance "},
      {102, "Tbar  Adjustment Complete"},
      {117, "Password Error"},
      {146, "Input Srouce:"},
      {150, "Reset Page Input Info ? "},
      {283, "Scences"},
      {296, "Export File Completion"},
  };
  for (const auto& c : cases) {
    // The function and the table are checked for the same number, so the two cannot drift apart
    // for these entries.
    EXPECT_EQ(UiTextEnglish(c.n), QString(c.text)) << c.n;
    EXPECT_EQ(g_uiTexts[c.n], QString(c.text)) << c.n;
  }
  EXPECT_EQ(SIDS_117, "Password Error");
  // Compares addresses, not contents: the name must be the table element itself, so a copy with an
  // equal text would fail.
  EXPECT_EQ(&SIDS_296, &g_uiTexts[296]);
  // The valid numbers are 0 to kUiTextCount - 1; one step outside at either end gives an empty
  // text instead of reading past the table.
  EXPECT_TRUE(UiTextEnglish(-1).isEmpty());
  EXPECT_TRUE(UiTextEnglish(kUiTextCount).isEmpty());
}

TEST(UiTexts, ShippedEnglishFileCarriesEveryTextUnchanged) {
  const QString file = ZEB_SOURCE_DIR "/resources/Language/English.ini";
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(zeb::GetPrivateProfileString("Setting", "Language", "", 100, file), "English");
  // The default "<missing>" tells an absent key from an empty value, so a key left out of the file
  // fails even where the English text is empty.
  for (int n = 0; n < kUiTextCount; ++n)
    EXPECT_EQ(zeb::GetPrivateProfileString("String", QString("SIDS_%1").arg(n), "<missing>", 1000, file),
              UiTextEnglish(n))
        << n;
}

// The code under test works on process-wide state: the program directory variable, two global
// paths and the window text setter. Each test gets its own temporary folder, and both ends of the
// fixture put that state back to a known start.
class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Ends in a slash because the paths below are built by plain concatenation, as in dir +
    // "Info.ini".
    dir = tmp.path() + "/";
    setenv("ZEB_PROGRAM_DIR", dir.toUtf8().constData(), 1);
    // Only names the file. Nothing creates it here, and one test depends on it not existing yet.
    g_strInfoIni = dir + "Info.ini";
    g_strLanguageFile.clear();
  }
  // Later tests in this process must not see paths into a deleted folder. Clearing the setter also
  // drops a lambda that holds a reference to a local of the test that installed it.
  void TearDown() override {
    unsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni.clear();
    g_strLanguageFile.clear();
    zeb::SetWindowTextSetter({});
  }
  // Opening for writing truncates, so a second call with the same name replaces the whole file;
  // two tests change a language this way or add one between lookups.
  void LanguageFile(const QString& name, const QByteArray& content) {
    QDir().mkpath(dir + "Language");
    QFile f(dir + "Language/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QString Stored() { return zeb::GetPrivateProfileString("Setting", "Language", "<none>", 1000, g_strInfoIni); }

  QTemporaryDir tmp;
  QString dir;
};

// The files are written out of name order, so the order of creation cannot produce the expected
// result by chance.
TEST_F(Language, SelectTakesTheFirstFileByNameWithTheExactName) {
  LanguageFile("c_english.ini", "[Setting]\r\nLanguage=English\r\n");
  LanguageFile("b_english.ini", "[Setting]\r\nLanguage=English\r\n");
  LanguageFile("a_chinese.ini", "[setting]\r\nlanguage=Chinese\r\n");
  // Sorts before the other files, so a search that took an empty Language value for a match would
  // stop here.
  LanguageFile("0_empty.ini", "[Setting]\r\nLanguage=\r\n");
  LanguageFile("english.txt", "[Setting]\r\nLanguage=English\r\n");
  LanguageFile("d_german.INI", "[Setting]\r\nLanguage=German\r\n");

  SelectLanguage("English");
  EXPECT_EQ(g_strLanguageFile, dir + "Language/b_english.ini");
  EXPECT_EQ(Stored(), "English");

  SelectLanguage("Chinese");
  EXPECT_EQ(g_strLanguageFile, dir + "Language/a_chinese.ini");
  EXPECT_EQ(Stored(), "Chinese");

  // The ending is matched in any case.
  SelectLanguage("German");
  EXPECT_EQ(g_strLanguageFile, dir + "Language/d_german.INI");

  // An empty name means the stored one.
  SelectLanguage("Chinese");
  // Depends on the call before it, which stored "Chinese" in Info.ini.
  SelectLanguage("");
  EXPECT_EQ(g_strLanguageFile, dir + "Language/a_chinese.ini");
}

TEST_F(Language, NoMatchFallsBackToChineseFileAndStoresEnglish) {
  LanguageFile("English.ini", "[Setting]\r\nLanguage=English\r\n");
  // "english" differs from the file's name only in case, so the language name is matched exactly
  // although the file ending is not.
  for (const char* wanted : {"english", "French"}) {
    SCOPED_TRACE(wanted);
    SelectLanguage(wanted);
    // No Chinese.ini exists in this test: the fallback sets the path without requiring the file.
    EXPECT_EQ(g_strLanguageFile, dir + "Language/Chinese.ini");
    EXPECT_EQ(Stored(), "English");
  }
  // The next start finds the English file.
  SelectLanguage(ReadLanguageSetting());
  EXPECT_EQ(g_strLanguageFile, dir + "Language/English.ini");
}

// A text the chosen language lacks (no file at all, a missing key or an empty value) is the
// English text; texts the chosen file has stay its own.
TEST_F(Language, TextsMissingFromTheChosenLanguageComeFromEnglish) {
  LanguageFile("English.ini", "[Setting]\r\nLanguage=English\r\n[String]\r\nSIDS_1=Main\r\nSIDS_2=Two\\nLines\r\n"
                              "SIDS_3=Third\r\nIDD250_Title=Presets\r\nIDS_1001=Load\r\n");
  SelectLanguage("Chinese");  // no Chinese file
  EXPECT_EQ(LangString("SIDS_1"), "Main");
  EXPECT_EQ(LangString("SIDS_2"), "Two\nLines");
  FakeDialog dlg;
  FakeControl button(&dlg, 1001, "old");
  ApplyDialogLanguage(&dlg, 250);
  EXPECT_EQ(dlg.windowTitle, "Presets");
  EXPECT_EQ(button.text, "Load");

  // Covers the three cases at once: SIDS_1 has its own text, SIDS_2 is present but empty, and
  // SIDS_3 is absent.
  LanguageFile("Chinese.ini", "[Setting]\r\nLanguage=Chinese\r\n[String]\r\nSIDS_1=X1\r\nSIDS_2=\r\n");
  SelectLanguage("Chinese");
  EXPECT_EQ(LangString("SIDS_1"), "X1");
  EXPECT_EQ(LangString("SIDS_2"), "Two\nLines");
  EXPECT_EQ(LangString("SIDS_3"), "Third");
  EXPECT_TRUE(LangString("SIDS_9").isEmpty());
  EXPECT_TRUE(LanguageFileExists("Chinese"));
  EXPECT_FALSE(LanguageFileExists("German"));
}

TEST_F(Language, MissingFolderIsCreatedAndEveryTextIsEmpty) {
  ASSERT_FALSE(QFileInfo::exists(g_strInfoIni));
  EXPECT_EQ(ReadLanguageSetting(), "English");
  SelectLanguage("");
  EXPECT_TRUE(QFileInfo(dir + "Language").isDir());
  EXPECT_EQ(g_strLanguageFile, dir + "Language/Chinese.ini");
  EXPECT_EQ(Stored(), "English");  // Info.ini was created by the write
  // Entry 0 of the built-in table has a text, yet the lookup is empty: the English fallback comes
  // from the English language file, not from that table.
  EXPECT_TRUE(LangString("SIDS_0").isEmpty());

  FakeDialog dlg;
  FakeControl c(&dlg, 1001, "resource text");
  ApplyDialogLanguage(&dlg, 102);
  EXPECT_EQ(dlg.windowTitle, "resource title");
  EXPECT_EQ(c.text, "resource text");
}

TEST_F(Language, ReadSettingIsCutTo99Characters) {
  const QString info = g_strInfoIni;
  g_strInfoIni.clear();  // before start-up has set it
  EXPECT_EQ(ReadLanguageSetting(), "English");
  g_strInfoIni = info;
  // 150 characters go in and 99 come back.
  zeb::WritePrivateProfileString("Setting", "Language", QString(150, u'x'), g_strInfoIni);
  EXPECT_EQ(ReadLanguageSetting(), QString(99, u'x'));
}

TEST_F(Language, LangStringTurnsBackslashNIntoLineBreaks) {
  // The doubled backslashes are C++ escapes: the file holds a backslash and an n. Only that pair
  // becomes a line break; the backslash before "slash" and the one before "t" stay.
  LanguageFile("en.ini", "[Setting]\r\nLanguage=English\r\n[String]\r\nSIDS_1=Two\\nLines\\n\r\nSIDS_2=back\\slash \\t\r\n"
                         "SIDS_3=" + QByteArray(1200, 'y') + "\r\n");
  SelectLanguage("English");
  EXPECT_EQ(LangString("SIDS_1"), "Two\nLines\n");
  // Keys are found in any case.
  EXPECT_EQ(LangString("sids_2"), "back\\slash \\t");
  // The file holds 1200 characters, and the lookup returns the first 999.
  EXPECT_EQ(LangString("SIDS_3"), QString(999, u'y'));
  EXPECT_TRUE(LangString("SIDS_4").isEmpty());

  // Many texts read at once give what LangString gives, as the file stood then.
  const LanguageTexts before;
  // Rewritten between the two snapshots: the first must keep the old texts, while the second sees
  // only SIDS_1 because the other keys are gone.
  LanguageFile("en.ini", "[Setting]\r\nLanguage=English\r\n[String]\r\nSIDS_1=Changed\r\n");
  const LanguageTexts after;
  for (const char* key : {"SIDS_1", "sids_2", "SIDS_3", "SIDS_4"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(after.Get(key), LangString(key));
  }
  EXPECT_EQ(before.Get("SIDS_1"), "Two\nLines\n");
  EXPECT_EQ(before.Get("SIDS_3"), QString(999, u'y'));
  EXPECT_EQ(after.Get("SIDS_1"), "Changed");
}

TEST_F(Language, ApplySetsCaptionAndDirectChildrenAsRead) {
  LanguageFile("en.ini",
               "[Setting]\r\nLanguage=English\r\n[String]\r\nIDD250_Title=Presets\r\n"
               "IDS_1001=Load\\nNow\r\nIDS_1002=Hidden one\r\nIDS_1003=edit text\r\nIDS_1005=\r\nIDS_-5=Negative\r\n");
  SelectLanguage("English");

  // Declared before its controls so that they are destroyed first and leave their parent. In the
  // other order the dialog would delete children that live on the stack.
  FakeDialog dlg;
  FakeControl button(&dlg, 1001, "old");
  FakeControl hidden(&dlg, 1002, "old", false);
  FakeControl edit(&dlg, 1003, "typed");
  // The file has a text for 1003, so only this mark keeps what the user typed from being
  // overwritten.
  edit.setProperty(zeb::kEditControlProperty, true);
  FakeControl noKey(&dlg, 1004, "old");
  FakeControl emptyValue(&dlg, 1005, "old");
  FakeControl negative(&dlg, -5, "old");
  FakeControl noId(&dlg, 0, "old");
  // Shares id 1002 with a direct child, so its unchanged text shows that the walk stops at the
  // first level.
  FakeControl grandchild(&button, 1002, "old");

  ApplyDialogLanguage(&dlg, 250);
  EXPECT_EQ(dlg.windowTitle, "Presets");
  EXPECT_EQ(button.text, "Load\\nNow");  // as read: no line break here
  EXPECT_EQ(hidden.text, "Hidden one");
  EXPECT_FALSE(hidden.visible);
  EXPECT_EQ(edit.text, "typed");
  EXPECT_EQ(noKey.text, "old");
  EXPECT_EQ(emptyValue.text, "old");
  EXPECT_EQ(negative.text, "Negative");
  EXPECT_EQ(noId.text, "old");
  EXPECT_EQ(grandchild.text, "old");

  // A dialog without a title key keeps its caption.
  dlg.windowTitle = "kept";
  ApplyDialogLanguage(&dlg, 251);
  EXPECT_EQ(dlg.windowTitle, "kept");

  // An installed setter takes over.
  QStringList calls;
  // Returning true reports the text as handled, and the property is then not written.
  zeb::SetWindowTextSetter([&](QObject*, const QString& text, bool isWindow) {
    calls << (isWindow ? "W:" : "C:") + text;
    return true;
  });
  button.text = "old";
  ApplyDialogLanguage(&dlg, 250);
  EXPECT_EQ(button.text, "old");
  // The caption comes first, then the controls in the order they were created. Controls without a
  // text to set, and the edit control, cause no call.
  EXPECT_EQ(calls, (QStringList{"W:Presets", "C:Load\\nNow", "C:Hidden one", "C:Negative"}));
}

}  // namespace

#include "language_test.moc"
