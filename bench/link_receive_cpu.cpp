// Receive-side CPU per event: the link's threads against a bare recvfrom
// loop, both fed by the same paced sender over loopback (a machine on
// 127.0.0.2 sending heartbeats). The receive side's CPU is read from the
// kernel's per-thread clocks, so the sender's own work never counts.
//
//  - BM_ReceiveCpu/<rate>/<dispatcher>: counters bare_ns and link_ns (CPU
//    nanoseconds per event, medians of seven rounds taken by turns), ratio =
//    link_ns / bare_ns, ratio_of_rounds the median of each round's ratio.
//    Dispatcher 0: the
//    callbacks run on the receive thread; 1: tasks go to a queue that a
//    stand-in UI thread empties every millisecond.
#include "link/link.h"
#include "link/link_config.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

uint16_t PickBase() { return uint16_t(30000 + (getpid() % 2500) * 4); }

int64_t CpuNs(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return 0;
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The kernel's CPU clock of one thread of this process, by its id.
clockid_t ThreadClock(pid_t tid) { return clockid_t((~tid) << 3) | 6; }

std::set<pid_t> Threads() {
  std::set<pid_t> out;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.insert(pid_t(std::atoi(e->d_name)));
    closedir(d);
  }
  return out;
}

int BoundSocket(const char* ip, uint16_t port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  int size = 8 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The same heartbeat datagram for both receivers, `count` of them at `rate`
// per second (busy-waiting between sends, so the pace holds).
void SendPaced(int fd, const sockaddr_in& to, int64_t count, int64_t rate) {
  std::vector<uint8_t> frame = {'Z', 'E', 'B', 'L', 1, 0x80, 42, 0, 0, 0, 0, 0};
  frame.resize(12 + 32, 0x11);
  const auto start = Clock::now();
  for (int64_t i = 0; i < count; ++i) {
    const auto due = start + std::chrono::nanoseconds(i * 1000000000 / rate);
    while (Clock::now() < due) {
    }
    sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
}

// CPU nanoseconds per datagram of a thread that only receives.
double BareNsPerEvent(int sender, int64_t count, int64_t rate) {
  int rx = BoundSocket("127.0.0.1", 0);
  sockaddr_in to{};
  socklen_t len = sizeof to;
  getsockname(rx, reinterpret_cast<sockaddr*>(&to), &len);
  timeval tv{1, 0};
  setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::atomic<int64_t> cpu{0}, got{0};
  std::thread t([&] {
    uint8_t buf[65536];
    const int64_t c0 = CpuNs(CLOCK_THREAD_CPUTIME_ID);
    int64_t n = 0;
    while (n < count) {
      sockaddr_in from{};
      socklen_t fl = sizeof from;
      if (recvfrom(rx, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl) < 0) break;
      ++n;
    }
    cpu = CpuNs(CLOCK_THREAD_CPUTIME_ID) - c0;
    got = n;
  });
  SendPaced(sender, to, count, rate);
  t.join();
  close(rx);
  return got ? double(cpu) / double(got) : 0;
}

std::atomic<int64_t> g_events{0};

std::mutex g_queueMu;
std::deque<LinkTask> g_queue;

double LinkNsPerEvent(int sender, uint16_t base, int64_t count, int64_t rate, bool queued, std::string* error) {
  std::atomic<bool> uiRunning{queued};
  std::thread ui;
  if (queued) {
    LinkInstallDispatcher([](LinkTask t) {
      std::lock_guard<std::mutex> lock(g_queueMu);
      g_queue.push_back(std::move(t));
    });
    ui = std::thread([&] {
      while (uiRunning) {
        std::deque<LinkTask> batch;
        {
          std::lock_guard<std::mutex> lock(g_queueMu);
          batch.swap(g_queue);
        }
        for (auto& t : batch) t();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  } else {
    LinkInstallDispatcher(nullptr);
  }
  g_events = 0;
  LinkRegisterCallback([](LinkEvent&) { return int(++g_events); }, EVT_HEARTBEAT);
  zeb::link::SetBasePort(base);
  const std::set<pid_t> before = Threads();
  LinkStart();
  std::vector<pid_t> linkThreads;
  for (pid_t t : Threads())
    if (!before.count(t) && !(queued && t == 0)) linkThreads.push_back(t);
  auto linkCpu = [&] {
    int64_t sum = 0;
    for (pid_t t : linkThreads) sum += CpuNs(ThreadClock(t));
    return sum;
  };
  // The link learns of the machine from a command; the machine learns the link's address.
  uint8_t p[32] = {};
  LinkSendCommand(52, p, "127.0.0.2");
  sockaddr_in link{};
  socklen_t len = sizeof link;
  uint8_t buf[256];
  pollfd pf{sender, POLLIN, 0};
  double result = 0;
  if (poll(&pf, 1, 2000) <= 0 || recvfrom(sender, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&link), &len) <= 0) {
    *error = "no command from the link";
  } else {
    // Give the link's start-up work (keyboard hello, first poll) time to pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int64_t c0 = linkCpu();
    SendPaced(sender, link, count, rate);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (g_events < count && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t cpu = linkCpu() - c0;
    result = g_events ? double(cpu) / double(g_events) : 0;
    if (g_events < count) *error = "events lost: " + std::to_string(count - g_events);
  }
  LinkClose();
  uiRunning = false;
  if (ui.joinable()) ui.join();
  g_queue.clear();
  LinkRegisterCallback(nullptr, EVT_HEARTBEAT);
  LinkInstallDispatcher(nullptr);
  zeb::link::SetBasePort(0);
  return result;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Bare loop and link by turns, seven rounds of half a second each, medians:
// the machine's other load then weighs on both alike.
void BM_ReceiveCpu(benchmark::State& state) {
  const int64_t rate = state.range(0);
  const bool queued = state.range(1) != 0;
  const int64_t count = rate / 2;
  const uint16_t base = PickBase();
  int sender = BoundSocket("127.0.0.2", base);
  if (sender < 0) {
    state.SkipWithError("cannot bind 127.0.0.2");
    return;
  }
  std::vector<double> bare, link, ratio;
  std::string error;
  for (auto _ : state) {
    for (int round = 0; round < 7 && error.empty(); ++round) {
      bare.push_back(BareNsPerEvent(sender, count, rate));
      link.push_back(LinkNsPerEvent(sender, base, count, rate, queued, &error));
      ratio.push_back(bare.back() > 0 ? link.back() / bare.back() : 0);
    }
  }
  close(sender);
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["bare_ns"] = Median(bare);
  state.counters["link_ns"] = Median(link);
  state.counters["ratio"] = Median(bare) > 0 ? Median(link) / Median(bare) : 0;
  state.counters["ratio_of_rounds"] = Median(ratio);
}
BENCHMARK(BM_ReceiveCpu)
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({20000, 1})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
