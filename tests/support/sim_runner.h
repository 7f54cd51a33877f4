// Starts the machine simulator for a test: in-process (threads of this test
// program) or as a zeb-sim process. Picks a free port base on loopback, and
// stops the simulator when the runner goes away.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zeb::test {

struct SimMachine {
  std::string ip;            // 127.0.0.x
  int model = 8;
  std::string mac;           // "02:00:00:00:00:02"; empty = made from the address
  int inputs = 8;
  int outputs = 4;
  bool videoBoard = true;    // false: the machine has no IP video board (video=none)
};

class SimRunner {
 public:
  enum class Mode { InProcess, Process };

  SimRunner(std::vector<SimMachine> machines, Mode mode = Mode::InProcess);
  ~SimRunner();
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  // Further zeb-sim options for a simulator process, such as "--input" and its
  // value; set before Start. A simulator in this process takes none.
  void SetExtraArguments(std::vector<std::string> args) { extraArgs_ = std::move(args); }

  // Starts the simulator on a free port base (tries several); false on failure.
  bool Start(uint32_t heartbeatMs = 1000);
  void Stop();

  // The port base in use: pass it to the link (zeb::link::SetBasePort) or to
  // the program (environment variable ZEB_LINK_PORT).
  uint16_t BasePort() const { return base_; }
  const std::string& LogPath() const { return logPath_; }

  // Environment entries ("NAME=value") for a program that is to talk to this
  // simulator: its port base, and loopback-only sending.
  std::vector<std::string> ProgramEnvironment() const {
    return {"ZEB_LINK_PORT=" + std::to_string(base_), "ZEB_LINK_LOOPBACK_ONLY=1"};
  }

  // The command log as it stands.
  std::vector<std::string> LogLines() const;
  // Waits until some log line contains `text`; returns that line or "".
  std::string WaitForLog(const std::string& text,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  // Sends one control line (see docs/link-protocol.md) and waits (up to 30 s)
  // for the simulator's reply; true when it answered "ok".
  bool Control(const std::string& line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<SimMachine> machines_;
  std::vector<std::string> extraArgs_;
  Mode mode_;
  uint16_t base_ = 0;
  std::string logPath_;
};

// One "CMD" line of the simulator's log: the command code and its payload bytes.
struct LoggedCommand {
  int code = 0;
  std::vector<int> p;
};

// The commands the machine at `ip` logged, in order, from the simulator's log lines.
inline std::vector<LoggedCommand> LoggedCommandsOf(const std::vector<std::string>& lines, const std::string& ip) {
  std::vector<LoggedCommand> out;
  const std::string key = " " + ip + " CMD ";
  for (const std::string& line : lines) {
    const auto at = line.find(key);
    if (at == std::string::npos) continue;
    std::istringstream in(line.substr(at + key.size()));
    LoggedCommand c;
    std::string hex;
    in >> c.code >> hex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) c.p.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace zeb::test
