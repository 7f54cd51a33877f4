#pragma once
// One live preview channel (packet ring, decoder, frame store, viewers).
// Idle stand-in until the live preview subsystem fills it in: it accepts no
// packets and runs no thread.
#include <cstdint>

class CPreviewChannel {
 public:
  CPreviewChannel() = default;
  ~CPreviewChannel() = default;  // the owner stops channels first
  CPreviewChannel(const CPreviewChannel&) = delete;
  CPreviewChannel& operator=(const CPreviewChannel&) = delete;

  // Prepares the channel for streaming: its index, frame size, no viewers.
  void Configure(int index, int width, int height);
  void Resume();
  void Pause();
  // Joins the channel's threads, empties the viewer table, releases the decoder.
  void Stop();
  // Hands one H.264 packet to the ring; returns the number of bytes taken.
  int Feed(const uint8_t* data, int32_t length);

  int Index() const { return index_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  bool IsPaused() const { return paused_; }

 private:
  int index_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  bool paused_ = true;
};
