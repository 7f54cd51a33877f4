// The machine simulator: plays one or more machines, each on its own loopback
// address, plus the control keyboard, the USB keyboard and the IP video board,
// so that the program and the device link can run end to end on one computer.
//
// It speaks the frames of docs/link-protocol.md with a frame codec of its own
// (sim/sim_frame.*) and shares only the record layouts with the program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeb::sim {

struct MachineConfig {
  std::string ip;                 // 127.0.0.x
  uint8_t model = 8;              // model code: 5 (20 inputs), 6 (28), 8 (40)
  std::array<uint8_t, 6> mac{};   // identifies the machine
  int inputs = 8;                 // inputs with a signal (the first n of the model's set)
  int outputs = 4;                // output boards (slots 0..outputs-1)
  std::string videoIp;            // IP video board; empty = the machine's own address
  bool noVideoBoard = false;      // video=none: the machine has no IP video board
};

struct Config {
  std::vector<MachineConfig> machines;
  uint16_t basePort = 47800;      // machines on base, keyboard base+1, USB keyboard base+2, video board base+3
  std::string panelIp = "127.0.0.1";
  std::string logPath;            // command log; empty = no log
  uint32_t heartbeatMs = 1000;    // heartbeat period of every machine
  uint32_t latencyMs = 0;         // answers to a search or an inquiry leave this much later
};

// Parses "127.0.0.2,model=8,mac=02:00:00:00:00:02,inputs=12,outputs=4,video=127.0.0.3"
// (video=none: a machine without an IP video board).
// Missing keys keep their defaults; a missing MAC is made from the address.
bool ParseMachineArg(const std::string& text, MachineConfig* out, std::string* error);

class Simulator {
 public:
  explicit Simulator(Config config);
  ~Simulator();  // stops
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Binds every socket and starts the threads; false (with a reason) when a
  // socket cannot be bound.
  bool Start(std::string* error);
  void Stop();

  // One line of the test-control language (see docs/link-protocol.md,
  // "Simulator control"); the reply is "ok" or "error: ...".
  std::string Control(const std::string& line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zeb::sim
