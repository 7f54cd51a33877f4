#pragma once
// What a preview channel draws into: canvas boxes and preview windows offer
// ShowFrame and register with a channel by address and kind.
#include <cstdint>

// The size of every live preview picture.
constexpr int PREVIEW_WIDTH = 352;
constexpr int PREVIEW_HEIGHT = 240;

// Viewer kinds kept in a channel's viewer table.
constexpr int VIEWER_CELL = 0;    // a canvas box
constexpr int VIEWER_STATIC = 1;  // a preview window

class CPreviewViewer {
 public:
  // Called on the channel's dispatch thread with the channel's lock held:
  // luma pitch = width, chroma pitch = width / 2, PREVIEW_HEIGHT lines. The
  // planes are valid only during the call. Must not call back into a channel.
  virtual void ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) = 0;

 protected:
  ~CPreviewViewer() = default;
};
