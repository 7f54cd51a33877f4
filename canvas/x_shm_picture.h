#pragma once
// A live view's picture put to its X window straight from memory shared with
// the X server (MIT-SHM): the view converts each picture into the image, puts
// it without asking for a completion event, and the views served together
// wait for the server once, after the last of them (SyncPuts).
//
// The server reads the memory when it carries the put out, so an image is
// written again only after a sync: Pixels() waits for one itself when a put
// of this image is still outstanding.
//
// Only for a local server with the extension and a window of 32-bit pixels
// (blue, green, red, unused, as SDL's ARGB8888 lies in memory); elsewhere
// Make() gives none and the view draws with SDL.
#include <cstdint>
#include <memory>

struct _XDisplay;
struct _XImage;
struct _XGC;
struct SDL_Window;

namespace zeb {

class XShmPicture {
 public:
  // A picture for the window on display, or none when the server cannot take
  // shared memory from this program (no extension, a remote server, the first
  // attach refused: remembered for the display) or the window's pixels are
  // not 32-bit B, G, R, unused.
  static std::unique_ptr<XShmPicture> Make(_XDisplay* display, unsigned long window);
  // The same for an SDL window on X11 (none for another video driver).
  static std::unique_ptr<XShmPicture> ForSdlWindow(SDL_Window* window);
  ~XShmPicture();
  XShmPicture(const XShmPicture&) = delete;
  XShmPicture& operator=(const XShmPicture&) = delete;

  // Sizes the image (new memory when the size changed). False, and no image,
  // when the memory cannot be had or the server does not attach it.
  bool Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Pitch() const;
  // The pixels, to be written: after the server has finished with the last put.
  uint8_t* Pixels();
  // The pixels as they were last put (to read them; no wait).
  const uint8_t* PixelsPut() const;
  // Puts the whole image at the window's top-left corner and sends the
  // request on its way (no wait).
  void Put();

  // Waits until the server has carried out every put made so far; returns
  // at once when there is none.
  static void SyncPuts();
  // Puts made and syncs waited for, in this process (for tests and the bench).
  static int64_t PutCount();
  static int64_t SyncCount();

  // Tests: false makes Make() give none, as on a server without the extension.
  static void SetAllowed(bool allowed);

 private:
  XShmPicture(_XDisplay* display, unsigned long window, _XGC* gc, void* visual, int depth);
  void Release();

  _XDisplay* display_;
  unsigned long window_;
  _XGC* gc_;
  void* visual_;
  int depth_;
  int width_ = 0;
  int height_ = 0;
  _XImage* image_ = nullptr;
  struct Segment;
  std::unique_ptr<Segment> segment_;
  uint64_t putEpoch_ = 0;  // sync count when last put; ~0: no put since its last sync
};

}  // namespace zeb
