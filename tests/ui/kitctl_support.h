#pragma once
// Small helpers of the control tests: the application object and a parent
// window that records the messages its controls post to it.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

#include "platform/messages.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"

// The window system's own entry points (exported by QtGui for input
// simulation): events given here take the whole way a real click or key takes,
// through the top-level window, its focus handling and the shortcut map.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT bool qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace kitctl_test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_ui"); }

// Put first among a fixture's members so the application exists before any widget.
struct AppInit {
  AppInit() { EnsureApp(); }
};

using Msg = zeb::test::Posted;

// A parent window (a plain widget or a dialog page) that records what is posted to it.
template <class Base>
class RecorderOf : public zeb::test::RecordingHostOf<Base> {
 public:
  RecorderOf() : zeb::test::RecordingHostOf<Base>(QSize(400, 300)) {}
};
using Recorder = RecorderOf<QWidget>;

// A key pressed and released on w, as the keyboard would deliver it.
inline void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

inline int KeyOf(QChar c) {
  if (c == '-') return Qt::Key_Minus;
  if (c == '.') return Qt::Key_Period;
  if (c == '+') return Qt::Key_Plus;
  if (c == ' ') return Qt::Key_Space;
  if (c.isLetter()) return Qt::Key_A + (c.toUpper().unicode() - 'A');
  if (c.isDigit()) return Qt::Key_0 + (c.unicode() - '0');
  return Qt::Key_unknown;
}

// Types s character by character.
inline void Type(QWidget* w, const QString& s) {
  for (QChar c : s) Key(w, KeyOf(c), QString(c));
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons held = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, QPointF(w->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// A left click at `at` inside w, delivered to w's top-level window as the
// window system delivers it.
inline void SysClick(QWidget* w, QPoint at) {
  static int stamp = 1000;
  QWidget* top = w->window();
  QWindow* win = top->windowHandle();
  const QPointF local(w->mapTo(top, at));
  const QPointF global(w->mapToGlobal(at));
  qt_handleMouseEvent(win, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, stamp += 20);
  qt_handleMouseEvent(win, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier,
                      stamp += 20);
  qt_handleMouseEvent(win, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                      stamp += 500);  // far apart, so two clicks never make a double click
  QCoreApplication::processEvents();
}

// A key pressed and released on the focus window, as the window system delivers it.
inline void SysKey(QWidget* window, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWindow* win = window->window()->windowHandle();
  qt_handleKeyEvent(win, QEvent::KeyPress, key, mods, text, false, 1);
  qt_handleKeyEvent(win, QEvent::KeyRelease, key, mods, text, false, 1);
  QCoreApplication::processEvents();
}

// Runs the event loop until done() or the time is up; the result of done().
inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Shows the window and makes it the active one, so focus changes take effect.
inline void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  WaitFor([&] { return QApplication::activeWindow() == window; }, 1000);
}

}  // namespace kitctl_test
