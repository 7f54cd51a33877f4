// Device link timings on loopback:
//  - BM_CommandToLog/<pause us>: LinkSendCommand until the simulator has
//    logged the line, back to back (0) and 1 ms apart (1000);
//    BM_BareOneWayToLog/<pause us>: the same over a bare socket and thread.
//  - BM_StartAndOpenUsbKeyboard/<keyboard>: LinkStart + LinkOpenUsbKeyboard
//    without (0) and with (1) a keyboard answering.
//  - BM_EventsToCallbacks: event datagrams from a machine through the link's
//    receive thread into a registered callback.
#include "link/link.h"
#include "link/link_config.h"
#include "sim/simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

uint16_t PickBase() { return uint16_t(20000 + (getpid() % 2500) * 4); }

off_t FileSize(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Waits (spinning, as the timing needs) until the file grows past `before`;
// false after two seconds.
bool WaitForGrowth(const std::string& path, off_t before) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (FileSize(path) == before)
    if (std::chrono::steady_clock::now() > until) return false;
  return true;
}

// LinkSendCommand until the simulator has logged the line. Argument: the
// pause between commands in microseconds (0 = back to back; 1000 = commands
// 1 ms apart, so the simulator sleeps in between, as with a user's clicks).
void BM_CommandToLog(benchmark::State& state) {
  const auto spacing = std::chrono::microseconds(state.range(0));
  zeb::sim::Config cfg;
  cfg.basePort = PickBase();
  cfg.logPath = "/tmp/zeb-bench-sim-" + std::to_string(getpid()) + ".log";
  cfg.heartbeatMs = 60000;
  zeb::sim::MachineConfig m;
  zeb::sim::ParseMachineArg("127.0.0.2", &m, nullptr);
  cfg.machines = {m};
  zeb::sim::Simulator sim(cfg);
  std::string err;
  if (!sim.Start(&err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  zeb::link::SetBasePort(cfg.basePort);
  LinkStart();
  uint8_t p[32];
  std::memset(p, 0x55, sizeof p);
  for (auto _ : state) {
    if (spacing.count()) std::this_thread::sleep_for(spacing);
    const off_t before = FileSize(cfg.logPath);
    auto t0 = std::chrono::steady_clock::now();
    LinkSendCommand(52, p, "127.0.0.2");
    if (!WaitForGrowth(cfg.logPath, before)) {
      state.SkipWithError("the simulator logged nothing");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  LinkClose();
  sim.Stop();
  zeb::link::SetBasePort(0);
  std::remove(cfg.logPath.c_str());
}
BENCHMARK(BM_CommandToLog)->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same path without link or simulator: a datagram of the same size from
// a plain socket to a thread blocked in recvfrom, which writes one line of
// the log's length to a file; timed the same way.
void BM_BareOneWayToLog(benchmark::State& state) {
  const auto spacing = std::chrono::microseconds(state.range(0));
  const std::string path = "/tmp/zeb-bench-bare-" + std::to_string(getpid()) + ".log";
  FILE* log = std::fopen(path.c_str(), "w");
  int rx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int tx = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  socklen_t len = sizeof a;
  if (!log || rx < 0 || tx < 0 || bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    state.SkipWithError("cannot set up the bare path");
    return;
  }
  std::thread receiver([&] {
    uint8_t buf[2048];
    const std::string line = "12:00:00.000 127.0.0.2 CMD 52 " + std::string(64, '5') + "\n";
    for (;;) {
      ssize_t n = recv(rx, buf, sizeof buf, 0);
      if (n <= 0 || buf[0] == 'Q') return;
      std::fwrite(line.data(), 1, line.size(), log);
      std::fflush(log);
    }
  });
  std::vector<uint8_t> frame(12 + 32, 0x55);
  for (auto _ : state) {
    if (spacing.count()) std::this_thread::sleep_for(spacing);
    const off_t before = FileSize(path);
    auto t0 = std::chrono::steady_clock::now();
    sendto(tx, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (!WaitForGrowth(path, before)) {
      state.SkipWithError("the bare receiver logged nothing");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const char quit = 'Q';
  sendto(tx, &quit, 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  receiver.join();
  close(rx);
  close(tx);
  std::fclose(log);
  std::remove(path.c_str());
}
BENCHMARK(BM_BareOneWayToLog)->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// LinkStart and LinkOpenUsbKeyboard as the program calls them at start-up,
// with (1) and without (0) a USB keyboard answering.
void BM_StartAndOpenUsbKeyboard(benchmark::State& state) {
  const bool keyboard = state.range(0) != 0;
  zeb::sim::Config cfg;
  cfg.basePort = uint16_t(PickBase() + 2000);
  cfg.heartbeatMs = 60000;
  zeb::sim::MachineConfig m;
  zeb::sim::ParseMachineArg("127.0.0.2", &m, nullptr);
  cfg.machines = {m};
  zeb::sim::Simulator sim(cfg);
  std::string err;
  if (keyboard && !sim.Start(&err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  zeb::link::SetBasePort(cfg.basePort);
  int opened = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    LinkStart();
    opened += LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    LinkClose();
    state.ResumeTiming();
  }
  state.counters["opened"] = benchmark::Counter(double(opened), benchmark::Counter::kAvgIterations);
  sim.Stop();
  zeb::link::SetBasePort(0);
}
BENCHMARK(BM_StartAndOpenUsbKeyboard)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::atomic<uint64_t> g_callbacks{0};

void BM_EventsToCallbacks(benchmark::State& state) {
  const uint16_t base = uint16_t(PickBase() + 1000);
  zeb::link::SetBasePort(base);
  LinkInstallDispatcher(nullptr);  // callbacks on the receive thread
  g_callbacks = 0;
  LinkRegisterCallback([](LinkEvent&) { return int(++g_callbacks); }, EVT_STATUS);
  LinkStart();
  // This benchmark plays the machine: it learns the link's address from one
  // command, then sends status records back as fast as the link takes them.
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_port = htons(base);
  inet_pton(AF_INET, "127.0.0.2", &me.sin_addr);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) {
    state.SkipWithError("cannot bind 127.0.0.2");
    return;
  }
  uint8_t p[32] = {};
  LinkSendCommand(52, p, "127.0.0.2");
  sockaddr_in link{};
  socklen_t len = sizeof link;
  uint8_t buf[256];
  pollfd pf{fd, POLLIN, 0};
  if (poll(&pf, 1, 2000) <= 0 ||
      recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&link), &len) <= 0) {
    state.SkipWithError("no command from the link");
    return;
  }
  std::vector<uint8_t> frame = {'Z', 'E', 'B', 'L', 1, 0x80, 22, 0, 0, 0, 0, 0};
  frame.resize(12 + 32, 0);
  const int batch = 64;
  uint64_t sent = 0;
  for (auto _ : state) {
    const uint64_t target = g_callbacks + batch;
    for (int i = 0; i < batch; ++i)
      sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&link), len);
    sent += batch;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (g_callbacks < target && std::chrono::steady_clock::now() < until) {
    }
  }
  state.SetItemsProcessed(int64_t(g_callbacks));
  state.counters["lost"] = double(sent - g_callbacks);
  close(fd);
  LinkClose();
  LinkRegisterCallback(nullptr, EVT_STATUS);
}
BENCHMARK(BM_EventsToCallbacks)->Unit(benchmark::kMicrosecond);

}  // namespace
