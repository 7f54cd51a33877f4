/*
 * Sends TAKE commands in three layers and ends the wait for their answer. SendAwaitedTake calls
 * SendAnnouncedTake, which calls SendTake, and the SendResult is passed up unchanged. Only an
 * awaited take that was sent clears panelReady and starts the timer; then either
 * SetPanelReady(true) stops that timer or OnTakeAnswerOverdue decides whether to free the panel.
 */
#include "core/panel/take.h"

#include <cmath>

#include <QCoreApplication>
#include <QMetaObject>

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"

namespace zeb {

std::uint8_t TransitionTenths(float seconds) {
  // Halves round away from zero: 1.25 s gives 13, while 0.04 s gives 0, which TakeOrCut sends as a
  // cut.
  const double tenths = std::round(static_cast<double>(seconds) * 10.0);
  return tenths <= 0 ? 0 : tenths >= 255 ? 255 : static_cast<std::uint8_t>(tenths);
}

SendResult SendTake(TakeMode mode, std::uint8_t value, TakeFlags flags) {
  CSystemContext& c = GetSystemContext();
  const bool context = flags == TakeFlags::FromContext;
  const std::uint8_t d[32] = {static_cast<std::uint8_t>(mode), value,
                              std::uint8_t(context && c.mainTakeFlag == 1 ? 1 : 0),
                              std::uint8_t(context && c.auxTakeFlag == 2 ? 1 : 0)};
  return c.SendCommand(CMD_TAKE, d);
}

unsigned TakeAnswerWaitMs() {
  // 1.5 s is 15 tenths and adds 1500 ms; the one-byte limit caps the addition at 25500 ms.
  return CurrentSeams().takeAnswerTimeoutMs + 100u * TransitionTenths(GetSystemContext().transitionTime);
}

SendResult SendAnnouncedTake(TakeMode mode, std::uint8_t value) {
  const SendResult r = SendTake(mode, value);
  if (r == SendResult::Sent) return r;
  qCWarning(lcPanel) << "take (mode" << static_cast<int>(mode) << ") not sent:" << SendResultText(r)
                     << "- the panel stays as it was";
  // Posted: the caller may be a keyboard report that holds the window disabled.
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { if (g_pMainDlg) g_pMainDlg->ShowMessageBox(g_uiTexts[kTextMachineOffline]); },
        Qt::QueuedConnection);
  return r;
}

SendResult SendAwaitedTake(TakeMode mode, std::uint8_t value) {
  const SendResult r = SendAnnouncedTake(mode, value);
  if (r != SendResult::Sent) return r;
  CSystemContext& c = GetSystemContext();
  c.SetPanelReady(false);
  if (g_pMainDlg) g_pMainDlg->SetTimer(IDT_TAKE_ANSWER, TakeAnswerWaitMs());
  return r;
}

void OnTakeAnswerOverdue() {
  // Stopped before the returns below, so none of them leaves this wait's timer set.
  if (g_pMainDlg) g_pMainDlg->KillTimer(IDT_TAKE_ANSWER);
  CSystemContext& c = GetSystemContext();
  if (c.panelReady) return;
  if (c.inquiryRunning) {
    qCInfo(lcPanel) << "take unanswered: the running inquiry makes the panel ready when it ends";
    return;
  }
  // At 50, say, the panel stays not ready with no timer left, so a later SetPanelReady(true) has
  // to free it.
  if (c.tbarPosition != 0 && c.tbarPosition != 100) {
    qCInfo(lcPanel) << "take unanswered: the T-bar at" << c.tbarPosition << "keeps the panel until it rests";
    return;
  }
  qCWarning(lcPanel) << "take unanswered: no status report within" << TakeAnswerWaitMs() << "ms, the panel is ready again";
  c.SetPanelReady(true);
}

}  // namespace zeb
