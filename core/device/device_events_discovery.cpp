// Event callbacks of discovery and machine status: search and query answers,
// and the status report (heartbeat) a machine sends on its own.
#include "core/device/device_event_helpers.h"
#include "core/records/status_records.h"
#include "core/state/machine_list.h"

namespace zeb::events {
namespace {

int OnSearchAnswer(LinkEvent& e) {
  CSystemContext& c = Ctx();
  if (c.updateMode) return 0;
  if (!e.ip || !e.data || e.length < 6) {
    LogDropped(e, 6);
    return 0;
  }
  if (c.OnMachineFound(e.ip, e.data, e.videoIp) && !c.panelLocked) Post(EVT_SEARCH_ANSWER, 0);
  Post(EVT_MACHINE_LIST, 0);
  return 0;
}

int OnQueryAnswer(LinkEvent& e) {
  CSystemContext& c = Ctx();
  if (c.updateMode) return 0;
  if (!e.ip || !e.data || e.length < 6) {
    LogDropped(e, 6);
    return 0;
  }
  const bool current = c.OnMachineAnnounced(e.ip, e.data, e.videoIp);
  const bool isCurrent = c.IsCurrentMachine(e.ip);
  if (!current) c.QueryOtherMachines();
  else if (isCurrent && !c.panelLocked) c.answered = 1;
  // Posts 0 like a search answer, never 1: a device event 1 comes only from
  // the program itself and asks for a new machine search.
  if (current && isCurrent && !c.panelLocked) Post(EVT_SEARCH_ANSWER, 0);
  Post(EVT_MACHINE_LIST, 0);
  return 0;
}

using namespace zeb::status;

int OnHeartbeat(LinkEvent& e) {
  if (!e.ip || !e.data || e.length < kSize) {
    LogDropped(e, kSize);
    return 0;
  }
  const std::uint8_t* b = e.data;
  CSystemContext& c = Ctx();
  if (g_pMainDlg) g_pMainDlg->OnMachineStatus(e.ip);
  MachineState* st = c.GetCurrentState();
  if (!c.IsCurrentMachine(e.ip) || c.inquiryRunning || !st) return 0;
  if (st->mainProgramBlock != b[kReportMainProgram] || st->auxProgramBlock != b[kReportAuxProgram]) {
    st->mainProgramBlock = b[kReportMainProgram];
    st->auxProgramBlock = b[kReportAuxProgram];
    if (c.panelReady && g_pMainDlg) g_pMainDlg->PostScreenChoiceChanged();
  }
  c.SetTransitionToggle(b[kReportTransition] != 0);
  for (int i = 0; i < MachineState::kInputs; ++i) {
    const InputRecord& in = st->inputs[i];
    if (in.IPBOARDSLOT == 0xFF) continue;
    const bool signal = (b[kReportSignals + i / 8] >> (i % 8)) & 1;
    const bool width = in.IPBOARDCAPHACTSTD != 0;
    c.inputRequery[i] = signal != width ? 1 : 0;
  }
  // The re-query timer runs only when its expiry has something to send: an
  // idle machine whose inputs agree with the model costs no wake-up.
  bool requery = false;
  for (int i = 0; i < MachineState::kInputs && !requery; ++i) requery = c.inputRequery[i] != 0;
  if (g_pMainDlg && requery) {
    g_pMainDlg->KillTimer(IDT_INPUT_REQUERY);
    g_pMainDlg->SetTimer(IDT_INPUT_REQUERY, 1000);
  }
  std::int32_t value;
  std::memcpy(&value, b + kReportValue, 4);
  Post(e.id, value);
  return 0;
}

constexpr CallbackRow kRows[] = {
    {EVT_SEARCH_ANSWER, OnSearchAnswer},
    {EVT_QUERY_ANSWER, OnQueryAnswer},
    {EVT_HEARTBEAT, OnHeartbeat},
};

}  // namespace

std::span<const CallbackRow> DiscoveryCallbacks() { return kRows; }

}  // namespace zeb::events
