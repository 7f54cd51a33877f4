// The Transition Effect page against a simulated machine: an effect key in
// "All Output" mode sends the mosaic areas and the page follows the machine's
// report, its banner saying so on the screen; the typed duration reaches the
// project file and the next take; an effect picture download runs through the
// second monitor and gives the outputs back when the machine reports the
// capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "transitions/effect_dlg.h"
#include "transitions/picture_pane.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/e2e_app/system_e2e_support.h"
#include "tests/support/main_window_run.h"
#include "tests/support/painted_texts.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/progress_dlg.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;
using zeb::test::LoggedAfter;
using zeb::test::SimRunner;

// The state bytes a logged section carries: spans of (offset, length, bytes), little-endian.
std::map<int, int> SectionBytes(const std::string& hex) {
  std::vector<int> b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  std::map<int, int> out;
  size_t at = 0;
  while (at + 4 <= b.size()) {
    const int off = b[at] | b[at + 1] << 8, len = b[at + 2] | b[at + 3] << 8;
    at += 4;
    for (int i = 0; i < len && at + i < b.size(); ++i) out[off + i] = b[at + i];
    at += len;
  }
  return out;
}

// The 14-byte effect record of output o in a section, as hex.
std::string EffectRecordHex(const std::map<int, int>& bytes, int o) {
  std::string s;
  char h[3];
  for (int i = 0; i < 14; ++i) {
    const auto it = bytes.find(3396 + 14 * o + i);
    if (it == bytes.end()) return "missing";
    std::snprintf(h, sizeof h, "%02X", it->second);
    s += h;
  }
  return s;
}

// What the banner right of the output column says: the text the page paints
// there, and the span of the orange ink the screen shows there next to the
// span of that text in its font.
struct BannerReading {
  QString text;
  int inkWidth = -1;
  int textWidth = -1;
  bool Shown() const { return inkWidth > 0 && std::abs(inkWidth - textWidth) <= 3; }
};

BannerReading ReadBanner(ZEB_EffectDlg& page) {
  const zeb::transitions::EffectLayout& L = page.Layout();
  const QRect banner = L.banner.ToQRect();
  BannerReading r;
  QFont font;
  for (const zeb::test::PaintedText& t : zeb::test::PaintedTexts(&page))
    if (banner.contains(t.baseline.toPoint()) && t.baseline.x() > L.cellRight && t.color == QColor(0xEF, 0x9C, 0x00)) {
      r.text = t.text;
      font = t.font;
    }
  if (r.text.isEmpty()) return r;
  r.textWidth = QFontMetrics(font).tightBoundingRect(r.text).width();
  const QPoint from = page.mapToGlobal(QPoint(L.cellRight + 8, banner.top() + 2));
  const QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, from.x(), from.y(), banner.right() - L.cellRight - 12, banner.height() - 4)
                          .toImage();
  int left = shot.width(), right = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) > 0x90 && qRed(p) > qBlue(p) + 0x50) left = std::min(left, x), right = std::max(right, x);
    }
  if (right >= left) r.inkWidth = right - left + 1;
  return r;
}

class EffectsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zeb::test::HaveXPointer()) GTEST_SKIP() << "needs an X display and its test extension";
    // The real X server: the pointer clicks and drags, and the picture pane's own window.
    if (!QApplication::instance()) {
      static int argc = 3;
      static char name[] = "effects_e2e", opt[] = "-platform", xcb[] = "xcb";
      static char* argv[] = {name, opt, xcb, nullptr};
      new QApplication(argc, argv);
    }
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the X platform";
    ASSERT_TRUE(sim.Start());
    qputenv("ZEB_LINK_LOOPBACK_ONLY", "1");
    zeb::link::SetBasePort(sim.BasePort());
    qputenv("ZEB_PROGRAM_DIR", prog.Path().toUtf8());
    SelectLanguage(QStringLiteral("English"));
    c.machines.clear();
    main = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main.get();
    main->Create();
    main->show();
    ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected && !main->PauseRunning(); }));
    ip = c.GetCurrentMachineIp().toStdString();
    // Outputs 1 and 2 side by side, each 1920 x 1080, in both Main banks.
    for (int bank : {0, 1})
      for (int o : {0, 1})
        ASSERT_TRUE(sim.Control("output " + ip + " main " + std::to_string(bank) + " " + std::to_string(o) + " 1 " +
                                std::to_string(1920 * o) + " 0 1920 1080"));
    ASSERT_TRUE(Pump([&] {
      const MachineState* s = c.GetCurrentState();
      const int b = c.GetMainPreviewBlock();
      return s && b >= 0 && s->mainBlocks[b].outputs[1].OUTPUTHS == 1920;
    }));
    ASSERT_TRUE(sim.Control("tbar 0 1"));
    ASSERT_TRUE(Pump([&] { return c.panelReady == 1; }));
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& line : sim.LogLines()) std::printf("sim: %s\n", line.c_str());
    if (main) main->OnClose();
    main.reset();
    c.panelLocked = 0;
    ZEB_EffectDlg::DownloadTimeoutMs() = 90000;
    g_pMainDlg = nullptr;
    zeb::link::SetBasePort(0);
    qunsetenv("ZEB_PROGRAM_DIR");
    qunsetenv("ZEB_MONITORS");
    CurrentProjectPath.clear();
  }
  ZEB_EffectDlg& Page() { return *dynamic_cast<ZEB_EffectDlg*>(main->Host().PageWindow(PAGE_TRANSITION)); }
  bool Tap(int key) { return zeb::test::TapKey(sim, key); }
  // The effect keys act while key 123 is held with them.
  bool EffectTap(int key) {
    const std::string k = std::to_string(key);
    return sim.Control("press 123 " + k) && sim.Control("release " + k + " 123");
  }
  bool Click(const zeb::Rect& r) { return zeb::test::XClick(&Page(), r.ToQRect().center()); }

  SimRunner sim{{SimMachine{"127.0.0.3", 8, "02:00:00:00:00:03", 8, 2}}, SimRunner::Mode::Process};
  zeb::test::E2eProgramFolder prog;
  CSystemContext& c = GetSystemContext();
  std::unique_ptr<CZEB_T1Dlg> main;
  std::string ip;
};

// Records 0 and 1 after key 119 with "All Output": effect 1, the mosaic halves, direction 1.
//                                   res eff x    y    w    h    out dir grp adv
constexpr const char* kRecord0 = "00" "01" "0000" "0000" "C003" "3804" "00" "01";
constexpr const char* kRecord1 = "00" "01" "C003" "0000" "C003" "3804" "01" "01";

TEST_F(EffectsE2E, EffectKeyInAllOutputSendsTheMosaicAreasAndFollowsTheReport) {
  const std::string sectionKey = " " + ip + " SEC 14 ";
  QElapsedTimer sent;
  ASSERT_TRUE(EffectTap(119));
  ASSERT_TRUE(Pump([&] { return Page().SelectedEffect() == 1; }, 10000)) << "the key reaches the page";
  ASSERT_TRUE(Pump([&] { return !LoggedAfter(sim, sectionKey).empty(); }, 10000));
  sent.start();
  ZEB_PrograssDlg& busy = main->BusyWindow();
  EXPECT_TRUE(busy.isVisible()) << "\"Set Effect Data...\" while the machine takes the effects";
  EXPECT_EQ(busy.MessageText(), g_uiTexts[91]);
  const auto bytes = SectionBytes(LoggedAfter(sim, sectionKey).front());
  EXPECT_EQ(EffectRecordHex(bytes, 0).substr(0, 24), kRecord0);
  EXPECT_EQ(EffectRecordHex(bytes, 1).substr(0, 24), kRecord1);
  EXPECT_EQ(EffectRecordHex(bytes, 0).substr(26, 2), "00") << "not advance";
  ASSERT_TRUE(Pump([&] { return !busy.isVisible(); }, 10000));
  EXPECT_GE(sent.elapsed(), 800) << "the busy window stays about a second";

  // The machine reports both outputs' records (event 28): the page loads them, its
  // lamps go out with key 119 in mode 4 (the 189 mask: byte 14, bit 7).
  auto modeMask = [&] {
    const auto masks = LoggedAfter(sim, " PANEL 189 ");
    return masks.empty() || masks.back().size() != 64 ? std::string() : masks.back().substr(28, 2);
  };
  ASSERT_TRUE(Pump([&] { return (std::stoi(modeMask().empty() ? "0" : modeMask(), nullptr, 16) & 0x80) != 0; }, 10000))
      << modeMask();
  EXPECT_EQ(Page().EffectMode(), 0);
  EXPECT_EQ(Page().OutputEffect(0), 1);
  EXPECT_EQ(Page().OutputEffect(1), 1);
  // The banner says it on the screen.
  BannerReading banner;
  EXPECT_TRUE(Pump([&] { return (banner = ReadBanner(Page())).Shown(); }, 5000))
      << "ink " << banner.inkWidth << " px, the text " << banner.textWidth << " px";
  EXPECT_EQ(banner.text.toStdString(), "Transition Effect---Current Effect Is AllOutput Mosaic");
  EXPECT_TRUE(Page().ToolButton(ZEB_EffectDlg::IDC_ALL_OUTPUT)->isVisible());
}

TEST_F(EffectsE2E, TypedDurationGoesToTheProjectAndTheNextTake) {
  QFile project(prog.Path() + "effects.ini");
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write("[DURATIONTIME]\r\nTIME=1.000000\r\n");
  project.close();
  CurrentProjectPath = project.fileName();
  ASSERT_TRUE(EffectTap(131));  // opens the page and puts the focus in the duration edit
  ASSERT_TRUE(Pump([&] { return Page().isVisible() && Page().DurationEdit()->isVisible(); }, 10000));
  // Into the page's window with the pointer; key 131 again selects the whole value.
  ASSERT_TRUE(zeb::test::XClick(Page().DurationEdit()));
  ASSERT_TRUE(Pump([&] { return Page().DurationEdit()->hasFocus(); }, 10000));
  ASSERT_TRUE(EffectTap(131));
  ASSERT_TRUE(Pump([&] { return Page().DurationEdit()->selectedText() == QStringLiteral("1.0"); }, 10000))
      << Page().DurationEdit()->selectedText().toStdString();
  ASSERT_TRUE(zeb::test::XType(QStringLiteral("2.3")));
  ASSERT_TRUE(zeb::test::XKey(QStringLiteral("Return")));
  ASSERT_TRUE(Pump([&] { return c.transitionTime > 2.2f; }, 10000)) << c.transitionTime;
  EXPECT_EQ(IniRead(project.fileName(), QStringLiteral("DURATIONTIME"), QStringLiteral("TIME")), QStringLiteral("2.300000"));

  const std::string takeKey = " " + ip + " CMD 10 ";
  ASSERT_TRUE(Tap(144));
  ASSERT_TRUE(Pump([&] { return !LoggedAfter(sim, takeKey).empty(); }, 10000));
  EXPECT_EQ(LoggedAfter(sim, takeKey).front().substr(0, 4), "0117") << "2.3 s is 23 tenths";
}

// The restoring commands the machine got after the capture request, in order.
std::vector<std::string> RestoreOrder(const SimRunner& sim, const std::string& ip, size_t from) {
  std::vector<std::string> tail;
  const auto lines = sim.LogLines();
  bool afterCapture = false;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find(" " + ip + " CMD 31 ") != std::string::npos) afterCapture = true;
    if (!afterCapture) continue;
    for (const char* k : {" CMD 25 ", " SEC 1 ", " SEC 0 ", " SEC 2 ", " CMD 29 "})
      if (l.find(" " + ip + k) != std::string::npos) tail.push_back(k);
  }
  return tail;
}

TEST_F(EffectsE2E, DownloadShowsThePictureOnTheSecondMonitorAndRestoresOnTheReport) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  ASSERT_TRUE(sim.Control("capture " + ip + " 300"));
  ASSERT_TRUE(EffectTap(121));  // user effect 1 through the page
  ASSERT_TRUE(Pump([&] { return Page().isVisible() && Page().InputList()->GetCount() > 0; }, 10000));
  ASSERT_TRUE(Pump([&] { return !main->BusyWindow().isVisible(); }, 10000));
  ASSERT_TRUE(Click(Page().Layout().tiles[5]));
  CGdipButton* download = Page().ToolButton(ZEB_EffectDlg::IDC_DOWNLOAD);
  ASSERT_TRUE(Pump([&] { return download->isVisible() && !main->BusyWindow().isVisible(); }, 10000));
  const size_t before = sim.LogLines().size();
  QElapsedTimer clicked;
  clicked.start();  // an upper bound of the time since the click
  ASSERT_TRUE(zeb::test::XClick(download));
  ASSERT_TRUE(Pump([&] { return Page().PicturePane()->isVisible(); }, 10000));
  EXPECT_EQ(Page().PicturePane()->geometry(), QRect(1920, 0, 1920, 1080)) << "over the second monitor";
  EXPECT_EQ(c.panelLocked, 1);
  const std::string capture = " " + ip + " CMD 31 ";
  ASSERT_TRUE(Pump([&] { return !LoggedAfter(sim, capture).empty(); }, 20000));
  EXPECT_GE(clicked.elapsed(), 5000) << "the main window's 3 s and 2 s more pass first";  // never early: timers
  EXPECT_EQ(LoggedAfter(sim, capture).front().substr(0, 4), "0555");

  // The report (event 29) gives everything back.
  ASSERT_TRUE(Pump([&] { return c.panelLocked == 0 && !Page().PicturePane()->isVisible(); }, 20000));
  Pump([&] { return RestoreOrder(sim, ip, before).size() >= 5; }, 5000);  // the simulator logs what arrived
  EXPECT_EQ(RestoreOrder(sim, ip, before),
            (std::vector<std::string>{" CMD 25 ", " SEC 1 ", " SEC 0 ", " CMD 29 ", " CMD 29 "}));
  EXPECT_FALSE(main->BusyWindow().isVisible());
  EXPECT_FALSE(Page().DownloadRunning());
}

// With "Advance" on, an output label dragged with the real pointer onto a member
// slot puts that output in the group; a press released without moving does nothing.
TEST_F(EffectsE2E, OutputLabelDraggedOntoASlotJoinsTheGroup) {
  ASSERT_TRUE(EffectTap(122));
  ASSERT_TRUE(Pump([&] { return Page().isVisible() && !main->BusyWindow().isVisible(); }, 10000));
  ASSERT_TRUE(Pump([&] { return Page().ToolButton(ZEB_EffectDlg::IDC_ADVANCE)->isVisible(); }, 10000));
  ASSERT_TRUE(zeb::test::XClick(Page().ToolButton(ZEB_EffectDlg::IDC_ADVANCE)));
  ASSERT_TRUE(Pump([&] { return Page().GroupButton(0, 0)->isVisible(); }, 10000));
  const zeb::transitions::EffectLayout& L = Page().Layout();
  const QPoint label = Page().mapToGlobal(L.labels[1].ToQRect().center());
  const QPoint slot = Page().mapToGlobal(L.groupRects[1][2].ToQRect().center());
  // A press and release in place: nothing.
  ASSERT_TRUE(zeb::test::XMoveTo(label) && zeb::test::XButtonDown() && zeb::test::XButtonUp());
  // Past the double-click time, so the next press is a press of its own.
  Pump([] { return false; }, QApplication::doubleClickInterval() + 200);
  EXPECT_FALSE(Page().Dragging());
  // The drag: past 15 pixels, over the slot, released there.
  ASSERT_TRUE(zeb::test::XMoveTo(label) && zeb::test::XButtonDown());
  ASSERT_TRUE(zeb::test::XMoveTo(label + QPoint(40, 40)));
  ASSERT_TRUE(Pump([&] { return Page().Dragging(); }, 5000));
  ASSERT_TRUE(zeb::test::XMoveTo(slot));
  Pump([] { return false; }, 200);
  ASSERT_TRUE(zeb::test::XButtonUp());
  ASSERT_TRUE(Pump([&] { return Page().Group(1).slotOutput[2] == 1; }, 5000));
  EXPECT_FALSE(Page().Dragging());
  EXPECT_EQ(+c.GetCurrentState()->effects[1].effectGroup, 1);
  EXPECT_TRUE(Page().GroupButton(1, 2)->isVisible()) << "its remove button";
  // The remove button, clicked: the output leaves the group.
  ASSERT_TRUE(zeb::test::XClick(Page().GroupButton(1, 2)));
  ASSERT_TRUE(Pump([&] { return Page().Group(1).slotOutput[2] == 255; }, 5000));
  EXPECT_EQ(+c.GetCurrentState()->effects[1].effectGroup, 4);
}

// The machine holds its capture report: the (shortened) time-out gives the input
// and the outputs back as the report would, Main bank 1 too, and unlocks.
TEST_F(EffectsE2E, DownloadTimeOutRestoresAsTheReportDoes) {
  qputenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080");
  ZEB_EffectDlg::DownloadTimeoutMs() = 500;
  ASSERT_TRUE(sim.Control("capture " + ip + " hold"));
  ASSERT_TRUE(EffectTap(130));
  ASSERT_TRUE(Pump([&] { return Page().isVisible() && Page().InputList()->GetCount() > 0; }, 10000));
  ASSERT_TRUE(Pump([&] { return !main->BusyWindow().isVisible(); }, 10000));
  ASSERT_TRUE(Click(Page().Layout().tiles[6]));
  CGdipButton* download = Page().ToolButton(ZEB_EffectDlg::IDC_DOWNLOAD);
  ASSERT_TRUE(Pump([&] { return download->isVisible() && !main->BusyWindow().isVisible(); }, 10000));
  const size_t before = sim.LogLines().size();
  ASSERT_TRUE(zeb::test::XClick(download));
  ASSERT_TRUE(Pump([&] { return c.panelLocked == 1; }, 10000));
  ASSERT_TRUE(Pump([&] { return !LoggedAfter(sim, " " + ip + " CMD 31 ").empty(); }, 20000));
  EXPECT_EQ(LoggedAfter(sim, " " + ip + " CMD 31 ").front().substr(0, 2), "06");
  ASSERT_TRUE(Pump([&] { return c.panelLocked == 0 && !Page().DownloadRunning(); }, 20000));
  Pump([&] { return RestoreOrder(sim, ip, before).size() >= 6; }, 5000);
  EXPECT_EQ(RestoreOrder(sim, ip, before),
            (std::vector<std::string>{" CMD 25 ", " SEC 1 ", " SEC 0 ", " SEC 2 ", " CMD 29 ", " CMD 29 "}));
  EXPECT_FALSE(Page().PicturePane()->isVisible());
  EXPECT_FALSE(main->BusyWindow().isVisible());
  ZEB_EffectDlg::DownloadTimeoutMs() = 90000;
}

}  // namespace
