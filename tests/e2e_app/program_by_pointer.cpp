/*
 * Drives a program's main window through real X input and judges the outcome from window state,
 * screen pixels and the simulator's log. The fixture's SetUp puts the seams, the simulator and the
 * link's base port in place before Open makes the window, and TearDown goes back in the opposite
 * direction. In between, a timer answers message boxes while tests click, type and wait. The waits
 * go through Pump, so the window, the timer and the boxes keep running on the same event loop.
 */
#include "tests/e2e_app/program_by_pointer.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "canvas/sdl_glue.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "mainwindow/status_strip.h"
#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"
#include "tests/support/x_pointer.h"
#include "ui/input_block.h"

#ifdef ZEB_HAVE_XTEST
#include <X11/Xlib.h>
#endif

namespace zeb::test {

bool OnXServer() {
  if (!QApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static rather than locals.
    static int argc = 3;
    static char name[] = "test_e2e_app", opt[] = "-platform", xcb[] = "xcb";
    static char* argv[] = {name, opt, xcb, nullptr};
    new QApplication(argc, argv);
  }
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool OnX() {
  // The extension is probed only while no application exists, so a missing one leaves no
  // application behind. Once there is an application, its platform name alone decides.
  if (!QApplication::instance() && !HaveXPointer()) return false;
  return OnXServer();
}

// The condition is never true, so Pump runs for its full time.
void Settle(int ms) { Pump([] { return false; }, ms); }

int StackIndex(WId window) {
#ifdef ZEB_HAVE_XTEST
  Display* d = XOpenDisplay(nullptr);
  if (!d) return -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int at = -1;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    // XQueryTree lists children in stacking order, bottom first, so a larger index means a higher
    // window.
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == static_cast<Window>(window)) at = static_cast<int>(i);
    XFree(children);
  }
  XCloseDisplay(d);
  return at;
#else
  (void)window;
  return -1;
#endif
}

WId TopWindowAt(QPoint global) {
#ifdef ZEB_HAVE_XTEST
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  WId top = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    // Walks down from the top and stops at the first hit; with three children it looks at 2, 1, 0.
    // The test comes before the decrement takes effect, so the unsigned index is also right for a
    // count of 0.
    for (unsigned i = count; i-- > 0 && top == 0;) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      if (global.x() >= a.x && global.x() < a.x + a.width && global.y() >= a.y && global.y() < a.y + a.height)
        top = static_cast<WId>(children[i]);
    }
    XFree(children);
  }
  XCloseDisplay(d);
  return top;
#else
  (void)global;
  return 0;
#endif
}

namespace {
// The control keyboard reported its third port: its steps (mode, lamps, then
// after a pause the machine inquired again) have begun, in that same turn.
bool KeyboardStepsBegun(CZEB_T1Dlg& main) { return (main.StatusStrip().PanelMask() & 4) != 0; }
}  // namespace

::testing::AssertionResult ComesToRest(CZEB_T1Dlg& main, std::size_t machines, int ms) {
  CSystemContext& c = GetSystemContext();
  QElapsedTimer quiet;
  const bool found = Pump(
      [&] {
        if (!(c.machines.size() == machines && !c.inquiryRunning && c.connected && KeyboardStepsBegun(main) &&
              !main.PauseRunning() && main.StartUpComplete())) {
          // Any lapse restarts the quiet second: a state that held for 900 ms and then broke has
          // to hold for a full 1000 ms again.
          quiet.invalidate();
          return false;
        }
        if (!quiet.isValid()) quiet.start();
        return quiet.elapsed() >= 1000;
      },
      ms);
  if (!found)
    return ::testing::AssertionFailure() << "machines " << c.machines.size() << " inquiry " << int(c.inquiryRunning)
                                         << " connected " << int(c.connected) << " keyboard ports "
                                         << int(main.StatusStrip().PanelMask()) << " pause " << main.PauseRunning();
  // This wait has its own limit of 60 s on top of ms, so a caller's ms does not bound the whole
  // call.
  if (!Pump([&] { return !main.BusyWindow().isVisible() && main.isEnabled() && !zeb::IsWindowInputBlocked(&main); },
            60000))
    return ::testing::AssertionFailure() << "the start-up's busy window stayed up after the inquiry ended";
  Settle(500);
  return ::testing::AssertionSuccess();
}

ZEB_MessageDlg* BoxOnTop() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<ZEB_MessageDlg*>(w);
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) continue;
    const QRect g = box->geometry();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
    const QImage own = box->grab().toImage().convertToFormat(screen.format());
    // The pixel loop indexes both images with the same coordinates, so they must be equal in size.
    if (screen.size() != own.size()) continue;
    int differ = 0;
    for (int y = 0; y < own.height(); y += 2)
      for (int x = 0; x < own.width(); x += 2) differ += screen.pixel(x, y) != own.pixel(x, y);
    // Every second pixel in both directions is a quarter of the area, so this allows just under 2%
    // of the samples to differ. A 400 by 200 box has 20000 samples and passes with up to 399
    // different ones.
    if (differ * 200 < own.width() * own.height()) return box;
  }
  return nullptr;
}

bool TapKey(SimRunner& sim, int key) {
  return sim.Control("press " + std::to_string(key)) && sim.Control("release " + std::to_string(key));
}

std::vector<LoggedCommand> MachineCommands(const SimRunner& sim, const std::string& ip) {
  constexpr int kQueryVersions = 60;
  std::vector<LoggedCommand> out;
  for (LoggedCommand& c : LoggedCommandsOf(sim.LogLines(), ip))
    if (c.p.size() == 32 && c.code != kQueryVersions) out.push_back(std::move(c));
  return out;
}

// The mark counts entries of the filtered list, so take it from the size of MachineCommands, not
// from raw log lines. The log is read afresh on each try, and out stays untouched on a time-out.
bool WaitMachineCommand(const SimRunner& sim, const std::string& ip, std::size_t mark,
                        const std::function<bool(const LoggedCommand&)>& match, LoggedCommand* out) {
  return Pump(
      [&] {
        const auto all = MachineCommands(sim, ip);
        for (std::size_t i = mark; i < all.size(); ++i)
          if (match(all[i])) {
            if (out) *out = all[i];
            return true;
          }
        return false;
      },
      20000);
}

void ProgramByPointer::SetUp() {
  if (!OnX()) GTEST_SKIP() << "no X display or no X test extension";
  zeb::Seams s = zeb::CurrentSeams();
  s.inquiryTimeoutMs = 120000;
  // Runs after the default time-out is set, so a derived fixture can override it.
  TuneSeams(s);
  seams = std::make_unique<zeb::ScopedSeams>(s);
  sim = std::make_unique<SimRunner>(Machines(), SimRunner::Mode::Process);
  sim->SetExtraArguments(SimArguments());
  ASSERT_TRUE(sim->Start());
  PrepareSim();
  // A fatal assertion inside PrepareSim returns only from PrepareSim, so it has to be checked for
  // here.
  if (HasFatalFailure()) return;
  run = std::make_unique<MainWindowRun>(sim->BasePort());
  SelectLanguage(QStringLiteral("English"));
  QObject::connect(&closer, &QTimer::timeout, [this] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<ZEB_MessageDlg*>(w);
      // A box is clicked once the server shows it (a click before that lands
      // on the window behind), and again when it is still open a second
      // after a click: the box runs its own event loop, and one missed click
      // would leave it, and the test, waiting for ever.
      if (!box || !box->isVisible() || clicking || !box->windowHandle() || !box->windowHandle()->isExposed()) continue;
      if (box == lastBox && okClicked.elapsed() < 1000) continue;
      clicking = true;
      // lastBox turns null when its box is destroyed, so a later box at the same address still
      // counts as new and its text is recorded.
      if (box != lastBox) messages.push_back(box->Text());
      lastBox = box;
      okClicked.start();
      XClick(&box->OkButton());
      clicking = false;
    }
  });
  closer.start(100);
}

// GoogleTest calls this even after SetUp skipped or failed, so each step has to cope with members
// that were never made.
void ProgramByPointer::TearDown() {
  closer.stop();
  Close();
  run.reset();
  sim.reset();
}

void ProgramByPointer::Open() {
  main = std::make_unique<CZEB_T1Dlg>();
  g_pMainDlg = main.get();
  if (MakePagesLate()) main->ShowBeforeHiddenPages();
  main->Create();
  // Qt applies a change of modality only to a hidden window, so this comes before show.
  if (RunsModal()) main->setWindowModality(Qt::ApplicationModal);
  main->show();
  ASSERT_TRUE(ComesToRest(*main, 1, 90000));
}

// Does nothing without a window, so a test may close early and TearDown can still call it.
// Clearing the machines lets a following Open count from zero.
void ProgramByPointer::Close() {
  if (!main) return;
  main->OnClose();
  main.reset();
  g_pMainDlg = nullptr;
  GetSystemContext().machines.clear();
}

void ProgramByPointer::ShowPage(int page) {
  ASSERT_TRUE(XClick(&main->PageButton(page)));
  ASSERT_TRUE(Pump([&] { return main->CurrentPage() == page; }, 10000)) << "page " << page;
  Settle(300);
}

void ProgramByPointer::SelectOutputOnPage(int i) {
  ShowPage(PAGE_OUTPUT);
  auto* page = dynamic_cast<ZEB_OutputDlg*>(main->Host().PageWindow(PAGE_OUTPUT));
  ASSERT_NE(page, nullptr);
  // The click position comes from the page's own layout functions, for card 0 at the page's
  // present size, so it follows a resize.
  const zeb::Rect b = ZEB_OutputDlg::BoxRect(ZEB_OutputDlg::CardRect({0, 0, page->width(), page->height()}, 0), i);
  Click(page, QPoint(b.left + 15, b.top + 15));
  ASSERT_TRUE(Pump([&] { return main->OutputInfo().Edit(ZEB_OutputInfoDlg::IDC_MOSAIC_HPOS).isEnabled(); }, 10000));
}

void ProgramByPointer::Click(QWidget* w, QPoint at) {
  ASSERT_TRUE(XClick(w, at));
  Settle(250);
}

void ProgramByPointer::Type(QWidget* edit, const QString& text) {
  Click(edit);
  ASSERT_TRUE(XKey("End"));
  // Erases at most six characters: "1920" takes four presses and the other two find nothing, but a
  // longer text would keep its beginning.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(XKey("BackSpace"));
  ASSERT_TRUE(XType(text));
  ASSERT_TRUE(XKey("Return"));
  Settle(300);
}

void ProgramWithLivePreviews::SetUp() {
  // The program's own application on X, made before the fixture would make a plainer one.
  if (!EnsureXProgramApp()) GTEST_SKIP() << "needs an X display";
  if (!pointer.Ok()) GTEST_SKIP() << "needs the X test extension";
  zeb::InstallPreviewSdl();
  ProgramByPointer::SetUp();
  // A skip or failure in the base SetUp returns only from that function; without this check Open
  // would run with no simulator.
  if (HasFatalFailure() || IsSkipped()) return;
  Open();
}

void ProgramWithLivePreviews::TearDown() {
  GetSystemContext().StopAllPreviews();
  ProgramByPointer::TearDown();
}

}  // namespace zeb::test
