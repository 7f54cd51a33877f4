// Number fields as a user types into them, with the real X pointer and
// keyboard against a zeb-sim process, the live previews streaming: the layer
// panel's HAct and VAct (also a second value typed right after an Enter), its
// zoom window (typed, "Center" switched after an
// Enter, resized with the pointer, centred and down to its 20-px floor), and
// the transition duration (TIME= in the project, the tenths of the next TAKE).
// Expected bytes come from the layer command's layout written out below.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "layers/layer_info_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "transitions/effect_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"

namespace {

using zeb::test::LoggedCommand;
using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.7";

// The layer command (codes 6 and 7): P2..P13 the zoom window and source size
// (16-bit, low byte first), P14..P25 position and size (the low three bytes of
// each 32-bit value), P26 open | zoom << 4, P30 the layer's index.
struct LayerBytes {
  explicit LayerBytes(const LoggedCommand& c) : p(c.p) {}
  int U16(int at) const { return p[at] | p[at + 1] << 8; }
  int U24(int at) const { return p[at] | p[at + 1] << 8 | p[at + 2] << 16; }
  int HStart() const { return U16(2); }
  int VStart() const { return U16(4); }
  int HSize() const { return U16(6); }
  int VSize() const { return U16(8); }
  int HAct() const { return U24(20); }
  int VAct() const { return U24(23); }
  std::vector<int> p;
};
bool IsLayer0(const LoggedCommand& c) { return (c.code == 6 || c.code == 7) && c.p.size() == 32 && c.p[30] == 0; }

class NumberFieldsE2E : public zeb::test::ProgramWithLivePreviews {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:07", 4, 2}}; }
  void PrepareSim() override {
    ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
    ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 1 1920 0 1920 1080"));
  }
  ZEB_LayerInfoDlg& Panel() { return main->LayerInfo(); }
  oRealEdit& Edit(int id) { return Panel().Edit(id); }
  void ToPage(int page) {
    pointer.Click(main->PageButton(page));
    ASSERT_TRUE(Pump([&] { return main->CurrentPage() == page; }, 10000)) << page;
    zeb::test::Settle(300);
  }
  // LAYER, then layer key 1 from the simulated control keyboard: the panel shows layer 0.
  void OpenLayer0() {
    ToPage(PAGE_LAYER);
    const std::size_t mark = Commands().size();
    ASSERT_TRUE(zeb::test::TapKey(*sim, 53));
    ASSERT_TRUE(WaitCommand(mark, IsLayer0));
    ASSERT_TRUE(Pump([&] { return Panel().GetSelectedLayer() == 0 && Panel().ZoomButton().isEnabled(); }, 10000));
  }
  // A click into the field, the text typed and Enter, as a user does it.
  void TypeInto(QWidget& field, const QString& text) {
    pointer.Click(field);
    ASSERT_TRUE(Pump([&] { return field.hasFocus(); }, 5000));
    ASSERT_TRUE(zeb::test::XType(text));
    ASSERT_TRUE(zeb::test::XKey(QStringLiteral("Return")));
  }
  // The layer-0 commands from mark on.
  std::vector<LayerBytes> Layer0Since(std::size_t mark) const {
    std::vector<LayerBytes> out;
    const auto all = Commands();
    for (std::size_t i = mark; i < all.size(); ++i)
      if (IsLayer0(all[i])) out.emplace_back(all[i]);
    return out;
  }
  bool WaitLayer0(std::size_t mark, const std::function<bool(const LayerBytes&)>& match) {
    return WaitCommand(mark, [&](const LoggedCommand& c) { return IsLayer0(c) && match(LayerBytes(c)); });
  }
  // Switches the zoom on with its button.
  void ZoomOn() {
    const std::size_t mark = Commands().size();
    pointer.Click(Panel().ZoomButton());
    ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return (b.p[26] & 0x10) != 0; }));
  }
  void DragWithPointer(QPoint from, QPoint to) {
    pointer.Press(Panel().mapToGlobal(from));
    for (int i = 1; i <= 8; ++i) {
      pointer.MoveTo(Panel().mapToGlobal(from + (to - from) * i / 8));
      zeb::test::Settle(40);
    }
    pointer.Release();
    zeb::test::Settle(200);
  }
};

// HAct "1920" typed over its old value (a click selects it): 1920 is shown,
// stored and sent, not appended. The focus then moves on to VAct, typed too:
// HAct sends nothing more.
TEST_F(NumberFieldsE2E, LayerSizeTypedAfterAClickReplacesTheOldValue) {
  OpenLayer0();
  LayerRecord& l = GetSystemContext().GetCurrentState()->mainBlocks[GetSystemContext().GetMainPreviewBlock()].layers[0];
  ASSERT_NE(Edit(ZEB_LayerInfoDlg::IDC_HACT).text(), "1000") << "the layer's width must change";
  std::size_t mark = Commands().size();
  TypeInto(Edit(ZEB_LayerInfoDlg::IDC_HACT), QStringLiteral("1000"));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HAct() == 1000; }))
      << "sent " << (Layer0Since(mark).empty() ? -1 : Layer0Since(mark).back().HAct());
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_HACT).text(), "1000");
  EXPECT_EQ(l.VSHACT, 1000);

  TypeInto(Edit(ZEB_LayerInfoDlg::IDC_VACT), QStringLiteral("720"));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.VAct() == 720; }));
  const auto sent = Layer0Since(mark);
  ASSERT_EQ(sent.size(), 2u) << "HAct committed again when the focus left it";
  EXPECT_EQ(sent[1].HAct(), 1000);
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_VACT).text(), "720");
  EXPECT_EQ(l.VSVACT, 720);
}

// HAct 777 typed after a click, Enter, then 888 typed at once and Enter: the
// second value replaces the first (the machine gets 777, then 888, never 777888).
TEST_F(NumberFieldsE2E, ValueTypedAfterAnEnterReplacesTheCommittedOne) {
  OpenLayer0();
  oRealEdit& hact = Edit(ZEB_LayerInfoDlg::IDC_HACT);
  const std::size_t mark = Commands().size();
  TypeInto(hact, QStringLiteral("777"));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HAct() == 777; }));
  zeb::test::Settle(300);  // the page's echo of the commit
  ASSERT_TRUE(hact.hasFocus());
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("888")));
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("Return")));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HAct() != 777; }));
  zeb::test::Settle(300);
  std::vector<int> sent;
  for (const LayerBytes& b : Layer0Since(mark)) sent.push_back(b.HAct());
  EXPECT_EQ(sent, (std::vector<int>{777, 888}));
  EXPECT_EQ(hact.text(), "888");
}

// HSize 900 typed and Enter: the window is 900 wide from HStart 0. "Center"
// switched on after it moves nothing and sends nothing; VSize 540 typed then
// centres the vertical axis only.
TEST_F(NumberFieldsE2E, CenterAfterATypedSizeMovesNothing) {
  OpenLayer0();
  ZoomOn();
  std::size_t mark = Commands().size();
  TypeInto(Edit(ZEB_LayerInfoDlg::IDC_HSIZE), QStringLiteral("900"));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HSize() == 900; }));
  EXPECT_EQ(Layer0Since(mark).back().HStart(), 0);
  mark = Commands().size();
  pointer.Click(Panel().CenterButton());
  ASSERT_TRUE(Pump([&] { return Panel().CenterButton().IsChecked() == 1; }, 5000));
  TypeInto(Edit(ZEB_LayerInfoDlg::IDC_VSIZE), QStringLiteral("540"));
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.VSize() == 540; }));
  const auto sent = Layer0Since(mark);
  ASSERT_EQ(sent.size(), 1u) << "HSize committed again when the focus left it, HStart " << sent.front().HStart();
  EXPECT_EQ((std::vector<int>{sent[0].HStart(), sent[0].HSize(), sent[0].VStart(), sent[0].VSize()}),
            (std::vector<int>{0, 900, 270, 540}));
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_HSTART).text(), "0");
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_VSTART).text(), "270");
}

// The zoom window's right edge dragged in with the pointer: with "Center" on,
// the left edge follows mirrored and the window stays centred on its source
// (HStart = (1920 - HSize) / 2 sent at the release). With "Center" off, a drag
// to 10 px leaves a 20-px window on screen and sends the HSize the field
// shows, at least 64.
TEST_F(NumberFieldsE2E, ZoomWindowResizedWithThePointer) {
  OpenLayer0();
  ZoomOn();
  pointer.Click(Panel().CenterButton());
  ASSERT_TRUE(Pump([&] { return Panel().CenterButton().IsChecked() == 1; }, 5000));
  const zeb::Rect src = Panel().SourceRect();
  zeb::Rect z = Panel().ZoomRect();
  ASSERT_EQ(z.Width(), src.Width()) << "the whole source at the start";
  const int dy = (z.top + z.bottom) / 2;
  // A distance whose window leaves an odd number of source pixels beside it,
  // so that only a centred start (not one read from the screen) adds up.
  // (The press is 2 px inside the edge, which goes to the pointer.)
  int d = src.Width() / 4;
  while ((1920 - int(float(src.Width() - 2 * (d + 2)) * 1920.f / float(src.Width()))) % 2 == 0) ++d;
  std::size_t mark = Commands().size();
  DragWithPointer({z.right - 2, dy}, {z.right - 2 - d, dy});
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HSize() < 1920; }));
  LayerBytes sent = Layer0Since(mark).back();
  z = Panel().ZoomRect();
  EXPECT_NEAR(z.left - src.left, src.right - z.right, 1) << "mirrored about the source's centre";
  EXPECT_LT(sent.HSize(), 1920);
  EXPECT_EQ(2 * sent.HStart() + sent.HSize(), 1920) << "HStart " << sent.HStart() << " HSize " << sent.HSize()
                                                     << " source on screen " << src.Width() << " dragged " << d;
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_HSIZE).text(), QString::number(sent.HSize()));
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_HSTART).text(), QString::number(sent.HStart()));

  pointer.Click(Panel().CenterButton());
  ASSERT_TRUE(Pump([&] { return Panel().CenterButton().IsChecked() == 0; }, 5000));
  mark = Commands().size();
  DragWithPointer({z.right - 2, dy}, {z.left + 10, dy});
  ASSERT_TRUE(WaitLayer0(mark, [](const LayerBytes& b) { return b.HSize() < 1920; }));
  sent = Layer0Since(mark).back();
  EXPECT_EQ(Panel().ZoomRect().Width(), 20) << "the floor of the window on screen";
  EXPECT_GE(sent.HSize(), 64);
  EXPECT_EQ(Edit(ZEB_LayerInfoDlg::IDC_HSIZE).text(), QString::number(sent.HSize()));
  EXPECT_LE(sent.HStart() + sent.HSize(), 1920);
}

// The transition duration, typed after a click (which selects it): each
// Enter stores what the field shows in the project (TIME=) and the next TAKE
// carries it in tenths. Backspace empties the field, and a prefix ("3.") is
// taken as the number it is.
TEST_F(NumberFieldsE2E, DurationTypedAfterAClick) {
  QTemporaryDir dir;
  const QString project = dir.filePath(QStringLiteral("fields.ini"));
  QFile f(project);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[DURATIONTIME]\r\nTIME=1.000000\r\n");
  f.close();
  CurrentProjectPath = project;
  CSystemContext& c = GetSystemContext();
  c.ReadTransitionTime();
  ToPage(PAGE_TRANSITION);
  auto& page = *dynamic_cast<ZEB_EffectDlg*>(main->Host().PageWindow(PAGE_TRANSITION));
  oSliderEdit& e = *page.DurationEdit();
  ASSERT_TRUE(Pump([&] { return e.isVisible() && e.text() == "1.0"; }, 10000)) << e.text().toStdString();
  auto time = [&] { return IniRead(project, QStringLiteral("DURATIONTIME"), QStringLiteral("TIME")); };

  TypeInto(e, QStringLiteral("3.5"));
  EXPECT_TRUE(Pump([&] { return time() == "3.500000"; }, 5000)) << time().toStdString();
  EXPECT_EQ(e.text(), "3.5");
  EXPECT_FLOAT_EQ(c.transitionTime, 3.5f);

  // Emptied with Backspace: the field stays empty, then takes 2.
  pointer.Click(e);
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("End")));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(zeb::test::XKey(QStringLiteral("BackSpace")));
  ASSERT_TRUE(Pump([&] { return e.text().isEmpty(); }, 5000)) << e.text().toStdString();
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("2")));
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("Return")));
  EXPECT_TRUE(Pump([&] { return time() == "2.000000"; }, 5000)) << time().toStdString();
  EXPECT_EQ(e.text(), "2.0");

  TypeInto(e, QStringLiteral("3."));
  EXPECT_TRUE(Pump([&] { return time() == "3.000000"; }, 5000)) << time().toStdString();
  EXPECT_EQ(e.text(), "3.0");
  EXPECT_FLOAT_EQ(c.transitionTime, 3.0f);

  // The next TAKE from the control keyboard: mode 1, 30 tenths.
  ASSERT_TRUE(sim->Control("tbar 0 1"));
  ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }, 10000));
  const std::size_t mark = Commands().size();
  ASSERT_TRUE(zeb::test::TapKey(*sim, 144));
  LoggedCommand take;
  ASSERT_TRUE(WaitCommand(mark, [](const LoggedCommand& x) { return x.code == 10; }, &take));
  EXPECT_EQ(take.p[0], 1);
  EXPECT_EQ(take.p[1], 30);
  CurrentProjectPath.clear();
}

}  // namespace
