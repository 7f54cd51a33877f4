// The Background page end to end: the main window in this process on the real
// X server, the real link and a zeb-sim process that keeps the background
// memory. Clicks go through the X pointer; message boxes are closed by a click
// on their OK button. Expected bytes are written from the background command's
// layout below, not from the page's builder. A screenshot of the page with its
// saved marks goes to build/gallery/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/zeb_t1dlg.h"
#include "backgrounds/background_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"
#include "ui/progress_dlg.h"

namespace {

using zeb::test::Settle;
using zeb::test::Pump;
using zeb::test::SimMachine;
using Logged = zeb::test::LoggedCommand;

const std::string kIp = "127.0.0.7";
constexpr int kBackground = 28;

// The background command as the machine must get it: bytes 0..13 from the
// page (0x55 where the operation names nothing), 14..30 filler, 31 the operation.
std::vector<int> BackgroundBytes(int op, int block, std::vector<int> slotBytes) {
  std::vector<int> p(32, 0x55);
  p[2] = block;
  for (int o = 0; o < 8; ++o) p[3 + o] = slotBytes[o];
  p[31] = op;
  return p;
}

class BackgroundsE2E : public zeb::test::ProgramByPointer {
 protected:
  static constexpr unsigned kTimeoutMs = 4000;  // the 90 s give-up, shortened

  // Two output boards: OUTPUT-3 and the rest are absent.
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:07", 4, 2}}; }
  void TuneSeams(zeb::Seams& s) const override { s.backgroundTimeoutMs = kTimeoutMs; }
  // The program at rest with the Background page shown.
  void Open() {
    ProgramByPointer::Open();
    if (!HasFatalFailure()) ShowPage(PAGE_BACKGROUND);
  }
  using ProgramByPointer::Click;
  ZEB_BackgroundDlg& Page() {
    return *dynamic_cast<ZEB_BackgroundDlg*>(main->LayoutWindow(zeb::layout::Win::Background));
  }
  void Click(QWidget* w, const zeb::Rect& r) {
    ASSERT_TRUE(zeb::test::XClick(w, r.ToQRect().center()));
    Settle(250);
  }
  std::vector<Logged> Background() const {
    std::vector<Logged> out;
    for (Logged& c : Commands())
      if (c.code == kBackground) out.push_back(std::move(c));
    return out;
  }
  bool BusyShown() { return main->BusyWindow().isVisible(); }
};

// Rows 1 and 2 set to column 2 with the pointer, "Save BKG" confirmed: about
// 200 ms later code 28 carries P31 FB, P2 the edited block and P3..P10
// 02 02 FF FF FF FF FF FF; the machine's answer (27 = 2) marks slot 2 of both
// outputs and hides the busy window. Held answers: after the (shortened)
// time-out "Save Background TimeOut" shows and the keyboard is free again.
TEST_F(BackgroundsE2E, SaveMarksTheSlotsOrTimesOut) {
  Open();
  if (HasFatalFailure()) return;
  ZEB_BackgroundDlg& page = Page();
  ASSERT_TRUE(page.isVisible());
  EXPECT_TRUE(page.Row(0).present);
  EXPECT_TRUE(page.Row(1).present);
  EXPECT_FALSE(page.Row(2).present);
  Click(&page, page.Row(0).cells[2]);
  Click(&page, page.Row(1).cells[2]);
  const int block = GetSystemContext().GetMainPreviewBlock();
  ASSERT_GE(block, 0);
  ASSERT_TRUE(zeb::test::XClick(&page.ToolButton(ZEB_BackgroundDlg::IDC_BKG_SAVE)));
  ASSERT_TRUE(Pump([&] { return messages.size() == 1u && okClicked.isValid(); }, 10000));
  EXPECT_EQ(messages[0], QStringLiteral("Save Background?"));
  // Not before the save's 200 ms.
  Pump([&] { return okClicked.elapsed() >= 120; }, 1000);
  EXPECT_TRUE(Background().empty());
  ASSERT_TRUE(Pump([&] { return !Background().empty(); }, 5000));
  EXPECT_EQ(Background()[0].p, BackgroundBytes(0xFB, block, {2, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(Pump([&] { return page.Row(0).savedMask == 0x04 && page.Row(1).savedMask == 0x04; }, 5000));
  EXPECT_TRUE(Pump([&] { return !BusyShown() && main->isEnabled(); }, 5000));
  EXPECT_FALSE(GetSystemContext().panelLocked);
  EXPECT_EQ(GetSystemContext().GetCurrentState()->mainBlocks[block].outputs[0].OPLOGOINFO & 0xFF, 2);
  Settle(300);
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  EXPECT_TRUE(page.grab().save(dir + "/background_page.png"));

  // The machine holds its answer this time.
  ASSERT_TRUE(sim->Control("bkghold " + kIp + " 1"));
  Click(&page, page.Row(0).cells[5]);
  ASSERT_TRUE(zeb::test::XClick(&page.ToolButton(ZEB_BackgroundDlg::IDC_BKG_SAVE)));
  ASSERT_TRUE(Pump([&] { return Background().size() == 2u; }, 10000));
  EXPECT_EQ(Background()[1].p, BackgroundBytes(0xFB, block, {5, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(GetSystemContext().panelLocked);
  EXPECT_TRUE(BusyShown());
  ASSERT_TRUE(Pump([&] { return messages.size() == 3u; }, kTimeoutMs + 10000));
  EXPECT_EQ(messages[2], QStringLiteral("Save Background TimeOut"));
  EXPECT_FALSE(GetSystemContext().panelLocked);
  EXPECT_TRUE(Pump([&] { return !BusyShown() && main->isEnabled(); }, 5000));
  EXPECT_EQ(page.Row(0).savedMask, 0x04);  // nothing new was marked
}

// Key 51 on the control keyboard opens the page and loads the next stored slot
// on every output; key 52 the colour slot.
TEST_F(BackgroundsE2E, ControlKeysLoadStoredSlots) {
  Open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(zeb::test::XClick(&main->PageButton(PAGE_PROJECT)));
  ASSERT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_PROJECT; }, 10000));
  ASSERT_TRUE(sim->Control("bkgslots " + kIp + " 8 8 0 0 0 0 0 0"));
  ASSERT_TRUE(Pump([&] { return Page().Row(0).savedMask == 0x08; }, 10000));
  const int block = GetSystemContext().GetMainPreviewBlock();
  for (int key : {51, 52}) {
    const std::size_t mark = Background().size();
    ASSERT_TRUE(zeb::test::TapKey(*sim, key));
    ASSERT_TRUE(Pump([&] { return Background().size() > mark; }, 10000)) << key;
    const int slot = key == 51 ? 3 : 7;
    EXPECT_EQ(Background()[mark].p, BackgroundBytes(0xFA, block, std::vector<int>(8, slot))) << key;
  }
  EXPECT_EQ(main->CurrentPage(), PAGE_BACKGROUND);
  EXPECT_TRUE(Pump([&] { return !BusyShown(); }, 5000));
}

}  // namespace
