/*
 * Keeps one process-wide list of open windows, in order of registration, for finding and raising
 * them. Look-ups and changes first drop the entries whose window was destroyed, so the loops meet
 * live objects. Raising tries the window's own activator, then the default one, then slots called
 * by name. No lock guards the list, so the calls must all come from one thread.
 */
#include "platform/window_registry.h"

#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <vector>

namespace zeb {

namespace {

struct Entry {
  // Turns null by itself when the window is destroyed, which is how DropDead recognises the entry;
  // it does not own the window.
  QPointer<QObject> window;
  QString className;
  WindowActivator activator;
};

std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

WindowActivator& DefaultActivator() {
  static WindowActivator activator;
  return activator;
}

void DropDead() {
  auto& r = Registry();
  std::erase_if(r, [](const Entry& e) { return e.window.isNull(); });
}

void CallIfPresent(QObject* obj, const char* method, const char* signature) {
  // The look-up needs the full signature with parentheses, the call the bare name. An object
  // without the method is passed over silently.
  if (obj->metaObject()->indexOfMethod(signature) >= 0) QMetaObject::invokeMethod(obj, method);
}

QString TitleOf(QObject* w) {
  QVariant v = w->property("windowTitle");
  if (!v.isValid()) v = w->property("title");
  return v.toString();
}

}  // namespace

void RegisterTopLevelWindow(QObject* window, const QString& className, WindowActivator activator) {
  if (!window) return;
  // Taking out an earlier entry first keeps one per window; registering again replaces its class
  // name and activator and moves it to the end.
  UnregisterTopLevelWindow(window);
  Registry().push_back({window, className, std::move(activator)});
}

void SetDefaultWindowActivator(WindowActivator activator) { DefaultActivator() = std::move(activator); }

void UnregisterTopLevelWindow(QObject* window) {
  DropDead();
  std::erase_if(Registry(), [window](const Entry& e) { return e.window == window; });
}

}  // namespace zeb

bool FindWindowByClass(const QString& className, const QString* title, QObject*& window) {
  zeb::DropDead();
  window = nullptr;
  for (const auto& e : zeb::Registry()) {
    if (e.className != className) continue;
    if (title && zeb::TitleOf(e.window) != *title) continue;
    window = e.window;
    break;
  }
  return window == nullptr;
}

void ActivateWindow(QObject* window) {
  if (!window) return;
  zeb::DropDead();
  for (const auto& e : zeb::Registry()) {
    if (e.window == window && e.activator) {
      e.activator(window);
      return;
    }
  }
  // An empty std::function tests false, so the slots below are reached when no default was set.
  if (const auto& activator = zeb::DefaultActivator()) {
    activator(window);
    return;
  }
  // Widgets and windows alike: these are slots, reachable without their types.
  if (window->property("minimized").toBool() || window->property("visibility").toInt() == 3 /* minimised */)
    zeb::CallIfPresent(window, "showNormal", "showNormal()");
  zeb::CallIfPresent(window, "raise", "raise()");
  zeb::CallIfPresent(window, "requestActivate", "requestActivate()");
}
