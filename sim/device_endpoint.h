// A custom external device for the simulator: a UDP or TCP endpoint at
// IP:PORT that logs every chunk of bytes it receives as
// "DEV <device ip> <HEX>" and sends text back to whoever spoke to it last (for
// example a Preset_operate document).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace zeb::sim {

struct DeviceConfig {
  std::string ip = "127.0.0.2";
  uint16_t port = 0;  // 0: any free port
  bool udp = true;
};

// "IP:PORT,udp" or "IP:PORT,tcp" -> config; false for anything else.
bool ParseDeviceArg(const std::string& text, DeviceConfig* out, std::string* err);

class DeviceEndpoint {
 public:
  using LogFn = std::function<void(const std::string& line)>;
  explicit DeviceEndpoint(DeviceConfig cfg, LogFn log = {});
  ~DeviceEndpoint();
  DeviceEndpoint(const DeviceEndpoint&) = delete;
  DeviceEndpoint& operator=(const DeviceEndpoint&) = delete;

  bool Start(std::string* err);
  void Stop();
  uint16_t Port() const { return port_; }
  const std::string& Ip() const { return cfg_.ip; }

  // Control lines (without the leading "device"):
  //   send TEXT             TEXT's bytes to the peer that spoke last
  //   sendfrom IP TEXT      the same from another local address (UDP only)
  // Answers "ok" or "error: ...".
  std::string Control(const std::string& line);

  std::vector<std::string> LogLines() const;
  // Every chunk received, in order.
  std::vector<std::vector<uint8_t>> Received() const;

 private:
  void Run();
  void Log(const uint8_t* data, size_t n);
  bool Send(const std::string& text, const std::string& fromIp, std::string* err);

  DeviceConfig cfg_;
  LogFn log_;
  int sock_ = -1;
  std::atomic<int> client_{-1};
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
  std::vector<std::vector<uint8_t>> raw_;
  sockaddr_in peer_{};
  bool havePeer_ = false;
};

}  // namespace zeb::sim
