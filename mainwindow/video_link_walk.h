#pragma once
// The shell's link to the current machine's IP video board until the
// Destination page's walk takes it over: after the inquiry, the video board
// is connected over each local adapter in turn until it reports the stream
// open (EVT_VIDEO_LINK_RESULT 1). Runs from a timer on the UI thread.
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zeb {

class VideoLinkWalk : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAnswerMs = 2000;  // per adapter

  explicit VideoLinkWalk(QObject* parent = nullptr);
  // Starts over with the first adapter; nothing when the machine has no video board.
  void Start();
  // The video board's answer: 1 ends the walk, anything else tries the next adapter.
  void OnResult(int value);
  bool IsRunning() const { return running_; }
  bool IsLinked() const { return linked_; }

 private:
  void Next();

  QTimer timer_;
  QStringList adapters_;
  int position_ = -1;
  bool running_ = false;
  bool linked_ = false;
};

}  // namespace zeb
