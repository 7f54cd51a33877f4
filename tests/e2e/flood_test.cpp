// Floods from outside, bounded in time: the core behind the real link on
// loopback while a sender in this test plays many machines with plain UDP
// sockets on 127.0.0.x. What is measured is printed; the test asserts only
// the bounds the program promises: the UI thread answers, memory stays
// bounded, SIGTERM is taken up, the machine list stops at its bound.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/device/link_dispatcher.h"
#include "core/system_context.h"
#include "link/link.h"
#include "link/link_config.h"
#include "link/link_frame.h"
#include "mainwindow/main_device_services.h"
#include "tests/core/device_fixture.h"
#include "tests/support/sim_runner.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in kB, or 0 when no VmRSS line can be read.
long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    // Drops the rest of the line so that its values are not taken for keys; what is left of a line
    // over 256 characters is skipped in the next rounds.
    status.ignore(256, '\n');
  }
  return 0;
}

// One UDP socket per machine address on the machines' port, sending link
// frames to the program's socket (learnt from a command it sends).
class Machines {
 public:
  // An address that cannot be bound is reported and left out, which shifts the later indexes, so
  // callers compare size() with the count before they send. The target port stays 0 until
  // LearnProgramPort has run.
  Machines(int count, uint16_t port, int firstHost = 2) {
    to_.sin_family = AF_INET;
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count; ++i) {
      const std::string ip = Address(firstHost + i);
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ADD_FAILURE() << "cannot bind " << ip;
        if (fd >= 0) close(fd);
        continue;
      }
      fds_.push_back(fd);
    }
  }
  ~Machines() {
    for (int fd : fds_) close(fd);
  }
  // 127.0.h1.h2 for host number n (1..65000).
  static std::string Address(int n) { return "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); }
  std::size_t size() const { return fds_.size(); }
  // Asks the program to send a command to the first machine; its source is
  // where the machines answer. False when nothing came within 2 s.
  bool LearnProgramPort(int firstHost = 2) {
    // The reply is awaited on the first socket, so firstHost must be the value the constructor
    // got.
    std::uint8_t d[32] = {};
    GetSystemContext().SendCommand(CMD_QUERY_STATE, d, Address(firstHost).c_str());
    timeval wait{2, 0};
    setsockopt(fds_.at(0), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::uint8_t buffer[128];
    sockaddr_in from{};
    socklen_t n = sizeof from;
    if (recvfrom(fds_[0], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n) < 0) return false;
    // Copied as received, already in network byte order.
    to_.sin_port = from.sin_port;
    return true;
  }
  // Runs on the sender threads without a lock: the sockets and the target address must be settled
  // before such a thread starts. True only when the kernel took the whole datagram.
  bool Send(std::size_t machine, const std::vector<uint8_t>& frame) const {
    return sendto(fds_[machine], frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_) ==
           static_cast<ssize_t>(frame.size());
  }

 private:
  std::vector<int> fds_;
  sockaddr_in to_{};
};

std::vector<uint8_t> EventFrame(uint16_t id, const std::vector<uint8_t>& record) {
  return link::BuildFrame(link::FrameKind::Event, id, 0, record.data(), record.size());
}

// Bytes 3 to 5 hold n with the high byte first, so each n below 2^24 gives a different record: n =
// 4000 (0x0FA0) starts 02 00 00 00 0F A0.
std::vector<uint8_t> SearchAnswer(int n) {
  std::vector<uint8_t> r(link::kSearchAnswerSize, 0);
  r[0] = 2, r[3] = uint8_t(n >> 16), r[4] = uint8_t(n >> 8), r[5] = uint8_t(n);
  return r;
}

// Records the longest gap between the firings of a 20 ms timer on the UI thread.
class UiProbe {
 public:
  // A coarse timer, Qt's default, may shift its firings to share wakeups; the precise type keeps
  // that out of the measured gaps.
  UiProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    last_.start();
    timer_.start(20);
  }
  void Stop() { timer_.stop(); }
  qint64 LongestGapMs() const { return longest_; }
  long MaxRssKb() const { return maxRss_; }

 private:
  // restart() returns the time since the previous tick and begins the next gap. An idle loop gives
  // about 20 ms; a handler that holds the thread for 300 ms shows up as a gap of about 300. Memory
  // is sampled at the same pace, on the UI thread.
  void Tick() {
    longest_ = std::max(longest_, last_.restart());
    maxRss_ = std::max(maxRss_, RssKb());
  }
  QTimer timer_;
  QElapsedTimer last_;
  qint64 longest_ = 0;
  long maxRss_ = 0;
};

// SIGTERM wakes the UI thread through a socket pair, as the program's own
// handler does; the UI thread then ends its loop.
int g_termPipe[2] = {-1, -1};
// Only write() is called, since a signal handler may use async-signal-safe functions alone. The
// socket is non-blocking, so a full buffer makes the write fail instead of hanging the interrupted
// thread.
void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_termPipe[1], &byte, 1);
}

std::vector<QString> g_logLines;
// Puts the category in front of the text, so that the test can select lines by it. Nothing is
// passed on to the previous handler while this one is installed.
void CaptureLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
  g_logLines.push_back(QString::fromLatin1(context.category) + u' ' + text);
}

class Flood : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does,
    // beyond this function.
    static int argc = 1;
    static char name[] = "flood";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  // The order matters: the base port is known only once the simulator has started, and it is set
  // before the link starts. The dialog services and callbacks are in place before any event can
  // arrive.
  void SetUp() override {
    ResetContext();
    ASSERT_TRUE(sim_.Start(60000));  // holds the ports; it plays no machine
    g_pMainDlg = &services_;
    InstallUiLinkDispatcher();
    RegisterDeviceCallbacks();
    link::SetBasePort(sim_.BasePort());
    LinkStart();
    ASSERT_TRUE(LinkBindAdapter("127.0.0.1", true));
  }
  // The link closes first so that no new events come in; Pump then delivers those already queued
  // while g_pMainDlg is still set, and only after that is it cleared.
  void TearDown() override {
    LinkClose();
    for (std::uint16_t id = 0; id < EVT_COUNT; ++id) LinkRegisterCallback(nullptr, id);
    InstallDirectLinkDispatcher();
    link::SetBasePort(0);
    sim_.Stop();
    Pump(50);
    g_pMainDlg = nullptr;
    ResetContext();
  }
  static void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  uint16_t MachinePort() const { return uint16_t(sim_.BasePort() + link::kMachinePortOffset); }

  // Declared before services_, which holds its address, so it is destroyed after it. Unlike a
  // MessageTarget it has no message handler, so no inquiry is started from here.
  QObject host_;
  CMainDeviceServices services_{&host_};
  SimRunner sim_{{}};
};

TEST_F(Flood, HeartbeatsOf200KnownMachinesLeaveTheUiAnsweringAndSigtermHonoured) {
  constexpr int kMachines = 200, kPerSecond = 200000, kSeconds = 5;
  CSystemContext& c = GetSystemContext();
  Machines machines(kMachines, MachinePort());
  ASSERT_EQ(machines.size(), std::size_t(kMachines));
  ASSERT_TRUE(machines.LearnProgramPort());
  // Enters the machines directly, without a search. The addresses start at host 2, like the
  // sockets, so each heartbeat comes from a listed machine.
  for (int i = 0; i < kMachines; ++i) {
    const auto mac = SearchAnswer(i + 1);
    c.OnMachineFound(Machines::Address(2 + i).c_str(), mac.data(), nullptr);
  }
  ASSERT_EQ(c.machines.size(), std::size_t(kMachines));
  c.connected = 1;

  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_termPipe), 0);
  struct sigaction sa = {}, previous = {};
  sa.sa_handler = OnTerm;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &sa, &previous), 0);
  QEventLoop loop;
  QSocketNotifier notifier(g_termPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    char b[16];
    // Reads until the non-blocking socket is empty; bytes left behind would make the notifier fire
    // again.
    while (read(g_termPipe[0], b, sizeof b) > 0) {
    }
    loop.quit();
  });

  const long rssBefore = RssKb();
  UiProbe probe;
  probe.Start();
  std::atomic<bool> stop{false};
  std::atomic<long long> sent{0}, termSentNs{0};
  std::thread sender([&] {
    std::vector<uint8_t> hb(32, 0);
    const auto frame = EventFrame(EVT_HEARTBEAT, hb);
    const auto start = Clock::now();
    auto due = start;
    bool termed = false;
    while (!stop) {
      // The due time advances by a fixed step, so a late round is followed by rounds without sleep
      // until the average rate is reached again.
      due += std::chrono::milliseconds(1);
      // 200,000 / 1000 = 200 frames a millisecond, which is one from each of the 200 machines.
      for (int i = 0; i < kPerSecond / 1000; ++i) sent += machines.Send(std::size_t(i % kMachines), frame) ? 1 : 0;
      if (!termed && Clock::now() - start >= std::chrono::seconds(kSeconds)) {
        termed = true;  // SIGTERM while the flood still runs
        // Taken before kill() so that the measured delay includes the delivery of the signal. The
        // steady clock can be compared across threads.
        termSentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        kill(getpid(), SIGTERM);
      }
      std::this_thread::sleep_until(due);
    }
  });
  // If the signal is never taken up, the loop ends at about 15 s, some 10 s after SIGTERM, and the
  // 1 s check below fails instead of the test hanging.
  QTimer::singleShot((kSeconds + 10) * 1000, &loop, [&] { loop.quit(); });  // bound in time
  loop.exec();
  const auto quitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  stop = true;
  sender.join();
  probe.Stop();
  // The old handler must be back before the sockets close, or a late SIGTERM would write to a
  // closed descriptor.
  sigaction(SIGTERM, &previous, nullptr);
  close(g_termPipe[0]);
  close(g_termPipe[1]);

  const UiLinkQueueStats q = GetUiLinkQueueStats();
  const link::Stats ls = link::GetStats();
  const double termMs = termSentNs ? (quitNs - termSentNs) / 1e6 : -1;
  std::printf("heartbeat flood: %lld sent in %d s, link received %llu; queue: %llu queued, %llu coalesced, %llu "
              "dropped, deepest %zu\n",
              static_cast<long long>(sent), kSeconds, static_cast<unsigned long long>(ls.received),
              static_cast<unsigned long long>(q.queued), static_cast<unsigned long long>(q.coalesced),
              static_cast<unsigned long long>(q.dropped), q.maxDepth);
  std::printf("longest UI gap %lld ms; RSS %ld KB before, %ld KB at most; SIGTERM taken up after %.1f ms\n",
              static_cast<long long>(probe.LongestGapMs()), rssBefore, probe.MaxRssKb(), termMs);
  // Checked first, because the -1 that stands for "not sent" would pass the upper bound on the
  // next line.
  ASSERT_GT(termSentNs.load(), 0) << "the flood never reached its SIGTERM";
  EXPECT_LT(termMs, 1000.0) << "SIGTERM not honoured within 1 s";
  EXPECT_LT(probe.LongestGapMs(), 1000) << "the UI thread did not answer within 1 s";
  EXPECT_LT(probe.MaxRssKb(), 100 * 1024) << "memory above 100 MB";
  // Shows that heartbeats really were merged in the queue during the flood.
  EXPECT_GT(q.coalesced, 0u);
}

TEST_F(Flood, FourThousandSearchAnswersFillTheListTo1024AndLogTheRest) {
  constexpr int kAnswers = 4000;
  CSystemContext& c = GetSystemContext();
  std::uint8_t search[32] = {0xFF, 127, 0, 0, 1};
  c.SendCommand(CMD_SEARCH, search, nullptr);
  // Each machine keeps a descriptor open, so the process needs an open-file limit above 4,000;
  // otherwise the size check ends the test.
  Machines machines(kAnswers, MachinePort());
  ASSERT_EQ(machines.size(), std::size_t(kAnswers));
  ASSERT_TRUE(machines.LearnProgramPort());

  // Info lines of these categories must be enabled for the dropped answers to reach CaptureLog;
  // the empty rules after the flood undo this.
  QLoggingCategory::setFilterRules(QStringLiteral("zeb.state.info=true\nzeb.device.info=true"));
  g_logLines.clear();
  const QtMessageHandler previousHandler = qInstallMessageHandler(CaptureLog);
  UiProbe probe;
  probe.Start();
  std::atomic<bool> done{false};
  std::thread sender([&] {
    // Two answers a millisecond: the socket buffer of the receiving side
    // would lose a burst of 4,000 before the link reads them.
    auto due = Clock::now();
    for (int i = 0; i < kAnswers; ++i) {
      machines.Send(std::size_t(i), EventFrame(EVT_SEARCH_ANSWER, SearchAnswer(i + 1)));
      // Sleeps after every second answer, so the 4,000 take about 2 s.
      if (i % 2 == 1) std::this_thread::sleep_until(due += std::chrono::milliseconds(1));
    }
    done = true;
  });
  QElapsedTimer t;
  t.start();
  // The sender being done is not enough, as answers may still wait in the UI queue. The pump that
  // follows gives those still inside the link time to arrive.
  while ((!done || GetUiLinkQueueStats().depth > 0) && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Pump(200);
  sender.join();
  probe.Stop();
  qInstallMessageHandler(previousHandler);
  QLoggingCategory::setFilterRules(QString());

  // With no datagram lost, 4,000 - 1,024 = 2,976 answers are beyond the bound. UDP may lose some,
  // so the check asks only for more than none.
  int dropLines = 0;
  for (const QString& line : g_logLines)
    if (line.startsWith(QStringLiteral("zeb.state")) && line.contains(QStringLiteral("dropped"))) ++dropLines;
  const link::Stats ls = link::GetStats();
  std::printf("search flood: %d answers sent, link received %llu; %zu machines listed, %d answers dropped with a "
              "line; longest UI gap %lld ms; RSS at most %ld KB; %.1f s until all were handled\n",
              kAnswers, static_cast<unsigned long long>(ls.received), c.machines.size(), dropLines,
              static_cast<long long>(probe.LongestGapMs()), probe.MaxRssKb(), t.elapsed() / 1000.0);
  EXPECT_EQ(c.machines.size(), MachineList::kMaxMachines);
  EXPECT_GT(dropLines, 0) << "answers beyond the bound left no line";
  EXPECT_LT(probe.LongestGapMs(), 500) << "the UI thread stalled";
  EXPECT_TRUE(std::is_sorted(c.machines.begin(), c.machines.end(), CompareMachineIp));
}

}  // namespace
}  // namespace zeb::test
