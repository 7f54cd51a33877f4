#pragma once
// The simulator's preview stream of one input: the test picture at 25 frames
// per second encoded as H.264 (baseline-like: no B-frames, an IDR every 25
// frames with its SPS and PPS in band), one access unit per frame, ready to
// leave as link packets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zeb::sim {

class H264StreamEncoder {
 public:
  static constexpr int kFramesPerSecond = 25;
  static constexpr int kGop = 25;

  // input: the number drawn and the field colour; width and height even.
  explicit H264StreamEncoder(int input, int width = 352, int height = 240);
  ~H264StreamEncoder();
  H264StreamEncoder(const H264StreamEncoder&) = delete;
  H264StreamEncoder& operator=(const H264StreamEncoder&) = delete;

  // False (with the reason in Error()) when the encoder could not be opened.
  bool IsOpen() const;
  const std::string& Error() const;

  // Draws the next picture and encodes it into *unit (one access unit, Annex B
  // start codes). False on an encoder failure.
  bool EncodeNext(std::vector<uint8_t>* unit);
  // Frames drawn so far (the counter the next picture shows).
  int64_t Frame() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The first `frames` access units of input's stream; empty when encoding fails.
std::vector<std::vector<uint8_t>> EncodeTestStream(int input, int frames, int width = 352, int height = 240);

}  // namespace zeb::sim
