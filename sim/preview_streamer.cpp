// The IP video board's preview streams (see preview_streamer.h).
#include "sim/preview_streamer.h"

#include <sys/socket.h>

#include <chrono>
#include <vector>

#include "core/records/machine_state.h"
#include "sim/sim_frame.h"
#include "sim/stream/h264_stream_encoder.h"

namespace zeb::sim {

namespace {
constexpr uint16_t kPreviewStreamEvent = 2;
}

// The 32 bytes are 16 pairs of a slot and a packed index and area: 0x21 is index 2, area 1. Slot
// 255 switches the entry off.
void ApplyEthMap(MachineState& state, const uint8_t p[32]) {
  auto set = [&](int entry, int at) {
    EthEntry& e = state.ethMap[entry];
    e.ETHSLOT = p[at];
    e.ETHINDEX = uint8_t(p[at + 1] >> 4);
    e.ETHAREA = uint8_t(p[at + 1] & 15);
    e.ETHONOFF = p[at] != 255 ? 1 : 0;
    e.ETHID = uint8_t(entry);
  };
  for (int n = 0; n <= 7; ++n) set(n, 2 * n);
  // Entry 8 has no pair, so later entries sit one pair lower: entry 9 reads bytes 16 and 17, entry
  // 16 reads bytes 30 and 31. Entries 8 and 17 are left untouched.
  for (int n = 9; n <= 16; ++n) set(n, 2 * n - 2);
}

// Gives each channel a 1-based input number, with 0 for no stream. An input must be present, have
// a signal and match the entry's slot and index; the first match wins.
std::array<int, kPreviewChannels> PreviewStreamsOf(const MachineState& state) {
  std::array<int, kPreviewChannels> out{};
  for (const EthEntry& e : state.ethMap) {
    if (!e.ETHONOFF || e.ETHSLOT == 255 || e.ETHID >= kPreviewChannels) continue;
    for (size_t i = 0; i < std::size(state.inputs); ++i) {
      const InputRecord& r = state.inputs[i];
      if (r.IsPresent() && r.HasSignal() && r.IPBOARDSLOT == e.ETHSLOT && r.IPBOARDINDEX == e.ETHINDEX) {
        out[e.ETHID] = int(i) + 1;
        break;
      }
    }
  }
  // The fixed channels carry the machine's PREVIEW (8) and AUX PREVIEW (17)
  // pictures; the simulator has no mixer, so they play the first and the second
  // input with a signal (the first again when only one has one).
  int signal[2] = {0, 0}, found = 0;
  for (size_t i = 0; i < std::size(state.inputs) && found < 2; ++i)
    if (state.inputs[i].IsPresent() && state.inputs[i].HasSignal()) signal[found++] = int(i) + 1;
  out[kPreviewBusChannel] = signal[0];
  out[kAuxPreviewBusChannel] = found > 1 ? signal[1] : signal[0];
  return out;
}

// Belongs to Run's thread alone, so it needs no lock. input is the one the encoder was made for, 0
// when the channel is idle.
struct PreviewStreamer::Stream {
  int input = 0;
  std::unique_ptr<H264StreamEncoder> encoder;
};

PreviewStreamer::PreviewStreamer() {
  // Filled before the thread starts, so Run can't see the switches half set.
  channelOn_.fill(true);
  thread_ = std::thread([this] { Run(); });
}

PreviewStreamer::~PreviewStreamer() {
  {
    // Set under the lock so that Run can't miss the wake-up between testing stop_ and going to
    // sleep.
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void PreviewStreamer::Connect(int fd, const sockaddr_in& to) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    fd_ = fd;
    to_ = to;
    connected_ = fd >= 0;
  }
  cv_.notify_all();
}

// Clears the connection first, then waits for a round of sending to end. The two locks must not be
// nested here: Run takes mu_ while holding sendMu_, and the opposite order could deadlock.
void PreviewStreamer::Disconnect() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    connected_ = false;
    fd_ = -1;
  }
  std::lock_guard<std::mutex> sending(sendMu_);  // no send on the old socket after this
}

void PreviewStreamer::SetStreams(const std::array<int, kPreviewChannels>& inputs) {
  std::lock_guard<std::mutex> lock(mu_);
  // No wake-up is needed, as Run copies the inputs afresh for each frame.
  inputs_ = inputs;
}

void PreviewStreamer::SetEnabled(bool on) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    enabled_ = on;
  }
  cv_.notify_all();
}

void PreviewStreamer::SetChannelEnabled(int channel, bool on) {
  if (channel < 0 || channel >= kPreviewChannels) return;
  std::lock_guard<std::mutex> lock(mu_);
  channelOn_[size_t(channel)] = on;
}

// An input set here overrides the one from SetStreams until it is set to 0 or less.
void PreviewStreamer::SetChannelInput(int channel, int input) {
  if (channel < 0 || channel >= kPreviewChannels) return;
  std::lock_guard<std::mutex> lock(mu_);
  fixedInputs_[size_t(channel)] = input > 0 ? input : 0;
}

bool PreviewStreamer::IsConnected() const {
  std::lock_guard<std::mutex> lock(mu_);
  return connected_;
}

void PreviewStreamer::Run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(1000000 / H264StreamEncoder::kFramesPerSecond);
  std::array<Stream, kPreviewChannels> streams;
  std::vector<uint8_t> unit;
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(mu_);
  while (!stop_) {
    if (!connected_ || !enabled_) {
      cv_.wait(lock, [&] { return stop_ || (connected_ && enabled_); });
      // Restarts the schedule, so the time spent waiting does not count as frames missed.
      next = Clock::now();
      continue;
    }
    // Works on copies so that encoding and sending run without mu_, and the setters need not wait
    // for them.
    std::array<int, kPreviewChannels> inputs = inputs_;
    for (int ch = 0; ch < kPreviewChannels; ++ch)
      if (fixedInputs_[size_t(ch)]) inputs[size_t(ch)] = fixedInputs_[size_t(ch)];
    const std::array<bool, kPreviewChannels> on = channelOn_;
    const sockaddr_in to = to_;
    lock.unlock();
    std::unique_lock<std::mutex> sending(sendMu_);
    int fd;
    {
      // The descriptor is read again once sendMu_ is held: a Disconnect may have come in between,
      // and its caller may then have closed the socket.
      std::lock_guard<std::mutex> again(mu_);
      fd = connected_ ? fd_ : -1;
    }
    for (int ch = 0; ch < kPreviewChannels; ++ch) {
      Stream& s = streams[size_t(ch)];
      const int input = on[size_t(ch)] ? inputs[size_t(ch)] : 0;
      // Switching a channel off counts as a change to input 0, so switching it on again also
      // starts a new stream.
      if (input != s.input) {  // a new stream starts with an IDR
        s.input = input;
        s.encoder.reset();
      }
      if (input == 0 || fd < 0) continue;
      if (!s.encoder) s.encoder = std::make_unique<H264StreamEncoder>(input);
      if (!s.encoder->IsOpen() || !s.encoder->EncodeNext(&unit)) continue;
      // A unit larger than one datagram's payload goes out in pieces, each in its own frame with
      // the channel as index. With a limit of 1000, 2500 bytes would go as 1000, 1000 and 500.
      for (size_t at = 0; at < unit.size(); at += kMaxPreviewDatagramPayload) {
        const size_t n = std::min(kMaxPreviewDatagramPayload, unit.size() - at);
        const std::vector<uint8_t> frame = WriteFrame(kEvent, kPreviewStreamEvent, ch, unit.data() + at, n);
        sendto(fd, frame.data(), frame.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      }
      unitsSent_.fetch_add(1);
    }
    // Released before the wait, so Disconnect is held up by at most the round in progress, and
    // before mu_ is taken for the next round.
    sending.unlock();
    next += period;
    if (next < Clock::now()) next = Clock::now();  // behind: no burst to catch up
    lock.lock();
    // Only stop_ ends this wait early; a notification from Connect or SetEnabled does not disturb
    // the frame timing.
    cv_.wait_until(lock, next, [&] { return stop_; });
  }
}

}  // namespace zeb::sim
