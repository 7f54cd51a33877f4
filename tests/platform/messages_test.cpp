// Timers by id: re-arming keeps one timer object per id, and a killed id stays quiet.
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace {

void EnsureCoreApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// Runs the event loop until done() or two seconds have passed.
template <typename Done>
bool SpinUntil(Done done) {
  QDeadlineTimer deadline(2000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(IdTimers, ReArmingAnIdRestartsTheSameTimer) {
  EnsureCoreApp();
  QObject owner;
  std::vector<unsigned> fired;
  zeb::IdTimers timers(&owner, [&](unsigned id) { fired.push_back(id); });

  // A watchdog killed and re-armed on every heartbeat: one timer object, not one per beat.
  timers.Set(7, 60000);
  const QPointer<QTimer> first = owner.findChild<QTimer*>();
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 2000; ++i) {
    timers.Kill(7);
    timers.Set(7, 60000);
  }
  timers.Set(8, 60000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(owner.findChildren<QTimer*>().size(), 2);
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(first->isActive());
  EXPECT_TRUE(timers.IsSet(7));

  // After a kill the id is quiet and not set; set again, the same object fires, and repeats.
  EXPECT_TRUE(timers.Kill(8));
  EXPECT_FALSE(timers.Kill(8));
  EXPECT_FALSE(timers.IsSet(8));
  EXPECT_FALSE(timers.Kill(99));
  timers.Set(7, 1);
  ASSERT_TRUE(SpinUntil([&] { return fired.size() >= 2; }));
  for (unsigned id : fired) EXPECT_EQ(id, 7u);
  EXPECT_EQ(owner.findChildren<QTimer*>().size(), 2);

  timers.KillAll();
  EXPECT_FALSE(timers.IsSet(7));
  fired.clear();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(fired.empty());
}

TEST(IdTimers, OwnerGoingFirstLeavesNothingDangling) {
  EnsureCoreApp();
  auto* owner = new QObject;
  zeb::IdTimers timers(owner, [](unsigned) {});
  timers.Set(1, 1000);
  delete owner;  // takes its child timers with it
  EXPECT_FALSE(timers.IsSet(1));
}

}  // namespace
