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
#include <memory>
#include <vector>

#include "core/seams.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "ui/message_dlg.h"

namespace zeb::test {

// The application on the X server (xcb), made once; false without a display
// or without xdotool.
bool OnX();
// Turns the event loop for ms milliseconds.
void Settle(int ms);

class ProgramByPointer : public ::testing::Test {
 protected:
  // The machines the simulator plays.
  virtual std::vector<SimMachine> Machines() const = 0;
  // The seams the program runs with (the inquiry's time-out is long already).
  virtual void TuneSeams(zeb::Seams& /*seams*/) const {}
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
  void Click(QWidget* w, QPoint at);
  void Click(QWidget* w) { Click(w, w->rect().center()); }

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

}  // namespace zeb::test
