// The logo page: slots, import over a temporary file, refusal of what is not a PNG, delete.
#include <QBuffer>
#include <QImage>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "system/custom_logo_dlg.h"
#include "tests/support/log_capture.h"
#include "tests/support/sparse_file.h"
#include "tests/system/system_support.h"
#include "tests/ui/gallery.h"
#include "ui/dialog_seams.h"

using system_test::SystemPageTest;

namespace {

QByteArray Png(QColor colour, int w = 64, int h = 36) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

}  // namespace

TEST(CustomLogoLayout, SixteenByNineSlotsInTwoRowsOfFive) {
  // 1220 wide: inner 1212, slot width ((1212 - 120) / 10) * 2 = 218, height 218 * 9 / 16 = 122.
  const auto s = ZEB_CustomLogoDlg::Layout({0, 0, 1220, 700});
  EXPECT_EQ(s[0], (zeb::Rect{24, 56, 242, 178}));
  EXPECT_EQ(s[1], (zeb::Rect{262, 56, 480, 178}));
  EXPECT_EQ(s[4], (zeb::Rect{976, 56, 1194, 178}));
  EXPECT_EQ(s[5], (zeb::Rect{24, 198, 242, 320}));
  EXPECT_EQ(s[9], (zeb::Rect{976, 198, 1194, 320}));
}

class CustomLogoTest : public SystemPageTest {
 protected:
  void Open() {
    host.show();
    dlg = std::make_unique<ZEB_CustomLogoDlg>(&host);
    dlg->Create();
    dlg->resize(1220, 700);
    dlg->show();
    QCoreApplication::processEvents();
  }
  void DoubleClickSlot(int s) { dlg->OnDoubleClick(dlg->SlotRect(s).ToQRect().center()); }
  QString Slot(int s) const { return QStringLiteral("LockMachine/Locklogo%1.png").arg(s + 1); }
  kitbase_test::Host host;
  std::unique_ptr<ZEB_CustomLogoDlg> dlg;
};

// The page is made with the MISC page at start but decodes its logos only
// when a user first opens it; then every slot shows what its file holds.
TEST_F(CustomLogoTest, EmptySlotsShowThePlaceholderAndTheFirstThreeCannotBeDeleted) {
  PutFile(Slot(0), Png(Qt::red));
  PutFile(Slot(4), Png(Qt::green));
  host.show();
  dlg = std::make_unique<ZEB_CustomLogoDlg>(&host);
  dlg->Create();
  dlg->resize(1220, 700);
  QCoreApplication::processEvents();
  for (int s = 0; s < kLockLogoSlots; ++s) EXPECT_EQ(dlg->SlotImage(s).image, nullptr) << "decoded before the page showed: " << s;
  dlg->show();
  QCoreApplication::processEvents();
  for (int s = 0; s < kLockLogoSlots; ++s) {
    const bool file = s == 0 || s == 4;
    EXPECT_EQ(dlg->SlotShowsPlaceholder(s), !file) << s;
    ASSERT_NE(dlg->SlotImage(s).image, nullptr) << s;
    EXPECT_EQ(dlg->DeleteButton(s).isVisible(), s == 4) << s;
  }
  EXPECT_EQ(dlg->SlotImage(0).image->size(), QSize(64, 36));
  EXPECT_EQ(dlg->SlotImage(1).image->size(), QSize(89, 70));  // the palette placeholder
  gallery::Shoot(dlg.get(), "system_custom_logo");
}

TEST_F(CustomLogoTest, ImportCopiesAndReplacesDeleteAsksFirst) {
  Open();
  PutFile("pick/blue.png", Png(Qt::blue));
  PutFile("pick/yellow.png", Png(Qt::yellow, 32, 18));

  chosen.clear();  // the dialog cancelled: nothing changes
  DoubleClickSlot(3);
  EXPECT_EQ(fileDialogs, 1);
  EXPECT_FALSE(QFile::exists(Folder() + Slot(3)));

  chosen = Folder() + "pick/blue.png";
  DoubleClickSlot(3);
  EXPECT_EQ(ReadFile(Slot(3)), ReadFile("pick/blue.png"));
  EXPECT_FALSE(dlg->SlotShowsPlaceholder(3));
  EXPECT_TRUE(dlg->DeleteButton(3).isVisible());

  chosen = Folder() + "pick/yellow.png";  // replaced without a question
  DoubleClickSlot(3);
  EXPECT_EQ(ReadFile(Slot(3)), ReadFile("pick/yellow.png"));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(QDir(Folder() + "LockMachine").entryList(QDir::Files), QStringList{"Locklogo4.png"}) << "a temporary file was left";

  answer = 0;  // "Delete The Logo?" answered Cancel
  QTest::mouseClick(&dlg->DeleteButton(3), Qt::LeftButton);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Delete The Logo?"));
  EXPECT_TRUE(QFile::exists(Folder() + Slot(3)));

  answer = 1;
  QTest::mouseClick(&dlg->DeleteButton(3), Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(Folder() + Slot(3)));
  EXPECT_TRUE(dlg->SlotShowsPlaceholder(3));
  EXPECT_FALSE(dlg->DeleteButton(3).isVisible());
}

TEST_F(CustomLogoTest, WhatIsNotAReadablePngIsRefusedAndTheOldLogoStays) {
  const QByteArray old = Png(Qt::red);
  PutFile(Slot(5), old);
  Open();
  const QByteArray good = Png(Qt::blue);
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"cut short", good.left(good.size() / 2)},
      {"not a picture", "just some text, not a picture\n"},
      {"a JPEG-looking header", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'x')},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    PutFile("pick/bad.png", c.bytes);
    chosen = Folder() + "pick/bad.png";
    DoubleClickSlot(5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(ReadFile(Slot(5)), old);
    ASSERT_NE(dlg->SlotImage(5).image, nullptr);
    EXPECT_EQ(dlg->SlotImage(5).image->pixelColor(1, 1), QColor(Qt::red));
  }
  EXPECT_EQ(QDir(Folder() + "LockMachine").entryList(QDir::Files), QStringList{"Locklogo6.png"});
}

// A logo file in the folder far beyond any logo (3 GiB that starts as a PNG)
// is not read when the page shows its slots: the slot stays empty, the other
// slots show theirs, and a log line names the file.
TEST_F(CustomLogoTest, AHugeLogoFileIsNotReadForItsThumbnail) {
  PutFile(Slot(0), Png(Qt::red));
  ASSERT_TRUE(zeb::test::MakeSparseFile(Folder() + Slot(4), Png(Qt::green), zeb::test::kThreeGiB));
  zeb::test::LogCapture log;
  const qint64 before = PictureFileBytesRead();
  Open();
  EXPECT_EQ(PictureFileBytesRead() - before, Png(Qt::red).size());
  EXPECT_EQ(dlg->SlotImage(4).image, nullptr);
  ASSERT_NE(dlg->SlotImage(0).image, nullptr);
  EXPECT_TRUE(log.Text().contains("Locklogo5.png")) << log.Text().toStdString();
}

// The file dialog the logo page opens (the program's own, not a test's answer) is as dark as
// the program around it: a light dialog is a fault a user sees at once.
TEST(CustomLogoFileDialog, OpensInTheProgramsDarkLook) {
  kitbase_test::EnsureApp();
  double meanGray = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
        const QImage img = dlg->grab().toImage();
        double sum = 0;
        for (int y = 0; y < img.height(); y += 2)
          for (int x = 0; x < img.width(); x += 2) sum += qGray(img.pixel(x, y));
        meanGray = sum / ((img.height() + 1) / 2 * ((img.width() + 1) / 2));
        gallery::Shoot(dlg, "system_logo_file_dialog");
        dlg->reject();
      }
  });
  poll.start(100);
  EXPECT_TRUE(zeb::CurrentDialogSeams().choosePngFile(nullptr).isEmpty());
  ASSERT_GE(meanGray, 0) << "no file dialog was shown";
  EXPECT_LT(meanGray, 110);
}
