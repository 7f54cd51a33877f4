#pragma once
// The core's test seams in one place: the watchdog period, the inquiry's
// time-out, the external devices' link-state hook, the bound of the link-to-UI
// queue, the local adapters and the waits for a machine's answer.
// The program runs with the defaults; a test installs its own with ScopedSeams.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zeb {

struct Seams {
  // Period of the machine watchdog timers.
  unsigned watchdogPeriodMs = 8000;
  // How long the inquiry of the current machine may take before it is given up.
  unsigned inquiryTimeoutMs = 30000;
  // The external devices' table (its owner installs it): marks the first
  // active device with that IP text connected or not and returns its index,
  // -1 when none. Unset: the link-state event is ignored.
  std::function<int(const QString& ip, bool connected)> setDeviceLinkState;
  // Events the link-to-UI queue holds before it drops the oldest droppable one.
  std::size_t uiQueueBound = 4096;
  // The local adapters' address texts in the system's order, as the machine
  // search reads them. Unset: the system's adapters.
  std::function<QStringList()> localAdapters;
  // How long the Background page waits for the machine to finish a memory
  // operation (save, check, reload) before it gives up.
  unsigned backgroundTimeoutMs = 90000;
  // How long the panel waits for the machine's status report after a TAKE,
  // on top of the transition's own time, before it is ready again.
  unsigned takeAnswerTimeoutMs = 5000;
};

// The program's defaults (8,000 ms, 30,000 ms, no hook, the system's adapters).
Seams DefaultSeams();

// The seams in force. Read and written on the UI thread only.
Seams& CurrentSeams();

// Installs seams for a scope and puts the previous ones back at its end.
class ScopedSeams {
 public:
  explicit ScopedSeams(Seams seams) : saved_(CurrentSeams()) { CurrentSeams() = std::move(seams); }
  ~ScopedSeams() { CurrentSeams() = std::move(saved_); }
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;

 private:
  Seams saved_;
};

}  // namespace zeb
