/*
 * Holds start-up callbacks in a queue that an application-wide event filter releases: the first
 * exposed top-level window sets a flag, takes the filter off again and posts the queue's run to
 * the event loop.
 */
#include "app/after_first_expose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <vector>

namespace zeb {
namespace {

class FirstExposeWatch : public QObject {
 public:
  std::vector<std::function<void()>> queued;
  bool exposed = false;

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!exposed && e->type() == QEvent::Expose) {
      auto* w = qobject_cast<QWindow*>(watched);
      if (w && w->isTopLevel() && w->isExposed()) {
        exposed = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { RunQueued(); });
      }
    }
    return false;
  }

  void RunQueued() {
    std::vector<std::function<void()>> work;
    // The queue is swapped out before it runs, so a callback that queues more work adds to an
    // empty vector and cannot upset this loop's iterators.
    work.swap(queued);
    for (auto& w : work) w();
  }
};

FirstExposeWatch* Watch() {
  static FirstExposeWatch* watch = [] {
    auto* w = new FirstExposeWatch;
    w->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(w);
    return w;
  }();
  return watch;
}

}  // namespace

void RunAfterFirstExpose(std::function<void()> work) {
  FirstExposeWatch* watch = Watch();
  watch->queued.push_back(std::move(work));
  if (watch->exposed) QTimer::singleShot(0, watch, [watch] { watch->RunQueued(); });
}

}  // namespace zeb
