// The main window's implementation of the services the core calls.
#include "mainwindow/main_device_services.h"

#include <QWidget>
#include <cmath>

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

bool GroupActive(CSystemContext& c) { return c.groupMode == 1 && c.GroupHasMembers(c.currentGroup); }

// Tenths of a second of the transition time, rounded to the nearest tenth
// (2.3 s, stored as 2.2999..., goes out as 23).
std::uint8_t TransitionTenths(float seconds) {
  const long tenths = std::lround(static_cast<double>(seconds) * 10.0);
  return tenths <= 0 ? 0 : tenths >= 255 ? 255 : static_cast<std::uint8_t>(tenths);
}

void SendTake(std::uint8_t mode, std::uint8_t p1) {
  CSystemContext& c = Ctx();
  std::uint8_t d[32] = {mode, p1, std::uint8_t(c.mainTakeFlag == 1 ? 1 : 0), std::uint8_t(c.auxTakeFlag == 2 ? 1 : 0)};
  c.SendCommand(CMD_TAKE, d);
}

}  // namespace

CMainDeviceServices::CMainDeviceServices(QObject* host)
    : host_(host), timers_(host, [this](unsigned id) { OnDeviceTimer(id); }) {}

// g_pMainDlg is cleared by the start-up code that set it, right after the
// modal run and before the window object goes; nothing here touches it.
CMainDeviceServices::~CMainDeviceServices() = default;

bool CMainDeviceServices::IsWindowEnabled() const {
  if (auto* w = qobject_cast<QWidget*>(host_)) return !zeb::IsWindowInputBlocked(w);
  return windowEnabled_;
}

void CMainDeviceServices::EnableWindow(bool enable) {
  if (auto* w = qobject_cast<QWidget*>(host_)) zeb::BlockWindowInput(w, !enable);
  windowEnabled_ = enable;
}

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

void CMainDeviceServices::OnPanelKey(int key) {
  if (key == zeb::kKeyCut) Cut();
  else if (key == zeb::kKeyTake) Take();
  else if (key >= 0 && key < zeb::kControlKeyCount) OnPageKey(key);
}

void CMainDeviceServices::OnPanelKeyUp(int) {}

void CMainDeviceServices::OnPresetBankKey(int key) {
  if (key == zeb::kUsbKeyCut) {
    Cut();
    return;
  }
  if (key >= 0 && key <= 9) Ctx().presetBank = key;
  OnPresetPageKey(key);
}

void CMainDeviceServices::RunPanelFunction(int function, int key) {
  CSystemContext& c = Ctx();
  switch (function) {
    case zeb::kFnLock:
      c.SetPanelLocked(!c.panelLocked);
      PostDeviceEvent(EVT_LOCK_STATE, c.panelLocked);
      break;
    case zeb::kFnTransitionToggle: {
      KeyRecord& k = c.keys[zeb::kKeyTransitionToggle];
      if (c.panelReady) {
        c.transitionToggle = c.transitionToggle ? 0 : 1;
        k.lampB = c.transitionToggle, k.lampA = 0, k.mode = 0, k.changed = 1;
        SendTake(3, c.transitionToggle);
      } else {
        k.lampB = 0, k.lampA = 0, k.mode = 5, k.changed = 1;  // flash: not ready
      }
      break;
    }
    case zeb::kFnToggleA: {
      c.SetPanelToggleA(!c.panelToggleA);
      std::uint8_t d[32] = {c.panelToggleA};
      c.SendCommand(CMD_PANEL_TOGGLE_A, d);
      break;
    }
    case zeb::kFnToggleB: {
      c.SetPanelToggleB(!c.panelToggleB);
      std::uint8_t d[32] = {c.panelToggleB};
      c.SendCommand(CMD_PANEL_TOGGLE_B, d);
      break;
    }
    case zeb::kFnPageKey:
      OnPanelKey(key);
      break;
    case zeb::kFnTake:
      Take();
      break;
    default:
      break;
  }
}

void CMainDeviceServices::Take() {
  CSystemContext& c = Ctx();
  if (!c.panelReady) return;
  if (GroupActive(c)) {
    SendTake(4, 0);
    SetTimer(IDT_DEFERRED_TAKE, 100);
  } else {
    SendTake(1, TransitionTenths(c.transitionTime));
  }
  c.SetPanelReady(false);
}

void CMainDeviceServices::Cut() {
  CSystemContext& c = Ctx();
  if (!c.panelReady) return;
  if (GroupActive(c)) {
    SendTake(4, 0);
    SetTimer(IDT_DEFERRED_CUT, 100);
  } else {
    SendTake(1, 0);
  }
}

void CMainDeviceServices::SendKeyLamps() {
  zeb::PushPanelLamps();
  zeb::PushUsbKeyboardLamps();
}

void CMainDeviceServices::OnMachineStatus(const char* ip) {
  CSystemContext& c = Ctx();
  int position = -1;
  if (!c.MarkMachineOnline(ip, position)) return;
  SetMachineOnline(position);
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return;
  const MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  if (m.current) SetCurrentMachineOnline(true);
  KillTimer(m.watchdogTimerId);
  SetTimer(m.watchdogTimerId, zeb::CurrentSeams().watchdogPeriodMs);
}

void CMainDeviceServices::SetMachineOnline(int position) {
  CSystemContext& c = Ctx();
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return;
  MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  const std::uint8_t online = m.online != 0 ? 1 : 0;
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
  if (!online && c.panelLocked) c.SetPanelLocked(false);
}

void CMainDeviceServices::OnDeviceTimer(unsigned id) {
  CSystemContext& c = Ctx();
  switch (id) {
    case IDT_INPUT_REQUERY:
      timers_.Kill(id);
      for (int i = 0; i < MachineState::kInputs; ++i) {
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
      KillTimer(id);
      SendTake(1, TransitionTenths(c.transitionTime));
      break;
    case IDT_DEFERRED_CUT:
      KillTimer(id);
      SendTake(1, 0);
      break;
    default:
      break;
  }
  // Watchdog: a machine is marked offline at its second miss.
  for (std::size_t i = 0; i < c.machines.size(); ++i) {
    MachineRecord& m = c.machines[i];
    if (m.watchdogTimerId != id) continue;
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
  if (!data || !length || *length < 0 || !sender) {
    qCInfo(lcDevice) << "external device data dropped: no bytes or no sender";
    return;
  }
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
