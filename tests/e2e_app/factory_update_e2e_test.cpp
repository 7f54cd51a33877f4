// A keyboard firmware update through the program: started in update mode with
// a drive folder holding "P2_KeyBoard_APP.bin", the MISC page opens on the
// factory menu, the file is selected and "Update" confirmed; the simulated
// control keyboard receives the mode command, the erase, the blocks one per
// acknowledgement and the run command, and the program restarts out of update
// mode leaving the project file untouched. And the erase failing on the way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QTest>
#include <QTimer>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/text/ui_texts.h"
#include "system/password_dlg.h"
#include "system/update_mode.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/system/factory_support.h"

namespace {

using zeb::test::BoxAnswers;
using zeb::test::E2eMainWindow;
using zeb::test::E2eProgramFolder;
using zeb::test::Logged;
using zeb::test::SimMachine;
using zeb::test::SimRunner;
using zeb::test::WaitFor;

std::string Hex(const QByteArray& bytes) { return bytes.toHex().toUpper().toStdString(); }
std::string Repeat(const std::string& pair, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += pair;
  return s;
}
// The keyboard's mode command: the phase in the first byte.
// The mode and erase commands carry P0..P14 from the caller and filler 0x55 after them.
const std::string kModePrepare = Repeat("00", 15) + Repeat("55", 17);
const std::string kModeRun = "01" + Repeat("00", 14) + Repeat("55", 17);
const std::string kErase = Repeat("00", 15) + Repeat("55", 17);

// A 1,500-byte file whose bytes are not padding: 0x01, 0x02 .. 0xFA, then again.
QByteArray FirmwareFile() {
  QByteArray f(1500, '\0');
  for (int i = 0; i < f.size(); ++i) f[i] = char(1 + i % 250);
  return f;
}

class FactoryUpdateE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::EnsureWidgetApp("factory_update_e2e", true);
    ASSERT_TRUE(sim.Start());
    // Update mode, a current project and a drive holding the keyboard file.
    prog.Put("Info.ini", "[Setting]\r\nLanguage=English\r\n[UpdateMode]\r\nUpdateMode=1\r\n");
    prog.Put("demo.ini", kProject);
    CurrentProjectPath = prog.Path() + "demo.ini";
    QDir().mkpath(drives.path() + "/USBDISK");
    QFile f(drives.path() + "/USBDISK/P2_KeyBoard_APP.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FirmwareFile());
    f.close();
    qputenv("ZEB_DRIVES_DIR", drives.path().toUtf8());
    zeb::SetRestartStarterHook([this] { ++restarts; return true; });
  }
  void TearDown() override {
    zeb::SetRestartStarterHook(nullptr);
    qunsetenv("ZEB_DRIVES_DIR");
    CurrentProjectPath.clear();
    GetSystemContext().updateMode = 0;
    GetSystemContext().updateDrive.clear();
  }

  // Opens the program; it comes up on the factory menu with the file listed,
  // and the file gets selected by a click in its box.
  ZEB_FirmwareUpdateDlg& OpenAndSelect(E2eMainWindow& w) {
    ZEB_FirmwareUpdateDlg& page = w.main.Misc().FactoryPage();
    EXPECT_TRUE(WaitFor([&] { return page.isVisible(); }, 10000));
    EXPECT_EQ(w.main.CurrentPage(), PAGE_MISC);
    EXPECT_TRUE(page.Updater().Path(0).endsWith("/USBDISK/P2_KeyBoard_APP.bin")) << page.Updater().Path(0).toStdString();
    const zeb::Rect box = page.FileBox(0);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    EXPECT_TRUE(page.Updater().Selected(0));
    return page;
  }

  static constexpr const char* kProject = "[DURATIONTIME]\r\nTIME=1.000000\r\n";
  SimRunner sim{{SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 8, 4}}, SimRunner::Mode::Process};
  E2eProgramFolder prog;
  QTemporaryDir drives;
  int restarts = 0;
};

TEST_F(FactoryUpdateE2E, KeyboardFileGoesOutBlockByBlockThenTheProgramRestartsOutOfUpdateMode) {
  E2eMainWindow w(sim);
  ZEB_FirmwareUpdateDlg& page = OpenAndSelect(w);
  {
    const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
    QDir().mkpath(dir);
    // The factory menu is a popup over the MISC page: the screen shows both.
    WaitFor([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }, 5000);
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/factory_update_mode_in_program.png");
  }
  const std::size_t before = sim.LogLines().size();

  BoxAnswers boxes;  // "Update Program?" and the success box, both with OK
  page.Button(5).click();
  ASSERT_TRUE(WaitFor([&] { return restarts == 1; }, 20000)) << "no restart after the update";

  // What the keyboard received, in order.
  const QByteArray file = FirmwareFile();
  const std::vector<std::string> modes = Logged(sim, "CMD", 55, before);
  EXPECT_EQ(modes, (std::vector<std::string>{kModePrepare, kModeRun}));
  EXPECT_EQ(Logged(sim, "CMD", 58, before), std::vector<std::string>{kErase});
  const std::vector<std::string> blocks = Logged(sim, "FW", 2, before);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], Hex(file.left(1024)));
  EXPECT_EQ(blocks[1], Hex(file.mid(1024)) + Repeat("FF", 548));
  // The order: mode, erase, blocks, run.
  std::vector<std::string> order;
  const auto lines = sim.LogLines();
  for (std::size_t i = before; i < lines.size(); ++i)
    for (const char* key : {" CMD 55 00", " CMD 55 01", " CMD 58 ", " FW 2 "})
      if (lines[i].find(key) != std::string::npos) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{" CMD 55 00", " CMD 58 ", " FW 2 ", " FW 2 ", " CMD 55 01"}));

  ASSERT_GE(boxes.texts.size(), 2u);
  EXPECT_EQ(boxes.texts.front(), UiTextEnglish(92) + "?");
  EXPECT_EQ(boxes.texts.back(), UiTextEnglish(94));
  // The restart closed the program out of update mode, without saving.
  EXPECT_FALSE(w.main.LinkRunning());
  EXPECT_EQ(IniRead(prog.Path() + "Info.ini", "UpdateMode", "UpdateMode").trimmed(), "0");
  QFile project(prog.Path() + "demo.ini");
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  EXPECT_EQ(project.readAll(), QByteArray(kProject));
}

TEST_F(FactoryUpdateE2E, FailedEraseStopsTheUpdateAndKeepsTheProgramInUpdateMode) {
  ASSERT_TRUE(sim.Control("fwfault erasefail 2"));
  E2eMainWindow w(sim);
  ZEB_FirmwareUpdateDlg& page = OpenAndSelect(w);
  const std::size_t before = sim.LogLines().size();

  BoxAnswers boxes;
  page.Button(5).click();
  ASSERT_TRUE(WaitFor([&] { return boxes.texts.size() >= 2; }, 15000));
  EXPECT_EQ(boxes.texts.at(1), UiTextEnglish(93));

  EXPECT_EQ(Logged(sim, "CMD", 55, before), std::vector<std::string>{kModePrepare});
  EXPECT_EQ(Logged(sim, "CMD", 58, before), std::vector<std::string>{kErase});
  EXPECT_TRUE(Logged(sim, "FW", 2, before).empty());
  EXPECT_EQ(restarts, 0);
  EXPECT_TRUE(w.main.LinkRunning());
  EXPECT_EQ(IniRead(prog.Path() + "Info.ini", "UpdateMode", "UpdateMode").trimmed(), "1");
}

// The OLED file to both displays with the second display failing its erase,
// then the USB keyboard file in 32-byte blocks: the first display's stream
// runs to its end, which completes the OLED update and starts the next slot.
TEST_F(FactoryUpdateE2E, OledWithOneDisplayFailingThenUsbKeyboardBlocks) {
  QByteArray oled(100, '\0'), usb(40, '\0');
  for (int i = 0; i < oled.size(); ++i) oled[i] = char(0x10 + i);
  for (int i = 0; i < usb.size(); ++i) usb[i] = char(0x80 + i);
  for (auto [name, bytes] : {std::pair{"P2_P4_OLED_APP.bin", oled}, std::pair{"U79_USBKB_APP.bin", usb}}) {
    QFile f(drives.path() + "/USBDISK/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  ASSERT_TRUE(sim.Control("fwfault erasefail 1"));
  E2eMainWindow w(sim);
  ZEB_FirmwareUpdateDlg& page = OpenAndSelect(w);
  for (int slot : {0, 2, 4}) {  // the keyboard file off, the OLED and USB keyboard files on
    const zeb::Rect box = page.FileBox(slot);
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  }
  ASSERT_FALSE(page.Updater().Selected(0));
  ASSERT_TRUE(page.Updater().Selected(2) && page.Updater().Selected(4));
  const std::size_t before = sim.LogLines().size();

  BoxAnswers boxes;
  page.Button(5).click();
  ASSERT_TRUE(WaitFor([&] { return restarts == 1; }, 30000)) << "no restart after the updates";

  EXPECT_EQ(Logged(sim, "CMD", 53, before), (std::vector<std::string>{kModePrepare, kModeRun}));
  EXPECT_EQ(Logged(sim, "CMD", 54, before), std::vector<std::string>{kModePrepare}) << "display 2 failed: no run";
  EXPECT_EQ(Logged(sim, "CMD", 57, before), std::vector<std::string>{kErase}) << "one erase for both displays";
  EXPECT_EQ(Logged(sim, "FW", 0, before), std::vector<std::string>{Hex(oled) + Repeat("FF", 924)});
  EXPECT_TRUE(Logged(sim, "FW", 1, before).empty());
  // The USB keyboard's mode command takes all 32 caller bytes.
  EXPECT_EQ(Logged(sim, "CMD", 56, before), (std::vector<std::string>{Repeat("00", 32), "01" + Repeat("00", 31)}));
  EXPECT_EQ(Logged(sim, "CMD", 59, before), std::vector<std::string>{kErase});
  EXPECT_EQ(Logged(sim, "USBKB", 256, before),
            (std::vector<std::string>{Hex(usb.left(32)), Hex(usb.mid(32)) + Repeat("55", 24)}));
  ASSERT_GE(boxes.texts.size(), 3u);
  EXPECT_EQ(boxes.texts[1], UiTextEnglish(93)) << "the second display's erase";
  EXPECT_EQ(boxes.texts.back(), UiTextEnglish(94));
}

// The factory menu's access-code check through the program's own prompt: a
// wrong code confirmed with Enter shows "Password Error", the right code typed
// and then Cancel does nothing, the right code with Enter starts the T-bar
// adjustment (CMD_TBAR_CALIBRATE) - the one command the keyboard receives.
TEST_F(FactoryUpdateE2E, AccessCodePromptGuardsTheTbarAdjustment) {
  E2eMainWindow w(sim);
  ZEB_FirmwareUpdateDlg& page = w.main.Misc().FactoryPage();
  ASSERT_TRUE(WaitFor([&] { return page.isVisible(); }, 10000));
  struct Case {
    const char* typed;
    bool enter;  // else Cancel
    std::vector<QString> boxes;
  };
  const QString question = UiTextEnglish(115);
  const Case cases[] = {
      {"123456", true, {question, "Password Error"}},
      {"807970", false, {question}},
      {"807970", true, {question}},
  };
  for (const Case& k : cases) {
    BoxAnswers boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* prompt = qobject_cast<ZEB_PasswordDlg*>(top);
        if (!prompt || !prompt->isVisible()) continue;
        prompt->Edit().setText(QString::fromLatin1(k.typed));
        if (k.enter) QTest::keyClick(&prompt->Edit(), Qt::Key_Return);
        else prompt->CancelButton().click();
      }
    });
    answer.start(10);
    page.Button(9).click();
    EXPECT_EQ(boxes.texts, k.boxes) << k.typed << (k.enter ? " Enter" : " Cancel");
  }
  ASSERT_TRUE(WaitFor([&] { return !Logged(sim, "CMD", 62).empty(); }, 10000));
  EXPECT_EQ(Logged(sim, "CMD", 62).size(), 1u);
}

}  // namespace
