#pragma once
// Top-level windows of this process by class name, so that a second request
// for a window that is already open can find and raise it.
//
// A window registers itself when it is created and unregisters when it goes
// (a destroyed QObject drops out by itself). The title matched is the object's
// "windowTitle" property (QWidget) or "title" property (QWindow).
//
// ActivateWindow restores a minimised window and brings it to the front. A
// window that knows better (for example one showing a modal pop-up that must
// come first) registers its own activator, which is then called instead. The
// widget layer installs the activator for every other window with
// SetDefaultWindowActivator (it can reach QWidget::activateWindow, which is not
// a slot); without one, the slots showNormal/raise/requestActivate are used.
#include <QObject>
#include <QString>
#include <functional>

namespace zeb {

using WindowActivator = std::function<void(QObject* window)>;

// Registers (or re-registers) window under className.
void RegisterTopLevelWindow(QObject* window, const QString& className, WindowActivator activator = {});
void UnregisterTopLevelWindow(QObject* window);
void SetDefaultWindowActivator(WindowActivator activator);

}  // namespace zeb

// Looks for a registered window of className whose title equals *title
// (null title: any title). window receives it or null. True when NONE was found.
bool FindWindowByClass(const QString& className, const QString* title, QObject*& window);

// Nothing for null. Otherwise restores the window when minimised and raises
// and activates it (or calls its registered activator).
void ActivateWindow(QObject* window);
