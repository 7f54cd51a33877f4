// The Main layer page end to end: the main window in this process, the real
// link and a zeb-sim process. Keys pressed on the simulated control keyboard
// and boxes dragged on the canvas become layer commands; the expected bytes
// are decoded with the layer command layout written out below, not with the
// program's command builder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/output_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/widget_app.h"
#include "ui/message_dlg.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;
using zeb::test::SimRunner;

const std::string kIp = "127.0.0.5";

// One command as the machine logged it: code and the 32 payload bytes.
using Logged = zeb::test::LoggedCommand;

int Hex2(const std::string& h, std::size_t i) { return std::stoi(h.substr(2 * i, 2), nullptr, 16); }

// The layer command layout: P14..P16 x, P17..P19 y, P20..P22 width, P23..P25 height
// (low three bytes of a signed value, low byte first), P30 the layer's index.
struct LayerCmd {
  int code, d0, x, y, w, h;
  friend bool operator==(const LayerCmd&, const LayerCmd&) = default;
};
std::ostream& operator<<(std::ostream& o, const LayerCmd& c) {
  return o << "{code " << c.code << ", d0 " << c.d0 << ", " << c.x << ", " << c.y << ", " << c.w << ", " << c.h << "}";
}
int S24(const std::vector<int>& p, int at) {
  const int v = p[at] | p[at + 1] << 8 | p[at + 2] << 16;
  return v & 0x800000 ? v - 0x1000000 : v;
}
LayerCmd AsLayer(const Logged& c) { return {c.code, c.p[30], S24(c.p, 14), S24(c.p, 17), S24(c.p, 20), S24(c.p, 23)}; }

// CMD_MAIN_LAYER_ORDER: P0 block, P1 layer key, P2 1 = to the top; the rest filler 0x55.
std::vector<int> OrderBytes(int block, int key, int top) {
  std::vector<int> p(32, 0x55);
  p[0] = block, p[1] = key, p[2] = top;
  return p;
}

class LayerPagesE2E : public ::testing::Test {
 protected:
  // One machine, model 8, inputs 0..3 with a signal and `boards` output boards.
  void Start(int boards) {
    zeb::test::EnsureWidgetApp("test_e2e_app");
    // A loaded test machine may take longer than a real one to answer the inquiry.
    zeb::Seams slow = zeb::CurrentSeams();
    slow.inquiryTimeoutMs = 120000;
    seams = std::make_unique<zeb::ScopedSeams>(slow);
    sim = std::make_unique<SimRunner>(std::vector<SimMachine>{SimMachine{kIp, 8, "02:00:00:00:00:05", 4, boards}},
                                      SimRunner::Mode::Process);
    ASSERT_TRUE(sim->Start());
    run = std::make_unique<zeb::test::MainWindowRun>(sim->BasePort());
    SelectLanguage(QStringLiteral("English"));
  }
  // The program starts and inquires the machine.
  void Open() {
    // Every message box is answered (OK unless the test says Cancel) and its text kept, so no
    // box holds the test up.
    QObject::connect(&closer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
          messages.push_back(box->Text());
          (answerCancel ? box->CancelButton() : box->OkButton()).click();
        }
    });
    closer.start(50);
    main = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main.get();
    main->Create();
    main->show();
    ASSERT_TRUE(zeb::test::ComesToRest(*main, 1, 60000));
  }
  void TearDown() override {
    closer.stop();
    if (HasFailure())
      for (const QString& m : messages) std::cerr << "message box: " << m.toStdString() << "\n";
    if (main) main->OnClose();
    main.reset();
    g_pMainDlg = nullptr;
    run.reset();
  }

  std::vector<Logged> Commands() const { return zeb::test::MachineCommands(*sim, kIp); }
  // The state sections sent to the machine so far, in order.
  std::vector<int> Sections() const {
    std::vector<int> out;
    const std::string key = " " + kIp + " SEC ";
    for (const std::string& line : sim->LogLines())
      if (const auto at = line.find(key); at != std::string::npos) out.push_back(std::stoi(line.substr(at + key.size())));
    return out;
  }
  // The lamp masks of code 192 (mode: error) pushed so far.
  std::vector<std::string> ErrorMasks() const {
    std::vector<std::string> out;
    for (const std::string& line : sim->LogLines())
      if (const auto at = line.find(" PANEL 192 "); at != std::string::npos) out.push_back(line.substr(at + 11));
    return out;
  }
  void Press(int key) { ASSERT_TRUE(zeb::test::TapKey(*sim, key)); }
  // The commands that left from `mark` on, once `count` of them arrived (and a little more time).
  std::vector<Logged> Since(std::size_t mark, std::size_t count) {
    EXPECT_TRUE(Pump([&] { return Commands().size() >= mark + count; }, 30000));
    Settle(400);
    const auto all = Commands();
    std::vector<Logged> out(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
    if (out.size() != count)
      for (const Logged& c : out) ADD_FAILURE() << "sent: " << AsLayer(c);
    return out;
  }
  ZEB_MainDlg& Page() { return main->MainLayer(); }
  // Drags on the Main page's canvas by dx canvas pixels.
  void Drag(QPoint from, int dx) {
    QWidget* canvas = Page().Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QCoreApplication::processEvents();  // the page hears of the grab before the box moves
    QTest::mouseMove(canvas, from + QPoint(dx, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(dx, 0));
  }

  std::unique_ptr<SimRunner> sim;
  std::unique_ptr<zeb::test::MainWindowRun> run;
  QTimer closer;
  std::vector<QString> messages;
  bool answerCancel = false;
  std::unique_ptr<zeb::ScopedSeams> seams;
  std::unique_ptr<CZEB_T1Dlg> main;
};

// Keys 53..56 open four layers on output 0 (graded placement, each new one to the top);
// key 57 finds no room. Then output 1 comes on and key 57 opens there; its box dragged
// onto the full output 0 goes back with the limit message.
TEST_F(LayerPagesE2E, LayerKeysOpenLayersAndTheScreenLimitHoldsOnADrag) {
  Start(2);
  ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
  ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 0 1920 0 1920 1080"));
  Open();
  if (HasFatalFailure()) return;
  ASSERT_EQ(GetSystemContext().GetMainPreviewBlock(), 1);

  std::size_t mark = Commands().size();
  Press(53);
  auto c = Since(mark, 1);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(AsLayer(c[0]), (LayerCmd{7, 0, 0, 0, 960, 540}));

  struct Next {
    int key;
    LayerCmd layer;
  } next[] = {{54, {2, 1, 480, 270, 1280, 720}}, {55, {2, 1, 640, 360, 960, 540}}, {56, {2, 1, 960, 540, 768, 432}}};
  for (const Next& n : next) {
    SCOPED_TRACE(n.key);
    mark = Commands().size();
    Press(n.key);
    c = Since(mark, 2);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(AsLayer(c[0]), n.layer);
    EXPECT_EQ(c[1].code, 14);
    EXPECT_EQ(c[1].p, OrderBytes(1, n.key - 53, 1));
  }

  // Key 57: no room on the only screen. Nothing leaves; the lamps go out with key 57 in error mode.
  mark = Commands().size();
  const std::size_t masks = ErrorMasks().size();
  Press(57);
  ASSERT_TRUE(Pump([&] {
    const auto m = ErrorMasks();
    for (std::size_t i = masks; i < m.size(); ++i)
      if (m[i].size() >= 16 && (Hex2(m[i], 7) & 0x02)) return true;  // key 57: byte 7, bit 1
    return false;
  }, 30000));
  Settle(400);
  EXPECT_EQ(Commands().size(), mark);

  // Output 1 comes on at (1920, 0): key 57 opens its layer there.
  ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 1 1920 0 1920 1080"));
  ASSERT_TRUE(Pump([&] { return Page().OutputBox(1, 1) != nullptr; }, 30000));
  mark = Commands().size();
  Press(57);
  c = Since(mark, 2);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(AsLayer(c[0]), (LayerCmd{2, 1, 1920, 0, 960, 540}));
  EXPECT_EQ(c[1].p, OrderBytes(1, 4, 1));

  // Its box (now slot 15) dragged onto output 0 by 320 canvas pixels: sent back where it was.
  messages.clear();
  mark = Commands().size();
  Drag({327 + 80, 33 + 45}, -320);
  c = Since(mark, 1);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(AsLayer(c[0]), (LayerCmd{7, 15, 1920, 0, 960, 540}));
  ASSERT_TRUE(Pump([&] { return !messages.empty(); }, 30000));
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                          "The Number Of Layers Exceeded The Limit Of Screen\t\t\t\t\t  \r\nThe Layer Key Is:5")});
}

// Two outputs on: a layer dragged by +170 canvas pixels lands at 1020; back to the start, then
// +161 snaps its right edge to output 0's (960); a click sends nothing. Then the display choice
// turns to 1 and the same key and drag edit bank 0.
TEST_F(LayerPagesE2E, DraggedLayerIsSentWhereItSnaps) {
  Start(2);
  ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
  Open();
  if (HasFatalFailure()) return;
  std::size_t mark = Commands().size();
  Press(53);
  auto c = Since(mark, 1);
  ASSERT_EQ(c.size(), 1u);
  ASSERT_EQ(AsLayer(c[0]), (LayerCmd{7, 0, 0, 0, 960, 540}));

  struct Step {
    QPoint from;
    int dx;
    LayerCmd sent;
  } steps[] = {{{87, 78}, 170, {7, 0, 1020, 0, 960, 540}},
               {{87 + 170, 78}, -170, {7, 0, 0, 0, 960, 540}},
               {{87, 78}, 161, {7, 0, 960, 0, 960, 540}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dx);
    mark = Commands().size();
    Drag(s.from, s.dx);
    c = Since(mark, 1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(AsLayer(c[0]), s.sent);
  }
  mark = Commands().size();
  Drag({87 + 160, 78}, 0);
  Settle(600);
  EXPECT_EQ(Commands().size(), mark);

  // The machine reports Main display choice 1: bank 0 (set up as bank 1) is edited now. Bank 1's
  // box is hidden, not rebuilt; key 53 and the first drag go out as code 6.
  CCell* bank1Box = Page().LayerBox(0);
  ASSERT_NE(bank1Box, nullptr);
  ASSERT_TRUE(sim->Control("choice " + kIp + " 1 0"));
  ASSERT_TRUE(Pump([&] { return GetSystemContext().GetMainPreviewBlock() == 0; }, 30000));
  Settle(300);
  EXPECT_TRUE(bank1Box->IsHidden());
  EXPECT_EQ(Page().LayerBox(0), bank1Box);
  mark = Commands().size();
  Press(53);
  c = Since(mark, 1);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(AsLayer(c[0]), (LayerCmd{6, 0, 0, 0, 960, 540}));
  mark = Commands().size();
  Drag({87, 78}, 170);
  c = Since(mark, 1);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(AsLayer(c[0]), (LayerCmd{6, 0, 1020, 0, 960, 540}));
}

// Eight output boards, OUTPUT page, the first Layout tool: the layers are cleared, the outputs
// leave as one section and stand as 4 x 2 tiles of 1920 x 1080 in the machine, and one layer
// opens on the first output and is then stretched over the wall.
TEST_F(LayerPagesE2E, FirstLayoutToolTilesEightOutputs) {
  Start(8);
  ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
  Open();
  if (HasFatalFailure()) return;
  Press(39);  // output key 1: the OUTPUT page
  ASSERT_TRUE(Pump([&] { return Page().EditMode() == MAIN_MODE_OUTPUTS && Page().Tool(15)->isVisible(); }, 30000));
  const std::size_t mark = Commands().size();
  std::size_t sections = 0;
  for (const std::string& line : sim->LogLines()) sections += line.find(" " + kIp + " SEC 9 ") != std::string::npos;
  Page().Tool(15)->click();
  const auto c = Since(mark, 3);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].code, 13);
  EXPECT_EQ(AsLayer(c[1]), (LayerCmd{7, 0, 0, 0, 960, 540}));
  EXPECT_EQ(AsLayer(c[2]), (LayerCmd{7, 0, 0, 0, 7680, 2160}));
  std::size_t now = 0;
  for (const std::string& line : sim->LogLines()) now += line.find(" " + kIp + " SEC 9 ") != std::string::npos;
  EXPECT_EQ(now, sections + 1);
  for (int o = 0; o < 8; ++o)
    EXPECT_TRUE(sim->Control("outputis " + kIp + " main 1 " + std::to_string(o) + " 1 " + std::to_string(o % 4 * 1920) +
                             " " + std::to_string(o / 4 * 1080) + " 1920 1080"))
        << o;
}

// Copy Program Data on the LAYER page: the edited bank 1 holds a layer the program bank 0
// has not. Cancel sends nothing; OK sends the colour-key section then the Main block
// section, after which the machine's two banks are equal.
TEST_F(LayerPagesE2E, CopyProgramDataSendsTheEditedBankOnlyWhenConfirmed) {
  Start(8);  // every output present, so the program knows every output record the machine holds
  ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
  Open();
  if (HasFatalFailure()) return;
  ASSERT_EQ(GetSystemContext().GetMainPreviewBlock(), 1);
  std::size_t mark = Commands().size();
  Press(53);
  ASSERT_EQ(Since(mark, 1).size(), 1u);
  ASSERT_FALSE(sim->Control("banks " + kIp));

  answerCancel = true;
  mark = Commands().size();
  const std::size_t sections = Sections().size();
  Page().Tool(23)->click();
  ASSERT_TRUE(Pump([&] { return !messages.empty(); }, 10000));
  Settle(400);
  EXPECT_EQ(Commands().size(), mark);
  EXPECT_EQ(Sections().size(), sections);
  EXPECT_FALSE(sim->Control("banks " + kIp));

  answerCancel = false;
  Page().Tool(23)->click();
  ASSERT_TRUE(Pump([&] { return Sections().size() >= sections + 2; }, 30000));
  Settle(400);
  const auto all = Sections();
  EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(sections), all.end()), (std::vector<int>{3, 2}));
  EXPECT_TRUE(Pump([&] { return sim->Control("banks " + kIp); }, 10000));
}

}  // namespace

namespace {

// Output 1 off, OUTPUT page: output 1's box dragged from the output page's card and let go
// at the Main page's point (400, 100).
// Nothing leaves for the machine; Send Output Data then sends it on at (2400, 600).
TEST_F(LayerPagesE2E, DroppedOutputIsSentBySendOutputData) {
  Start(2);
  ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
  ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 0 1920 0 1920 1080"));
  Open();
  if (HasFatalFailure()) return;
  Press(39);  // output key 1: the OUTPUT page
  ASSERT_TRUE(Pump([&] { return Page().EditMode() == MAIN_MODE_OUTPUTS && Page().Tool(14)->isVisible(); }, 30000));
  ASSERT_EQ(Page().OutputBox(1, 1), nullptr);

  const std::size_t mark = Commands().size();
  const std::size_t sections = Sections().size();
  auto* cards = dynamic_cast<ZEB_OutputDlg*>(main->Host().PageWindow(PAGE_OUTPUT));
  ASSERT_NE(cards, nullptr);
  ASSERT_TRUE(cards->isVisible());
  const zeb::Rect b = ZEB_OutputDlg::BoxRect(ZEB_OutputDlg::CardRect({0, 0, cards->width(), cards->height()}, 0), 1);
  const QPoint from(b.left + 15, b.top + 15);
  const QPoint to = cards->mapFromGlobal(Page().mapToGlobal(QPoint(400, 100)));
  QTest::mousePress(cards, Qt::LeftButton, {}, from);
  QTest::mouseMove(cards, from + QPoint(8, 0));
  QTest::mouseMove(cards, to);
  QTest::mouseRelease(cards, Qt::LeftButton, {}, to);
  ASSERT_NE(Page().OutputBox(1, 1), nullptr);
  EXPECT_FALSE(Page().OutputBox(1, 1)->IsHidden());
  Settle(400);
  EXPECT_EQ(Commands().size(), mark);
  EXPECT_EQ(Sections().size(), sections);

  Page().Tool(14)->click();
  ASSERT_TRUE(Pump([&] { return Sections().size() > sections; }, 30000));
  EXPECT_EQ(Sections().back(), 9);
  EXPECT_TRUE(Pump([&] { return sim->Control("outputis " + kIp + " main 1 1 1 2400 600 1920 1080"); }, 10000));
}

}  // namespace
