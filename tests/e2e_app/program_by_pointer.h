#pragma once
// The main window in this process on the real X server, the real link and a
// zeb-sim process: the fixture of the end-to-end tests that click and type
// through the X pointer and keyboard. Message boxes are answered OK with the
// pointer and their texts kept in order.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/seams.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"

namespace zeb::test {

// The application on the X server (xcb), made once; false without a display.
bool OnXServer();
// The same, and false without the X test extension too.
bool OnX();
// Turns the event loop for ms milliseconds.
void Settle(int ms);
// Bottom-to-top index of a top-level window among the X root's children; -1
// when it is not one of them (or without Xlib).
int StackIndex(WId window);
// The top-level window the user sees at a point of the screen: the topmost
// viewable child of the X root that holds it; 0 when none (or without Xlib).
WId TopWindowAt(QPoint global);

// The program has found `machines` machines and inquired them, the control
// keyboard has reported its ports and their steps are done (a pause, then the
// current machine inquired again), and that state held for a second, so no
// key or click lands in a re-inquiry that refuses it; then the start-up's busy
// window is gone and the window takes input again.
::testing::AssertionResult ComesToRest(CZEB_T1Dlg& main, std::size_t machines, int ms);

// The message box on screen now: shown, exposed, and the screen shows the box
// itself where it lies (no window covers it); null when there is none.
ZEB_MessageDlg* BoxOnTop();

// A press and release of `key` on the simulated control keyboard; true when
// the simulator took both.
bool TapKey(SimRunner& sim, int key);

// The 32-byte commands the machine at `ip` logged, but the version queries the
// program sends on its own from time to time.
std::vector<LoggedCommand> MachineCommands(const SimRunner& sim, const std::string& ip);
// Waits (20 s at most) for a command of the machine at `ip`, from the
// `mark`-th on, that `match` accepts; it goes to `out` when given.
bool WaitMachineCommand(const SimRunner& sim, const std::string& ip, std::size_t mark,
                        const std::function<bool(const LoggedCommand&)>& match, LoggedCommand* out = nullptr);

// The main window of this process, made and shown as the program's only one;
// the program's pointer to it goes with it.
struct ShownMainWindow {
  ShownMainWindow() {
    g_pMainDlg = &main;
    main.Create();
    main.show();
  }
  ~ShownMainWindow() { g_pMainDlg = nullptr; }
  ShownMainWindow(const ShownMainWindow&) = delete;
  ShownMainWindow& operator=(const ShownMainWindow&) = delete;

  CZEB_T1Dlg main;
};

class ProgramByPointer : public ::testing::Test {
 protected:
  // The machines the simulator plays.
  virtual std::vector<SimMachine> Machines() const = 0;
  // The seams the program runs with (the inquiry's time-out is long already).
  virtual void TuneSeams(zeb::Seams& /*seams*/) const {}
  // Further options of the simulator process (its --input, say).
  virtual std::vector<std::string> SimArguments() const { return {}; }
  // Control lines for the simulator before the program starts.
  virtual void PrepareSim() {}
  // The main window runs application-modal, as the program runs it (DoModal):
  // windows of no owner are then blocked for input.
  virtual bool RunsModal() const { return false; }
  // The window shows first and makes its hidden pages afterwards, one per turn,
  // as the program starts for a user; by default every page is made with it.
  virtual bool MakePagesLate() const { return false; }

  void SetUp() override;
  void TearDown() override;
  // The program starts, finds and inquires the machine, and comes to rest.
  void Open();
  void Close();
  void ShowPage(int page);
  // Output i of the first machine's card, clicked on the OUTPUT page: the
  // parameter panel then shows it.
  void SelectOutputOnPage(int i);
  void Click(QWidget* w, QPoint at);
  void Click(QWidget* w) { Click(w, w->rect().center()); }
  // Types a number into an edit as a user does: click, erase the old number
  // key by key, type, Enter.
  void Type(QWidget* edit, const QString& text);
  // The first machine's commands (see MachineCommands), and a wait for one.
  std::vector<LoggedCommand> Commands() const { return MachineCommands(*sim, Machines().front().ip); }
  bool WaitCommand(std::size_t mark, const std::function<bool(const LoggedCommand&)>& match,
                   LoggedCommand* out = nullptr) const {
    return WaitMachineCommand(*sim, Machines().front().ip, mark, match, out);
  }

  std::unique_ptr<zeb::ScopedSeams> seams;
  std::unique_ptr<SimRunner> sim;
  std::unique_ptr<MainWindowRun> run;
  std::unique_ptr<CZEB_T1Dlg> main;
  QTimer closer;
  bool clicking = false;
  QPointer<ZEB_MessageDlg> lastBox;  // the box clicked last (its text is kept once)
  QElapsedTimer okClicked;           // since the last OK click
  std::vector<QString> messages;
};

// The same with the program's own X application and its live previews
// (SDL), opened in SetUp; the previews stop before the close.
class ProgramWithLivePreviews : public ProgramByPointer {
 protected:
  void SetUp() override;
  void TearDown() override;

  XPointer pointer;
};

}  // namespace zeb::test
