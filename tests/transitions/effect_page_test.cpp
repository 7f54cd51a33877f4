// The Transition Effect page on its own (offscreen), with a current machine:
// keys and tiles, groups and their record bytes, the area edits, the download's
// refusals and its time-out with the machine gone, and the gallery picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <functional>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/monitor_utils.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "tests/support/edited_banks.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/widget_app.h"
#include "tests/ui/gallery.h"
#include "transitions/effect_dlg.h"
#include "transitions/picture_pane.h"
#include "ui/dialog_seams.h"
#include "ui/image_utils.h"
#include "ui/kitctl_messages.h"

namespace fx = zeb::transitions;

namespace {

zeb::DialogSeams Answering(std::function<int(const QString&, int)> box) {
  zeb::DialogSeams s;
  s.showMessage = std::move(box);
  return s;
}

class EffectPage : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::EnsureWidgetApp("effect_page_test", true);
    c.machines.clear();
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
    // Outputs 0..3 present (boards 0..3), side by side in the edited block 1.
    for (int o = 0; o < 8; ++o) {
      s.boards[o].OPBOARDACKED = o < 4 ? 1 : 0;
      OutputRecord& r = s.mainBlocks[1].outputs[o];
      r.OPBOARDSLOT = o < 4 ? 0 : 255;
      r.OUTPUTONOFF = o < 4 ? 1 : 0;
      r.OUTPUTHS = 1920 * o;
      r.OUTPUTHACT = 1920;
      r.OUTPUTVACT = 1080;
      s.effects[o].effectOutput = std::uint8_t(o);
      s.effects[o].effectGroup = 4;
    }
    s.inputs[0].IPBOARDSLOT = 2;
    s.inputs[0].IPBOARDINDEX = 0;
    for (int i = 1; i < MachineState::kInputs; ++i) s.inputs[i].IPBOARDSLOT = s.inputs[i].IPBOARDINDEX = 255;
    c.outputBoardCount = 4;
    page = std::make_unique<ZEB_EffectDlg>();
    page->resize(1300, 1000);
    page->Create();
    page->LoadFromMachine();
    page->FillInputSourceList();
  }
  void TearDown() override {
    page.reset();
    c.machines.clear();
    c.connected = 0;
    c.panelLocked = 0;
    c.outputBoardCount = 0;
    ZEB_EffectDlg::DownloadTimeoutMs() = 90000;
  }
  MachineState& State() { return *c.GetCurrentState(); }
  void Press(const zeb::Rect& r) {
    QTest::mouseClick(page.get(), Qt::LeftButton, Qt::NoModifier, r.ToQRect().center());
  }

  CSystemContext& c = GetSystemContext();
  std::unique_ptr<ZEB_EffectDlg> page;
};

TEST_F(EffectPage, KeysGiveTheEffectToSelectedOutputsAndTilesOnlyToPresentOnes) {
  struct Case {
    int key, effect;
  } cases[] = {{119, 1}, {130, 6}, {123, 0}, {129, 4}, {122, 0}};
  for (const Case& k : cases) {
    page->OnPanelKey(unsigned(k.key));
    EXPECT_EQ(page->SelectedEffect(), k.effect) << k.key;
    EXPECT_EQ(page->OutputEffect(6), k.effect) << "an absent output takes a key's effect";
    EXPECT_EQ(+State().effects[0].effectType, k.effect);
    EXPECT_EQ(+c.keys[k.key].mode, 4);
  }
  EXPECT_EQ(+c.keys[129].mode, 0) << "the lamp of the key before goes out";
  // A tile click: only present, selected outputs.
  Press(page->Layout().tiles[3]);
  EXPECT_EQ(page->OutputEffect(0), 3);
  EXPECT_EQ(page->OutputEffect(6), 0);
  // Mode 0 commits the mosaic quarters.
  EXPECT_EQ(+State().effects[1].effectAreaX, 480);
  EXPECT_EQ(+State().effects[1].effectAreaWidth, 480);
  // Key 131 only focuses the duration.
  page->OnPanelKey(131);
  EXPECT_EQ(page->SelectedEffect(), 3);
}

// The tiles' pictures, decoded at the page's first drawing: each unselected
// tile shows its own effect above its name.
// Before the page is made, the effect keys' lamps follow the effect the
// machine reports for its first output (as a page would light them); an
// unknown effect lights Fade, an absent first output keeps what was lit.
TEST_F(EffectPage, WithoutThePageTheLampsFollowTheFirstOutputsEffect) {
  page.reset();
  struct Case {
    int reported;
    bool present;
    int litKey;  // Fade 122, effect 4 129, effect 6 130
  } cases[] = {{4, true, 129}, {200, true, 122}, {6, true, 130}, {1, false, 130}};
  unsigned shown = 0;
  for (const Case& k : cases) {
    State().effects[0].effectType = std::uint8_t(k.reported);
    State().boards[0].OPBOARDACKED = k.present ? 1 : 0;
    ZEB_EffectDlg::LightKeysOfMachine(nullptr, shown);
    for (int key : {122, 119, 128, 120, 129, 121, 130})
      EXPECT_EQ(+c.keys[key].mode, key == k.litKey ? 4 : 0) << "reported " << k.reported << ", key " << key;
  }
}

TEST_F(EffectPage, EachTileShowsItsEffectsPicture) {
  page->show();
  const QImage shot = page->grab().toImage();
  auto pictureArea = [&](int i) {
    const zeb::Rect& t = page->Layout().tiles[i];
    return shot.copy(QRect(t.left + 4, t.top + 4, t.Width() - 8, t.Height() * 9 / 15 - 8));
  };
  for (int i = 1; i < 4; ++i) EXPECT_NE(pictureArea(i), pictureArea(i + 1)) << i;
}

TEST_F(EffectPage, GroupsKeepTheRecordsGroupBytes) {
  page->show();
  QTest::mouseClick(page->ToolButton(ZEB_EffectDlg::IDC_ADVANCE), Qt::LeftButton);
  ASSERT_TRUE(page->GroupButton(0, 0)->isVisibleTo(page.get()));
  // Output 2 already in group 2 (slot 1) is skipped by "Add All Output To Group" on group 0.
  Press(page->Layout().groupRects[2][0]);
  page->OnToolCommand(ZEB_EffectDlg::IDC_ADD_ALL);
  EXPECT_EQ(+page->Group(2).slotOutput[1], 0);
  page->OnGroupCommand(ZEB_EffectDlg::IDC_GROUP_FIRST + 9 * 2 + 1);  // remove it again
  EXPECT_EQ(+State().effects[0].effectGroup, 4);
  page->OnToolCommand(ZEB_EffectDlg::IDC_ADD_ALL);
  page->OnGroupCommand(ZEB_EffectDlg::IDC_GROUP_FIRST + 9 * 2 + 3);  // output 2 out of group 2
  Press(page->Layout().groupRects[0][0]);
  ASSERT_EQ(page->SelectedGroup(), 0);
  page->OnToolCommand(ZEB_EffectDlg::IDC_ADD_ALL);
  const std::uint8_t g0[9] = {1, 255, 255, 2, 255, 255, 255, 255, 255};
  for (int k = 1; k < 9; ++k) EXPECT_EQ(+page->Group(0).slotOutput[k], g0[k]) << "slot " << k;
  EXPECT_EQ(+State().effects[2].effectGroup, 0);
  EXPECT_EQ(+State().effects[0].effectGroup, 2);
  EXPECT_TRUE(page->GroupButton(0, 3)->isVisibleTo(page.get()));
  // Clearing group 2 gives its outputs group 4 and leaves group 0's.
  page->OnGroupCommand(ZEB_EffectDlg::IDC_GROUP_FIRST + 9 * 2);
  EXPECT_EQ(+State().effects[0].effectGroup, 4);
  EXPECT_EQ(+State().effects[2].effectGroup, 0);
  EXPECT_FALSE(page->GroupButton(2, 1)->isVisibleTo(page.get()));

  // Auto Set on group 0 (output 2 alone) after OK, then the area edits of its member.
  zeb::ScopedDialogSeams ok(Answering([](const QString&, int) { return 1; }));
  Press(page->Layout().groupRects[0][3]);
  page->OnToolCommand(ZEB_EffectDlg::IDC_AUTO_AREA);
  const int e = page->OutputEffect(2);
  EXPECT_EQ(page->Areas().Area(2, e), (zeb::Rect{0, 0, 1920, 1080}));
  page->AreaEdit(fx::kEditWidth)->SetValue(600);
  page->AreaEdit(fx::kEditX)->SetValue(1500);
  zeb::SendMessage(page.get(), UM_NUMEDIT_COMMIT, fx::kEditX, 0);
  EXPECT_EQ(page->Areas().x[2][e], 1320);
  EXPECT_FLOAT_EQ(page->AreaEdit(fx::kEditX)->GetValue(), 1320);
  // Confirm commits mode 2 with the member's own area.
  page->OnToolCommand(ZEB_EffectDlg::IDC_CONFIRM);
  EXPECT_EQ(page->EffectMode(), fx::kModeAdvance);
  EXPECT_EQ(+State().effects[2].effectAreaX, 1320);
  EXPECT_EQ(+State().effects[2].effectAdvance, 1);

  // The page with its groups and areas, for a person to look at.
  gallery::Shoot(page.get(), QStringLiteral("effects_page_groups"));
  page->hide();
}

TEST_F(EffectPage, DownloadIsRefusedWithoutSecondMonitorOrInput) {
  QStringList shown;
  zeb::ScopedDialogSeams seams(Answering([&](const QString& t, int) { shown << t; return 1; }));
  Press(page->Layout().tiles[5]);
  qputenv("ZEB_MONITORS", "0,0,1920,1080");
  page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
  EXPECT_EQ(shown, QStringList{g_uiTexts[43]});
  EXPECT_FALSE(page->DownloadRunning());
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  State().inputs[0].IPBOARDSLOT = 255;
  page->FillInputSourceList();
  page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
  EXPECT_EQ(shown.size(), 2) << "no input: refused with a message";
  EXPECT_FALSE(page->DownloadRunning());
  qunsetenv("ZEB_MONITORS");
}

// The machine goes away during the download: the time-out still hides the pane
// and the busy window and unlocks the keyboard.
TEST_F(EffectPage, TimeOutWithTheMachineGoneUnlocks) {
  zeb::ScopedDialogSeams seams(Answering([](const QString&, int) { return 1; }));
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  ZEB_EffectDlg::DownloadTimeoutMs() = 50;
  Press(page->Layout().tiles[6]);
  page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
  ASSERT_TRUE(page->DownloadRunning());
  ASSERT_TRUE(zeb::test::WaitFor([&] { return c.panelLocked == 1 && page->PicturePane()->isVisible(); }, 3000));
  EXPECT_EQ(page->PicturePane()->geometry(), QRect(1920, 0, 1920, 1080));
  c.machines.clear();
  EXPECT_TRUE(zeb::test::WaitFor([&] { return !page->DownloadRunning(); }, 10000));
  EXPECT_EQ(c.panelLocked, 0);
  EXPECT_FALSE(page->PicturePane()->isVisible());
  qunsetenv("ZEB_MONITORS");
}

// Eight presses on the hidden button start the service mode; its download shows
// the built-in pictures of slots 1..7 in turn (written into the program folder
// when missing), each capture report asking for the next, and slot 7 ends it.
TEST_F(EffectPage, ServiceModeDownloadsTheSevenBuiltInPictures) {
  QTemporaryDir folder;
  qputenv("ZEB_PROGRAM_DIR", (folder.path() + "/").toUtf8());
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  for (int i = 0; i < 9; ++i) page->OnToolCommand(ZEB_EffectDlg::IDC_SERVICE);
  EXPECT_FALSE(page->ServiceMode()) << "the ninth press ends it";
  for (int i = 0; i < 7; ++i) page->OnToolCommand(ZEB_EffectDlg::IDC_SERVICE);
  ASSERT_TRUE(page->ServiceMode()) << "sixteen presses in all turn it on again";
  EXPECT_TRUE(page->ToolButton(ZEB_EffectDlg::IDC_DOWNLOAD)->isVisibleTo(page.get()));
  EXPECT_FALSE(page->ToolButton(ZEB_EffectDlg::IDC_BROWSE)->isVisibleTo(page.get()));
  page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
  ASSERT_TRUE(zeb::test::WaitFor([&] { return page->PicturePane()->isVisible(); }, 3000));
  EXPECT_TRUE(page->PicturePane()->PicturePath().endsWith(QStringLiteral("/EffImage1.bmp")));
  EXPECT_TRUE(page->PicturePane()->HasPicture()) << "the built-in picture was written and loaded";
  page->OnImageCaptured(1);  // the machine reports the slot it captured
  EXPECT_TRUE(page->PicturePane()->PicturePath().endsWith(QStringLiteral("/EffImage2.bmp")));
  EXPECT_TRUE(page->DownloadRunning());
  page->OnImageCaptured(7);
  EXPECT_FALSE(page->PicturePane()->isVisible());
  ASSERT_TRUE(zeb::test::WaitFor([&] { return !page->DownloadRunning(); }, 5000));
  EXPECT_FALSE(page->ServiceMode());
  EXPECT_EQ(c.panelLocked, 0);
  qunsetenv("ZEB_MONITORS");
  qunsetenv("ZEB_PROGRAM_DIR");
}

// The service download writes each built-in picture into the program folder
// only when it is missing, so a picture cut short would stay broken for good:
// a disk that fills up halfway leaves no file (and no temporary one), the next
// slot on a disk with room gets its picture whole, and a link at a picture's
// name to a file elsewhere is not written through.
TEST_F(EffectPage, BuiltInPicturesAreWrittenWholeOrNotAtAll) {
  QTemporaryDir folder, elsewhere;
  qputenv("ZEB_PROGRAM_DIR", (folder.path() + "/").toUtf8());
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  const QString away = elsewhere.filePath("picture.bmp");
  ASSERT_TRUE(QFile::link(away, folder.filePath("EffImage3.bmp")));
  for (int i = 0; i < 8; ++i) page->OnToolCommand(ZEB_EffectDlg::IDC_SERVICE);
  ASSERT_TRUE(page->ServiceMode());
  {
    zeb::test::ScopedFileSizeLimit full(100);
    ASSERT_TRUE(full.Ok());
    page->OnToolCommand(ZEB_EffectDlg::IDC_DOWNLOAD);
    ASSERT_TRUE(zeb::test::WaitFor([&] { return page->PicturePane()->isVisible(); }, 3000));
  }
  EXPECT_FALSE(page->PicturePane()->HasPicture());
  const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
  EXPECT_EQ(QDir(folder.path()).entryList(files), QStringList{"EffImage3.bmp"}) << "only the link";

  page->OnImageCaptured(1);
  ImageHolder builtIn;
  ASSERT_TRUE(LoadImageFromResource(2702, "BMP", &builtIn));
  QFile second(folder.filePath("EffImage2.bmp"));
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), builtIn.memory);
  EXPECT_TRUE(page->PicturePane()->HasPicture());

  page->OnImageCaptured(2);
  EXPECT_TRUE(page->PicturePane()->PicturePath().endsWith(QStringLiteral("/EffImage3.bmp")));
  EXPECT_FALSE(QFileInfo::exists(away)) << "written through the link";
  page->OnImageCaptured(7);
  ASSERT_TRUE(zeb::test::WaitFor([&] { return !page->DownloadRunning(); }, 5000));
  qunsetenv("ZEB_MONITORS");
  qunsetenv("ZEB_PROGRAM_DIR");
}

// The mean grey of a dialog the page opens, measured while it is up; the
// dialog is then cancelled. -1 when none of that kind showed.
template <typename Dialog>
double MeanGreyOfTheDialog(const std::function<void()>& open, const char* galleryName) {
  double mean = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = qobject_cast<Dialog*>(w); dlg && dlg->isVisible()) {
        const QImage img = dlg->grab().toImage();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
          for (int x = 0; x < img.width(); x += 2, ++n) sum += qGray(img.pixel(x, y));
        mean = n ? sum / n : -1;
        gallery::Shoot(dlg, galleryName);
        dlg->reject();
      }
  });
  poll.start(100);
  open();
  return mean;
}

// Browse Image File opens the program's dark file dialog, and the colour
// picker the pages use is as dark: neither is the stock light dialog.
TEST_F(EffectPage, BrowseAndColourDialogsAreDark) {
  Press(page->Layout().tiles[6]);
  const double file = MeanGreyOfTheDialog<QFileDialog>(
      [&] { page->OnToolCommand(ZEB_EffectDlg::IDC_BROWSE); }, "transitions_effect_browse_dialog");
  ASSERT_GE(file, 0) << "no file dialog was shown";
  EXPECT_LT(file, 110);
  const double colour = MeanGreyOfTheDialog<QColorDialog>(
      [&] { zeb::CurrentDialogSeams().chooseColor(page.get(), 0x2040C0); }, "ui_colour_dialog");
  ASSERT_GE(colour, 0) << "no colour dialog was shown";
  EXPECT_LT(colour, 110);
}

// Browse and Rename act on the selected user effect only; Enter takes the typed
// name (an empty one too), Escape leaves the name as it was.
TEST_F(EffectPage, UserEffectsTakeTheirPictureAndName) {
  zeb::DialogSeams answers;
  answers.choosePictureFile = [](QWidget*) { return QStringLiteral("/pictures/wave.png"); };
  zeb::ScopedDialogSeams seams(answers);
  page->OnToolCommand(ZEB_EffectDlg::IDC_BROWSE);  // Fade is selected: nothing
  EXPECT_TRUE(page->UserImagePath(0).isEmpty());
  Press(page->Layout().tiles[6]);
  page->OnToolCommand(ZEB_EffectDlg::IDC_BROWSE);
  EXPECT_EQ(page->UserImagePath(1), QStringLiteral("/pictures/wave.png"));
  EXPECT_TRUE(page->UserImagePath(0).isEmpty());

  page->show();
  page->OnToolCommand(ZEB_EffectDlg::IDC_RENAME);
  QLineEdit* rename = nullptr;
  for (QLineEdit* e : page->findChildren<QLineEdit*>())
    if (e->isVisible() && e->text() == QStringLiteral("USER-2")) rename = e;
  ASSERT_NE(rename, nullptr) << "the rename edit shows the name";
  EXPECT_EQ(rename->maxLength(), 15);
  rename->setText(QStringLiteral("Sunrise"));
  zeb::SendMessage(page.get(), UM_EDIT_FINISH, 27, ZEB_EffectDlg::IDC_RENAME_EDIT);
  EXPECT_EQ(page->UserEffectName(1), QStringLiteral("USER-2"));
  EXPECT_FALSE(rename->isVisible());
  page->OnToolCommand(ZEB_EffectDlg::IDC_RENAME);
  rename->setText(QStringLiteral("Sunrise"));
  zeb::SendMessage(page.get(), UM_EDIT_FINISH, 512, ZEB_EffectDlg::IDC_RENAME_EDIT);
  EXPECT_TRUE(rename->isVisible()) << "losing the focus leaves the edit open";
  zeb::SendMessage(page.get(), UM_EDIT_FINISH, 13, ZEB_EffectDlg::IDC_RENAME_EDIT);
  EXPECT_EQ(page->UserEffectName(1), QStringLiteral("Sunrise"));
  EXPECT_EQ(page->UserEffectName(0), QStringLiteral("USER-1"));
  page->OnToolCommand(ZEB_EffectDlg::IDC_RENAME);
  rename->clear();
  zeb::SendMessage(page.get(), UM_EDIT_FINISH, 13, ZEB_EffectDlg::IDC_RENAME_EDIT);
  EXPECT_TRUE(page->UserEffectName(1).isEmpty());
}

}  // namespace
