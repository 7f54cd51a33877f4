// The program driven with the X server's real pointer against a zeb-sim
// process. The layer pages' tools, with the previews streaming and on a
// machine without a video board: each click must reach its tool and send its
// commands, click after click, also after the page bar was collapsed and
// expanded (a window of the canvas lying over the tool bar takes the clicks
// instead). The on-screen keyboard and the MISC page's embedded pages close by
// a click on their close control, and the page bar takes clicks again.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "canvas/picture_ctrl.h"
#include "canvas/sdl_glue.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "layerpages/layer_page_ids.h"
#include "layerpages/main_dlg.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/gdip_button.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.2";
constexpr int kSendOutputData = 14, kFirstLayout = 15, kClearAll = 1;

// The program on X against one model-8 machine with 12 inputs, its previews streaming
// unless the machine has no video board.
class ProgramWithPreviews : public zeb::test::ProgramWithLivePreviews {
 protected:
  virtual bool VideoBoard() const { return true; }
  std::vector<SimMachine> Machines() const override {
    SimMachine m{kIp, 8, "02:00:00:00:00:02", 12, 4};
    m.videoBoard = VideoBoard();
    return {m};
  }

  // Commands (but the program's own version queries) and sections logged so far.
  std::size_t Sent() const {
    std::size_t n = 0;
    for (const std::string& line : sim->LogLines())
      n += (line.find(" " + kIp + " CMD ") != std::string::npos && line.find(" CMD 60 ") == std::string::npos) ||
           line.find(" " + kIp + " SEC ") != std::string::npos;
    return n;
  }
  // Whether a click on target sends something; then waits until the tool's work is done
  // (its busy window gone and the window taking input), as a user waits before the next click.
  bool SendsOnClick(QWidget& target) {
    const std::size_t mark = Sent();
    pointer.Click(target);
    const bool sent = Pump([&] { return Sent() > mark; }, 10000);
    Idle();
    return sent;
  }
  void Idle() {
    Pump([&] { return !main->BusyWindow().isVisible() && main->isEnabled(); }, 20000);
    Pump([] { return false; }, 200);
  }
  ZEB_MainDlg& Page() { return main->MainLayer(); }
  void ToPage(int page) {
    Idle();
    pointer.Click(main->PageButton(page));
    ASSERT_TRUE(Pump([&] { return main->CurrentPage() == page; }, 10000)) << page;
    Pump([] { return false; }, 300);
  }
};

// Streaming previews, or a machine without a video board (no live views at all).
class LayerToolsByPointer : public ProgramWithPreviews, public ::testing::WithParamInterface<bool> {
 protected:
  bool VideoBoard() const override { return GetParam(); }
};

TEST_P(LayerToolsByPointer, EveryToolAnswersClickAfterClick) {
  ToPage(PAGE_OUTPUT);
  ASSERT_TRUE(Pump([&] { return Page().EditMode() == MAIN_MODE_OUTPUTS && Page().Tool(kFirstLayout)->isVisible(); }));
  // Three Layout tools and Send Output Data, one after another.
  for (int tool : {kFirstLayout, kFirstLayout + 1, kFirstLayout + 2, kSendOutputData})
    EXPECT_TRUE(SendsOnClick(*Page().Tool(tool))) << "tool " << tool << " sent nothing";

  // The page bar collapsed and expanded again: the fourth Layout tool still answers.
  pointer.Click(main->CollapseButton());
  Idle();
  pointer.Click(main->CollapseButton());
  Idle();
  EXPECT_TRUE(SendsOnClick(*Page().Tool(kFirstLayout + 3))) << "the last Layout tool sent nothing";

  // The LAYER page's tools, over the layers the layouts opened.
  ToPage(PAGE_LAYER);
  ASSERT_TRUE(Pump([&] { return Page().Tool(kClearAll)->isVisible(); }));
  if (GetParam()) {
    Pump([] { return false; }, 1500);  // the layers' live views play
    pointer.Press(*Page().Tool(kClearAll + 2));
    zeb::test::SaveScreen(QStringLiteral("layer_page_live_tool_pressed.png"));
    pointer.Release();
  }
  EXPECT_TRUE(SendsOnClick(*Page().Tool(kClearAll))) << "Clear All sent nothing";
  EXPECT_TRUE(SendsOnClick(*Page().Tool(kClearAll))) << "Clear All sent nothing the second time";
}

INSTANTIATE_TEST_SUITE_P(Previews, LayerToolsByPointer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Streaming" : "NoVideoBoard"; });

class PopupsByPointer : public ProgramWithPreviews {};

// MISC -> Keyboard: the keyboard opens over the page bar with its close and maximize
// buttons; a click on close hides it, and the page bar's buttons take clicks again.
TEST_F(PopupsByPointer, KeyboardClosesByItsCloseButtonAndFreesThePageBar) {
  ToPage(PAGE_MISC);
  ZEB_MiscDlg& misc = main->Misc();
  pointer.Click(misc.Tab(MISC_TAB_KEYBOARD));
  ZEB_KeyBoardDlg& keyboard = main->Keyboard();
  ASSERT_TRUE(Pump([&] { return keyboard.isVisible(); }, 10000));
  ASSERT_NE(keyboard.CloseButton(), nullptr);
  ASSERT_NE(keyboard.MaximizeButton(), nullptr);
  EXPECT_TRUE(keyboard.CloseButton()->isVisible());
  EXPECT_TRUE(keyboard.MaximizeButton()->isVisible());
  zeb::test::SaveScreen(QStringLiteral("keyboard_title_buttons.png"));

  pointer.Click(*keyboard.CloseButton());
  EXPECT_TRUE(Pump([&] { return !keyboard.isVisible(); }, 10000));
  pointer.Click(main->PageButton(PAGE_LAYER));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_LAYER; }, 10000));
}

// The MISC page's embedded pages each close by their title's close button.
TEST_F(PopupsByPointer, EmbeddedPagesCloseByTheirCloseButton) {
  ToPage(PAGE_MISC);
  ZEB_MiscDlg& misc = main->Misc();
  for (int tab : {MISC_TAB_AUX_PREVIEW, MISC_TAB_AUX_CLONE, MISC_TAB_MEDIA_SERVER}) {
    SCOPED_TRACE(tab);
    pointer.Click(misc.Tab(tab));
    MBaseDialog* page = misc.EmbeddedPage(tab);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Pump([&] { return page->isVisible(); }, 10000));
    ASSERT_NE(page->CloseButton(), nullptr);
    pointer.Click(*page->CloseButton());
    EXPECT_TRUE(Pump([&] { return !page->isVisible(); }, 10000));
  }
  pointer.Click(main->PageButton(PAGE_DESTINATION));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_DESTINATION; }, 10000));
  Pump([] { return false; }, 500);
  zeb::test::SaveScreen(QStringLiteral("destination_demo_machine.png"));
}

}  // namespace
