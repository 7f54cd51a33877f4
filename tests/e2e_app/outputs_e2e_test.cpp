// The output page, its parameter panel, the edge-blending popup and the AUX
// clone page end to end: the main window in this process on the real X
// server, the real link and a zeb-sim process; clicks and typing go through
// the X pointer and keyboard. Expected bytes come from the output, blend and
// clone command layouts written out below, not from the program's builders.
// Screenshots of the output page and the blending popup go to build/gallery/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/aux_clone_main_dlg.h"
#include "outputs/blending_dlg.h"
#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::Settle;
using zeb::test::Pump;
using zeb::test::SimMachine;
using Logged = zeb::test::LoggedCommand;

const std::string kIp = "127.0.0.9";

class OutputsE2E : public zeb::test::ProgramByPointer {
 protected:
  // Three output boards; Main bank 0 on program, so bank 1 is edited.
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:09", 4, 3}}; }
  void PrepareSim() override { ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0")); }
  std::size_t Sections(int code) const {
    std::size_t n = 0;
    const std::string key = " " + kIp + " SEC " + std::to_string(code) + " ";
    for (const std::string& l : sim->LogLines()) n += l.find(key) != std::string::npos;
    return n;
  }
  static void Gallery(QWidget* w, const char* name) {
    const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
  }
};

// The output window HAct typed as 300 at window x 1800 shows 120; code 9 (Main
// bank 1) carries P4..P7 80 07 38 04 (resolution 1920 x 1080), P12..P13 78 00
// (window width 120) and P24 00 (output 0). With "All" on, brightness 200
// sends section 9 (Main bank 1 outputs) and no code 9.
TEST_F(OutputsE2E, WindowWidthIsCutAndAllBrightnessSendsTheSection) {
  ASSERT_TRUE(sim->Control("outwindow " + kIp + " main 1 0 1800 0 120 1080"));
  Open();
  if (HasFatalFailure()) return;
  SelectOutputOnPage(0);
  if (HasFatalFailure()) return;
  ZEB_OutputInfoDlg& panel = main->OutputInfo();
  ASSERT_EQ(panel.Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HPOS).text(), "1800");

  std::size_t mark = Commands().size();
  Type(&panel.Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT), "300");
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 9; }, &sent));
  EXPECT_EQ(panel.Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT).text(), "120");
  EXPECT_EQ((std::vector<int>{sent.p[4], sent.p[5], sent.p[6], sent.p[7], sent.p[12], sent.p[13], sent.p[24]}),
            (std::vector<int>{0x80, 0x07, 0x38, 0x04, 0x78, 0x00, 0x00}));
  Settle(500);
  Gallery(main.get(), "outputs_page.png");

  Click(&panel.Button(ZEB_OutputInfoDlg::IDC_ALL));
  ASSERT_EQ(panel.Button(ZEB_OutputInfoDlg::IDC_ALL).IsChecked(), 1);
  mark = Commands().size();
  const std::size_t sections = Sections(9);
  Type(&panel.SliderEdit(ZEB_OutputInfoDlg::IDC_BRIGHTNESS), "200");
  ASSERT_TRUE(Pump([&] { return Sections(9) > sections; }, 20000));
  Settle(500);
  const auto after = Commands();
  for (std::size_t i = mark; i < after.size(); ++i) EXPECT_NE(after[i].code, 9) << "a single output command";
  for (const OutputRecord& o : GetSystemContext().GetCurrentState()->mainBlocks[1].outputs)
    EXPECT_EQ(+o.OPBRIGHTNESS, 200);
}

// H1 on, width 200, position 1800 (shown as 1720), gamma 2.5, table 1, "Send
// Data": code 34 with P0..P1 00 00, bit 0 of P2, P3 19, P4 01, P5..P8 06 B8 00
// C8. Dragging a curve point sends code 35 and no further 34. The popup closes
// by its close control and the panel works again.
TEST_F(OutputsE2E, BlendingSendsTheEdgesAndACurveDragOnlyTheCurves) {
  Open();
  if (HasFatalFailure()) return;
  SelectOutputOnPage(0);
  if (HasFatalFailure()) return;
  ZEB_OutputInfoDlg& panel = main->OutputInfo();
  Click(&panel.Button(ZEB_OutputInfoDlg::IDC_EDGE_BLENDING));
  ZEB_BlendingDlg& blend = panel.Blending();
  ASSERT_TRUE(Pump([&] { return blend.isVisible(); }, 5000));
  blend.move(main->x() + 200, main->y() + 150);
  // The X server here runs no window manager: the popup is given the keyboard
  // as a window manager gives it to the window clicked.
  blend.activateWindow();
  ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == &blend; }, 5000));
  Settle(400);

  Click(&blend.Button(ZEB_BlendingDlg::IDC_ENABLE));
  ASSERT_EQ(blend.Copy().edges[0].edgeOn, 1);
  Type(&blend.Edit(ZEB_BlendingDlg::IDC_HACT), "200");
  Type(&blend.Edit(ZEB_BlendingDlg::IDC_HPOS), "1800");
  EXPECT_EQ(blend.Edit(ZEB_BlendingDlg::IDC_HPOS).text(), "1720");
  // Gamma 2.5 picked from the open list.
  Click(&blend.Gamma());
  CDropList* list = blend.Gamma().GetDropList();
  ASSERT_TRUE(list && Pump([&] { return list->isVisible(); }, 5000));
  list->scrollToItem(list->item(15));
  Settle(200);
  Click(list->viewport(), list->visualItemRect(list->item(15)).center());
  ASSERT_TRUE(Pump([&] { return blend.Copy().edges[0].edgeGamma == 25; }, 5000));
  Click(&blend.Button(ZEB_BlendingDlg::IDC_TABLE_0 + 1));

  std::size_t mark = Commands().size();
  Click(&blend.Button(ZEB_BlendingDlg::IDC_SEND));
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 34; }, &sent));
  EXPECT_EQ((std::vector<int>(sent.p.begin(), sent.p.begin() + 9)),
            (std::vector<int>{0x00, 0x00, 0x01, 0x19, 0x01, 0x06, 0xB8, 0x00, 0xC8}));
  EXPECT_EQ(sent.p[2] & 1, 1);
  EXPECT_TRUE(sim->Control("blendis " + kIp + " main 0 01001901B806C800"));
  Settle(300);
  Gallery(&blend, "outputs_blending.png");

  // A curve point dragged with the pointer.
  mark = Commands().size();
  const zeb::Point h = blend.HandleCentre(1);
  const zeb::Rect c = blend.CurveArea();
  ASSERT_TRUE(zeb::test::XMoveTo(blend.mapToGlobal(QPoint(h.x, h.y))));
  Settle(100);
  ASSERT_TRUE(zeb::test::XButtonDown());
  Settle(100);
  ASSERT_TRUE(zeb::test::XMoveTo(blend.mapToGlobal(QPoint(c.left + c.Width() / 2, c.top + c.Height() / 3))));
  Settle(100);
  ASSERT_TRUE(zeb::test::XMoveTo(blend.mapToGlobal(QPoint(c.left + c.Width() / 2, c.top + c.Height() / 4))));
  Settle(100);
  ASSERT_TRUE(zeb::test::XButtonUp());
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 35; }, &sent));
  EXPECT_EQ(sent.p[20], 0);
  EXPECT_EQ(sent.p[21], 0);
  EXPECT_GT(sent.p[2], 100);  // table 1's second point moved right
  Settle(500);
  const auto after = Commands();
  for (std::size_t i = mark; i < after.size(); ++i) EXPECT_NE(after[i].code, 34) << "the edges go only with Send Data";

  ASSERT_TRUE(blend.CloseButton());
  Click(blend.CloseButton());
  ASSERT_TRUE(Pump([&] { return !blend.isVisible(); }, 5000));
  Click(&panel.Button(ZEB_OutputInfoDlg::IDC_EDGE_BLENDING));
  EXPECT_TRUE(Pump([&] { return blend.isVisible(); }, 5000));
}

// Three boards, the machine's clone mask FF: the AUX half of card 0, "Recover
// Aux Output?" answered OK, sends code 46 with P0 06. The page closes by its
// close control first, and the MISC page behind opens it again.
TEST_F(OutputsE2E, CloneRecoverSendsTheMaskAndThePageCloses) {
  ASSERT_TRUE(sim->Control("clone " + kIp + " 255"));
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_MISC);
  ZEB_MiscDlg& misc = main->Misc();
  auto* clone = dynamic_cast<ZEB_AuxCloneMainDlg*>(misc.EmbeddedPage(MISC_TAB_AUX_CLONE));
  ASSERT_TRUE(clone);
  // Opened from its tab, closed by its close control; the MISC page opens it again.
  Click(&misc.Tab(MISC_TAB_AUX_CLONE));
  ASSERT_TRUE(Pump([&] { return clone->isVisible(); }, 5000));
  ASSERT_TRUE(clone->CloseButton());
  Click(clone->CloseButton());
  ASSERT_TRUE(Pump([&] { return !clone->isVisible(); }, 5000));
  ASSERT_TRUE(misc.isVisible());
  Click(&misc.Tab(MISC_TAB_AUX_CLONE));
  ASSERT_TRUE(Pump([&] { return clone->isVisible(); }, 5000));
  ASSERT_TRUE(Pump([&] { return clone->Card(2).present && !clone->Card(3).present && clone->Card(0).cloned; }, 5000));
  Settle(300);

  const std::size_t mark = Commands().size();
  const zeb::Rect aux = clone->Card(0).auxHalf;
  Click(clone, QPoint(aux.left + aux.Width() / 2, aux.top + aux.Height() / 2));
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 46; }, &sent));
  EXPECT_EQ(sent.p[0], 0x06);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), QStringLiteral("Recover Aux Output?"));
  EXPECT_TRUE(sim->Control("cloneis " + kIp + " 6"));
  // The machine's status comes back with the new mask.
  EXPECT_TRUE(Pump([&] { return !clone->Card(0).cloned && clone->Card(1).cloned; }, 5000));
}

// Three boards, all cloned. Card after card, a click on a half asks its
// question at once and on top, and OK changes that card alone; each answer's
// status from the machine takes the main window to LAYER, and the user comes
// back through MISC for the next card.
TEST_F(OutputsE2E, EachCloneQuestionIsAskedAtOnceForTheCardClicked) {
  ASSERT_TRUE(sim->Control("clone " + kIp + " 7"));
  Open();
  if (HasFatalFailure()) return;
  ZEB_MiscDlg& misc = main->Misc();
  auto* clone = dynamic_cast<ZEB_AuxCloneMainDlg*>(misc.EmbeddedPage(MISC_TAB_AUX_CLONE));
  ASSERT_TRUE(clone);
  // The boxes are answered here, by the pointer, once they are seen on top.
  QStringList seen;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (ZEB_MessageDlg* box = zeb::test::BoxOnTop(); box && box != lastBox) {
      lastBox = box;
      seen << box->Text();
      zeb::test::XClick(&box->OkButton());
    }
  });
  struct Step {
    int card;
    bool auxHalf;
    const char* question;
    int mask;
  } const steps[] = {
      {2, true, "Recover Aux Output?", 0x03},
      {1, true, "Recover Aux Output?", 0x01},
      {2, false, "Activate Aux Output Clone Main Output?", 0x05},
      {0, true, "Recover Aux Output?", 0x04},
      {1, false, "Activate Aux Output Clone Main Output?", 0x06},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "card " << step.card << (step.auxHalf ? " AUX" : " MAIN"));
    ShowPage(PAGE_MISC);
    Click(&misc.Tab(MISC_TAB_AUX_CLONE));
    ASSERT_TRUE(Pump([&] { return clone->isVisible() && clone->Card(2).present; }, 5000));
    Settle(300);
    const std::size_t mark = Commands().size();
    seen.clear();
    clicking = true;  // the fixture's own answering waits
    answer.start(50);
    const ZEB_AuxCloneMainDlg::AuxCloneCard& card = clone->Card(step.card);
    const zeb::Rect half = step.auxHalf ? card.auxHalf : card.mainHalf;
    ASSERT_TRUE(zeb::test::XClick(clone, QPoint((half.left + half.right) / 2, (half.top + half.bottom) / 2)));
    EXPECT_TRUE(Pump([&] { return !seen.isEmpty(); }, 5000)) << "no question on screen";
    answer.stop();
    clicking = false;
    EXPECT_EQ(seen, QStringList{QString::fromLatin1(step.question)});
    Logged sent;
    ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 46; }, &sent));
    EXPECT_EQ(sent.p[0], step.mask);
    // The machine's status names the new mask; the main window leaves MISC for LAYER.
    EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_LAYER; }, 10000));
    EXPECT_TRUE(sim->Control("cloneis " + kIp + " " + std::to_string(step.mask)));
  }
}

}  // namespace
