#pragma once
// Window messages and timers by id, the way the pages of this program talk.
//
// A posted message is a MessageEvent queued to the receiver; the receiver's
// event() hands it to HandleMessage after the sender's own processing has
// finished. A sent message is a direct, synchronous call of HandleMessage.
// Timers keep their numeric ids per window and repeat until killed.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace zeb {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
constexpr unsigned WM_USER = 0x400;

class MessageEvent : public QEvent {
 public:
  MessageEvent(unsigned msg, WPARAM w, LPARAM l) : QEvent(EventType()), msg(msg), wParam(w), lParam(l) {}
  static QEvent::Type EventType();
  const unsigned msg;
  const WPARAM wParam;
  const LPARAM lParam;
};

// Anything that takes window messages. Widgets derive from it besides their Qt base
// and forward MessageEvents from event() through DeliverMessageEvent.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual LRESULT HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Queues msg to receiver (a QObject that is also a MessageTarget). False when receiver is null.
bool PostMessage(QObject* receiver, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Calls the receiver's handler at once. Returns 0 when receiver is null.
LRESULT SendMessage(MessageTarget* receiver, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// For event(): when e is a MessageEvent, hands it to target and returns true.
bool DeliverMessageEvent(MessageTarget* target, QEvent* e);

// Timers by id for one window. Set replaces a running timer of the same id.
// Each id keeps one QTimer for the life of the window: killing an id stops its
// timer and setting it again restarts the same object, so a watchdog that is
// re-armed on every heartbeat costs no allocation.
class IdTimers {
 public:
  explicit IdTimers(QObject* owner, std::function<void(unsigned id)> onTimer);
  ~IdTimers();
  IdTimers(const IdTimers&) = delete;
  IdTimers& operator=(const IdTimers&) = delete;

  void Set(unsigned id, unsigned milliseconds);
  bool Kill(unsigned id);
  bool IsSet(unsigned id) const;
  void KillAll();

 private:
  QObject* owner_;
  std::function<void(unsigned)> onTimer_;
  std::map<unsigned, QPointer<QTimer>> timers_;
};

}  // namespace zeb
