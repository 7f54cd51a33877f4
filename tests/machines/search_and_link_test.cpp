// The machine search's adapter rule and the video-board link walk.
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <mutex>

#include "core/seams.h"
#include "machines/machine_search.h"
#include "machines/video_link_walk.h"
#include "machines_fixture.h"
#include "platform/messages.h"
#include "ui/messages_ids.h"

using zeb::MachineSearch;
using zeb::VideoLinkWalk;

namespace {

TEST(AdapterRule, AnAdapterGoesOnlyWhenEachOfItsFirstThreePartsDiffersAsText) {
  const QStringList adapters{"192.168.7.3", "10.0.1.7", "10.2.3.4", "172.16.0.9", "010.168.5.5"};
  // The kept list is compared as a whole, so the filter must also leave the adapters in their
  // given order.
  struct Case { const char* machine; QStringList kept; } cases[] = {
      {"192.168.1.50", {"192.168.7.3", "10.0.1.7", "010.168.5.5"}},  // 010 != 10 but 168 == 168
      {"10.9.9.9", {"10.0.1.7", "10.2.3.4"}},                        // 010 and 10 differ as text
      {"", adapters},                                                // no current machine
      {"not.an.ip", adapters},                                       // three parts only
  };
  for (const auto& c : cases)
    EXPECT_EQ(MachineSearch::FilterAdapters(adapters, QString::fromUtf8(c.machine)), c.kept) << c.machine;
}

// The rows form one sequence: each step starts from the list and position the step before it left,
// so rows can't be reordered or run alone.
TEST(VideoLinkWalkSteps, RestartWalksEveryAdapterThenGivesUpAndSuccessStops) {
  using A = VideoLinkWalk::Action;
  // The walk's state lives with the caller. A failed request carries no adapters, so the second
  // address can only come from the list kept since the restart.
  QStringList list;
  int pos = 0;
  // As the rows show, the first flag reports a link, the second starts over with the adapters
  // given, and the third holds the walk back even when a restart is asked for.
  VideoLinkWalk::Request restart{false, true, false, {"10.0.0.1", "10.0.0.2"}};
  VideoLinkWalk::Request failed{false, false, false, {}};
  VideoLinkWalk::Request ok{true, false, false, {}};
  struct Step { VideoLinkWalk::Request r; A a; const char* adapter; } steps[] = {
      {restart, A::Connect, "10.0.0.1"}, {failed, A::Connect, "10.0.0.2"}, {failed, A::GiveUp, ""},
      {failed, A::GiveUp, ""},  // past the end stays given up
      {restart, A::Connect, "10.0.0.1"}, {ok, A::Linked, ""},
      {VideoLinkWalk::Request{false, true, true, {"10.0.0.9"}}, A::None, ""},  // while searching: nothing
      {VideoLinkWalk::Request{false, true, false, {}}, A::None, ""},          // no adapter: nothing
  };
  int i = 0;
  for (const auto& s : steps) {
    const auto got = VideoLinkWalk::Advance(s.r, list, pos);
    EXPECT_EQ(got.action, s.a) << "step " << i;
    EXPECT_EQ(got.adapter, QString::fromUtf8(s.adapter)) << "step " << i;
    ++i;
  }
}

// The callback runs on the walk's worker, so the list is guarded by a mutex and the counter is
// atomic. Both are declared outside the block and outlive the walk.
TEST(VideoLinkWalkThread, StepsArriveFromTheWorkerAndStopEndsIt) {
  std::mutex m;
  std::vector<QString> got;
  std::atomic<int> count{0};
  {
    VideoLinkWalk walk([&](const VideoLinkWalk::Step& s) {
      std::lock_guard lock(m);
      got.push_back(s.adapter);
      // Counted after the push, so a waiter that sees 1 knows the first adapter is already in the
      // list.
      ++count;
    });
    walk.Post({false, true, false, {"127.0.0.1", "127.0.0.2"}});
    QElapsedTimer t;
    t.start();
    while (count.load() < 1 && t.elapsed() < 5000) QTest::qWait(5);
    walk.Post({false, false, false, {}});
    while (count.load() < 2 && t.elapsed() < 5000) QTest::qWait(5);
    walk.Stop();
  }
  std::lock_guard lock(m);
  EXPECT_EQ(got, (std::vector<QString>{"127.0.0.1", "127.0.0.2"}));
}

// Stands in for the main window: the busy window's last state.
class BusyOwner : public QObject, public zeb::MessageTarget {
 public:
  // -1 means no busy message has come, which tells an untouched window from one that was hidden
  // (0) or shown (1).
  int busy = -1;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM) override {
    if (msg == UM_BUSY) busy = static_cast<int>(w);
    return 0;
  }
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || QObject::event(e); }
};

using SearchBusy = machines_test::MachinesTest;

TEST_F(SearchBusy, SearchHidesTheBusyWindowWhenTheFirstAdapterIsNotIpv4) {
  struct Case { QStringList adapters; bool started; int busy; } cases[] = {
      {{"fe80::1", "127.0.0.1"}, false, 0},  // nothing searched: the busy window goes again
      {{"127.0.0.1"}, true, 1},              // searching: it stays until an answer or the end
  };
  for (const Case& c : cases) {
    // Starts from the seams in force, so only the adapter list is replaced.
    zeb::Seams seams = zeb::CurrentSeams();
    seams.localAdapters = [list = c.adapters] { return list; };
    zeb::ScopedSeams scoped(seams);
    BusyOwner owner;
    MachineSearch search(&owner);
    EXPECT_EQ(search.Start(), c.started) << c.adapters.join(',').toStdString();
    // Lets a busy message still in the queue reach the owner before its state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.busy, c.busy) << c.adapters.join(',').toStdString();
    EXPECT_EQ(search.IsSearching(), c.started);
  }
}

// A search never starts while the current machine's inquiry runs, nor while
// another search runs: nothing is sent and the busy window is left alone.
TEST_F(SearchBusy, NoSearchDuringAnInquiryOrAnotherSearch) {
  zeb::Seams seams = zeb::CurrentSeams();
  seams.localAdapters = [] { return QStringList{"127.0.0.1"}; };
  zeb::ScopedSeams scoped(seams);
  CSystemContext& c = GetSystemContext();
  BusyOwner owner;
  MachineSearch search(&owner);
  c.inquiryRunning = 1;
  EXPECT_FALSE(search.Start());
  QCoreApplication::processEvents();
  EXPECT_TRUE(machines_test::SentCommands().empty());
  EXPECT_EQ(owner.busy, -1);
  EXPECT_FALSE(search.IsSearching());
  c.inquiryRunning = 0;
  ASSERT_TRUE(search.Start());
  EXPECT_TRUE(search.IsSearching());
  // No events are processed since the first start, so that search is still running and this one is
  // refused.
  EXPECT_FALSE(search.Start());
}

}  // namespace
