// The IP video board's preview streams: one H.264 stream of the moving test
// picture per ETH map entry that names an input with a signal, and the two bus
// pictures PREVIEW and AUX PREVIEW, sent at 25
// frames per second as EVT_PREVIEW_STREAM datagrams (argument = the entry's
// id) from the video board's socket to the program that connected it.
#pragma once

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct MachineState;

namespace zeb::sim {

constexpr int kPreviewChannels = 18;
// The largest preview packet one datagram carries (the link's datagram less its header).
constexpr size_t kMaxPreviewDatagramPayload = 65495;

// CMD_ETH_MAP's 32 bytes into the state's map: entries 0..7 from bytes 2n and
// 2n + 1, entries 9..16 from 2n - 2 and 2n - 1 (slot, then index << 4 | area);
// an entry is on when its slot is not 255. Entries 8 and 17 are not carried.
void ApplyEthMap(MachineState& state, const uint8_t payload[32]);

constexpr int kPreviewBusChannel = 8, kAuxPreviewBusChannel = 17;

// The input (1-based position in the state's input list) each channel streams,
// 0 for none: every map entry that is on and names a present input with a
// signal, on the channel of its id (ids of 18 and above stream nothing); the
// PREVIEW and AUX PREVIEW channels 8 and 17 the first and second input with a
// signal (both the first when only one has a signal).
std::array<int, kPreviewChannels> PreviewStreamsOf(const MachineState& state);

class PreviewStreamer {
 public:
  PreviewStreamer();
  ~PreviewStreamer();  // stops the thread
  PreviewStreamer(const PreviewStreamer&) = delete;
  PreviewStreamer& operator=(const PreviewStreamer&) = delete;

  // The socket the packets leave from and where they go; starts streaming.
  void Connect(int fd, const sockaddr_in& to);
  // Stops streaming (the socket is about to close).
  void Disconnect();
  void SetStreams(const std::array<int, kPreviewChannels>& inputs);
  // "preview IP on|off": all streams; "stream IP CHANNEL on|off": one channel.
  void SetEnabled(bool on);
  void SetChannelEnabled(int channel, bool on);
  // "stream IP CHANNEL on INPUT": the channel streams that input's picture
  // whatever the map says (as the fixed channels 8 and 17 carry a bus
  // window's picture); 0 gives the channel back to the map.
  void SetChannelInput(int channel, int input);
  bool IsConnected() const;
  // Access units sent so far (for tests).
  int64_t UnitsSent() const { return unitsSent_.load(); }

 private:
  struct Stream;
  void Run();

  mutable std::mutex mu_;
  std::mutex sendMu_;  // held while a tick sends: Disconnect waits for it
  std::condition_variable cv_;
  bool stop_ = false;
  bool connected_ = false;
  bool enabled_ = true;
  int fd_ = -1;
  sockaddr_in to_{};
  std::array<int, kPreviewChannels> inputs_{};
  std::array<int, kPreviewChannels> fixedInputs_{};
  std::array<bool, kPreviewChannels> channelOn_{};
  std::atomic<int64_t> unitsSent_{0};
  std::thread thread_;
};

}  // namespace zeb::sim
