// The real X pointer and keyboard of the display a test runs on, driven with
// xdotool (XTest underneath): the events reach the program through the X
// server exactly as a user's would. Each call waits for xdotool to finish;
// the caller then turns its event loop until the program has reacted.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QWidget>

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
