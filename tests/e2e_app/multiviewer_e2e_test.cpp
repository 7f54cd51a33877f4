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

#include <QGuiApplication>
#include <QScreen>

#include "canvas/cell.h"
#include "canvas/sdl_glue.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "inputs/input_src_dlg.h"
#include "layerpages/main_dlg.h"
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
    if (!zeb::test::HaveXPointer()) GTEST_SKIP() << "needs the X test extension";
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
    EXPECT_EQ(+zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][std::size_t(w)].hact, +s.mvBusWindows[w].mvWidth) << w;
    EXPECT_EQ(+zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][std::size_t(w)].vs, +s.mvBusWindows[w].mvY) << w;
  }
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout] = zeb::outputs::BuiltInLayouts()[0];

  // Overlapping windows: the message and nothing sent.
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][5].hs = 191;
  const std::size_t boxesBefore = messages.size();
  mark = Lines();
  pointer.Click(page.DownloadButton());
  ASSERT_TRUE(Pump([&] { return messages.size() > boxesBefore; }, 10000));
  EXPECT_EQ(messages.back(), QStringLiteral("OSD Windows Have Overlapping!"));
  Pump([] { return false; }, 400);
  EXPECT_TRUE(Logged("SEC", 13, mark).empty());
  EXPECT_TRUE(Logged("CMD", 86, mark).empty());
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][5].hs = 192;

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
  // The machine's start layout, reloaded: input windows 1..10 show its inputs 1..10.
  for (int k = 0; k < zeb::outputs::kInputWindows; ++k)
    EXPECT_EQ(zeb::outputs::WindowCaptionText(page.WindowCaption(k)), QString::number(k + 1)) << "window " << k + 1;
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

// A machine whose input 5 is a DisplayPort input at 2560 x 1440 (slot 4, port
// 0): the inputs panel shows it as "DP-LEFT" (the whole input, number 5) and
// "DP-RIGHT" (its second half, number 6).
class MultiviewerDpE2E : public MultiviewerE2E {
 protected:
  std::vector<std::string> SimArguments() const override { return {"--input", kIp + ",4,5,2560,1440"}; }
  ZEB_InputSrcDlg& Panel() { return *static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(zeb::layout::Win::InputsPanel)); }
  // A tile of the panel on screen: the middle of its number box.
  QPoint TileOnScreen(const InputSrcCell& tile) {
    const zeb::Rect n = tile.NumberBox();
    return Panel().mapToGlobal(QPoint((n.left + n.right) / 2, (n.top + n.bottom) / 2 - Panel().ScrollY()));
  }
  // The real pointer presses the tile, carries it to `to` in steps and lets go.
  void Drag(const InputSrcCell& tile, QPoint to) {
    const QPoint from = TileOnScreen(tile);
    pointer.Press(from);
    for (int k = 1; k <= 10; ++k) pointer.MoveTo(from + (to - from) * k / 10);
    EXPECT_TRUE(Panel().IsDragging());
    pointer.Release();
    Pump([] { return false; }, 300);
  }
  static QPoint CellOnScreen(const ZEB_InputSetOSDDlg& in, int cell) {
    const zeb::Rect r = in.Geometry().cells[static_cast<std::size_t>(cell)];
    return in.mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // The caption of a cell as the screen shows it: its light text pixels,
  // cut to their bounding box (empty when the cell shows no text).
  static QImage CellCaption(const ZEB_InputSetOSDDlg& in, int cell) {
    const zeb::Rect r = in.Geometry().cells[static_cast<std::size_t>(cell)];
    const QPoint g = in.mapToGlobal(QPoint(r.left + 3, r.top + 3));
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), r.Width() - 6, r.Height() - 6).toImage();
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) > 160) box |= QRect(x, y, 1, 1);
    QImage mask(box.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x)
        if (qGray(shot.pixel(box.left() + x, box.top() + y)) > 160) mask.setPixel(x, y, 1);
    return mask;
  }
  // Entry k of the last code 22 from `mark` on: the source's slot and the byte
  // with the sub-index in its high and the port in its low four bits.
  std::pair<int, int> Sent(std::size_t mark, int k) {
    const auto sent = Logged("CMD", 22, mark);
    if (sent.empty()) return {-1, -1};
    const std::string& hex = sent.back();
    return {std::stoi(hex.substr(std::size_t(4 * k), 2), nullptr, 16), std::stoi(hex.substr(std::size_t(4 * k + 2), 2), nullptr, 16)};
  }
};

// The DP input's tiles dragged with the pointer onto cells of the input page:
// the whole input goes out with sub-index 0 and reads "5", the "RIGHT" half
// with sub-index 1 and reads "6", as the default fill gives the input's two
// cells. The same "RIGHT" tile dropped on the layer canvas makes a layer of
// the same half, "[ 6 ]".
TEST_F(MultiviewerDpE2E, DpTilesReachTheCellsAndTheLayersAsTheSameHalves) {
  ZEB_InputSrcDlg& panel = Panel();
  ASSERT_TRUE(Pump([&] { return panel.SplitGroup(0) != nullptr; }, 10000));
  const InputSrcCell& whole = *panel.Tile(4);
  const InputSrcCell& right = *panel.SplitGroup(0)->right;
  ASSERT_EQ(whole.GetName(), QStringLiteral("DP-LEFT"));
  ASSERT_EQ(right.GetName(), QStringLiteral("DP-RIGHT"));
  ASSERT_EQ(right.GetNumberText(), QStringLiteral("6"));

  ZEB_AuxPvwDlg& page = OpenEditor();
  pointer.Click(page.ToolButton(ZEB_AuxPvwDlg::TOOL_INPUT_PAGE));
  ZEB_InputSetOSDDlg& in = page.InputPage();
  ASSERT_TRUE(Pump([&] { return in.isVisible(); }, 10000));
  ASSERT_TRUE(panel.isVisible());
  // "Reset": the default fill gives inputs 1..4 (HDMI) cells 0..3, the DP input cells 4 and 5.
  std::size_t mark = Lines();
  pointer.Click(in.ResetButton());
  ASSERT_TRUE(Pump([&] { return !Logged("CMD", 22, mark).empty(); }, 10000));
  ASSERT_EQ(in.Pages().PerPage(), 10u);
  ASSERT_EQ(in.Pages().SelectedPage(), 0);
  EXPECT_EQ(Sent(mark, 4), std::make_pair(4, 0x00));
  EXPECT_EQ(Sent(mark, 5), std::make_pair(4, 0x10));
  Pump([] { return false; }, 300);
  const QImage five = CellCaption(in, 4), six = CellCaption(in, 5);
  ASSERT_FALSE(five.isNull());
  ASSERT_FALSE(six.isNull());
  ASSERT_NE(five, six);

  struct Case {
    const char* what;
    const InputSrcCell* tile;
    int cell;
    int sourceByte;  // sub-index << 4 | port
    const QImage* caption;
  } const cases[] = {
      {"DP-RIGHT", &right, 7, 0x10, &six},
      {"the whole DP input", &whole, 8, 0x00, &five},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mark = Lines();
    Drag(*c.tile, CellOnScreen(in, c.cell));
    ASSERT_TRUE(Pump([&] { return !Logged("CMD", 22, mark).empty(); }, 10000));
    EXPECT_EQ(Sent(mark, c.cell), std::make_pair(4, c.sourceByte));
    Pump([] { return false; }, 300);
    EXPECT_EQ(CellCaption(in, c.cell), *c.caption) << "the cell reads another number";
  }
  zeb::test::SaveScreen(QStringLiteral("multiviewer_dp_cells.png"));

  // Both pages close by their close controls; the same tile goes onto the layer canvas.
  pointer.Click(*in.CloseButton());
  ASSERT_TRUE(Pump([&] { return !in.isVisible(); }, 10000));
  pointer.Click(*page.CloseButton());
  ASSERT_TRUE(Pump([&] { return !page.isVisible(); }, 10000));
  pointer.Click(main->PageButton(PAGE_LAYER));
  ASSERT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_LAYER && panel.isVisible(); }, 10000));
  Pump([] { return false; }, 300);
  const std::size_t before = Commands().size();
  ZEB_MainDlg& layers = main->MainLayer();
  Drag(right, layers.mapToGlobal(QPoint(layers.width() / 3, layers.height() / 3)));
  zeb::test::LoggedCommand layer;
  ASSERT_TRUE(WaitCommand(before, [](const zeb::test::LoggedCommand& c) {
    return (c.code == 6 || c.code == 7) && c.p.size() == 32 && c.p[0] == 4 && c.p[1] == 0;
  }, &layer));
  EXPECT_EQ(layer.p[28], 1) << "the layer names another part";
  const CCell* box = layers.LayerBox(layer.p[30]);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->GetName().contains(QStringLiteral("[ 6 ]"))) << box->GetName().toStdString();
  EXPECT_TRUE(box->GetName().endsWith(QStringLiteral("DP-RIGHT"))) << box->GetName().toStdString();
}

}  // namespace
