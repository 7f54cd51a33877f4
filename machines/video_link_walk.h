#pragma once
// The walk that opens the preview link of a machine's IP video board through
// one local adapter after the other until the link reports success, and gives
// up after the last adapter. The decisions run on a worker thread: the UI
// thread hands it a request (the last attempt's result, or a restart with a
// fresh copy of the adapter list); the worker works out the next step from its
// own copy and hands the step back through the delivery function, which the
// page turns into a queued call on the UI thread. The worker never touches
// the system context or a widget.
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zeb {

class VideoLinkWalk {
 public:
  struct Request {
    bool linkResult = false;  // the last attempt succeeded
    bool restart = false;     // begin again with the first adapter
    bool searching = false;   // a machine search runs: the step does nothing
    QStringList adapters;     // the adapter list as it stands (read on restart)
  };
  enum class Action { None, Connect, Linked, GiveUp };
  struct Step {
    Action action = Action::None;
    QString adapter;  // Connect: the adapter to link through
  };

  // deliver runs on the worker thread with every step that is not None.
  explicit VideoLinkWalk(std::function<void(const Step&)> deliver);
  ~VideoLinkWalk();  // stops the worker and waits for it
  VideoLinkWalk(const VideoLinkWalk&) = delete;
  VideoLinkWalk& operator=(const VideoLinkWalk&) = delete;

  // Hands a request to the worker; a request not yet taken is replaced.
  void Post(Request request);
  // Stops the worker: it ends within its 100 ms wait plus the step in progress.
  void Stop();

  // One step of the walk on the given position state (the worker's logic).
  static Step Advance(const Request& request, QStringList& adapters, int& position);

 private:
  void Run(std::stop_token stop);

  std::function<void(const Step&)> deliver_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<Request> pending_;
  QStringList adapters_;  // worker thread only
  int position_ = 0;      // worker thread only
  std::jthread thread_;
};

}  // namespace zeb
