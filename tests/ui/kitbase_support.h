#pragma once
// The application object for the dialog, button and picture tests, and a
// parent window that records the messages posted to it.
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QWidget>
#include <vector>

#include "platform/messages.h"
#include "tests/support/widget_app.h"

namespace kitbase_test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_ui", true); }

struct AppInit {
  AppInit() { EnsureApp(); }
};

struct Posted {
  unsigned msg;
  zeb::WPARAM w;
  zeb::LPARAM l;
  friend bool operator==(const Posted&, const Posted&) = default;
};

class Host : public QWidget, public zeb::MessageTarget {
 public:
  Host() { resize(800, 600); }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    got.push_back({msg, w, l});
    return 0;
  }
  std::vector<Posted> Take() {
    QCoreApplication::processEvents();
    std::vector<Posted> out;
    out.swap(got);
    return out;
  }
  std::vector<Posted> got;

 protected:
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || QWidget::event(e); }
};

}  // namespace kitbase_test
