// The real X pointer and keyboard of the display a test runs on: a move or a
// click made here reaches the program's windows exactly as a mouse's would,
// through the server's window stacking, grabs and the toolkit's event path.
// XPointer speaks to the server's test extension itself; the free functions
// below drive xdotool (the same extension underneath) and wait for it to
// finish, after which the caller turns its event loop until the program has
// reacted.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace zeb::test {


// True when there is a display and xdotool to drive it.
inline bool HaveXPointer() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

inline bool XDoTool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), args);
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Moves the pointer to a point in screen coordinates.
inline bool XMoveTo(QPoint global) {
  return XDoTool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}
inline bool XButtonDown(int button = 1) { return XDoTool({"mousedown", QString::number(button)}); }
inline bool XButtonUp(int button = 1) { return XDoTool({"mouseup", QString::number(button)}); }

// A click at a point of a widget (its own coordinates).
inline bool XClick(const QWidget* w, QPoint at, int button = 1) {
  return XMoveTo(w->mapToGlobal(at)) && XDoTool({"click", QString::number(button)});
}
inline bool XClick(const QWidget* w) { return XClick(w, w->rect().center()); }
inline bool XDoubleClick(const QWidget* w, QPoint at) {
  return XMoveTo(w->mapToGlobal(at)) && XDoTool({"click", "--repeat", "2", "--delay", "80", "1"});
}

// Types text into the focused window, and presses keys by their X names ("Return", "ctrl+a").
inline bool XType(const QString& text) { return XDoTool({"type", "--delay", "30", text}); }
inline bool XKey(const QString& keys) { return XDoTool({"key", keys}); }

// The same, as the project-page tests name it.
inline bool PointerAvailable() { return HaveXPointer(); }
inline bool ClickWithPointer(const QWidget& w) { return XClick(&w); }

}  // namespace zeb::test


namespace zeb::test {

class XPointer {
 public:
  // Opens a connection of its own to $DISPLAY; Ok() is false without a display
  // or without the test extension.
  XPointer();
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  bool Ok() const;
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

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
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
