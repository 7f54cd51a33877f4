// Event callbacks of the value requests the link polls every 600 ms for the
// control keyboard: each writes its answer into the event's reply.
#include "core/device/device_event_helpers.h"
#include "core/device/device_events.h"
#include "core/seams.h"
#include "core/state/machine_list.h"

namespace zeb::events {
namespace {

int ReplyFlag(LinkEvent& e, std::uint8_t v) {
  Reply(e, &v, 1);
  return v;
}

int GetPanelLock(LinkEvent& e) { return ReplyFlag(e, Ctx().panelLocked); }
int GetUpdateMode(LinkEvent& e) { return ReplyFlag(e, Ctx().updateMode); }
int GetSelectionFlag(LinkEvent& e) { return ReplyFlag(e, Ctx().selectionChanged); }
int GetPanelReady(LinkEvent& e) { return ReplyFlag(e, Ctx().panelReady); }

int GetGroupMode(LinkEvent& e) {
  CSystemContext& c = Ctx();
  return ReplyFlag(e, c.groupMode == 1 && c.GroupHasMembers(c.currentGroup) ? 1 : 0);
}

int GetTakeFlags(LinkEvent& e) {
  CSystemContext& c = Ctx();
  c.takeFlagBytes[0] = c.mainTakeFlag == 1 ? 1 : 0;
  c.takeFlagBytes[1] = c.auxTakeFlag == 2 ? 1 : 0;
  Reply(e, c.takeFlagBytes, 2);
  return 0;
}

// The online list the control keyboard shows. Answering it never re-arms a
// watchdog: the link asks every 600 ms, so only a machine's own status
// reports may keep it online, or a silent machine would never go offline.
int GetGroupOnline(LinkEvent& e) {
  CSystemContext& c = Ctx();
  DeviceEventState& s = EventState();
  const std::int64_t now = CurrentSeams().tickCount();
  if (!s.groupPolled) s.groupPolled = true, s.lastGroupPollTick = now;
  const bool allowed = now - s.lastGroupPollTick >= 550 || now == s.lastGroupPollTick;
  if (c.groupMode == 1 && c.GroupHasMembers(c.currentGroup)) {
    if (allowed) c.CollectGroupOnline();
  } else {
    MachineRecord* current = c.GetCurrentRecord();
    int octet = 0;
    if (current && current->ipText[0] && zeb::LastOctetOfRecordIp(current->ipText, octet)) {
      if (allowed) {
        std::memset(c.groupOnline, 0, sizeof c.groupOnline);
        if (current->online) c.groupOnline[0] = static_cast<std::uint8_t>(octet);
      }
    } else {
      c.groupOnline[0] = 0;
    }
  }
  s.lastGroupPollTick = now;
  Reply(e, c.groupOnline, sizeof c.groupOnline);
  return 0;
}

constexpr CallbackRow kRows[] = {
    {EVT_GET_PANEL_LOCK, GetPanelLock},
    {EVT_GET_GROUP_ONLINE, GetGroupOnline},
    {EVT_GET_TAKE_FLAGS, GetTakeFlags},
    {EVT_GET_UPDATE_MODE, GetUpdateMode},
    {EVT_GET_SELECTION_FLAG, GetSelectionFlag},
    {EVT_GET_GROUP_MODE, GetGroupMode},
    {EVT_GET_PANEL_READY, GetPanelReady},
};

}  // namespace

std::span<const CallbackRow> ValueRequestCallbacks() { return kRows; }

}  // namespace zeb::events
