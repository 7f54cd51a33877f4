#pragma once
// The simulated IP video board: a TCP server on a machine's video address
// (port 8877 unless told otherwise) that speaks the board's 15-byte frames.
// It answers a version query with its version, takes an upload (start frame,
// the announced number of data bytes, end frame) and answers it with the
// result byte it is told to give. Every frame it receives or sends, and the
// data byte count of an upload, goes to its log.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeb::sim {

class VideoBoardServer {
 public:
  static constexpr std::uint16_t kPort = 8877;

  // log receives one line per frame or data total ("vboard <ip> rx FF 01 ...").
  explicit VideoBoardServer(std::function<void(const std::string&)> log = {});
  ~VideoBoardServer();
  VideoBoardServer(const VideoBoardServer&) = delete;
  VideoBoardServer& operator=(const VideoBoardServer&) = delete;

  // Listens on ip:port (loopback addresses only in tests); port 0 picks one.
  bool Start(const std::string& ip, std::uint16_t port = kPort);
  void Stop();
  std::uint16_t Port() const { return port_; }

  // What the board answers.
  void SetVersion(std::uint8_t major, std::uint8_t minor) { major_ = major; minor_ = minor; }
  void SetUploadResult(std::uint8_t result) { result_ = result; }
  // Replies go out in two TCP segments, the second a little later.
  void SetSplitReplies(bool split) { split_ = split; }
  // Accepts and closes without a reply.
  void SetSilent(bool silent) { silent_ = silent; }

  std::vector<std::string> Log() const;
  // Data bytes of the last upload.
  std::size_t LastUploadBytes() const { return lastUpload_; }

 private:
  void Serve();
  void Handle(int fd);
  void Reply(int fd, std::uint8_t op, std::uint8_t b7, std::uint8_t b8);
  void Write(const std::string& line);

  std::function<void(const std::string&)> logFn_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::string ip_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<std::uint8_t> major_{1}, minor_{0}, result_{1};
  std::atomic<bool> split_{false}, silent_{false};
  std::atomic<std::size_t> lastUpload_{0};
  std::thread thread_;
};

}  // namespace zeb::sim
