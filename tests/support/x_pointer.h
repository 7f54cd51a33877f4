// The real X pointer and keyboard of the display a test runs on: a move, a
// click or a key made here reaches the program's windows exactly as a mouse's
// or a keyboard's would, through the server's window stacking, grabs, focus
// and the toolkit's event path. One mechanism: the server's test extension
// (XTest), on a connection of the tests' own. Each function returns once the
// server has taken the events; the caller then turns its event loop until the
// program has reacted (XPointer below does that itself).
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

namespace zeb::test {

// True when there is a display with the test extension to drive it.
bool HaveXPointer();

// Moves the pointer to a point in screen coordinates.
bool XMoveTo(QPoint global);
bool XButtonDown(int button = 1);
bool XButtonUp(int button = 1);

// A click at a point in screen coordinates, and at a point of a widget (its own coordinates).
bool XClickAt(QPoint global, int button = 1);
inline bool XClick(const QWidget* w, QPoint at, int button = 1) { return XClickAt(w->mapToGlobal(at), button); }
inline bool XClick(const QWidget* w) { return XClick(w, w->rect().center()); }
bool XDoubleClick(const QWidget* w, QPoint at);

// Types text (printable ASCII) into the focused window, and presses keys by
// their X names, modifiers joined with '+' ("Return", "ctrl+a", "ctrl+End").
bool XType(const QString& text);
bool XKey(const QString& keys);

// The same, as the project-page tests name it.
inline bool PointerAvailable() { return HaveXPointer(); }
inline bool ClickWithPointer(const QWidget& w) { return XClick(&w); }

}  // namespace zeb::test

namespace zeb::test {

// The pointer again, for tests that want the event loop turned after each
// step until the server's events have reached the program.
class XPointer {
 public:
  // Ok() is false without a display or without the test extension.
  bool Ok() const { return HaveXPointer(); }
  // Moves to a point in screen coordinates.
  void MoveTo(QPoint global);
  // Moves there, presses and releases the left button, and keeps the event loop
  // turning until the server's events have reached the program.
  void Click(QPoint global);
  // A click at the middle of a widget that is on screen.
  void Click(const QWidget& widget);
  // The left button pressed at the middle of a widget, and let go.
  void Press(const QWidget& widget);
  // The left button pressed at a point in screen coordinates (a drag starts here).
  void Press(QPoint global);
  void Release();
};

}  // namespace zeb::test

namespace zeb::test {

// The program's application object on the X server, with the program's own
// platform settings (live views are native child windows, their siblings stay
// alien; Arial is drawn in Liberation Sans). False without a display.
bool EnsureXProgramApp();

// The whole X screen as it stands, saved as build/gallery/<name>.
void SaveScreen(const QString& name);

}  // namespace zeb::test
