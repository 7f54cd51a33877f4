// The scene browser and its grid: cells built from a record (sizes, rows,
// thumbnails, selection), records with positions out of range, the row
// buttons and the browser's buttons with the requests they send, the lock
// and list play, and the Sync Data time-out.
#include <gtest/gtest.h>

#include <QTest>

#include "devices/server_scenes_dlg.h"
#include "tests/devices/scene_browser_support.h"
#include "tests/support/box_answers.h"
#include "tests/support/widget_app.h"
#include "ui/gdip_button.h"

namespace zeb::test {
namespace {

class SceneBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWidgetApp("test_devices", true);
    page_ = std::make_unique<QWidget>();
    page_->resize(1600, 700);
    browser_ = std::make_unique<ZEB_ServerScenceDlg>(page_.get(), &pageTarget_, &busy_);
    ASSERT_TRUE(browser_->Create());
    browser_->resize(1530, 648);
    grid_ = browser_->Grid();
  }
  // Shows a record and waits until the grid enables the browser again (800 ms).
  void Show(const MediaServerInfo& r) {
    browser_->SetServerInfo(r);
    browser_->show();
    ASSERT_TRUE(WaitFor([&] { return browser_->isEnabled(); }, 3000));
  }
  CGdipButton* Row(int cell, int row, int k) { return grid_->Cell(cell)->RowButton(row, k); }
  // A click with the mouse: a toggle flips as it does for a user.
  static void Press(CGdipButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
  void ClickHeader(int cell) {
    ServerPlayerCell* c = grid_->Cell(cell);
    QTest::mouseClick(grid_, Qt::LeftButton, {}, c->mapTo(grid_, c->HeaderRect().ToQRect().center()));
  }

  PageStandIn pageTarget_;
  BusyStandIn busy_;
  std::unique_ptr<QWidget> page_;
  std::unique_ptr<ZEB_ServerScenceDlg> browser_;
  ZEB_SceneShowDlg* grid_ = nullptr;
};

TEST_F(SceneBrowser, BeforeAnyRecordTenEmptyScenesShow) {
  ASSERT_EQ(grid_->SceneCount(), 10);
  for (int i = 0; i < 10; ++i) {
    ServerPlayerCell* c = grid_->Cell(i);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSceneName(), QStringLiteral("Scene:%1").arg(i + 1));
    EXPECT_EQ(c->RowCount(), 1);
    EXPECT_FALSE(c->RowInUse(0));
  }
  EXPECT_EQ(browser_->Title(), QStringLiteral("Scences"));
}

TEST_F(SceneBrowser, ThreeScenesGiveThreeCellsOfFiveRowsAndAHeaderClickSwitches) {
  Show(Record(3, 5, 2));
  ASSERT_EQ(grid_->SceneCount(), 3);
  EXPECT_EQ(grid_->RowCount(), 5);
  for (int i = 0; i < 3; ++i) {
    ServerPlayerCell* c = grid_->Cell(i);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->RowCount(), 5);
    EXPECT_EQ(c->width(), i == 1 ? 330 : 220) << "cell " << i;
    EXPECT_TRUE(c->HasThumbnail(4));
  }
  EXPECT_TRUE(grid_->Cell(1)->IsSelected());
  EXPECT_TRUE(Row(1, 0, 0)->isVisible()) << "the selected cell shows its buttons";
  EXPECT_FALSE(Row(0, 0, 0)->isVisible());
  EXPECT_TRUE(Row(1, 0, 0)->IsChecked()) << "layer 0 plays";
  EXPECT_FALSE(Row(1, 1, 0)->IsChecked());
  EXPECT_FALSE(Row(1, 1, 3)->IsChecked()) << "layer 1's volume is off";
  EXPECT_TRUE(browser_->Button(0)->IsChecked()) << "the server plays";
  EXPECT_EQ(busy_.calls.back(), "hide");

  ClickHeader(2);
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SwitchScene\"/><cmdRequest type= \"sceneIdx\" value = \"3\"/></zebConsole>");
  EXPECT_EQ(pageTarget_.ips.back(), "127.0.0.1");
  ASSERT_FALSE(pageTarget_.records.empty());
  EXPECT_EQ(pageTarget_.records.back().currentScene, QStringLiteral("Scene 3"));
  EXPECT_EQ(grid_->Cell(2)->width(), 330);
  EXPECT_EQ(grid_->Cell(1)->width(), 220);
  EXPECT_TRUE(browser_->Button(0)->IsChecked()) << "a server that plays new scenes shows playing";
  const std::size_t sent = pageTarget_.requests.size();
  QTest::mouseClick(grid_, Qt::LeftButton, {}, QPoint(5, grid_->height() - 5));
  EXPECT_EQ(pageTarget_.requests.size(), sent) << "a click outside every header does nothing";
}

// Light pixels of the scene name in a cell's header, as the grid shows it on
// screen: 0 when the header is scrolled out of the grid or not drawn.
int VisibleHeaderInk(ZEB_SceneShowDlg* grid, int cell) {
  const QImage shot = grid->grab().toImage();
  ServerPlayerCell* c = grid->Cell(cell);
  const QRect header = QRect(c->mapTo(grid, c->HeaderRect().ToQRect().topLeft()), c->HeaderRect().ToQRect().size())
                           .intersected(QRect(QPoint(0, 0), shot.size()));
  int ink = 0;
  for (int y = header.top(); y <= header.bottom(); ++y)
    for (int x = header.left(); x <= header.right(); ++x) ink += qGray(shot.pixel(x, y)) > 200;
  return ink;
}

// Three scenes fit in the grid: choosing the third scrolls nothing, and every
// header stays readable during the grid's timed scroll and after it.
TEST_F(SceneBrowser, ScenesThatFitStayInViewWhenOneIsChosen) {
  Show(Record(3, 3, 1));
  ASSERT_LT(grid_->Scroller()->GetDisplaySize().width(), grid_->width());
  ClickHeader(2);
  ASSERT_TRUE(grid_->Cell(2)->IsSelected());
  for (int wait : {0, 900, 900}) {
    QTest::qWait(wait);
    SCOPED_TRACE(wait);
    EXPECT_EQ(grid_->Scroller()->GetScrollPos(), QSize(0, 0));
    EXPECT_EQ(grid_->Cell(0)->x(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_GT(VisibleHeaderInk(grid_, i), 20) << "scene " << i + 1 << "'s header";
  }
}

// Ten scenes are wider than the grid: choosing one far right scrolls it into
// view, but no further than the end of the content.
TEST_F(SceneBrowser, ManyScenesScrollToTheChosenOneAndNoFurther) {
  Show(Record(10, 2, 1));
  ScrollHelper* scroll = grid_->Scroller();
  const int content = scroll->GetDisplaySize().width();
  ASSERT_GT(content, grid_->width());
  ClickHeader(5);
  const int last = content - scroll->GetPageSize().width();
  EXPECT_GT(scroll->GetScrollPos().width(), 0);
  EXPECT_LE(scroll->GetScrollPos().width(), last);
  const QRect chosen = grid_->Cell(5)->geometry();
  EXPECT_GE(chosen.left(), 0);
  EXPECT_LE(chosen.right(), grid_->width());
  EXPECT_GT(VisibleHeaderInk(grid_, 5), 20);
  // The bar's thumb at its end goes no further either.
  scroll->OnHScroll(SB_PAGERIGHT, 0, nullptr);
  scroll->OnHScroll(SB_PAGERIGHT, 0, nullptr);
  EXPECT_EQ(scroll->GetScrollPos().width(), last);
  // The cells stand where the content puts them, moved by the position: the
  // tenth after nine cells of 222, the chosen one 110 wider.
  EXPECT_EQ(grid_->Cell(9)->geometry().left() + scroll->GetScrollPos().width(), 6 + 9 * 222 + 110);
}

TEST_F(SceneBrowser, PositionsOutOfRangeAreIgnored) {
  MediaServerInfo r = Record(3, 2, 1);
  r.scenes[1].posId = -1;  // not shown
  r.scenes[2].posId = 7;   // beyond the scene count
  r.scenes[0].layers[0].posId = 150;  // no such row
  r.scenes[0].layers[1].posId = -3;
  ServerScene huge;
  huge.posId = 2;
  huge.name = QStringLiteral("last");
  ServerLayer deep;
  deep.posId = 99;
  huge.layers.push_back(deep);
  r.scenes.push_back(huge);
  Show(r);
  EXPECT_EQ(grid_->SceneCount(), 4);
  EXPECT_EQ(grid_->RowCount(), 100) << "only positions 0..99 make rows";
  EXPECT_TRUE(grid_->Cell(2)->RowInUse(99));
  EXPECT_FALSE(grid_->Cell(1)->isVisible());
  EXPECT_EQ(grid_->Cell(0)->GetSceneName(), QStringLiteral("Scene 1"));
  for (int row = 0; row < 100; ++row) EXPECT_FALSE(grid_->Cell(0)->RowInUse(row));

  MediaServerInfo many = Record(201, 1, 1);
  for (auto& s : many.scenes) s.layers[0].picture.clear();
  browser_->SetServerInfo(many);
  EXPECT_EQ(grid_->Capacity(), 400);
  MediaServerInfo flood = Record(0, 0, 1);
  flood.scenes.resize(5000);
  for (int i = 0; i < 5000; ++i) flood.scenes[std::size_t(i)].posId = i;
  browser_->SetServerInfo(flood);
  EXPECT_EQ(grid_->SceneCount(), ZEB_SceneShowDlg::kMaxScenes) << "never more cells than the grid holds";

  browser_->SetServerInfo(Record(0, 0, 1));
  EXPECT_EQ(grid_->SceneCount(), 0);
  EXPECT_EQ(grid_->Scroller()->GetDisplaySize(), QSize(220, 128));
}

TEST_F(SceneBrowser, RowButtonsSendLayerRequests) {
  Show(Record(3, 5, 2));
  pageTarget_.requests.clear();
  Press(Row(1, 2, 1));  // stop in row 2
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetLayerStatus\"/><cmdRequest type= \"posId\" value = \"3\"/>"
            "<cmdRequest type= \"playStatus\" value = \"STOP\"/></zebConsole>");
  EXPECT_FALSE(Row(1, 2, 0)->IsChecked()) << "stop unchecks the row's play/pause";
  EXPECT_EQ(pageTarget_.records.back().playStatus, PLAY_STOP);
  EXPECT_TRUE(browser_->Button(0)->IsChecked()) << "layer 0 still plays";
  EXPECT_EQ(pageTarget_.records.back().scenes[1].layers[2].playStatus, PLAY_STOP);

  Press(Row(1, 3, 3));  // volume of row 3 off
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetVolume\"/><cmdRequest type= \"posId\" value = \"4\"/>"
            "<cmdRequest type= \"volumeOn\" value = \"false\"/></zebConsole>");
  Press(Row(1, 1, 0));  // play row 1
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetLayerStatus\"/><cmdRequest type= \"posId\" value = \"2\"/>"
            "<cmdRequest type= \"playStatus\" value = \"PLAYING\"/></zebConsole>");

  Press(browser_->Button(2));  // loop playback off
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetLoopPlay\"/><cmdRequest type= \"loopPlay\" value = \"false\"/></zebConsole>");
  for (int row = 0; row < 5; ++row) EXPECT_FALSE(Row(0, row, 2)->IsChecked()) << row;
  EXPECT_FALSE(pageTarget_.records.back().loopPlay);
}

TEST_F(SceneBrowser, ListPlayLockAndStop) {
  Show(Record(3, 5, 2));
  Press(browser_->Button(3));  // list play on
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetListPlay\"/><cmdRequest type= \"listPlay\" value = \"true\"/></zebConsole>");
  for (int row = 0; row < 5; ++row) EXPECT_FALSE(Row(1, row, 2)->isVisible()) << "loop hidden in row " << row;
  Press(browser_->Button(1));  // stop: with list play the first row only
  EXPECT_FALSE(Row(1, 0, 0)->IsChecked());
  EXPECT_TRUE(Row(1, 2, 0)->IsChecked()) << "list play leaves the other rows";
  EXPECT_EQ(pageTarget_.records.back().scenes[1].layers[0].playStatus, PLAY_STOP);
  EXPECT_EQ(pageTarget_.records.back().scenes[1].layers[2].playStatus, PLAY_PLAYING);
  Press(browser_->Button(0));  // play
  EXPECT_EQ(pageTarget_.LastBody(),
            "<cmdRequest cmd=\"SetPlayStatus\"/><cmdRequest type= \"playStatus\" value = \"PLAYING\"/></zebConsole>");
  EXPECT_TRUE(Row(1, 0, 0)->IsChecked());
  EXPECT_FALSE(Row(1, 1, 0)->IsChecked());
  const MediaServerInfo& rec = pageTarget_.records.back();
  EXPECT_EQ(rec.scenes[1].layers[0].playStatus, PLAY_PLAYING);
  EXPECT_EQ(rec.scenes[1].layers[1].playStatus, PLAY_PAUSE);
  EXPECT_EQ(rec.playStatus, PLAY_PLAYING);

  MediaServerInfo invalid = Record(3, 5, 2);
  invalid.scenes[1].loopValid = false;
  Show(invalid);
  EXPECT_FALSE(browser_->Button(2)->isEnabled()) << "the current scene does not allow looping";
  Press(browser_->Button(4));  // lock
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(Row(1, 0, k)->isEnabled()) << k;
  EXPECT_FALSE(grid_->Cell(1)->IsCellEnabled());
  Press(browser_->Button(4));  // unlock
  EXPECT_TRUE(Row(1, 0, 0)->isEnabled());
  EXPECT_TRUE(Row(1, 0, 3)->isEnabled());
  EXPECT_FALSE(Row(1, 0, 2)->isEnabled()) << "loop stays off where the scene does not allow it";
}

TEST_F(SceneBrowser, SyncDataTimesOutWithItsMessage) {
  ZEB_ServerScenceDlg::InquiryTimeoutMs() = 200;
  Show(Record(2, 1, 1));
  BoxAnswers boxes;
  Press(browser_->Button(5));
  EXPECT_EQ(pageTarget_.LastBody(), "<cmdRequest cmd=\"GetAllInfo\"/></zebConsole>");
  EXPECT_EQ(busy_.calls.back(), "show Inquire Server Scenes");
  EXPECT_FALSE(page_->isEnabled());
  EXPECT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 3000));
  ZEB_ServerScenceDlg::InquiryTimeoutMs() = 10000;
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], QStringLiteral("Inquire Server Scenes TimeOut"));
  EXPECT_EQ(busy_.calls.back(), "hide");
  EXPECT_TRUE(page_->isEnabled());
  EXPECT_TRUE(browser_->Button(5)->isEnabled());
}

}  // namespace
}  // namespace zeb::test
