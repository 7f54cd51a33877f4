/*
 * Connects the video board over one local adapter at a time; an answer other than 1, or kAnswerMs
 * without one, moves the walk on through Next().
 */
#include "mainwindow/video_link_walk.h"

#include "core/log.h"
#include "core/system_context.h"
#include <string>

#include "core/device/command_codes.h"
#include "mainwindow/machine_search.h"

namespace zeb {

VideoLinkWalk::VideoLinkWalk(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(kAnswerMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Next(); });
}

void VideoLinkWalk::Start() {
  CSystemContext& c = GetSystemContext();
  const MachineRecord* m = c.GetCurrentRecord();
  linked_ = false;
  running_ = false;
  timer_.stop();
  if (!m || m->videoBoardIpText[0] == 0 || std::string(m->videoBoardIpText) == "0.0.0.0") return;
  adapters_ = MachineSearch::LocalAdapterList();
  position_ = -1;
  running_ = true;
  Next();
}

void VideoLinkWalk::OnResult(int value) {
  // An answer that comes after the walk has ended leaves linked_ as it is.
  if (!running_) return;
  if (value == 1) {
    timer_.stop();
    running_ = false;
    linked_ = true;
    return;
  }
  Next();
}

void VideoLinkWalk::Next() {
  // Counting from -1, two adapters give 0 and 1, then 2 ends the walk; an empty list ends it at
  // once.
  if (++position_ >= adapters_.size()) {
    running_ = false;
    qCInfo(lcDevice, "IP video board did not open its stream on any adapter");
    return;
  }
  GetSystemContext().ConnectVideoBoard(adapters_[position_]);
  // Restarts a wait still running from a refused adapter, so this one gets its full 2000 ms.
  timer_.start();
}

}  // namespace zeb
