// The multiviewer editor of the built program on X against a zeb-sim process,
// driven with the real pointer and keyboard: opened from MISC, a label typed
// and added, an illegal character refused, the layout downloaded (and refused
// while windows overlap), a page of the input page chosen, and both pages
// closed by their close controls with the page bar usable afterwards.
// Expected payloads are written here from the commands' layouts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/sdl_glue.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/multiviewer_dlg.h"
#include "system/misc_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.2";

std::string Hex(const std::vector<int>& bytes) {
  std::ostringstream o;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    static const char* d = "0123456789ABCDEF";
    o << d[(bytes[i] >> 4) & 15] << d[bytes[i] & 15];
  }
  return o.str();
}

class MultiviewerE2E : public zeb::test::ProgramWithLivePreviews {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:02", 12, 4}}; }
  void SetUp() override {
    if (!zeb::test::HaveXPointer()) GTEST_SKIP() << "needs xdotool";
    ProgramWithLivePreviews::SetUp();
  }
  std::vector<std::string> Logged(const std::string& kind, int code, std::size_t from = 0) const {
    return zeb::test::Logged(*sim, kind, code, from);
  }
  std::size_t Lines() const { return sim->LogLines().size(); }
  // Index of the first log line from `from` on holding " kind code ".
  std::size_t LineOf(const std::string& kind, int code, std::size_t from) const {
    const auto lines = sim->LogLines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(" " + kind + " " + std::to_string(code) + " ") != std::string::npos) return i;
    return std::string::npos;
  }
  ZEB_AuxPvwDlg& OpenEditor() {
    pointer.Click(main->PageButton(PAGE_MISC));
    EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_MISC; }, 10000));
    Pump([] { return false; }, 300);
    ZEB_MiscDlg& misc = main->Misc();
    pointer.Click(misc.Tab(MISC_TAB_AUX_PREVIEW));
    ZEB_AuxPvwDlg& page = *misc.MultiviewPage();
    EXPECT_TRUE(Pump([&] { return page.isVisible(); }, 10000));
    Pump([] { return false; }, 300);
    return page;
  }
  void TypeInto(QWidget& w, const QString& text) {
    pointer.Click(w);
    Pump([] { return false; }, 100);
    zeb::test::XKey(QStringLiteral("End"));
    for (int i = 0; i < 3; ++i) zeb::test::XKey(QStringLiteral("BackSpace"));
    zeb::test::XType(text);
    Pump([] { return false; }, 300);
  }
};

// Labels, the character check, Download and the overlap stop; the editor then
// closes by its close control and the page bar takes clicks again.
TEST_F(MultiviewerE2E, LabelsAndDownloadReachTheMachine) {
  ZEB_AuxPvwDlg& page = OpenEditor();

  // "Delete All Labels" first, so label 0 is the free one.
  std::size_t mark = Lines();
  pointer.Click(page.ToolButton(ZEB_AuxPvwDlg::TOOL_DELETE_ALL_LABELS));
  ASSERT_TRUE(Pump([&] { return !Logged("CMD", 49, mark).empty(); }, 10000));
  Pump([] { return false; }, 500);  // the machine's answer (label 0 again) lands

  TypeInto(page.LabelEdit(), QStringLiteral("ab1"));
  mark = Lines();
  pointer.Click(page.ToolButton(ZEB_AuxPvwDlg::TOOL_ADD_LABEL));
  ASSERT_TRUE(Pump([&] { return !Logged("CMD", 49, mark).empty(); }, 10000));
  EXPECT_EQ(page.LabelEdit().text(), QStringLiteral("AB1"));
  std::vector<int> want(32, 0);
  want[0] = 0;
  want[5] = 0x00, want[6] = 0x00, want[7] = 0xFF, want[8] = 0x07;
  want[9] = 0x41, want[10] = 0x42, want[11] = 0x31;
  want[29] = 0x55, want[30] = 0x55, want[31] = 0xAA;
  EXPECT_EQ(Logged("CMD", 49, mark)[0], Hex(want));

  // "[" typed into the label edit: "Illegal Input" and the character is gone.
  pointer.Click(page.LabelEdit());
  zeb::test::XKey(QStringLiteral("End"));
  const std::size_t boxesBeforeBracket = messages.size();
  zeb::test::XKey(QStringLiteral("bracketleft"));
  ASSERT_TRUE(Pump([&] { return messages.size() > boxesBeforeBracket; }, 10000));
  EXPECT_EQ(messages.back(), QStringLiteral("Illegal Input"));
  // The character goes once the box is answered.
  Pump([&] { return page.LabelEdit().text() == QStringLiteral("AB1"); }, 10000);
  EXPECT_EQ(page.LabelEdit().text(), QStringLiteral("AB1"));

  // Download: section 13, section 20, then the apply at least 200 ms later.
  mark = Lines();
  QElapsedTimer t;
  t.start();
  pointer.Click(page.DownloadButton());
  ASSERT_TRUE(Pump([&] { return !Logged("CMD", 86, mark).empty(); }, 10000));
  EXPECT_GE(t.elapsed(), 200);
  const std::size_t a = LineOf("SEC", 13, mark), b = LineOf("SEC", 20, mark), c = LineOf("CMD", 86, mark);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(Logged("CMD", 86, mark)[0], Hex(std::vector<int>(32, 0x55)));
  // The machine answers with its whole multiviewer; the page reloads from it.
  Pump([] { return false; }, 1500);
  const MachineState& s = *GetSystemContext().GetCurrentState();
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(+mv::Layouts()[mv::kEditedLayout][std::size_t(w)].hact, +s.mvBusWindows[w].mvWidth) << w;
    EXPECT_EQ(+mv::Layouts()[mv::kEditedLayout][std::size_t(w)].vs, +s.mvBusWindows[w].mvY) << w;
  }
  mv::Layouts()[mv::kEditedLayout] = mv::BuiltInLayouts()[0];

  // Overlapping windows: the message and nothing sent.
  mv::Layouts()[mv::kEditedLayout][5].hs = 191;
  const std::size_t boxesBefore = messages.size();
  mark = Lines();
  pointer.Click(page.DownloadButton());
  ASSERT_TRUE(Pump([&] { return messages.size() > boxesBefore; }, 10000));
  EXPECT_EQ(messages.back(), QStringLiteral("OSD Windows Have Overlapping!"));
  Pump([] { return false; }, 400);
  EXPECT_TRUE(Logged("SEC", 13, mark).empty());
  EXPECT_TRUE(Logged("CMD", 86, mark).empty());
  mv::Layouts()[mv::kEditedLayout][5].hs = 192;

  ASSERT_NE(page.CloseButton(), nullptr);
  pointer.Click(*page.CloseButton());
  EXPECT_TRUE(Pump([&] { return !page.isVisible(); }, 10000));
  pointer.Click(main->PageButton(PAGE_DESTINATION));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_DESTINATION; }, 10000));
}

// Four inputs per page, page 10 chosen with the pointer: code 22 carries cells
// 36..39 (the LINK inputs) and 0..5.
TEST_F(MultiviewerE2E, InputPageSendsTheChosenPage) {
  ZEB_AuxPvwDlg& page = OpenEditor();
  // The machine's forty inputs are plain inputs and four LINK inputs: one cell each, in order.
  const MachineState& s = *GetSystemContext().GetCurrentState();
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(s.inputs[i].IsPresent()) << i;
    ASSERT_NE(+s.inputs[i].IPBOARDTYPE, 5);
    ASSERT_NE(+s.inputs[i].IPBOARDTYPE, 12);
  }

  TypeInto(page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE), QStringLiteral("4"));
  zeb::test::XKey(QStringLiteral("Return"));
  ASSERT_TRUE(Pump([&] { return page.InputsPerPage() == 4; }, 5000))
      << page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).text().toStdString() << " "
      << page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).geometry().x() << ","
      << page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).geometry().y() << " "
      << page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).width() << "x" << page.Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).height()
      << " page " << page.width() << "x" << page.height();

  pointer.Click(page.ToolButton(ZEB_AuxPvwDlg::TOOL_INPUT_PAGE));
  ZEB_InputSetOSDDlg& in = page.InputPage();
  ASSERT_TRUE(Pump([&] { return in.isVisible(); }, 10000));
  Pump([] { return false; }, 300);
  ASSERT_EQ(in.Pages().Pages(), 10);
  // "Reset" and OK: the cells take the machine's inputs again (the reload left the
  // cells of windows whose source the machine does not have empty).
  {
    const std::size_t boxesBefore = messages.size();
    std::size_t before = Lines();
    pointer.Click(in.ResetButton());
    ASSERT_TRUE(Pump([&] { return !Logged("CMD", 22, before).empty(); }, 10000));
    EXPECT_EQ(std::vector<QString>(messages.begin() + static_cast<long>(boxesBefore), messages.end()),
              std::vector<QString>{QStringLiteral("Reset Page Input Info ? ")});
  }
  const zeb::Rect p10 = in.Geometry().pages[9];
  const std::size_t mark = Lines();
  pointer.Click(in.mapToGlobal(QPoint(p10.left + 20, p10.top + 2)));
  ASSERT_TRUE(Pump([&] { return !Logged("CMD", 22, mark).empty(); }, 10000));
  std::vector<int> want(32, 0x55);
  const int cells[10] = {36, 37, 38, 39, 0, 1, 2, 3, 4, 5};
  for (int k = 0; k < 10; ++k) {
    const InputRecord& r = s.inputs[cells[k]];
    want[std::size_t(2 * k)] = r.IPBOARDSLOT;
    want[std::size_t(2 * k + 1)] = r.IPBOARDINDEX & 0x0F;
  }
  want[31] = 0xAA;
  EXPECT_EQ(Logged("CMD", 22, mark)[0], Hex(want));

  // Both pages close by their close controls; the page bar is usable again.
  ASSERT_NE(in.CloseButton(), nullptr);
  pointer.Click(*in.CloseButton());
  EXPECT_TRUE(Pump([&] { return !in.isVisible(); }, 10000));
  Pump([] { return false; }, 300);
  page.update();
  Pump([] { return false; }, 300);
  zeb::test::SaveScreen(QStringLiteral("multiviewer_editor.png"));
  pointer.Click(*page.CloseButton());
  EXPECT_TRUE(Pump([&] { return !page.isVisible(); }, 10000));
  pointer.Click(main->PageButton(PAGE_LAYER));
  EXPECT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_LAYER; }, 10000));
}

}  // namespace
