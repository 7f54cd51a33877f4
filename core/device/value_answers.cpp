// The value-request answers the UI thread publishes for the link's poll thread.
#include "core/device/value_answers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <cstring>
#include <thread>

#include "core/state/machine_list.h"
#include "core/system_context.h"

namespace zeb {

// Relies on a single writer: two threads storing at once could leave the counter even in the
// middle of a write.
void PublishedValues::StoreGroupOnline(const std::uint8_t (&list)[16]) {
  std::uint64_t w[2];
  std::memcpy(w, list, sizeof w);
  // An unchanged list leaves the counter alone, so frequent publishing does not make readers
  // retry.
  if (groupWords_[0].load() == w[0] && groupWords_[1].load() == w[1]) return;
  groupSeq_.fetch_add(1);  // odd: a reader retries
  groupWords_[0].store(w[0]);
  groupWords_[1].store(w[1]);
  groupSeq_.fetch_add(1);
}

// Accepts the two words only if the counter was even and is the same afterwards. If it goes from 4
// to 6 during the read, the halves may come from different lists and both are read again.
void PublishedValues::LoadGroupOnline(std::uint8_t (&list)[16]) const {
  std::uint64_t w[2];
  for (;;) {
    const std::uint32_t before = groupSeq_.load();
    if (before & 1u) {
      std::this_thread::yield();
      continue;
    }
    w[0] = groupWords_[0].load();
    w[1] = groupWords_[1].load();
    if (groupSeq_.load() == before) break;
  }
  std::memcpy(list, w, sizeof w);
}

PublishedValues& Published() {
  static PublishedValues values;
  return values;
}

void PublishValueAnswers() {
  CSystemContext& c = GetSystemContext();
  PublishedValues& p = Published();
  p.panelLocked.store(c.panelLocked);
  p.updateMode.store(c.updateMode);
  p.selectionChanged.store(c.selectionChanged);
  p.panelReady.store(c.panelReady);
  const bool group = c.groupMode == 1 && c.GroupHasMembers(c.currentGroup);
  p.groupMode.store(group ? 1 : 0);
  c.takeFlagBytes[0] = c.mainTakeFlag == 1 ? 1 : 0;
  c.takeFlagBytes[1] = c.auxTakeFlag == 2 ? 1 : 0;
  p.takeMain.store(c.takeFlagBytes[0]);
  p.takeAux.store(c.takeFlagBytes[1]);
  // Outside group mode the last list stays published; groupMode, stored above, tells whether it
  // applies.
  if (group) {
    c.CollectGroupOnline();
    p.StoreGroupOnline(c.groupOnline);
  }
  int octet = -1;
  bool online = false;
  const MachineRecord* current = c.GetCurrentRecord();
  if (current && current->ipText[0] && LastOctetOfRecordIp(current->ipText, octet)) online = current->online != 0;
  else octet = -1;
  p.currentOctet.store(octet);
  p.currentOnline.store(online);
}

void InstallValueAnswerPublisher(QObject* uiObject) {
  QObject* anchor = uiObject ? uiObject : QCoreApplication::instance();
  PublishValueAnswers();
  if (!anchor) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(anchor->thread());
  if (!dispatcher) return;
  // Kept across calls so that a further install replaces the earlier connection instead of
  // publishing twice per wait.
  static QMetaObject::Connection connection;
  QObject::disconnect(connection);
  // A direct connection runs the publisher inside aboutToBlock, before the thread sleeps; a queued
  // one would post an event and wake it again.
  connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, anchor,
                                [] { PublishValueAnswers(); }, Qt::DirectConnection);
}

}  // namespace zeb
