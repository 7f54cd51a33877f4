// The OUTPUT page's card column: its geometry, and what a click, a
// double-click and a drag on the current machine's boxes tell the Main layer page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <cstring>
#include <vector>

#include "core/system_context.h"
#include "outputs/output_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/support/role_recorder.h"
#include "tests/support/widget_app.h"
#include "ui/image_utils.h"
#include "ui/shell_messages.h"

namespace {

TEST(OutputCards, ColumnAndCardGeometry) {
  // Inner width = client width - 8.
  EXPECT_EQ(ZEB_OutputDlg::ColumnWidth({0, 0, 1733, 900}), 345);  // 1725 / 5 is not above 345
  EXPECT_EQ(ZEB_OutputDlg::ColumnWidth({0, 0, 1738, 900}), 346);
  EXPECT_EQ(ZEB_OutputDlg::ColumnWidth({0, 0, 600, 900}), 345);
  const zeb::Rect client{0, 0, 1928, 900};  // inner 4..1924, column 384
  const int tops[3] = {36 + 10, 36 + 120, 36 + 230};
  for (int k = 0; k < 3; ++k) {
    const zeb::Rect c = ZEB_OutputDlg::CardRect(client, k);
    EXPECT_EQ(c.top, tops[k]);
    EXPECT_EQ(c.Height(), 100);
    EXPECT_EQ(c.left, 1924 - 384 + 10);
    EXPECT_EQ(c.right, 1924 - 10);
  }
  const zeb::Rect card{100, 50, 464, 150};  // width 364, mid 282
  const zeb::Rect box4 = ZEB_OutputDlg::BoxRect(card, 3), box5 = ZEB_OutputDlg::BoxRect(card, 4);
  EXPECT_EQ(box4.left, 282 + 5 + 120);
  EXPECT_EQ(box4.top, 75);
  EXPECT_EQ(box5.left, 287);
  EXPECT_EQ(box5.top, 115);
  EXPECT_EQ(box5.Width(), 30);
}

using zeb::test::RoleCall;

class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  zeb::LRESULT HandleMessage(unsigned, zeb::WPARAM, zeb::LPARAM) override { return 0; }
};

// A call the Main layer page (bus 0) takes.
RoleCall OnMain(const char* what, int a, int b = 0) {
  RoleCall c{what, a, b};
  c.bus = 0;
  return c;
}

class OutputPage : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    CSystemContext& c = GetSystemContext();
    // Two machines; the second is current, editing Main bank 1. Boards 0..5
    // present, outputs 1, 5 and 7 (absent board) enabled.
    for (int n = 0; n < 2; ++n) {
      MachineRecord r;
      std::snprintf(r.ipText, sizeof r.ipText, "192.168.1.%d", 10 + n);
      r.number = 7 + n;
      r.current = n == 1;
      r.state.mainProgramBlock = 0;
      for (int i = 0; i < 6; ++i) r.state.boards[i].OPBOARDACKED = 1;
      r.state.mainBlocks[1].outputs[1].OUTPUTONOFF = 1;
      r.state.mainBlocks[1].outputs[5].OUTPUTONOFF = 1;
      r.state.mainBlocks[1].outputs[7].OUTPUTONOFF = 1;
      c.machines.push_back(r);
    }
    c.connected = 1;
    page = new ZEB_OutputDlg(&window);
    // Both layer pages, the AUX page first: only the Main page may be asked.
    pages.Register(&auxPage, -1, {});
    pages.Register(&mainPage, -1, {});
    pages.Register(page, PAGE_OUTPUT, {});
    page->Create();
    page->resize(1928, 900);
  }
  void TearDown() override {
    delete page;
    zeb::test::ResetContext();
  }
  QPoint Box(int card, int i) const {
    const zeb::Rect b = ZEB_OutputDlg::BoxRect(ZEB_OutputDlg::CardRect({0, 0, 1928, 900}, card), i);
    return {b.left + 15, b.top + 15};
  }
  void Press(QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, at, page->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
  }
  void Click(QPoint at) {
    Press(at);
    Release(at);
  }
  void Release(QPoint at) {
    QMouseEvent e(QEvent::MouseButtonRelease, at, page->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
  }
  void Move(QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &e);
  }

  zeb::test::RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  MainWindow window;
  zeb::PageHost pages{&window};
  zeb::test::RoleLog roles;
  zeb::test::MainPageStandIn mainPage{roles};
  zeb::test::AuxPageStandIn auxPage{roles};
  ZEB_OutputDlg* page = nullptr;
};

TEST_F(OutputPage, ClicksSelectAndOnlyTheCurrentCardTakesThem) {
  // Box 6 (output 5) of the current card, then empty space: output 5 both times.
  Click(Box(1, 5));
  Click(QPoint(1700, 800));
  // A box of the other card records nothing.
  Click(Box(0, 2));
  EXPECT_EQ(roles.calls, std::vector<RoleCall>(3, OnMain("PickOutput", 5)));
  // A present output that is off: a press and a release within 5 pixels send nothing.
  roles.calls.clear();
  Press(Box(1, 2));
  Move(Box(1, 2) + QPoint(5, -5));
  Release(Box(1, 2) + QPoint(5, -5));
  EXPECT_TRUE(roles.calls.empty());
  // The absent board's enabled output is picked and selected.
  Click(Box(1, 7));
  EXPECT_EQ(roles.calls, (std::vector<RoleCall>{OnMain("PickOutput", 7)}));
}

TEST_F(OutputPage, DraggingAnOffOutputDropsItWithItsMachine) {
  Click(Box(1, 5));
  roles.calls.clear();
  Press(Box(1, 3));
  Move(Box(1, 3) + QPoint(6, 0));
  EXPECT_TRUE(page->DragStarted());
  EXPECT_TRUE(page->Drag().IsActive());
  Move(QPoint(300, 400));
  Release(QPoint(300, 400));
  EXPECT_FALSE(page->Drag().IsActive());
  // Machine 8's output 3, dropped where the pointer let go.
  EXPECT_EQ(roles.calls, (std::vector<RoleCall>{OnMain("DropOutput", 8, 3)}));
  const QPoint at = page->mapToGlobal(QPoint(300, 400));
  EXPECT_EQ(mainPage.dropPoint.x, at.x());
  EXPECT_EQ(mainPage.dropPoint.y, at.y());
  // An enabled output cannot be dragged: its release selects it.
  roles.calls.clear();
  Press(Box(1, 1));
  Move(QPoint(300, 400));
  Release(QPoint(300, 400));
  EXPECT_FALSE(page->DragStarted());
  EXPECT_EQ(roles.calls, (std::vector<RoleCall>{OnMain("PickOutput", 1)}));
}

TEST_F(OutputPage, DoubleClickEnablesPresentOutputsOnly) {
  QTest::mouseDClick(page, Qt::LeftButton, {}, Box(1, 1));  // already on: asked again
  QTest::mouseDClick(page, Qt::LeftButton, {}, Box(1, 6));  // no board
  EXPECT_EQ(roles.Of("SwitchOutput"), (std::vector<RoleCall>{OnMain("SwitchOutput", 1, 1)}));
}

TEST_F(OutputPage, SendOutputDataClearsAndSendsTheShownBank) {
  page->OnSendOutputData();
  const auto all = zeb::test::RecordingLink::Commands();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, 13);  // clear of Main bank 1
  const auto sections = zeb::test::RecordingLink::Of(zeb::test::Sent::Section);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].code, 9);
}

// The picture under the pointer while an output is dragged names that output:
// the shared drag bitmap's caption band ("INPUT") is painted over with
// "OUTPUT n", light on the tile's colour.
TEST(OutputCards, TheDragPictureNamesTheOutput) {
  zeb::test::EnsureWidgetApp("test_outputs");
  ImageHolder bmp;
  ASSERT_TRUE(LoadImageFromResource(191, "BMP", &bmp) && bmp.image);
  const QPixmap bitmap = QPixmap::fromImage(*bmp.image);
  const QImage original = bitmap.copy(0, 0, 128, 69).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage four = ZEB_OutputDlg::OutputDragPicture(bitmap, 3).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage one = ZEB_OutputDlg::OutputDragPicture(bitmap, 0).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(four.size(), QSize(128, 69));
  const QRect band(8, 48, 112, 18);
  int light = 0, changed = 0, differ = 0, gone = 0;
  for (int y = band.top(); y <= band.bottom(); ++y)
    for (int x = band.left(); x <= band.right(); ++x) {
      light += qGray(four.pixel(x, y)) > 160;
      changed += four.pixel(x, y) != original.pixel(x, y);
      differ += four.pixel(x, y) != one.pixel(x, y);
      gone += qGray(original.pixel(x, y)) > 160 && qGray(four.pixel(x, y)) <= 160;
    }
  EXPECT_GT(light, 30) << "a caption is drawn";
  EXPECT_GT(changed, 30);
  EXPECT_GT(gone, 10) << "the input's caption is still there";
  EXPECT_GT(differ, 5) << "the number of the output is not drawn";
  // The picture above the band is the bitmap's.
  EXPECT_EQ(four.copy(0, 0, 128, 46), original.copy(0, 0, 128, 46));
}

}  // namespace
