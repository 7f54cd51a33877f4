// The Destination page: card and button geometry, card texts, clicks in the
// normal and the group view, the group buttons and "Comfirm".
#include <QFile>
#include <QTimer>
#include <string>

#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "link/link.h"
#include "machines/destination_dlg.h"
#include "machines_fixture.h"
#include "tests/support/recording_host.h"
#include "ui/messages_ids.h"
#include "ui/shell_messages.h"
#include "tests/support/widget_app.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

using machines_test::MachinesTest;
using machines_test::SentCommands;
using zeb::Rect;

namespace {

// Answers the next message box with OK (or CANCEL) and keeps its text.
void AnswerNextBox(QString* shown, bool ok) {
  QTimer::singleShot(0, [shown, ok] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
        *shown = box->TextControl().text();
        if (ok) box->OkButton().click();
        else box->reject();
      }
  });
}

// A client of 1,208 x 840 makes the page area (4, 36)-(1,204, 836): 1,200 x 800.
constexpr int kClientW = 1208, kClientH = 840;

TEST(DestinationGeometry, PageAreaOf1200By800PlacesCardsButtonsDividersAndRearPanel) {
  const Rect a{0, 0, 1200, 800};
  struct CardCase { int k; Rect r; } cards[] = {
      {0, {5, 50, 185, 180}}, {1, {195, 50, 375, 180}}, {5, {955, 50, 1135, 180}}, {6, {1145, 50, 1325, 180}}};
  for (const auto& c : cards) {
    const Rect r = ZEB_DestinationDlg::CardRect(a, c.k);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{c.r.left, c.r.top, c.r.right, c.r.bottom}))
        << "card " << c.k;
  }
  const auto l = ZEB_DestinationDlg::LayoutFor(a);
  struct ButtonCase { const char* what; Rect got; int x, y; } buttons[] = {
      {"search", l.search, 20, 260}, {"confirm", l.confirm, 20, 192}, {"all", l.all, 158, 250},
      {"group 0", l.groups[0], 296, 250}, {"group 5", l.groups[5], 986, 250}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.got.left, b.x) << b.what;
    EXPECT_EQ(b.got.top, b.y) << b.what;
    EXPECT_EQ(b.got.Width(), 118) << b.what;
    EXPECT_EQ(b.got.Height(), 48) << b.what;
  }
  EXPECT_EQ((std::array{l.rear.left, l.rear.top, l.rear.right, l.rear.bottom}), (std::array{30, 352, 1170, 768}));
  EXPECT_EQ(l.dividerTop, 320);
  EXPECT_EQ(l.dividerBottom, 248);
  const Rect p = ZEB_DestinationDlg::PageArea(kClientW, kClientH);
  EXPECT_EQ((std::array{p.left, p.top, p.right, p.bottom}), (std::array{4, 36, 1204, 836}));
}

TEST_F(MachinesTest, CardTextsShowNameAddressesAndMacInCapitals) {
  MachineRecord& m = AddMachine("127.0.0.3", 0, {0x02, 0xab, 0, 0x10, 0xfe, 0x07}, "127.0.0.103", true, true, "K8-1");
  EXPECT_EQ(ZEB_DestinationDlg::CardTexts(m),
            (QStringList{"Name:K8-1", "IP:127.0.0.3", "Video IP:127.0.0.103", "MAC:02-AB-00-10-FE-07"}));
}

class DestinationPage : public MachinesTest {
 protected:
  void SetUp() override {
    MachinesTest::SetUp();
    page = std::make_unique<ZEB_DestinationDlg>();
    page->resize(kClientW, kClientH);
    AddMachine("127.0.0.20", 1, {2, 0, 0, 0, 0, 0x20}, "", true, true, "A");
    AddMachine("127.0.0.31", 2, {2, 0, 0, 0, 0, 0x31}, "", false, false, "B");
    page->EnableGroupButtons();
  }
  void TearDown() override {
    page.reset();
    MachinesTest::TearDown();
  }
  // The middle of card k, and of its tick mark.
  zeb::Point CardBody(int k) const {
    const Rect r = ZEB_DestinationDlg::CardRect(ZEB_DestinationDlg::PageArea(kClientW, kClientH), k);
    return {r.left + 40, r.top + 100};
  }
  zeb::Point Mark(int k) const {
    const Rect r = ZEB_DestinationDlg::CardRect(ZEB_DestinationDlg::PageArea(kClientW, kClientH), k);
    return {r.right - 12, r.top + 14};
  }
  std::unique_ptr<ZEB_DestinationDlg> page;
};

TEST_F(DestinationPage, ABurstOfAnswersBuildsTheRowsOnceAfterTheBurst) {
  QCoreApplication::processEvents();
  const int before = page->RowRefreshes();
  // Two hundred machines answer within one turn of the UI thread, each
  // answer followed by its device event.
  for (int i = 0; i < 200; ++i) {
    const std::string ip = "127.1.0." + std::to_string(i);
    AddMachine(ip.c_str(), 3 + i, {2, 1, 0, 0, std::uint8_t(i >> 8), std::uint8_t(i)}, "", false, true, "");
    page->OnDeviceEvent(EVT_SEARCH_ANSWER, 0);
  }
  EXPECT_EQ(page->RowRefreshes(), before) << "nothing is built while the answers arrive";
  QCoreApplication::processEvents();
  EXPECT_EQ(page->RowRefreshes(), before + 1);
  EXPECT_EQ(ZEB_DestinationDlg::Rows().size(), 202);
  QCoreApplication::processEvents();
  EXPECT_EQ(page->RowRefreshes(), before + 1) << "no event, no rebuild";
}

TEST_F(DestinationPage, CardClickAsksAndConnectsOnlyOnOk) {
  // The window the page answers to, known through the host it is registered with.
  zeb::test::RecordingHost main;
  zeb::PageHost pages(&main);
  pages.Register(page.get(), PAGE_DESTINATION, {});
  QString shown;
  AnswerNextBox(&shown, false);
  page->OnLButtonDown(CardBody(1));
  EXPECT_EQ(shown, QStringLiteral("Select The Machine?"));
  EXPECT_EQ(page->SelectedMachine(), 0);
  EXPECT_TRUE(main.Take().empty());

  AnswerNextBox(&shown, true);
  page->OnLButtonDown(CardBody(1));
  EXPECT_EQ(page->SelectedMachine(), 2);
  // The busy window at once, the machine chosen once the click's pause is over.
  ASSERT_EQ(main.got.size(), 1u);
  EXPECT_EQ(main.got[0].msg, UM_BUSY);
  EXPECT_EQ(main.got[0].w, 1u);
  main.got.clear();
  std::vector<zeb::test::Posted> later;
  ASSERT_TRUE(zeb::test::WaitFor(
      [&] {
        for (const zeb::test::Posted& p : main.Take()) later.push_back(p);
        return !later.empty();
      },
      3000));
  EXPECT_EQ(later, (std::vector<zeb::test::Posted>{{UM_SELECT_MACHINE, 2, 0}}));

  // A click between cards only resets the selection.
  page->OnLButtonDown({2, 400});
  EXPECT_EQ(page->SelectedMachine(), 0);
}

TEST_F(DestinationPage, GroupViewTicksWithoutAskingAndConfirmStoresThePendingMembers) {
  // A project to hold the group section.
  const QString project = dir.path() + "/Project/P/P.Prj";
  QDir().mkpath(dir.path() + "/Project/P");
  IniWrite(dir.path() + "/Info.ini", "Project", "FilePath", project);

  // Group 2 held .20 and .31 before; .31's tick is taken away.
  GetSystemContext().groupMembers[2][0] = 20;
  GetSystemContext().groupMembers[2][1] = 31;
  ASSERT_TRUE(page->GroupButton(2)->isEnabled());
  page->OnGroupKey(126);  // the third group key
  EXPECT_EQ(GetSystemContext().currentGroup, 2);
  EXPECT_EQ(GetSystemContext().groupMode, 1);
  EXPECT_TRUE(page->ConfirmButton()->isVisibleTo(page.get()));
  EXPECT_EQ(page->PendingMembers(), (QStringList{"127.0.0.20", "127.0.0.31"}));

  page->OnLButtonDown(Mark(1));  // no box opens: the mark only toggles
  EXPECT_EQ(page->PendingMembers(), QStringList{"127.0.0.20"});
  page->OnLButtonDown(Mark(1));
  page->OnLButtonDown(Mark(1));
  EXPECT_EQ(page->PendingMembers(), QStringList{"127.0.0.20"});

  page->OnSearchCommand(1277);
  const auto& g = GetSystemContext().groupMembers[2];
  EXPECT_EQ(g[0], 20);
  EXPECT_EQ(g[1], 0);
  ASSERT_FALSE(SentCommands().empty());
  EXPECT_EQ(SentCommands().back().code, CMD_SELECTION_CHANGED);
  EXPECT_EQ(GetSystemContext().selectionChanged, 1);
  EXPECT_EQ(IniRead(project, "GROUP2", "MAC0"), QStringLiteral("020000000020"));

  // Key 32 after the key interpreter has turned group mode off: "All Destinations"
  // goes back to the normal view and hides "Comfirm".
  GetSystemContext().groupMode = 0;
  page->OnGroupKey(32);
  EXPECT_FALSE(page->ConfirmButton()->isVisibleTo(page.get()));
  EXPECT_EQ(page->AllButton()->IsChecked(), 1);
  EXPECT_EQ(GetSystemContext().groupMode, 0);
}

TEST_F(DestinationPage, GroupViewCardOfANonMemberDoesNothingAndOfAMemberAsks) {
  GetSystemContext().groupMembers[0][0] = 20;
  page->OnGroupCommand(1536);
  QString shown;
  page->OnLButtonDown(CardBody(1));  // .31 is not in group 0: no box
  EXPECT_TRUE(shown.isEmpty());
  AnswerNextBox(&shown, true);
  page->OnLButtonDown(CardBody(0));
  EXPECT_EQ(shown, QStringLiteral("Select The Machine?"));
  EXPECT_EQ(page->SelectedMachine(), 1);
}

TEST_F(MachinesTest, GroupButtonsStayDisabledWithOneMachine) {
  ZEB_DestinationDlg page;
  AddMachine("127.0.0.20", 1, {2, 0, 0, 0, 0, 0x20}, "", true, true, "A");
  page.EnableGroupButtons();
  EXPECT_FALSE(page.GroupButton(0)->isEnabled());
  EXPECT_TRUE(page.AllButton()->isEnabled());
}

}  // namespace
