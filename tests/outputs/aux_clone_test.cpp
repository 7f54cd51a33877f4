// The AUX clone page: its card layout, and the mask a confirmed switch sends
// (present cards only).
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "outputs/aux_clone_main_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/widget_app.h"
#include "ui/dialog_seams.h"

using zeb::test::RecordingLink;

namespace {

TEST(AuxCloneCards, LayoutOfTheCardsAndTheirHalves) {
  // Inner width 1200: cards 185 x 104 from inner.left + 200, inner.top + 20.
  const auto cards = ZEB_AuxCloneMainDlg::LayoutCards({0, 0, 1208, 700}, {});
  const zeb::Rect& c0 = cards[0].card;
  EXPECT_EQ(c0.left, 4 + 200);
  EXPECT_EQ(c0.top, 36 + 20);
  EXPECT_EQ(c0.Width(), 185);
  EXPECT_EQ(c0.Height(), 104);
  EXPECT_EQ(cards[0].auxHalf.left - c0.left, 23);
  EXPECT_EQ(cards[0].auxHalf.right - c0.left, 69);
  EXPECT_EQ(cards[0].auxHalf.top - c0.top, 65);
  EXPECT_EQ(cards[0].auxHalf.bottom - c0.top, 91);
  EXPECT_EQ(cards[0].mainHalf.left - c0.left, 115);
  EXPECT_EQ(cards[1].card.left, c0.left + 205);
  EXPECT_EQ(cards[5].card.top, c0.top + 124);
  EXPECT_EQ(cards[5].card.left, cards[1].card.left);
}

class AuxClone : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
    for (int i : {0, 2, 3}) s.boards[i].OPBOARDACKED = 1;
    page = new ZEB_AuxCloneMainDlg();
    page->Create();
    page->resize(1208, 700);
    page->show();
    page->RefreshPresentOutputs();
    RecordingLink::Clear();
  }
  void TearDown() override {
    delete page;
    zeb::test::ResetContext();
  }
  zeb::Point Centre(const zeb::Rect& r) { return {r.left + r.Width() / 2, r.top + r.Height() / 2}; }

  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  ZEB_AuxCloneMainDlg* page = nullptr;
  std::vector<QString> asked;
  int answer = 1;
  zeb::ScopedDialogSeams seams{{[this](const QString& t, int) {
    asked.push_back(t);
    return answer;
  }, {}, {}, {}, {}}};
};

TEST_F(AuxClone, ConfirmedSwitchSendsTheMaskOfPresentCards) {
  page->SetCloneMask(0xFF);  // card 1 is absent but reported cloned
  page->ClickAt(Centre(page->Card(0).auxHalf));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QStringLiteral("Recover Aux Output?"));
  auto cmds = RecordingLink::Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].code, CMD_AUX_CLONE);
  EXPECT_EQ(+cmds[0].bytes[0], 0x0C);  // cards 2 and 3; card 1 left out

  // The AUX half of a card that is not cloned asks nothing; CANCEL changes nothing.
  asked.clear();
  RecordingLink::Clear();
  page->ClickAt(Centre(page->Card(0).auxHalf));
  answer = 0;
  page->ClickAt(Centre(page->Card(0).mainHalf));
  page->ClickAt(Centre(page->Card(1).mainHalf));  // absent: no click
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_FALSE(page->Card(0).cloned);

  answer = 1;
  page->ClickAt(Centre(page->Card(0).mainHalf));
  ASSERT_EQ(RecordingLink::Commands().size(), 1u);
  EXPECT_EQ(+RecordingLink::Commands()[0].bytes[0], 0x0D);
  // The machine's next status overwrites the local switches.
  page->SetCloneMask(0x02);
  EXPECT_EQ(page->CloneMask(), 0);
}

}  // namespace
