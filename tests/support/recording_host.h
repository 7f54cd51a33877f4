#pragma once
// A parent window for widget tests (a plain widget or a dialog page) that
// records the window messages posted and sent to it.
#include <QCoreApplication>
#include <QSize>
#include <QWidget>
#include <vector>

#include "platform/messages.h"

namespace zeb::test {

struct Posted {
  unsigned msg;
  zeb::WPARAM w;
  zeb::LPARAM l;
  friend bool operator==(const Posted&, const Posted&) = default;
};

template <class Base>
class RecordingHostOf : public Base, public zeb::MessageTarget {
 public:
  explicit RecordingHostOf(QSize size = {800, 600}) { this->resize(size); }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    got.push_back({msg, w, l});
    return 0;
  }
  // Delivers what was posted and hands over everything received so far.
  std::vector<Posted> Take() {
    QCoreApplication::processEvents();
    std::vector<Posted> out;
    out.swap(got);
    return out;
  }
  std::vector<Posted> got;

 protected:
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || Base::event(e); }
};
using RecordingHost = RecordingHostOf<QWidget>;

}  // namespace zeb::test
