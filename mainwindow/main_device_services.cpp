// The main window's implementation of the services the core calls.
#include "mainwindow/main_device_services.h"

#include <QWidget>

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/panel/key_table.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "link/link.h"
#include "platform/codepage.h"
#include "ui/input_block.h"

namespace {

CSystemContext& Ctx() { return GetSystemContext(); }

}  // namespace

// Cut and take have separate timer ids because the id is all that reaches OnDeviceTimer(), which
// reads the kind back from it.
void CDeviceKeyActions::DeferTake(bool cut) { services_.SetTimer(cut ? IDT_DEFERRED_CUT : IDT_DEFERRED_TAKE, 100); }

void CDeviceKeyActions::PostLockState(int locked) { services_.PostDeviceEvent(EVT_LOCK_STATE, locked); }

// The timer callback goes through the virtual OnDeviceTimer(), so a derived window sees each
// expiry first. The fallback deviceActions_ must stay declared before keys_, since members are
// made in that order and keys_ is given a reference to it. An actions object passed in has to
// outlive this one.
CMainDeviceServices::CMainDeviceServices(QObject* host, zeb::KeyActions* actions)
    : host_(host), timers_(host, [this](unsigned id) { OnDeviceTimer(id); }), keys_(actions ? *actions : deviceActions_) {}

// g_pMainDlg is cleared by the start-up code that set it, right after the
// modal run and before the window object goes; nothing here touches it.
CMainDeviceServices::~CMainDeviceServices() = default;

bool CMainDeviceServices::IsWindowEnabled() const {
  if (auto* w = qobject_cast<QWidget*>(host_)) return !zeb::IsWindowInputBlocked(w);
  return windowEnabled_;
}

// The flag is kept for a widget host too, but IsWindowEnabled() reads it only when the host is no
// widget.
void CMainDeviceServices::EnableWindow(bool enable) {
  if (auto* w = qobject_cast<QWidget*>(host_)) zeb::BlockWindowInput(w, !enable);
  windowEnabled_ = enable;
}

// The last id and value are noted when the event is posted, before the host has handled it.
void CMainDeviceServices::PostDeviceEvent(int id, int value) {
  lastEventId_ = id;
  lastEventValue_ = value;
  zeb::PostMessage(host_, UM_DEVICE_EVENT, static_cast<zeb::WPARAM>(id), value);
}

void CMainDeviceServices::PostFullRefresh() { zeb::PostMessage(host_, UM_FULL_REFRESH, 0, 0); }

void CMainDeviceServices::PostKeyboardRefresh(int lParam) {
  zeb::PostMessage(host_, UM_KEYBOARD, KBN_REFRESH_LAMPS, lParam);
}

void CMainDeviceServices::PostScreenChoiceChanged() { zeb::PostMessage(host_, UM_SCREEN_CHOICE_CHANGED, 0, 0); }

void CMainDeviceServices::SendKeyLamps() {
  zeb::PushPanelLamps();
  zeb::PushUsbKeyboardLamps();
}

// A status from a machine that MarkMachineOnline() does not accept changes nothing. Otherwise each
// status restarts that machine's watchdog period.
void CMainDeviceServices::OnMachineStatus(const char* ip) {
  CSystemContext& c = Ctx();
  int position = -1;
  if (!c.MarkMachineOnline(ip, position)) return;
  SetMachineOnline(position);
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return;
  const MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  // SetMachineOnline() stays silent when the state is unchanged, so this call also covers a
  // machine that became current while already online.
  if (m.current) SetCurrentMachineOnline(true);
  KillTimer(m.watchdogTimerId);
  SetTimer(m.watchdogTimerId, zeb::CurrentSeams().watchdogPeriodMs);
}

void CMainDeviceServices::SetMachineOnline(int position) {
  CSystemContext& c = Ctx();
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return;
  MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  const std::uint8_t online = m.online != 0 ? 1 : 0;
  // firstReport_ is one flag for the whole object, not one per machine: the first valid call
  // passes whatever the state, later ones only on a change. With online 1 and previousOnline 0 the
  // change is reported and both become 1; the next status finds 1 and 1 and returns here.
  if (!firstReport_ && online == m.previousOnline) return;
  m.online = m.previousOnline = online;
  firstReport_ = false;
  if (m.current) SetCurrentMachineOnline(online != 0);
  OnMachineOnlineChanged(m.number);
}

void CMainDeviceServices::SetCurrentMachineOnline(bool online) {
  CSystemContext& c = Ctx();
  c.connected = online ? 1 : 0;
  OnCurrentMachineLamp(online);
  // Losing the current machine releases the panel lock; coming online leaves the lock as it is.
  if (!online && c.panelLocked) c.SetPanelLocked(false);
}

void CMainDeviceServices::OnDeviceTimer(unsigned id) {
  CSystemContext& c = Ctx();
  switch (id) {
    case IDT_INPUT_REQUERY:
      // This goes to timers_ directly because KillTimer() ignores this id; through it the timer
      // would keep firing.
      timers_.Kill(id);
      for (int i = 0; i < MachineState::kInputs; ++i) {
        // Only flagged inputs are asked again, with the input's index as the first byte, and the
        // flag is cleared once the query is sent.
        if (!c.inputRequery[i]) continue;
        std::uint8_t d[32] = {static_cast<std::uint8_t>(i)};
        c.SendCommand(CMD_QUERY_INPUT, d);
        c.inputRequery[i] = 0;
      }
      break;
    case IDT_VERSION_QUERY: {
      KillTimer(id);
      c.SendCommand(CMD_QUERY_VERSIONS, nullptr);
      break;
    }
    case IDT_DEFERRED_TAKE:
    case IDT_DEFERRED_CUT:
      // The timer is ended before the take runs, which makes it a one-shot and leaves alone a
      // timer the take itself may arm.
      KillTimer(id);
      keys_.DeferredTake(id == IDT_DEFERRED_CUT);
      break;
    case IDT_TAKE_ANSWER: zeb::OnTakeAnswerOverdue(); break;
    default:
      break;
  }
  // Watchdog: a machine is marked offline at its second miss.
  for (std::size_t i = 0; i < c.machines.size(); ++i) {
    MachineRecord& m = c.machines[i];
    if (m.watchdogTimerId != id) continue;
    // From a count of 0 the first expiry gives 1 and changes nothing; the second gives 2, marks
    // the machine offline and starts the count over. The online flag has to be cleared before
    // SetMachineOnline(), which reads it to detect the change.
    if (++m.watchdogMisses > 1) {
      m.online = 0;
      SetMachineOnline(static_cast<int>(i));
      m.watchdogMisses = 0;
    }
  }
}

void CMainDeviceServices::SetTimer(unsigned id, unsigned milliseconds) {
  // The input re-query runs from the first heartbeat that disagrees with the
  // model; later heartbeats leave it running, so it comes within its period.
  if (id == IDT_INPUT_REQUERY && timers_.IsSet(id)) return;
  timers_.Set(id, milliseconds);
}

void CMainDeviceServices::KillTimer(unsigned id) {
  // Only the re-query's own expiry ends it (see SetTimer).
  if (id == IDT_INPUT_REQUERY) return;
  timers_.Kill(id);
}

void CMainDeviceServices::OnExternalDeviceData(int id, const std::uint8_t* data, std::int32_t* length,
                                               const char* sender) {
  if (id != EVT_DEVICE_DATA) return;
  // A length of zero passes; only a negative one is refused. The sender is checked here because
  // the log line and the receiver below both use it.
  if (!data || !length || *length < 0 || !sender) {
    qCInfo(lcDevice) << "external device data dropped: no bytes or no sender";
    return;
  }
  // Calling an empty std::function would throw, so a receiver that was not installed is caught
  // first.
  if (!externalData_) {
    qCInfo(lcDevice) << "external device data from" << sender << "dropped:" << *length
                     << "bytes and no page that serves external devices";
    return;
  }
  externalData_(data, length, sender);
}

bool IsSameIpText(const char* narrow, const QString& wide) {
  if (!narrow) return false;
  return zeb::FromNarrow(narrow) == wide;
}
