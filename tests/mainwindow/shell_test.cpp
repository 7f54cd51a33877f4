// The main window's own start-up pieces: "Info.ini" made when missing, the
// update-mode flag, the machine rows of the Destination page, the close
// that ends the link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/files/ini.h"
#include "core/system_context.h"
#include "machines/destination_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "ui/gdip_button.h"
#include "tests/support/widget_app.h"

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_mainwindow"); }

// Each test gets its own empty temporary folder as the program folder, so "Info.ini" is missing
// until the test or the window makes it.
class ProgramDir : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir.isValid());
    // An unset variable and an empty one both read back as empty here, so TearDown unsets it in
    // either case.
    old = qgetenv("ZEB_PROGRAM_DIR");
    qputenv("ZEB_PROGRAM_DIR", dir.path().toUtf8());
  }
  void TearDown() override {
    if (old.isEmpty())
      qunsetenv("ZEB_PROGRAM_DIR");
    else
      qputenv("ZEB_PROGRAM_DIR", old);
  }
  QString Ini() const { return dir.path() + "/Info.ini"; }
  QTemporaryDir dir;
  QByteArray old;
};

TEST_F(ProgramDir, InfoIniIsMadeAsUtf16WithEnglishWhenMissingAndNeverReplaced) {
  CZEB_T1Dlg::EnsureInfoIni();
  QFile f(Ini());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  ASSERT_GE(bytes.size(), 2);
  // FF FE is the UTF-16 little-endian byte order mark.
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  // "Language=English" is 16 characters, 32 bytes in UTF-16. The length is passed because the zero
  // bytes would otherwise end the string after the "L".
  EXPECT_TRUE(bytes.contains(QByteArray("L\0a\0n\0g\0u\0a\0g\0e\0=\0E\0n\0g\0l\0i\0s\0h\0", 32)));
  EXPECT_EQ(IniRead(Ini(), "Setting", "Language"), QStringLiteral("English"));

  // An existing file stays as it is, even an empty one.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.close();
  CZEB_T1Dlg::EnsureInfoIni();
  EXPECT_EQ(QFileInfo(Ini()).size(), 0);
}

TEST_F(ProgramDir, UpdateModeIsANonZeroNumber) {
  // A null value stands for no file at all, while "" writes the key with an empty value. Text that
  // is not a number, such as "yes", counts as off.
  const struct {
    const char* value;
    bool on;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}, {"yes", false}, {"", false}};
  for (const auto& c : cases) {
    // Without this the value of the case before would still be there, and the null case would not
    // see a missing file.
    QFile::remove(Ini());
    if (c.value) IniWrite(Ini(), "UpdateMode", "UpdateMode", c.value);
    EXPECT_EQ(CZEB_T1Dlg::ReadUpdateMode(), c.on) << (c.value ? c.value : "(missing)");
  }
}

TEST(DestinationRows, RowsShowNameAddressStateAndTheCurrentMachine) {
  CSystemContext& c = GetSystemContext();
  // The context is shared by the whole process, so the machine list is copied here and put back at
  // the end.
  const auto saved = c.machines;
  c.machines.clear();
  EXPECT_EQ(ZEB_DestinationDlg::Rows(), QStringList{QStringLiteral("No machine found")});
  // The first machine's displayName stays unset, which is what gives "(querying)" in its row.
  c.machines.resize(2);
  std::strcpy(c.machines[0].ipText, "127.0.0.10");
  c.machines[0].online = 0;
  std::strcpy(c.machines[1].ipText, "127.0.0.7");
  c.machines[1].displayName = QStringLiteral("K8-1");
  c.machines[1].current = 1;
  c.machines[1].online = 1;
  EXPECT_EQ(ZEB_DestinationDlg::Rows(), (QStringList{QStringLiteral("  (querying)   127.0.0.10   offline"),
                                                     QStringLiteral("> K8-1   127.0.0.7   online")}));
  // With two machines the valid rows are 0 and 1; an index on either side gives an empty text.
  EXPECT_TRUE(ZEB_DestinationDlg::RowText(2).isEmpty());
  EXPECT_TRUE(ZEB_DestinationDlg::RowText(-1).isEmpty());
  c.machines = saved;
}

TEST_F(ProgramDir, InitialisationStartsTheLinkAndTimersAndTheCloseButtonEndsIt) {
  CZEB_T1Dlg main;
  main.Create();
  EXPECT_TRUE(main.LinkRunning());
  EXPECT_TRUE(QFile::exists(Ini()));
  EXPECT_TRUE(main.IsTimerSet(IDT_AUTO_SEARCH));
  EXPECT_TRUE(main.IsTimerSet(IDT_VERSION_QUERY));
  main.show();
  main.OnClose();
  EXPECT_FALSE(main.LinkRunning());
  EXPECT_FALSE(main.isVisible());
}

TEST_F(ProgramDir, UpdateModeStartsNoSearchAndNoVersionQuery) {
  // The flag has to be in the file before the window starts up, since Create() decides on the
  // timers.
  IniWrite(Ini(), "UpdateMode", "UpdateMode", "1");
  CZEB_T1Dlg main;
  main.Create();
  EXPECT_EQ(GetSystemContext().updateMode, 1);
  EXPECT_FALSE(main.IsTimerSet(IDT_AUTO_SEARCH));
  EXPECT_FALSE(main.IsTimerSet(IDT_VERSION_QUERY));
  // The flag lives in the shared context and outlasts the window; left at 1 it could reach later
  // tests.
  GetSystemContext().updateMode = 0;
}

}  // namespace
