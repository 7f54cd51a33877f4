/*
 * Runs a worker thread that tries adapters in turn. Post leaves one request in a mutex-guarded
 * slot and wakes the worker, which takes it, works out the step with Advance and delivers it
 * outside the lock. Adapter list and position belong to the worker, so they need no lock. Stop may
 * be called repeatedly, but not from the deliver function, as it joins the worker.
 */
#include "machines/video_link_walk.h"

#include <chrono>

namespace zeb {

VideoLinkWalk::VideoLinkWalk(std::function<void(const Step&)> deliver) : deliver_(std::move(deliver)) {
  thread_ = std::jthread([this](std::stop_token st) { Run(st); });
}

VideoLinkWalk::~VideoLinkWalk() { Stop(); }

void VideoLinkWalk::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  wake_.notify_all();
  thread_.join();
}

void VideoLinkWalk::Post(Request request) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(request);
  }
  wake_.notify_one();
}

VideoLinkWalk::Step VideoLinkWalk::Advance(const Request& r, QStringList& adapters, int& position) {
  if (r.searching) return {};
  if (r.restart) {
    adapters = r.adapters;
    if (adapters.isEmpty()) return {};
    position = 0;
    return {Action::Connect, adapters.front()};
  }
  if (r.linkResult) return {Action::Linked, {}};
  if (adapters.isEmpty()) return {};
  // With two adapters the position goes 0, 1, 2, and 2 gives up. Further failures stay there,
  // since the first test skips the increment.
  if (position >= adapters.size() || ++position >= adapters.size()) return {Action::GiveUp, {}};
  return {Action::Connect, adapters[position]};
}

void VideoLinkWalk::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::optional<Request> request;
    {
      std::unique_lock lock(mutex_);
      // Wakes for a request or a stop request only (no time-out: an idle walk costs nothing).
      wake_.wait(lock, stop, [this] { return pending_.has_value(); });
      if (!pending_) continue;
      request.swap(pending_);
    }
    const Step step = Advance(*request, adapters_, position_);
    if (step.action != Action::None && deliver_) deliver_(step);
  }
}

}  // namespace zeb
