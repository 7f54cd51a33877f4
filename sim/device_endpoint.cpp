/*
 * Runs one device endpoint on a thread of its own. Start opens the socket and launches Run, which
 * waits for data, remembers who sent it and logs each chunk; Control parses a text line and has
 * Send answer that peer from the caller's thread. The log lines, raw chunks and UDP peer are
 * shared under mu_, while the TCP connection is an atomic descriptor, -1 when nobody is connected.
 */
#include "sim/device_endpoint.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/media_server.h"

namespace zeb::sim {

bool ParseDeviceArg(const std::string& text, DeviceConfig* out, std::string* err) {
  // The last comma splits off the kind. Without a comma the kind is empty, and the test below
  // fails before the address is parsed.
  const auto comma = text.rfind(',');
  const std::string kind = comma == std::string::npos ? "" : text.substr(comma + 1);
  if ((kind != "udp" && kind != "tcp") || !ParseIpPort(text.substr(0, comma), &out->ip, &out->port)) {
    *err = "bad --device " + text + " (IP:PORT,udp|tcp)";
    return false;
  }
  out->udp = kind == "udp";
  return true;
}

DeviceEndpoint::DeviceEndpoint(DeviceConfig cfg, LogFn log) : cfg_(std::move(cfg)), log_(std::move(log)) {}

DeviceEndpoint::~DeviceEndpoint() { Stop(); }

bool DeviceEndpoint::Start(std::string* err) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(cfg_.port);
  if (inet_pton(AF_INET, cfg_.ip.c_str(), &a.sin_addr) != 1) {
    *err = "bad device address " + cfg_.ip;
    return false;
  }
  sock_ = socket(AF_INET, (cfg_.udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(sock_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // A TCP endpoint must also listen; a UDP one is ready once bound.
  if (sock_ < 0 || bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      (!cfg_.udp && listen(sock_, 2) != 0)) {
    *err = "cannot open device endpoint " + cfg_.ip + ":" + std::to_string(cfg_.port) + ": " + std::strerror(errno);
    if (sock_ >= 0) close(sock_);
    sock_ = -1;
    return false;
  }
  socklen_t len = sizeof a;
  // Reads the bound address back, so Port() gives the real number when the configured port is 0.
  getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Cleared before the thread starts, since an earlier Stop leaves it set and Run would return at
  // once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The thread is joined before the sockets are closed, so Run does not poll a closed descriptor.
// The join can take about 100 ms, the poll timeout. A second call finds nothing left to do.
void DeviceEndpoint::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (client_ >= 0) close(client_.exchange(-1));
  if (sock_ >= 0) close(sock_);
  sock_ = -1;
}

void DeviceEndpoint::Log(const uint8_t* data, size_t n) {
  std::string hex;
  // Two hex digits and the terminating zero.
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", data[i]);
    hex += b;
  }
  const std::string line = "DEV " + cfg_.ip + " " + hex;
  {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.push_back(line);
    raw_.emplace_back(data, data + n);
  }
  // Called after the lock is released, so the callback may itself call LogLines or Received. It
  // runs on the receiving thread.
  if (log_) log_(line);
}

void DeviceEndpoint::Run() {
  uint8_t buf[65536];
  while (!stop_) {
    // A TCP endpoint serves one connection at a time: while a client is connected the listening
    // socket is not polled, and a further caller waits in the backlog.
    const int fd = cfg_.udp ? sock_ : (client_ >= 0 ? client_.load() : sock_);
    pollfd p{fd, POLLIN, 0};
    // The timeout lets the loop look at stop_ even when no data comes.
    if (poll(&p, 1, 100) <= 0) continue;
    if (cfg_.udp) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(sock_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      // An empty datagram gives 0, not an error, and is logged as an empty chunk.
      if (n < 0) continue;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // The peer is stored before the chunk is logged, so a test that sees the line can already
        // send an answer.
        peer_ = from;
        havePeer_ = true;
      }
      Log(buf, size_t(n));
    } else if (fd == sock_) {
      const int c = accept(sock_, nullptr, nullptr);
      if (c >= 0) client_ = c;
    } else {
      const ssize_t n = read(fd, buf, sizeof buf);
      // Zero means the client closed the connection. With client_ back at -1, the next round waits
      // for a new one.
      if (n <= 0) {
        close(client_.exchange(-1));
        continue;
      }
      Log(buf, size_t(n));
    }
  }
}

bool DeviceEndpoint::Send(const std::string& text, const std::string& fromIp, std::string* err) {
  if (!cfg_.udp) {
    if (!fromIp.empty()) {
      *err = "sendfrom needs a udp device";
      return false;
    }
    const int c = client_;
    if (c < 0 || write(c, text.data(), text.size()) != ssize_t(text.size())) {
      *err = "no connected peer";
      return false;
    }
    return true;
  }
  sockaddr_in to{};
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!havePeer_) {
      *err = "no peer has spoken yet";
      return false;
    }
    // Copied under the lock, so the sending below does not hold up the receiving thread.
    to = peer_;
  }
  int fd = sock_;
  int own = -1;
  if (!fromIp.empty()) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    if (inet_pton(AF_INET, fromIp.c_str(), &a.sin_addr) != 1) {
      *err = "bad address " + fromIp;
      return false;
    }
    // A temporary socket bound to the other address, with a port the system picks, makes the
    // datagram appear to come from there. It is closed after the one send.
    own = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (own < 0 || bind(own, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      *err = "cannot send from " + fromIp;
      if (own >= 0) close(own);
      return false;
    }
    fd = own;
  }
  const ssize_t n = sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (own >= 0) close(own);
  if (n != ssize_t(text.size())) {
    *err = "send failed";
    return false;
  }
  return true;
}

std::string DeviceEndpoint::Control(const std::string& line) {
  std::string err;
  if (line.rfind("send ", 0) == 0) return Send(line.substr(5), "", &err) ? "ok" : "error: " + err;
  if (line.rfind("sendfrom ", 0) == 0) {
    const std::string rest = line.substr(9);
    const auto sp = rest.find(' ');
    if (sp == std::string::npos) return "error: sendfrom IP TEXT";
    return Send(rest.substr(sp + 1), rest.substr(0, sp), &err) ? "ok" : "error: " + err;
  }
  return "error: unknown device control " + line;
}

std::vector<std::string> DeviceEndpoint::LogLines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

std::vector<std::vector<uint8_t>> DeviceEndpoint::Received() const {
  std::lock_guard<std::mutex> lock(mu_);
  return raw_;
}

}  // namespace zeb::sim
