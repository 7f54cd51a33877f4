// Device link timings on loopback:
//  - BM_CommandToLog: LinkSendCommand until the simulator has logged the line.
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

void BM_CommandToLog(benchmark::State& state) {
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
    const off_t before = FileSize(cfg.logPath);
    auto t0 = std::chrono::steady_clock::now();
    LinkSendCommand(52, p, "127.0.0.2");
    while (FileSize(cfg.logPath) == before) {
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  LinkClose();
  sim.Stop();
  std::remove(cfg.logPath.c_str());
}
BENCHMARK(BM_CommandToLog)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
