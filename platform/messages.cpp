#include "platform/messages.h"

#include <QCoreApplication>
#include <QTimer>

namespace zeb {

QEvent::Type MessageEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool PostMessage(QObject* receiver, unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!receiver) return false;
  QCoreApplication::postEvent(receiver, new MessageEvent(msg, wParam, lParam));
  return true;
}

LRESULT SendMessage(MessageTarget* receiver, unsigned msg, WPARAM wParam, LPARAM lParam) {
  return receiver ? receiver->HandleMessage(msg, wParam, lParam) : 0;
}

bool DeliverMessageEvent(MessageTarget* target, QEvent* e) {
  if (e->type() != MessageEvent::EventType()) return false;
  auto* m = static_cast<MessageEvent*>(e);
  if (target) target->HandleMessage(m->msg, m->wParam, m->lParam);
  return true;
}

IdTimers::IdTimers(QObject* owner, std::function<void(unsigned)> onTimer)
    : owner_(owner), onTimer_(std::move(onTimer)) {}

IdTimers::~IdTimers() {
  for (auto& [id, t] : timers_) delete t.data();  // null when the owner already took its children
}

void IdTimers::Set(unsigned id, unsigned milliseconds) {
  QPointer<QTimer>& t = timers_[id];
  if (!t) {
    t = new QTimer(owner_);
    // A timer by id never fires before its time: a delay between a device's
    // commands or a picture's wait is at least what it says (a coarse timer
    // may come up to 5 % early).
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, owner_, [this, id] { onTimer_(id); });
  }
  t->start(int(milliseconds));
}

bool IdTimers::Kill(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || !it->second || !it->second->isActive()) return false;
  it->second->stop();
  return true;
}

bool IdTimers::IsSet(unsigned id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second && it->second->isActive();
}

void IdTimers::KillAll() {
  for (auto& [id, t] : timers_)
    if (t) t->stop();
}

}  // namespace zeb
