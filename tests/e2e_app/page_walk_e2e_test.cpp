// The pages of outputs, effects, presets and external devices as a user walks
// them: the main window in this process on the real X server, modal as the
// program runs it, with no window manager (nothing is activated for the
// program), the real link and a
// zeb-sim process; every click, drag and key goes through the X pointer and
// keyboard. Each case here is something a user met that did not work.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "core/system_context.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/blending_dlg.h"
#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/x_pointer.h"
#include "ui/drop_button.h"
#include "ui/page_host.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.14";

class PageWalkE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:14", 4, 4}}; }
  bool RunsModal() const override { return true; }

  ZEB_OutputDlg& OutputPage() { return *dynamic_cast<ZEB_OutputDlg*>(main->Host().PageWindow(PAGE_OUTPUT)); }
  // Output 0 picked on the current machine's card, so the panel shows it.
  void PickOutput0() {
    ShowPage(PAGE_OUTPUT);
    ZEB_OutputDlg& page = OutputPage();
    const zeb::Rect b = ZEB_OutputDlg::BoxRect(ZEB_OutputDlg::CardRect({0, 0, page.width(), page.height()}, 0), 0);
    Click(&page, QPoint(b.left + 15, b.top + 15));
    ASSERT_TRUE(Pump([&] { return main->OutputInfo().Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled(); }, 10000));
  }
  // Entry `index` of an open drop list, clicked where it shows.
  void ClickEntry(CDropButton& drop, int index) {
    CDropList* list = drop.GetDropList();
    ASSERT_TRUE(list && Pump([&] { return list->isVisible(); }, 5000));
    Settle(200);
    ASSERT_TRUE(list->item(index));
    Click(list->viewport(), list->visualItemRect(list->item(index)).center());
  }
};

// The gamma list of the blending popup takes the pointer: the entry clicked is
// the edge's gamma and the list closes. A list left open when the popup is
// closed by its close control goes with it.
TEST_F(PageWalkE2E, BlendingGammaListTakesThePointerAndClosesWithThePopup) {
  Open();
  if (HasFatalFailure()) return;
  PickOutput0();
  if (HasFatalFailure()) return;
  ZEB_OutputInfoDlg& panel = main->OutputInfo();
  Click(&panel.Button(ZEB_OutputInfoDlg::IDC_EDGE_BLENDING));
  ZEB_BlendingDlg& blend = panel.Blending();
  ASSERT_TRUE(Pump([&] { return blend.isVisible(); }, 5000));
  Settle(300);
  Click(&blend.Button(ZEB_BlendingDlg::IDC_ENABLE));
  ASSERT_EQ(blend.Copy().edges[0].edgeOn, 1);

  Click(&blend.Gamma());
  ClickEntry(blend.Gamma(), 3);
  EXPECT_TRUE(Pump([&] { return blend.Copy().edges[0].edgeGamma == 13; }, 5000));
  EXPECT_TRUE(Pump([&] { return !blend.Gamma().Popup()->isVisible(); }, 5000));
  EXPECT_EQ(blend.Gamma().text(), QStringLiteral("1.3"));

  // Open again and close the popup by its close control: the list goes too.
  Click(&blend.Gamma());
  ASSERT_TRUE(Pump([&] { return blend.Gamma().Popup()->isVisible(); }, 5000));
  ASSERT_TRUE(blend.CloseButton());
  Click(blend.CloseButton());
  ASSERT_TRUE(Pump([&] { return !blend.isVisible(); }, 5000));
  EXPECT_TRUE(Pump([&] { return !blend.Gamma().Popup()->isVisible(); }, 5000));
  // The page behind takes clicks again.
  Click(&main->PageButton(PAGE_DESTINATION));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_DESTINATION; }, 10000));
}

}  // namespace
