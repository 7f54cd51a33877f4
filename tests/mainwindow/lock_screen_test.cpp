// The lock screen: slideshow steps, clock box, and what it shows (logo and the
// orange clock) on one monitor and over two, inside the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "core/monitor_utils.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/lock_screen.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/system/system_support.h"
#include "tests/ui/gallery.h"
#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/support/widget_app.h"
#include "ui/image_utils.h"

namespace {

void EnsureApp() { zeb::test::EnsureWidgetApp("test_mainwindow"); }

QByteArray Png(QColor colour) {
  QImage img(160, 90, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

// Pixels of the clock's orange (0x009CEF as a COLORREF: red 0xEF, green 0x9C, blue 0) in a box.
int OrangePixels(const QImage& img, const zeb::Rect& box) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (img.pixel(x, y) == qRgb(0xEF, 0x9C, 0x00)) ++n;
  return n;
}

}  // namespace

TEST(LockScreenSlideshow, NextSlotSearchesForwardThenStartsOver) {
  struct Case {
    const char* name;
    std::vector<int> files;  // logo numbers present (1..10)
    int current, next;
  } cases[] = {
      {"files 1, 4, 7 showing 7: back to file 1", {1, 4, 7}, 6, 0},
      {"files 1, 4, 7 showing 1: on to file 4", {1, 4, 7}, 0, 3},
      {"at start with only files 2 and 3: file 2", {2, 3}, 0, 1},
      {"showing file 10: slot 0", {1, 10}, 9, 0},
      {"no file at all: slot 0", {}, 4, 0},
      {"files before the current one are not searched", {2}, 5, 0},
  };
  for (const Case& c : cases) {
    const auto exists = [&](int slot) {
      return std::find(c.files.begin(), c.files.end(), slot + 1) != c.files.end();
    };
    EXPECT_EQ(ZEB_LockMachineDlg::NextSlot(c.current, exists), c.next) << c.name;
  }
}

TEST(LockScreenClock, BoxAndText) {
  EXPECT_EQ(ZEB_LockMachineDlg::ClockBox({0, 0, 1920, 1080}, false), (zeb::Rect{860, 200, 1060, 300}));
  EXPECT_EQ(ZEB_LockMachineDlg::ClockBox({0, 0, 3840, 1080}, true), (zeb::Rect{860, 200, 1060, 300}));
  EXPECT_EQ(ZEB_LockMachineDlg::ClockBox({0, 0, 1281, 720}, false), (zeb::Rect{540, 200, 740, 300}));
  EXPECT_EQ(ZEB_LockMachineDlg::ClockText(QTime(7, 5, 9)), QStringLiteral("07 : 05 : 09"));
  EXPECT_EQ(ZEB_LockMachineDlg::ClockText(QTime(23, 59, 0)), QStringLiteral("23 : 59 : 00"));
}

class LockScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    ASSERT_TRUE(dir.isValid());
    qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
    QDir().mkpath(dir.path() + "/LockMachine");
  }
  void TearDown() override { qunsetenv("ZEB_PROGRAM_DIR"); }
  void PutLogo(int n, const QByteArray& bytes) {
    QFile f(dir.path() + QStringLiteral("/LockMachine/Locklogo%1.png").arg(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QImage Grab(QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    w.render(&img);
    return img;
  }
  QTemporaryDir dir;
};

TEST_F(LockScreenTest, LogoStretchedOverTheWindowOrEachHalfAndTheOrangeClock) {
  PutLogo(1, Png(QColor(0x20, 0x40, 0x90)));
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual ? "two monitors" : "one monitor");
    ZEB_LockMachineDlg lock;
    lock.Create();
    lock.SetDualScreen(dual);
    lock.resize(dual ? 2560 : 1280, 720);
    const QImage img = Grab(lock);
    gallery::Shoot(&lock, dual ? "lock_screen_dual" : "lock_screen");
    const zeb::Rect box = lock.ClockRect();
    EXPECT_EQ(box, ZEB_LockMachineDlg::ClockBox({0, 0, lock.width(), lock.height()}, dual));
    EXPECT_GT(OrangePixels(img, box), 50) << "no orange clock in its box";
    // The logo fills the window (both halves in dual mode) away from the clock.
    EXPECT_EQ(img.pixel(20, 700), qRgb(0x20, 0x40, 0x90));
    EXPECT_EQ(img.pixel(lock.width() - 20, 20), qRgb(0x20, 0x40, 0x90));
    if (dual) {
      // The clock only in the left half.
      const zeb::Rect right{box.left + 1280, box.top, box.right + 1280, box.bottom};
      EXPECT_EQ(OrangePixels(img, right), 0);
    }
  }
}

TEST_F(LockScreenTest, ReplacedOrBrokenLogoFiles) {
  ZEB_LockMachineDlg lock;
  lock.Create();
  lock.resize(640, 400);
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(0, 0, 0)) << "no logo file: nothing drawn";
  PutLogo(1, Png(Qt::red));
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(255, 0, 0));
  PutLogo(1, Png(Qt::green));  // replaced on the logo page: drawn at the next paint
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(0, 255, 0));
  PutLogo(1, "not a picture");
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(0, 0, 0)) << "a file that does not decode is not drawn";

  PutLogo(3, Png(Qt::blue));
  lock.OnTimer(IDT_LOGO_SLIDE);
  EXPECT_EQ(lock.CurrentSlot(), 2);
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(0, 0, 255));
}

TEST_F(LockScreenTest, ConsoleLockShowsItOverTheMainWindowAndUnlockHidesIt) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  QDir().mkpath(dir.path() + "/Language");
  QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), dir.path() + "/Language/English.ini");
  g_strInfoIni = dir.path() + "/Info.ini";
  SelectLanguage(QStringLiteral("English"));
  // The logo shipped next to the program.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZEB_BIN_DIR "/LockMachine/Locklogo1.png"), dir.path() + "/LockMachine/Locklogo1.png"));
  {
    auto main = std::make_unique<CZEB_T1Dlg>();
    main->Create();
    main->show();
    CSystemContext& c = GetSystemContext();

    // The lock function of the control keyboard, then the hub's message.
    main->Keys().RunPanelFunction(0, 0);
    ASSERT_EQ(c.panelLocked, 1);
    zeb::SendMessage(main.get(), UM_SHOW_LOCK_SCREEN, 1);
    ZEB_LockMachineDlg& lock = main->LockScreen();
    EXPECT_TRUE(lock.isVisible());
    EXPECT_FALSE(main->IsWindowEnabled());
    const QImage img = Grab(lock);
    EXPECT_GT(OrangePixels(img, lock.ClockRect()), 50);
    EXPECT_TRUE(lock.HasLogo());
    gallery::Shoot(&lock, "lock_screen_main_window");

    // The on-screen keyboard is not raised above the lock screen.
    zeb::SendMessage(main.get(), UM_SHOW_KEYBOARD, 1);
    EXPECT_TRUE(main->FloatingWindowsToRaise().empty());

    main->Keys().RunPanelFunction(0, 0);
    ASSERT_EQ(c.panelLocked, 0);
    zeb::SendMessage(main.get(), UM_SHOW_LOCK_SCREEN, 0);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_TRUE(main->IsWindowEnabled());
    main->OnClose();
  }
  qunsetenv("ZEB_MONITORS");
  g_strInfoIni.clear();
  EnumMonitors();
}

// "Shut Down" on the MISC page of the real main window: the main window closes
// (its pages' closing hooks, where the project is saved, run) before the
// power-off is asked for, once.
TEST_F(LockScreenTest, ShutDownClosesTheMainWindowBeforeThePowerOff) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  g_strInfoIni = dir.path() + "/Info.ini";
  std::vector<std::string> order;
  system_test::FakeSystemActions fake;
  fake.onCall = [&](const std::string& what) { order.push_back(what); };
  zeb::ScopedSystemActions actions(&fake);
  zeb::DialogSeams seams;
  seams.showMessage = [](const QString&, int) { return 1; };
  zeb::ScopedDialogSeams answered(std::move(seams));
  struct ClosingWitness : zeb::PageClient {
    std::vector<std::string>* order = nullptr;
    MBaseDialog* PageWindow() override { return nullptr; }
    void OnHostClosing() override { order->push_back("closing"); }
  } witness;
  witness.order = &order;
  {
    auto main = std::make_unique<CZEB_T1Dlg>();
    main->Create();
    main->show();
    main->Host().Register(&witness, -1, {-1, -1, 1000});
    main->Misc().OnTabButton(IDC_MISC_TAB_FIRST + MISC_TAB_SHUT_DOWN);
    EXPECT_EQ(order, (std::vector<std::string>{"CanPowerOff", "closing", "PowerOff"}));
    main->Host().Unregister(&witness);
  }
  qunsetenv("ZEB_MONITORS");
  g_strInfoIni.clear();
  EnumMonitors();
}

// A logo file far beyond any logo (a 3 GiB file that starts as a PNG) is not
// read at all: the screen stays black, the logo before it goes, and a log line
// says why.
TEST_F(LockScreenTest, AHugeLogoFileIsRefusedUnread) {
  ZEB_LockMachineDlg lock;
  lock.Create();
  lock.resize(640, 400);
  PutLogo(1, Png(Qt::red));
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(255, 0, 0));
  ASSERT_TRUE(zeb::test::MakeSparseFile(dir.path() + "/LockMachine/Locklogo1.png", Png(Qt::green), zeb::test::kThreeGiB));
  zeb::test::LogCapture log;
  const qint64 before = PictureFileBytesRead();
  EXPECT_EQ(Grab(lock).pixel(10, 390), qRgb(0, 0, 0));
  EXPECT_EQ(PictureFileBytesRead(), before);
  EXPECT_TRUE(log.Text().contains("Locklogo1.png")) << log.Text().toStdString();
}
