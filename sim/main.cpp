// zeb-sim: plays machines, the control keyboard, the USB keyboard and the IP
// video board on loopback addresses.
//
//   zeb-sim --machine 127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12
//           [--machine ...] [--port BASE] [--log FILE]
//           [--control stdin|SOCKET] [--heartbeat-ms N] [--latency 150ms]
//   zeb-sim --help
//
// With --control stdin the simulator reads control lines from its standard
// input, answers each with one line on standard output, and ends at the end of
// the input. With --control SOCKET it listens on that local (Unix) socket path.
// Without --control it runs until SIGINT or SIGTERM. "ready" is printed once
// every socket is bound.
#include "sim/input_controls.h"
#include "sim/device_endpoint.h"
#include "sim/media_server.h"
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
#include <memory>
#include <mutex>
#include <vector>
#include <string>

namespace {

// The type the language lets a signal handler write; the loops below read it to know when to end.
volatile sig_atomic_t g_stop = 0;
// Filled by main before "ready" is printed and emptied by main before it returns. With several
// servers, control lines reach the first one.
std::vector<std::unique_ptr<zeb::sim::MediaServer>> g_media;
std::vector<std::unique_ptr<zeb::sim::DeviceEndpoint>> g_devices;

// "media ..." lines go to the first media server, the rest to the machines.
std::string RunControl(zeb::sim::Simulator& sim, const std::string& line) {
  // rfind with position 0 tests for a prefix without searching the rest of the line; 7 and 6 are
  // the lengths of the prefixes cut off.
  if (line.rfind("device ", 0) == 0)
    return g_devices.empty() ? "error: no --device endpoint" : g_devices.front()->Control(line.substr(7));
  if (line.rfind("media ", 0) == 0)
    return g_media.empty() ? "error: no --media server" : g_media.front()->Control(line.substr(6));
  return sim.Control(line);
}
// Sets the flag and nothing more, as few functions may be called from a signal handler. The
// cleanup happens in main once its loop ends.
void OnSignal(int) { g_stop = 1; }

const char kUsage[] =
    "usage: zeb-sim --machine IP[,model=5|6|8][,mac=..][,inputs=N][,outputs=N][,video=IP|none] ...\n"
    "               [--port BASE] [--log FILE] [--control stdin|SOCKET] [--heartbeat-ms N]\n"
    "               [--latency DURATION] [--media IP:PORT] [--input IP,N,TYPE,W,H[,C]]\n"
    "               [--device IP:PORT,udp|tcp] ...\n"
    "       zeb-sim --help\n"
    "\n"
    "Plays machines (each on its own loopback address 127.x.x.x), the control keyboard,\n"
    "the USB keyboard and the IP video board for the program, over UDP on loopback.\n"
    "\n"
    "  --machine IP,...     a machine: model 5 (20 inputs), 6 (28) or 8 (40, default), its MAC\n"
    "                       (default made from the address), inputs with a signal, output\n"
    "                       boards, and its video board's address (default its own; none: no\n"
    "                       video board)\n"
    "  --port BASE          port base (default 47800): machines BASE, keyboard BASE+1,\n"
    "                       USB keyboard BASE+2, video board BASE+3\n"
    "  --log FILE           command log, one line per frame received\n"
    "  --control stdin|PATH control lines from standard input or a local socket\n"
    "  --heartbeat-ms N     heartbeat period (default 1000, at least 10)\n"
    "  --latency DURATION   machines answer a search or an inquiry this much later, as over\n"
    "                       a real network: 150ms, 0.2s or a number of milliseconds (default 0)\n"
    "  --media IP:PORT      a media server on TCP (3 scenes of 5 layers); logs MEDIA lines\n"
    "  --input IP,N,TYPE,W,H[,C]  input N of that machine from the start: type 3 HDMI, 5 DP,\n"
    "                       2 DVI, 1 VGA, 12 4K board, 13 LINK; W x H (0,0: no signal); 4K\n"
    "                       connector C 0 HDMI, 1 DP (as the control line input)\n"
    "  --device IP:PORT,udp|tcp  a custom device; logs \"DEV <ip> HEX\" of the bytes it receives\n"
    "\n"
    "Control lines (each answered \"ok\" or \"error: ...\"):\n"
    "  press K... | release K...          control keyboard keys 0..176\n"
    "  usbpress K... | usbrelease K...    USB keyboard keys 0..78\n"
    "  tbar POS [RESET]                   T-bar 0..100\n"
    "  port P 0|1                         keyboard port 0..2 off/on\n"
    "  heartbeat IP|all on|off            heartbeats of a machine stop or resume\n"
    "  drop IP N | delay IP MS            drop the next N datagrams / delay them by MS\n"
    "  offline IP | online IP             the machine neither answers nor sends / is back\n"
    "  send IP|panel|usb|video:IP ID HEX [INDEX]   any event record from that peer\n"
    "  raw IP HEX                         raw bytes from the machine\n"
    "  signal IP N 0|1                    input N loses / gets its signal\n"
    "  status hold|release IP|all         status reports wait / go out in order and flow again\n"
    "  flood search COUNT                 COUNT search answers with new MACs from 127.1.x.y\n"
    "                                     (after a search; at most 60000)\n"
    "  flood heartbeat MACHINES PER-SECOND SECONDS\n"
    "                                     heartbeats from the first MACHINES flood machines\n"
    "                                     (at most 10000 machines, 1000000/s, 60 s); runs in\n"
    "                                     the background\n"
    "  flood wait | flood stop            wait for the flood to end / end it now\n"
    "  media scenes N | layers M | current K | hold on|off\n"
    "  media push all|current|pair|split N|badsum|hugel|zerol\n"
    "                                     the media server's state, held replies and pushed frames\n"
    "  device send TEXT | device sendfrom IP TEXT\n"
    "                                     text from the custom device to the peer that spoke last\n"
    "\n"
    "\"ready BASE\" is printed once every socket is bound; SIGINT or SIGTERM ends it.\n";

// Returns the exit code so that main can end with "return Usage(...)". Bad arguments give 2, while
// failures during start-up give 1. The text is printed at once, so callers may pass the c_str() of
// a temporary string.
int Usage(const char* why) {
  std::fprintf(stderr, "zeb-sim: %s\n%s", why, kUsage);
  return 2;
}

// "150ms", "0.2s", "150" (milliseconds); false for anything else or above a minute.
bool ParseDuration(const std::string& text, uint32_t* ms) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // When strtod finds no number it leaves end at the start of the text, which tells "ms" apart
  // from "0ms".
  if (!end || end == text.c_str() || v < 0) return false;
  // What follows the number must be exactly a known unit: "0.2s" gives 200, "150" gives 150, and
  // "1m" is refused.
  const std::string unit = end;
  double millis;
  if (unit.empty() || unit == "ms")
    millis = v;
  else if (unit == "s")
    millis = v * 1000;
  else
    return false;
  // The limit applies after conversion, so "60s" passes and "61s" doesn't. Adding 0.5 then rounds
  // to the nearest millisecond: 12.6ms becomes 13.
  if (millis > 60000) return false;
  *ms = uint32_t(millis + 0.5);
  return true;
}

// Serves one client at a time. A second client can connect and waits in the listen queue until the
// first one closes.
void ServeSocket(zeb::sim::Simulator& sim, const std::string& path) {
  int ls = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (ls < 0 || path.size() >= sizeof a.sun_path) return;
  // The length check above leaves room for the terminating zero that strcpy also writes.
  std::strcpy(a.sun_path, path.c_str());
  // A socket file left by an earlier run would make bind fail.
  unlink(path.c_str());
  if (bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(ls, 4) != 0) {
    std::fprintf(stderr, "zeb-sim: cannot listen on %s\n", path.c_str());
    close(ls);
    return;
  }
  while (!g_stop) {
    pollfd p{ls, POLLIN, 0};
    // Waking every 200 ms lets the loop see g_stop even if the signal came just before poll. An
    // interrupted poll returns -1 and also goes back to the test.
    if (poll(&p, 1, 200) <= 0) continue;
    int c = accept(ls, nullptr, nullptr);
    if (c < 0) continue;
    // Lives as long as the connection, because a control line may arrive split over several reads.
    std::string buf;
    char tmp[512];
    ssize_t n;
    while (!g_stop && (n = read(c, tmp, sizeof tmp)) > 0) {
      buf.append(tmp, size_t(n));
      size_t nl;
      // One read may bring several lines. After "press 1\npress 2\nrel" two are answered and "rel"
      // stays in the buffer for the next read; a last line without a newline is not run.
      while ((nl = buf.find('\n')) != std::string::npos) {
        std::string reply = RunControl(sim, buf.substr(0, nl)) + "\n";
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
  std::vector<zeb::sim::MediaConfig> media;
  std::vector<std::string> inputLines;
  std::vector<zeb::sim::DeviceConfig> devices;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Tested before the value is fetched, since help is the one option that takes none.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Comes before the option's name is looked at, so an unknown option in last place is reported
    // as missing its value.
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    std::string v = argv[++i];
    if (a == "--machine") {
      zeb::sim::MachineConfig m;
      std::string err;
      if (!zeb::sim::ParseMachineArg(v, &m, &err)) return Usage(err.c_str());
      cfg.machines.push_back(m);
    } else if (a == "--port") {
      long p = std::strtol(v.c_str(), nullptr, 10);
      // The video board uses BASE + 3, which must still be a valid port, so 65532 is the highest
      // base.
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
    } else if (a == "--media") {
      zeb::sim::MediaConfig m;
      std::string err;
      if (!zeb::sim::ParseMediaArg(v, &m, &err)) return Usage(err.c_str());
      media.push_back(m);
    } else if (a == "--input") {
      std::string line, err;
      if (!zeb::sim::InputOptionLine(v, &line, &err)) return Usage(err.c_str());
      // Kept for later: the lines are run through sim.Control, which needs the simulator started.
      inputLines.push_back(line);
    } else if (a == "--device") {
      zeb::sim::DeviceConfig d;
      std::string err;
      if (!zeb::sim::ParseDeviceArg(v, &d, &err)) return Usage(err.c_str());
      devices.push_back(d);
    } else if (a == "--latency") {
      if (!ParseDuration(v, &cfg.latencyMs)) return Usage(("bad latency " + v + " (e.g. 150ms)").c_str());
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  // Checked after the loop so that options may come in any order.
  if (cfg.machines.empty()) return Usage("no --machine given");

  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  // A control client that hangs up before its reply is written would otherwise end the process;
  // with the signal ignored, write just fails.
  signal(SIGPIPE, SIG_IGN);
  zeb::sim::Simulator sim(cfg);
  std::string err;
  if (!sim.Start(&err)) {
    // Start-up errors go to standard output, where a caller waiting for "ready" will see them. The
    // flush matters when that output is a pipe, which is buffered.
    std::printf("error: %s\n", err.c_str());
    std::fflush(stdout);
    return 1;
  }
  // Run before "ready", so a program that waits for it finds the inputs set. Values the option
  // parser let through, such as type 14, are refused here and end the run.
  for (const std::string& line : inputLines) {
    const std::string answer = sim.Control(line);
    if (answer != "ok") {
      std::printf("%s (%s)\n", answer.c_str(), line.c_str());
      std::fflush(stdout);
      sim.Stop();
      return 1;
    }
  }
  // Static so that the logging callbacks below can use both without capturing them. One mutex
  // covers media and device lines, which keeps a line and its flush together if callbacks run on
  // different threads.
  static std::mutex logMu;
  // Opened for appending, so earlier log contents stay. Without a log path, or if the file can't
  // be opened, the pointer is null and the callbacks write nothing.
  static FILE* mediaLog = cfg.logPath.empty() ? nullptr : std::fopen(cfg.logPath.c_str(), "a");
  for (const zeb::sim::MediaConfig& m : media) {
    g_media.push_back(std::make_unique<zeb::sim::MediaServer>(m, [](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMu);
      if (mediaLog) {
        std::fprintf(mediaLog, "%s\n", line.c_str());
        std::fflush(mediaLog);
      }
    }));
    if (!g_media.back()->Start(&err)) {
      std::printf("error: %s\n", err.c_str());
      std::fflush(stdout);
      return 1;
    }
  }
  for (const zeb::sim::DeviceConfig& d : devices) {
    g_devices.push_back(std::make_unique<zeb::sim::DeviceEndpoint>(d, [](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMu);
      if (mediaLog) {
        std::fprintf(mediaLog, "%s\n", line.c_str());
        std::fflush(mediaLog);
      }
    }));
    if (!g_devices.back()->Start(&err)) {
      std::printf("error: %s\n", err.c_str());
      std::fflush(stdout);
      return 1;
    }
  }
  // Must stay after all the Start calls above, as callers take this line as the sign that they can
  // connect.
  std::printf("ready %u\n", unsigned(cfg.basePort));
  std::fflush(stdout);

  if (control == "stdin") {
    std::string line;
    // Ends at the end of input or, once a line has been read and answered, when g_stop is set.
    while (!g_stop && std::getline(std::cin, line)) {
      std::printf("%s\n", RunControl(sim, line).c_str());
      // Flushed per answer, so a test that sends one line and waits for its reply isn't left
      // hanging on a full buffer.
      std::fflush(stdout);
    }
  } else if (!control.empty()) {
    ServeSocket(sim, control);
  } else {
    while (!g_stop) pause();
  }
  // Emptied here and not left to program exit: these vectors are globals and would be destroyed
  // after the static log mutex, which the endpoints' callbacks lock.
  g_devices.clear();
  g_media.clear();
  sim.Stop();
  return 0;
}
