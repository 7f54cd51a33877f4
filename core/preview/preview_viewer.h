#pragma once
// What a preview channel draws into: canvas boxes and preview windows offer
// ShowFrame and register with a channel by address and kind.
#include <cstddef>
#include <cstdint>
#include <memory>

// The size of every live preview picture.
constexpr int PREVIEW_WIDTH = 352;
constexpr int PREVIEW_HEIGHT = 240;

// The memory a channel's frame store keeps a decoded picture in.
using PreviewPictureMemory = std::unique_ptr<uint8_t[]>;

// Viewer kinds kept in a channel's viewer table.
constexpr int VIEWER_CELL = 0;    // a canvas box
constexpr int VIEWER_STATIC = 1;  // a preview window

class CPreviewViewer {
 public:
  // Called on the channel's dispatch thread with the channel's lock held:
  // luma pitch = width, chroma pitch = width / 2, PREVIEW_HEIGHT lines. The
  // planes are valid only during the call. Must not call back into a channel.
  virtual void ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) = 0;
  // As ShowFrame, for a viewer that keeps the picture past the call: it may
  // take the memory the planes lie in (bytes long) and put memory of at least
  // that size in its place, for the channel to store a later picture in, so
  // nothing is copied. True when it took the picture so; false when ShowFrame
  // is to be called instead.
  virtual bool TakeFrame(PreviewPictureMemory& /*memory*/, size_t /*bytes*/, const uint8_t* /*luma*/,
                         const uint8_t* /*cb*/, const uint8_t* /*cr*/, int /*width*/) {
    return false;
  }

 protected:
  ~CPreviewViewer() = default;
};
