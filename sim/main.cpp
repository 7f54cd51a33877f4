// zeb-sim: plays machines, the control keyboard, the USB keyboard and the IP
// video board on loopback addresses.
//
//   zeb-sim --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12
//           [--machine ...] [--port BASE] [--log FILE]
//           [--control stdin|SOCKET] [--heartbeat-ms N]
//
// With --control stdin the simulator reads control lines from its standard
// input, answers each with one line on standard output, and ends at the end of
// the input. With --control SOCKET it listens on that local (Unix) socket path.
// Without --control it runs until SIGINT or SIGTERM. "ready" is printed once
// every socket is bound.
#include "sim/simulator.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage(const char* why) {
  std::fprintf(stderr, "zeb-sim: %s\n", why);
  std::fprintf(stderr,
               "usage: zeb-sim --machine IP[,model=5|6|8][,mac=..][,inputs=N][,outputs=N][,video=IP] ...\n"
               "               [--port BASE] [--log FILE] [--control stdin|SOCKET] [--heartbeat-ms N]\n");
  return 2;
}

void ServeSocket(zeb::sim::Simulator& sim, const std::string& path) {
  int ls = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (ls < 0 || path.size() >= sizeof a.sun_path) return;
  std::strcpy(a.sun_path, path.c_str());
  unlink(path.c_str());
  if (bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(ls, 4) != 0) {
    std::fprintf(stderr, "zeb-sim: cannot listen on %s\n", path.c_str());
    close(ls);
    return;
  }
  while (!g_stop) {
    pollfd p{ls, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    int c = accept(ls, nullptr, nullptr);
    if (c < 0) continue;
    std::string buf;
    char tmp[512];
    ssize_t n;
    while (!g_stop && (n = read(c, tmp, sizeof tmp)) > 0) {
      buf.append(tmp, size_t(n));
      size_t nl;
      while ((nl = buf.find('\n')) != std::string::npos) {
        std::string reply = sim.Control(buf.substr(0, nl)) + "\n";
        buf.erase(0, nl + 1);
        (void)!write(c, reply.data(), reply.size());
      }
    }
    close(c);
  }
  close(ls);
  unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  zeb::sim::Config cfg;
  std::string control;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    std::string v = argv[++i];
    if (a == "--machine") {
      zeb::sim::MachineConfig m;
      std::string err;
      if (!zeb::sim::ParseMachineArg(v, &m, &err)) return Usage(err.c_str());
      cfg.machines.push_back(m);
    } else if (a == "--port") {
      long p = std::strtol(v.c_str(), nullptr, 10);
      if (p <= 0 || p > 65535 - 3) return Usage("bad port");
      cfg.basePort = uint16_t(p);
    } else if (a == "--log") {
      cfg.logPath = v;
    } else if (a == "--control") {
      control = v;
    } else if (a == "--heartbeat-ms") {
      long ms = std::strtol(v.c_str(), nullptr, 10);
      if (ms < 10) return Usage("bad heartbeat period");
      cfg.heartbeatMs = uint32_t(ms);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (cfg.machines.empty()) return Usage("no --machine given");

  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGPIPE, SIG_IGN);
  zeb::sim::Simulator sim(cfg);
  std::string err;
  if (!sim.Start(&err)) {
    std::printf("error: %s\n", err.c_str());
    std::fflush(stdout);
    return 1;
  }
  std::printf("ready %u\n", unsigned(cfg.basePort));
  std::fflush(stdout);

  if (control == "stdin") {
    std::string line;
    while (!g_stop && std::getline(std::cin, line)) {
      std::printf("%s\n", sim.Control(line).c_str());
      std::fflush(stdout);
    }
  } else if (!control.empty()) {
    ServeSocket(sim, control);
  } else {
    while (!g_stop) pause();
  }
  sim.Stop();
  return 0;
}
