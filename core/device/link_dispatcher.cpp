// The dispatcher that brings the link's callbacks to the UI thread through a
// bounded queue that coalesces status reports.
#include "core/device/link_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/log.h"
#include "core/device/value_answers.h"
#include "core/seams.h"
#include "link/link.h"

namespace zeb {
namespace {

// Reports where only the newest of one machine matters.
bool Coalesces(std::uint16_t id) { return id == EVT_HEARTBEAT || id == EVT_STATUS || id == EVT_BOARD_STATUS; }

// Everything but user input, the value-request poll (the link waits for it),
// firmware replies, external devices' data and the few one-off answers may go
// when the queue is full.
bool Droppable(std::uint16_t id) {
  switch (id) {
    case EVT_GET_PANEL_LOCK:  // the poll task
    case EVT_PREVIEW_STATE:
    case EVT_VIDEO_LINK_RESULT:
    case EVT_USB_KEYS:
    case EVT_PANEL_KEYS:
    case EVT_TBAR:
    case EVT_PANEL_PORT:
    case EVT_DEVICE_LINK_STATE:
    case EVT_DEVICE_DATA:  // a dropped chunk would cut a frame of a device's stream
      return false;
    default:
      return !(id >= EVT_FW_ERASE_RESULT && id <= EVT_DETECT_ERROR);
  }
}

// What one queued event costs beyond its data (the task, its list node).
constexpr std::size_t kEventOverheadBytes = 256;

constexpr int kBatchEvents = 256;
// How long a repeated heartbeat may wait at most: well inside the watchdog
// period that the heartbeats keep from running out.
constexpr qint64 kMaxWaitMs = 500;
constexpr qint64 kBatchMs = 8;

class UiLinkQueue {
 public:
  static UiLinkQueue& Instance() {
    static UiLinkQueue queue;
    return queue;
  }

  void Install(QObject* receiver, std::size_t bound, qint64 maxWaitMs) {
    std::lock_guard<std::mutex> lock(mu_);
    maxWaitMs_ = maxWaitMs;
    items_.clear();
    deviceItems_.clear();
    droppable_.clear();
    latest_.clear();
    deviceBytes_.clear();
    unloggedDevice_.clear();
    deviceLogged_.invalidate();
    target_ = receiver;
    bound_ = bound ? bound : 1;
    drainPosted_ = false;
    waiting_.invalidate();
    stats_ = {};
    unlogged_ = 0;
  }

  // On the link's threads.
  void Push(const LinkTaskInfo& info, LinkTask task) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!target_) return;
    ++stats_.queued;
    const bool coalesces = Coalesces(info.id);
    std::string key;
    if (coalesces) {
      key = std::to_string(info.id) + ' ' + std::to_string(info.source);
      if (auto it = latest_.find(key); it != latest_.end()) {
        it->second->task = std::move(task);
        ++stats_.coalesced;
        Wake(info.repeat);
        return;
      }
    }
    // An external device's data is bounded by its bytes, and the data of all
    // devices together as well: a device that sends faster than its data is
    // read loses what comes beyond the bound. What is queued of it stays whole
    // and in order, in a queue of its own that is read a slice a wake-up.
    std::size_t deviceCost = 0;
    if (info.id == EVT_DEVICE_DATA) {
      deviceCost = std::size_t(info.bytes) + kEventOverheadBytes;
      std::size_t& held = deviceBytes_[info.source];
      if (held + deviceCost > kDeviceDataQueueBytes || stats_.deviceBytes + deviceCost > kAllDevicesDataQueueBytes) {
        if (!held) deviceBytes_.erase(info.source);
        ++stats_.deviceDropped;
        stats_.deviceBytesDropped += info.bytes;
        auto& [events, bytes] = unloggedDevice_[info.source];
        ++events;
        bytes += info.bytes;
        PostDrain();  // the drain writes the log line
        return;
      }
      held += deviceCost;
      stats_.deviceBytes += deviceCost;
      stats_.maxDeviceBytes = std::max(stats_.maxDeviceBytes, held);
    }
    const bool droppable = Droppable(info.id);
    // The devices' data, bounded by its bytes, takes no room from the
    // machines' records: a flood of it never pushes out their status reports.
    if (!deviceCost && items_.size() >= bound_ && !DropOldest()) {
      if (droppable) {
        Dropped();
        return;
      }
      // Nothing droppable queued: events that must run are kept beyond the bound.
    }
    if (deviceCost) {
      deviceItems_.push_back({std::move(key), false, info.source, deviceCost, std::move(task)});
      stats_.maxDeviceEvents = std::max(stats_.maxDeviceEvents, deviceItems_.size());
      Wake(info.repeat);
      return;
    }
    items_.push_back({std::move(key), droppable, info.source, deviceCost, std::move(task)});
    if (droppable) droppable_.push_back(std::prev(items_.end()));
    if (coalesces) latest_[items_.back().key] = std::prev(items_.end());
    stats_.maxDepth = std::max(stats_.maxDepth, items_.size());
    Wake(info.repeat);
  }

  // On the UI thread, each time it is about to wait: what was left waiting
  // runs now, in the same wake-up as what the thread has just done.
  void RunWaiting() {
    std::lock_guard<std::mutex> lock(mu_);
    if (!items_.empty() || !deviceItems_.empty()) PostDrain();
  }

  UiLinkQueueStats Stats() {
    std::lock_guard<std::mutex> lock(mu_);
    UiLinkQueueStats s = stats_;
    s.depth = items_.size() + deviceItems_.size();
    s.deviceEvents = deviceItems_.size();
    return s;
  }

 private:
  struct Item {
    std::string key;  // coalescing key, empty when the event does not coalesce
    bool droppable;
    std::uint32_t source;
    std::size_t deviceCost;  // bytes counted against its device, 0 for other events
    LinkTask task;
  };

  // With mu_ held.
  bool DropOldest() {
    if (droppable_.empty()) return false;
    const auto it = droppable_.front();
    droppable_.pop_front();
    Forget(it);
    items_.erase(it);
    Dropped();
    return true;
  }

  void Dropped() {
    ++stats_.dropped;
    ++unlogged_;
    PostDrain();  // the drain writes the log line
  }

  void Release(const Item& item) {
    if (!item.deviceCost) return;
    auto it = deviceBytes_.find(item.source);
    if (it == deviceBytes_.end()) return;
    it->second -= std::min(it->second, item.deviceCost);
    stats_.deviceBytes -= std::min(stats_.deviceBytes, item.deviceCost);
    if (!it->second) deviceBytes_.erase(it);
  }

  void Forget(std::list<Item>::iterator it) {
    if (it->key.empty()) return;
    auto found = latest_.find(it->key);
    if (found != latest_.end() && found->second == it) latest_.erase(found);
  }

  // With mu_ held. A heartbeat that only repeats the previous one does not wake
  // the UI thread: it waits for the thread's next wake-up (RunWaiting), or at
  // the latest until a later task finds it waiting maxWaitMs_ or longer.
  void Wake(bool repeat) {
    if (drainPosted_) return;
    if (!repeat || (waiting_.isValid() && waiting_.elapsed() >= maxWaitMs_)) {
      PostDrain();
      return;
    }
    if (!waiting_.isValid()) waiting_.start();
  }

  void PostDrain() {
    if (drainPosted_ || !target_) return;
    waiting_.invalidate();
    drainPosted_ = true;
    QMetaObject::invokeMethod(target_.data(), [this] { Drain(); }, Qt::QueuedConnection);
  }

  // On the UI thread: a batch of the machines' and the keyboard's events,
  // then one slice of the devices' data, then back to the event loop.
  void Drain() {
    QElapsedTimer clock;
    clock.start();
    for (int n = 0;; ++n) {
      LinkTask task;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (items_.empty() || (n > 0 && (n >= kBatchEvents || clock.elapsed() >= kBatchMs))) break;
        auto front = items_.begin();
        Forget(front);
        if (front->droppable) droppable_.pop_front();  // the oldest droppable is the front
        task = std::move(front->task);
        items_.erase(front);
      }
      if (task) task();
    }
    std::size_t sliceEvents = 0, sliceBytes = 0;
    for (;;) {
      LinkTask task;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (deviceItems_.empty()) break;
        if (sliceEvents > 0 && (sliceEvents >= std::size_t(kDeviceSliceEvents) || sliceBytes >= kDeviceSliceBytes))
          break;
        Item& front = deviceItems_.front();
        Release(front);
        ++sliceEvents;
        sliceBytes += front.deviceCost - kEventOverheadBytes;
        stats_.maxDeviceSliceEvents = std::max(stats_.maxDeviceSliceEvents, sliceEvents);
        task = std::move(front.task);
        deviceItems_.pop_front();
      }
      if (task) task();
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (sliceEvents) ++stats_.deviceSlices;
      drainPosted_ = false;
      if (!items_.empty() || !deviceItems_.empty()) PostDrain();
    }
    std::uint64_t dropped = 0;
    std::size_t bound = 0;
    std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> device;
    {
      std::lock_guard<std::mutex> lock(mu_);
      dropped = unlogged_;
      unlogged_ = 0;
      bound = bound_;
      // A device's drops are summed up in one line a second at most.
      if (!unloggedDevice_.empty() && (!deviceLogged_.isValid() || deviceLogged_.elapsed() >= 1000)) {
        device.swap(unloggedDevice_);
        deviceLogged_.start();
      }
    }
    if (dropped)
      qCInfo(lcDevice, "%llu link events dropped: the queue to the UI thread was full (%zu)",
             static_cast<unsigned long long>(dropped), bound);
    for (const auto& [source, counts] : device)
      qCWarning(lcDevice,
                "external device %u.%u.%u.%u: %llu chunks (%llu bytes) dropped: it sends faster than its data is read "
                "(%zu bytes queued at most, %zu for all devices)",
                source >> 24, (source >> 16) & 0xFF, (source >> 8) & 0xFF, source & 0xFF,
                static_cast<unsigned long long>(counts.first), static_cast<unsigned long long>(counts.second),
                kDeviceDataQueueBytes, kAllDevicesDataQueueBytes);
  }

  // Guards the queue between the link's receive and poll threads (Push) and
  // the UI thread (Drain, Stats).
  std::mutex mu_;
  QElapsedTimer waiting_;  // since when a task waits without a drain posted; invalid when none
  qint64 maxWaitMs_ = kMaxWaitMs;
  std::list<Item> items_;
  std::deque<Item> deviceItems_;  // the devices' data, oldest first
  std::deque<std::list<Item>::iterator> droppable_;  // the droppable items, oldest first
  std::unordered_map<std::string, std::list<Item>::iterator> latest_;
  std::unordered_map<std::uint32_t, std::size_t> deviceBytes_;  // by device address
  QElapsedTimer deviceLogged_;  // since the last line about devices' drops
  // Chunks and bytes dropped per device since the last log line.
  std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> unloggedDevice_;
  QPointer<QObject> target_;
  std::size_t bound_ = 4096;
  bool drainPosted_ = false;
  UiLinkQueueStats stats_;
  std::uint64_t unlogged_ = 0;
};

}  // namespace

void InstallUiLinkDispatcher(QObject* receiver) {
  UiLinkQueue& queue = UiLinkQueue::Instance();
  const Seams& seams = CurrentSeams();
  queue.Install(receiver ? receiver : QCoreApplication::instance(), seams.uiQueueBound,
                std::min<qint64>(kMaxWaitMs, seams.watchdogPeriodMs / 4));
  LinkInstallTaggedDispatcher([&queue](const LinkTaskInfo& info, LinkTask task) { queue.Push(info, std::move(task)); });
  QObject* anchor = receiver ? receiver : QCoreApplication::instance();
  if (QAbstractEventDispatcher* d = anchor ? QAbstractEventDispatcher::instance(anchor->thread()) : nullptr) {
    static QMetaObject::Connection waiting;
    QObject::disconnect(waiting);
    waiting = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, anchor, [&queue] { queue.RunWaiting(); },
                               Qt::DirectConnection);
  }
  // The value requests are answered on the link's poll thread from what this thread publishes.
  InstallValueAnswerPublisher(receiver);
}

void QueueLinkTask(const LinkTaskInfo& info, std::function<void()> task) {
  UiLinkQueue::Instance().Push(info, std::move(task));
}

void InstallDirectLinkDispatcher() { LinkInstallDispatcher({}); }

UiLinkQueueStats GetUiLinkQueueStats() { return UiLinkQueue::Instance().Stats(); }

}  // namespace zeb
