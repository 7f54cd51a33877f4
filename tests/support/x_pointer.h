// The X server's own pointer, driven through its test extension: a move or a
// click made here reaches the program's windows exactly as a mouse's would,
// through the server's window stacking, grabs and the toolkit's event path.
#pragma once

#include <QPoint>
#include <QString>
#include <memory>

class QWidget;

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
