// The system object's construction, destruction and preview channels.
#include "core/system_context.h"

#include <QCoreApplication>
#include <QThread>

CSystemContext::CSystemContext() {
  // The members start from their initialisers in the class (the key records
  // zeroed, the take flags 1 and 2, "answered" 1); here the 18 idle preview
  // channels and the default state are made, in that order.
  InitPreview();
  InitDefaultState();
}

CSystemContext::~CSystemContext() {
  FreeAllPresetSnapshots();
  StopAllPreviews();
  // The members go in reverse order of declaration afterwards.
}

CSystemContext& GetSystemContext() {
  static CSystemContext context;  // thread-safe initialisation on first use
  return context;
}

void AssertUiThread() {
#ifndef NDEBUG
  if (QCoreApplication* app = QCoreApplication::instance())
    Q_ASSERT_X(QThread::currentThread() == app->thread(), "CSystemContext", "machine state touched off the UI thread");
#endif
}
