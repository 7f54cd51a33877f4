// Event callbacks of the value requests the link polls every 600 ms for the
// control keyboard: each writes its answer into the event's reply. They run
// on the link's poll thread and read only what the UI thread published
// (core/device/value_answers.h), never the system context itself.
#include <chrono>

#include "core/device/device_event_helpers.h"
#include "core/device/device_events.h"
#include "core/device/value_answers.h"

namespace zeb::events {
namespace {

int ReplyFlag(LinkEvent& e, std::uint8_t v) {
  Reply(e, &v, 1);
  return v;
}

int GetPanelLock(LinkEvent& e) { return ReplyFlag(e, Published().panelLocked.load()); }
int GetUpdateMode(LinkEvent& e) { return ReplyFlag(e, Published().updateMode.load()); }
int GetSelectionFlag(LinkEvent& e) { return ReplyFlag(e, Published().selectionChanged.load()); }
int GetPanelReady(LinkEvent& e) { return ReplyFlag(e, Published().panelReady.load()); }
int GetGroupMode(LinkEvent& e) { return ReplyFlag(e, Published().groupMode.load()); }

int GetTakeFlags(LinkEvent& e) {
  const std::uint8_t flags[2] = {Published().takeMain.load(), Published().takeAux.load()};
  Reply(e, flags, 2);
  return 0;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The online list the control keyboard shows, rebuilt at most once per 550 ms
// of quiet between requests. Answering it never re-arms a watchdog: the link
// asks every 600 ms, so only a machine's own status reports may keep it
// online, or a silent machine would never go offline.
int GetGroupOnline(LinkEvent& e) {
  const PublishedValues& p = Published();
  DeviceEventState& s = EventState();
  const std::int64_t now = NowMs();
  if (!s.groupPolled) s.groupPolled = true, s.lastGroupPollTick = now;
  const bool allowed = now - s.lastGroupPollTick >= 550 || now == s.lastGroupPollTick;
  std::uint8_t (&list)[16] = s.groupOnline;
  const int octet = p.currentOctet.load();
  if (p.groupMode.load()) {
    if (allowed) p.LoadGroupOnline(list);
  } else if (octet >= 0) {
    if (allowed) {
      std::memset(list, 0, sizeof list);
      if (p.currentOnline.load()) list[0] = static_cast<std::uint8_t>(octet);
    }
  } else {
    list[0] = 0;
  }
  s.lastGroupPollTick = now;
  Reply(e, list, sizeof list);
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
