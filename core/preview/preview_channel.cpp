#include "core/preview/preview_channel.h"

void CPreviewChannel::Configure(int index, int width, int height) {
  index_ = index;
  frameWidth_ = width;
  frameHeight_ = height;
}

void CPreviewChannel::Resume() { paused_ = false; }

void CPreviewChannel::Pause() { paused_ = true; }

void CPreviewChannel::Stop() { paused_ = true; }

int CPreviewChannel::Feed(const uint8_t* data, int32_t length) { return 0; }
