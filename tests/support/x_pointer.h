// The X server's one real pointer, moved and clicked as a user's hand does it
// (xdotool, through the XTest extension). For tests that run on X (xcb).
#pragma once

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace zeb::test {

// True when the pointer can be driven: an X display and xdotool.
inline bool PointerAvailable() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Moves the pointer to the middle of the widget and clicks the left button.
// The click reaches the program through its event loop afterwards.
inline bool ClickWithPointer(const QWidget& w) {
  const QPoint p = w.mapToGlobal(w.rect().center());
  return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                       QString::number(p.x()), QString::number(p.y()),
                                                       QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

}  // namespace zeb::test
