#pragma once
// Small helpers of the control tests: the application object and a parent
// window that records the messages its controls post to it.
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "platform/messages.h"

namespace kitctl_test {

inline void EnsureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

struct Msg {
  unsigned msg;
  zeb::WPARAM w;
  zeb::LPARAM l;
  friend bool operator==(const Msg&, const Msg&) = default;
};

class Recorder : public QWidget, public zeb::MessageTarget {
 public:
  Recorder() { resize(400, 300); }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    got.push_back({msg, w, l});
    return 0;
  }
  // Delivers what was posted so far and hands it over.
  std::vector<Msg> Take() {
    QCoreApplication::processEvents();
    std::vector<Msg> out;
    out.swap(got);
    return out;
  }
  std::vector<Msg> got;

 protected:
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || QWidget::event(e); }
};

}  // namespace kitctl_test
