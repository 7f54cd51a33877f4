// A media server for the simulator: a TCP endpoint that speaks the framed
// XML protocol of media servers, keeps N scenes of M layers (with small PNG
// pictures), answers GetAllInfo and GetCurrentInfo, applies the set requests,
// logs every request as "MEDIA <server ip> <payload text>", and can be told
// to misbehave: split a reply, send two replies in one write, send a bad sum
// or a length the protocol never sends, or hold its replies.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeb::sim {

struct MediaConfig {
  std::string ip = "127.0.0.1";
  uint16_t port = 0;
  int scenes = 3;
  int layers = 5;   // layer posIds 0..layers-1
  int current = 2;  // 1-based index of the current scene
};

// "IP:PORT" (an IPv4 address, a port 1..65535) -> ip and port; false for anything else.
bool ParseIpPort(const std::string& text, std::string* ip, uint16_t* port);

// "IP:PORT" -> config; false for anything else.
bool ParseMediaArg(const std::string& text, MediaConfig* out, std::string* err);

class MediaServer {
 public:
  using LogFn = std::function<void(const std::string& line)>;
  explicit MediaServer(MediaConfig cfg, LogFn log = {});
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  bool Start(std::string* err);
  void Stop();
  uint16_t Port() const { return port_; }
  const std::string& Ip() const { return cfg_.ip; }

  // Control lines (without the leading "media"):
  //   scenes N | layers M | current K         the state the next replies describe
  //   push all|current                        a reply now, unasked
  //   push pair                               a GetAllInfo and a GetCurrentInfo reply in one write
  //   push split N                            a GetAllInfo reply in two writes, the first N bytes
  //   push badsum | push hugel | push zerol   a frame with a wrong payload sum / L = 0xFFFFFFFF / L = 0
  //   hold on|off                             replies to requests wait / the held ones go out
  // Answers "ok" or "error: ...".
  std::string Control(const std::string& line);

  std::vector<std::string> LogLines() const;
  // The bytes of every request frame received, in order.
  std::vector<std::vector<uint8_t>> Frames() const;
  bool Connected() const { return client_ >= 0; }

  // The frame of a payload text, as the server writes it.
  std::vector<uint8_t> Frame(const std::string& text);
  std::string AllInfoReply();
  std::string CurrentInfoReply();

 private:
  void Run();
  void OnRequest(const std::string& text);
  void Write(const std::vector<uint8_t>& bytes);
  void Reply(const std::string& text);

  MediaConfig cfg_;
  LogFn log_;
  int listen_ = -1;
  std::atomic<int> client_{-1};
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;  // state, log, held replies and writes
  std::vector<std::string> lines_;
  std::vector<std::vector<uint8_t>> raw_;
  std::vector<std::string> held_;
  bool hold_ = false;
  uint8_t sequence_ = 0;
  int playStatus_ = 1;
  bool loop_ = true, list_ = false, locked_ = false;
  std::vector<int> layerStatus_;  // per layer posId
  std::vector<bool> layerLoop_, layerVolume_;
  std::vector<uint8_t> in_;  // bytes of a request not complete yet
};

}  // namespace zeb::sim
