// The system object's construction, destruction and preview channels.
#include "core/system_context.h"

#include <QCoreApplication>
#include <QThread>

CSystemContext::CSystemContext() {
  // Members start from their initial values above: the default state, the
  // empty list and strings, then the 18 idle preview channels.
  answered = 1;
  connected = 0;
  presetBank = 0;
  InitPreview();
  panelLocked = 0;
  panelReady = 0;
  outputBoardCount = 0;
  currentGroup = 0;
  deviceInfoKind2Count = 0;
  deviceInfoKind1Count = 0;
  presetKeyMode = 0;
  currentPage = 0;
  groupMode = 0;
  InitDefaultState();
  updateMode = 0;
  tbarPosition = 0;
  auxTakeFlag = 2;
  mainTakeFlag = 1;
  for (int k = 0; k < kControlKeys; ++k) {
    keys[k].lampA = 0;
    keys[k].lampB = 0;
    keys[k].mode = 0;
    keys[k].changed = 0;
  }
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
