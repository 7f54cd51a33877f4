#pragma once
// Shared pieces of the factory tests: one application object, a main-window
// stand-in that records the busy window, and a message-box answerer.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/messages.h"
#include "tests/support/box_answers.h"
#include "ui/message_dlg.h"
#include "ui/page_host.h"
#include "ui/messages_ids.h"

namespace zeb::test {

inline void EnsureFactoryApp() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_system";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

// Stands in for the main window: records UM_BUSY (the text, or "" for hide).
// It owns a page host with one registered page, the MISC page as far as its
// panels need it: they reach the main window through that page.
class FakeMain : public QWidget, public zeb::MessageTarget {
 public:
  struct Page : zeb::PageClient {
    MBaseDialog* PageWindow() override { return nullptr; }
  };
  FakeMain() { pages.Register(&misc, -1, {}); }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) override {
    if (msg == UM_BUSY) busy.push_back(w ? *reinterpret_cast<const QString*>(l) : QString());
    else others.push_back(msg);
    return 0;
  }
  std::vector<QString> busy;
  std::vector<unsigned> others;
  zeb::PageHost pages{this};
  Page misc;
};


// Runs the event loop until done() or the bound (seconds) passes.
inline bool SpinUntil(const std::function<bool()>& done, int seconds = 10) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace zeb::test
