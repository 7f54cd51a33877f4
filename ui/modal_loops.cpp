#include "ui/modal_loops.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/log.h"

namespace zeb {

namespace {
bool g_ended = false;
}  // namespace

void EndAllModalLoops() {
  if (g_ended) return;
  g_ended = true;
  qCInfo(lcUi) << "termination: every modal loop ends";
  // Every event loop of the UI thread ends, nested ones included (a modal
  // dialog's run returns as if cancelled); an event loop started from here on
  // returns at once.
  QCoreApplication::exit(0);
}

bool ModalLoopsEnded() { return g_ended; }

void ResetModalLoopsForTest() {
  g_ended = false;
  // The application's own run clears the "quit now" state of the thread.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

}  // namespace zeb
