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
// input, firmware replies, external devices' data or the value-request poll). Drops are counted and
// logged. A heartbeat that repeats the machine's previous one exactly does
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

struct UiLinkQueueStats {
  std::uint64_t queued = 0;     // events handed to the queue
  std::uint64_t coalesced = 0;  // status reports that replaced a queued one
  std::uint64_t dropped = 0;    // droppable events dropped at the bound
  std::size_t depth = 0;        // events waiting now
  std::size_t maxDepth = 0;     // most events waiting at once
};
UiLinkQueueStats GetUiLinkQueueStats();

}  // namespace zeb
