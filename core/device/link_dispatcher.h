#pragma once
// How the link's callbacks reach the thread that owns the machine state.
#include <cstddef>
#include <cstdint>
#include <functional>

class QObject;
struct LinkTaskInfo;

namespace zeb {

// Every callback is queued to the thread of receiver (the UI thread: the
// application object when receiver is null) and runs there in arrival order,
// a batch at a time so the event loop stays responsive. Callbacks that
// arrive after receiver is gone are dropped.
//
// The queue is bounded (CurrentSeams().uiQueueBound, read here): a status
// report (heartbeat, status record, board status) of a machine whose earlier
// report is still queued replaces that one in place; beyond the bound the
// oldest droppable event goes (records a machine sends again; never keyboard
// input, firmware replies or the value-request poll). External devices' data
// is not counted there and never dropped for it. Drops are counted and
// logged. An external device's data is bounded by bytes instead: what one
// device has queued (its data plus a fixed cost per event) stays below
// kDeviceDataQueueBytes, and what all devices have queued together stays below
// kAllDevicesDataQueueBytes; a chunk beyond that is dropped, counted and logged.
// The devices' data waits in a queue of its own: each wake-up runs the other
// events first (keyboard input among them), then one slice of the devices'
// data (a few chunks, at least one), so keys never wait behind more than one
// slice of it. A heartbeat that repeats the machine's previous one exactly does
// not wake the thread by itself: it runs, in order, when the thread next
// wakes or waits (each time the thread is about to wait, what is queued
// runs), at the latest when a later event finds it waiting half a second (a
// quarter of the watchdog period when that is shorter). The value requests are not queued: the link answers them on its
// poll thread from the values this thread publishes each time it is about to
// wait (core/device/value_answers.h), installed here as well.
void InstallUiLinkDispatcher(QObject* receiver = nullptr);

// The queue's entrance: the installed dispatcher calls it with the link's
// description of each task; a test may feed it directly.
void QueueLinkTask(const LinkTaskInfo& info, std::function<void()> task);

// Callbacks run on the link's own thread (tests that drive callbacks by hand).
void InstallDirectLinkDispatcher();

// Room for the longest frame a media server sends and what follows it.
inline constexpr std::size_t kDeviceDataQueueBytes = 12u * 1024u * 1024u;
inline constexpr std::size_t kAllDevicesDataQueueBytes = 2 * kDeviceDataQueueBytes;
// What one wake-up reads of the devices' data at most (at least one chunk).
inline constexpr int kDeviceSliceEvents = 32;
inline constexpr std::size_t kDeviceSliceBytes = 64u * 1024u;

struct UiLinkQueueStats {
  std::uint64_t queued = 0;     // events handed to the queue
  std::uint64_t coalesced = 0;  // status reports that replaced a queued one
  std::uint64_t dropped = 0;    // droppable events dropped at the bound
  std::size_t depth = 0;        // events waiting now
  std::size_t maxDepth = 0;     // most events waiting at once
  std::size_t deviceBytes = 0;      // external devices' bytes waiting now (all devices)
  std::size_t maxDeviceBytes = 0;   // most bytes one device had waiting at once
  std::uint64_t deviceDropped = 0;  // devices' chunks dropped at their bound
  std::uint64_t deviceBytesDropped = 0;
  std::size_t deviceEvents = 0;           // devices' chunks waiting now
  std::size_t maxDeviceEvents = 0;        // most devices' chunks waiting at once
  std::uint64_t deviceSlices = 0;         // wake-ups that read devices' data
  std::size_t maxDeviceSliceEvents = 0;   // most chunks one wake-up read
};
UiLinkQueueStats GetUiLinkQueueStats();

}  // namespace zeb
