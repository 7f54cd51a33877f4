#pragma once
// What the control keyboard's value requests are answered with. The link asks
// them every 600 ms on its own poll thread; the UI thread, which owns the
// system context, publishes the answers here whenever it has run its events
// and is about to wait, so a poll never has to wake it. The poll side reads
// only these atomics.
#include <atomic>
#include <cstdint>

class QObject;

namespace zeb {

struct PublishedValues {
  std::atomic<std::uint8_t> panelLocked{0}, updateMode{0}, selectionChanged{0}, panelReady{0};
  std::atomic<std::uint8_t> groupMode{0};  // group mode with members in the current group
  std::atomic<std::uint8_t> takeMain{0}, takeAux{0};
  // The online list's two sources: the current group's online members in
  // place order (group mode only), and the current machine's last octet (-1
  // when its IP text is empty or not an IPv4 text) with its online flag.
  std::atomic<int> currentOctet{-1};
  std::atomic<bool> currentOnline{false};

  // The group list, written by the UI thread, read whole by the poll thread.
  void StoreGroupOnline(const std::uint8_t (&list)[16]);
  void LoadGroupOnline(std::uint8_t (&list)[16]) const;

 private:
  std::atomic<std::uint32_t> groupSeq_{0};  // odd while the list is being written
  std::atomic<std::uint64_t> groupWords_[2] = {};
};

PublishedValues& Published();

// On the UI thread: the answers from the system context as it is now (the
// take-flag bytes of the context are set on the way, as the request did).
void PublishValueAnswers();

// Publishes now and each time the thread of uiObject is about to wait for
// events. Called once at start, with the dispatcher that brings the link's
// callbacks to that thread.
void InstallValueAnswerPublisher(QObject* uiObject);

}  // namespace zeb
