/*
 * Runs a small TCP server on its own thread, serving one client at a time. Serve waits for
 * connections and passes each to Handle, which reads 15-byte frames in a loop and answers through
 * Reply until the client leaves, falls silent or sends an ending frame. The settings for the
 * answers are atomics, so another thread can change them while the server runs, and the log lines
 * are kept under a mutex. Start must finish binding before the thread begins, and Stop joins the
 * thread before it closes the listening socket.
 */
#include "sim/video_board_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace zeb::sim {

namespace {

// The bytes FF 01 become "FF 01"; t holds a space, two digits and the terminating zero.
std::string Hex(const std::uint8_t* b, std::size_t n) {
  std::string s;
  char t[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(t, sizeof t, i ? " %02X" : "%02X", b[i]);
    s += t;
  }
  return s;
}

// Reads exactly n bytes unless the peer closes, an error or a 5 s silence comes first.
bool ReadExactly(int fd, std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    // The 5 s apply to each wait, so a slow sender that keeps delivering pieces is not cut off.
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t r = ::recv(fd, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

VideoBoardServer::VideoBoardServer(std::function<void(const std::string&)> log) : logFn_(std::move(log)) {}

VideoBoardServer::~VideoBoardServer() { Stop(); }

bool VideoBoardServer::Start(const std::string& ip, std::uint16_t port) {
  ip_ = ip;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd_, 4) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  // With port 0 the system picks the port, so the real number is read back from the socket.
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Set before the thread starts, or Serve could see false and end at once.
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void VideoBoardServer::Stop() {
  // Serve sees the flag within its 100 ms poll, but a silent client inside ReadExactly can hold up
  // the join for 5 s. A second call finds nothing to join or close.
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

std::vector<std::string> VideoBoardServer::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void VideoBoardServer::Write(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(line);
  }
  // Called after the lock is released, so the callback may itself call Log() without a deadlock.
  if (logFn_) logFn_(line);
}

void VideoBoardServer::Serve() {
  while (running_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    if (!silent_) Handle(fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}

void VideoBoardServer::Reply(int fd, std::uint8_t op, std::uint8_t b7, std::uint8_t b8) {
  std::uint8_t f[15] = {0xFF, 0x01, 0, 0, 0, 0, op, b7, b8, 0, 0, 0, 0, 0, 0};
  Write("vboard " + ip_ + " tx " + Hex(f, 15));
  // The first segment ends with the op byte and the second starts with b7, so a client has to join
  // the pieces itself.
  if (split_) {
    ::send(fd, f, 7, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::send(fd, f + 7, 8, MSG_NOSIGNAL);
  } else {
    ::send(fd, f, 15, MSG_NOSIGNAL);
  }
}

void VideoBoardServer::Handle(int fd) {
  std::uint8_t f[15];
  while (running_ && ReadExactly(fd, f, 15)) {
    Write("vboard " + ip_ + " rx " + Hex(f, 15));
    if (f[0] != 0xFF || f[1] != 0x01) {
      Write("vboard " + ip_ + " bad frame, connection closed");
      return;
    }
    // Little-endian: the bytes 00 10 00 00 give 4096. The top byte is widened first so that its
    // shift cannot reach a sign bit.
    const std::uint32_t value = f[7] | (f[8] << 8) | (f[9] << 16) | (std::uint32_t(f[10]) << 24);
    switch (f[6]) {
      case 0x70: Reply(fd, 0x6E, major_, minor_); break;
      case 0x6D: {
        // The data follow the start frame; the end frame follows the data.
        std::vector<std::uint8_t> data(value);
        if (value && !ReadExactly(fd, data.data(), value)) {
          Write("vboard " + ip_ + " upload cut short");
          return;
        }
        lastUpload_ = value;
        Write("vboard " + ip_ + " data " + std::to_string(value) + " bytes");
        break;
      }
      // The upload is answered on this end frame, not when its data have arrived.
      case 0x6F: Reply(fd, 0x60, result_, 0); break;
      case 0x61: case 0x62: return;  // the program closes
      // Other ops are logged above and get no answer; the connection stays open.
      default: break;
    }
  }
}

}  // namespace zeb::sim
