#include "ui/input_block.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "core/log.h"

namespace zeb {
namespace {

bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Enter:  // a leave still passes, so no control stays lit
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

class InputBlocker final : public QObject {
 public:
  static InputBlocker& Get() {
    static QPointer<InputBlocker> one;
    if (!one) {
      one = new InputBlocker;
      one->setParent(qApp);  // ends with the application
      qApp->installEventFilter(one);
    }
    return *one;
  }

  void Set(QWidget* window, bool block) {
    Prune();
    auto it = Find(window);
    if (block && it == blocked_.end()) {
      blocked_.push_back(window);
      // A button held down when the block starts gets no release: let go of
      // the pointer grab the way the system cancels a capture.
      if (QWidget* g = QWidget::mouseGrabber(); g && g->window() == window) g->releaseMouse();
    } else if (!block && it != blocked_.end()) {
      blocked_.erase(it);
    }
  }

  bool Has(const QWidget* window) {
    Prune();
    return Find(window) != blocked_.end();
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (blocked_.empty() || !IsUserInput(e->type())) return false;
    const QWidget* top = TopOf(obj);
    if (!top || Find(top) == blocked_.end()) return false;
    if (e->type() == QEvent::ShortcutOverride) e->accept();  // keeps the shortcut map out of it
    else e->ignore();
    return true;
  }

 private:
  using List = std::vector<QPointer<QWidget>>;

  List::iterator Find(const QWidget* w) {
    for (auto it = blocked_.begin(); it != blocked_.end(); ++it)
      if (it->data() == w) return it;
    return blocked_.end();
  }

  void Prune() {
    std::erase_if(blocked_, [](const QPointer<QWidget>& p) { return p.isNull(); });
  }

  // The top-level widget an event's receiver belongs to: a widget's window, a
  // native window's top-level widget, or the widget a shortcut or action
  // object sits on.
  const QWidget* TopOf(QObject* obj) const {
    if (obj->isWidgetType()) return static_cast<QWidget*>(obj)->window();
    if (obj->isWindowType()) {
      QWindow* w = static_cast<QWindow*>(obj);
      while (QWindow* p = w->parent()) w = p;
      for (const auto& b : blocked_)
        if (b && b->windowHandle() == w) return b.data();
      return nullptr;
    }
    for (QObject* p = obj->parent(); p; p = p->parent())
      if (p->isWidgetType()) return static_cast<QWidget*>(p)->window();
    return nullptr;
  }

  List blocked_;
};

}  // namespace

void BlockWindowInput(QWidget* window, bool block) {
  if (!window) return;
  if (!qApp) {
    qCWarning(lcUi) << "input block refused: no application object";
    return;
  }
  InputBlocker::Get().Set(window, block);
}

bool IsWindowInputBlocked(const QWidget* window) {
  if (!window || !qApp) return false;
  return InputBlocker::Get().Has(window);
}

}  // namespace zeb
