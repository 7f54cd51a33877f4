#pragma once
// What the event callbacks of every family share: the context, posting to the
// main window, copying a record out of an event, and the rows by which each
// family adds its callbacks to the one table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/log.h"
#include "core/main_window_services.h"
#include "core/system_context.h"
#include "link/link.h"

namespace zeb::events {

inline CSystemContext& Ctx() { return GetSystemContext(); }

inline void Post(int id, int value) {
  if (g_pMainDlg) g_pMainDlg->PostDeviceEvent(id, value);
}

inline bool IsCurrent(const LinkEvent& e) { return Ctx().IsCurrentMachine(e.ip); }

// One line for a record the callbacks drop (missing source or short record).
inline void LogDropped(const LinkEvent& e, std::size_t size) {
  qCInfo(lcDevice, "event %u dropped: %s (%u bytes, %zu needed)", unsigned(e.id),
         !e.data ? "no record" : !e.ip ? "no source" : "short record", unsigned(e.length), size);
}

// The record of an event, copied to a local of exactly its size; false (and
// a log line) when the record or the IP text is missing or the record is short.
template <typename T>
bool Take(const LinkEvent& e, T& out, std::size_t size = sizeof(T)) {
  if (!e.data || !e.ip || e.length < size) {
    LogDropped(e, size);
    return false;
  }
  std::memcpy(static_cast<void*>(&out), e.data, size);
  return true;
}

inline std::uint8_t Byte(const LinkEvent& e, std::size_t i = 0) { return e.data && e.length > i ? e.data[i] : 0; }
inline std::uint8_t LastByte(const LinkEvent& e) { return e.data && e.length ? e.data[e.length - 1] : 0; }

inline void Reply(LinkEvent& e, const std::uint8_t* bytes, std::uint32_t n) {
  std::memcpy(e.reply, bytes, n);
  e.replyLength = n;
}

// One row of the callback table.
struct CallbackRow {
  std::uint16_t id;
  LinkCallback callback;
};

// The rows of each family (every id 0..67 but 45 and 63 in exactly one).
std::span<const CallbackRow> DiscoveryCallbacks();
std::span<const CallbackRow> KeyboardCallbacks();
std::span<const CallbackRow> RecordCallbacks();
std::span<const CallbackRow> ValueRequestCallbacks();
std::span<const CallbackRow> FirmwareCallbacks();

}  // namespace zeb::events
