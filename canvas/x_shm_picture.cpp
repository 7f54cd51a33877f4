// XShmPicture: a live view's picture in memory shared with the X server.
#include "canvas/x_shm_picture.h"

#include "core/log.h"

// Xlib's headers last: their macros (None, Bool, Status) clash with others.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <utility>
#include <vector>

namespace zeb {

struct XShmPicture::Segment {
  XShmSegmentInfo info{};
  bool attached = false;
};

namespace {

bool g_allowed = true;
// Displays whose server refused our memory once: asked no more.
std::vector<Display*> g_refused;
// The display with puts the server may not have carried out yet, and the
// number of syncs so far (a put made before the latest sync is done).
Display* g_unsynced = nullptr;
uint64_t g_syncEpoch = 1;
std::atomic<int64_t> g_puts{0};
std::atomic<int64_t> g_syncs{0};

bool g_attachFailed = false;
int CatchAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

// Waits for the server on display; every put made on it so far is then done.
void SyncDisplay(Display* display) {
  XSync(display, False);
  if (g_unsynced == display) g_unsynced = nullptr;
  ++g_syncEpoch;
  g_syncs.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void XShmPicture::SetAllowed(bool allowed) { g_allowed = allowed; }
int64_t XShmPicture::PutCount() { return g_puts.load(std::memory_order_relaxed); }
int64_t XShmPicture::SyncCount() { return g_syncs.load(std::memory_order_relaxed); }

std::unique_ptr<XShmPicture> XShmPicture::Make(Display* display, unsigned long window) {
  if (!g_allowed || !display || !window) return nullptr;
  for (Display* d : g_refused)
    if (d == display) return nullptr;
  if (!XShmQueryExtension(display)) {
    g_refused.push_back(display);
    qCInfo(lcUi, "live views: the X server has no shared memory images; SDL draws them");
    return nullptr;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return nullptr;
  const Visual* v = attributes.visual;
  if ((attributes.depth != 24 && attributes.depth != 32) || v->c_class != TrueColor || v->red_mask != 0xFF0000 ||
      v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    qCInfo(lcUi, "live views: window pixels of depth %d are not 8-bit R, G, B; SDL draws them", attributes.depth);
    return nullptr;
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  if (!gc) return nullptr;
  return std::unique_ptr<XShmPicture>(new XShmPicture(display, window, gc, attributes.visual, attributes.depth));
}

std::unique_ptr<XShmPicture> XShmPicture::ForSdlWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !g_allowed || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return Make(info.info.x11.display, info.info.x11.window);
}

XShmPicture::XShmPicture(Display* display, unsigned long window, GC gc, void* visual, int depth)
    : display_(display), window_(window), gc_(gc), visual_(visual), depth_(depth) {}

XShmPicture::~XShmPicture() {
  Release();
  XFreeGC(display_, gc_);
}

void XShmPicture::Release() {
  if (image_) {
    // The server keeps its own mapping until it has done with the last put;
    // the segment, already marked for removal, goes when both let go.
    if (segment_->attached) XShmDetach(display_, &segment_->info);
    if (segment_->info.shmaddr) shmdt(segment_->info.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  segment_.reset();
  width_ = height_ = 0;
  putEpoch_ = 0;
}

bool XShmPicture::Resize(int width, int height) {
  if (image_ && width == width_ && height == height_) return true;
  Release();
  if (width <= 0 || height <= 0) return false;
  auto segment = std::make_unique<Segment>();
  XImage* image = XShmCreateImage(display_, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, nullptr,
                                  &segment->info, unsigned(width), unsigned(height));
  if (!image) return false;
  const auto drop = [&] {
    if (segment->info.shmaddr) shmdt(segment->info.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  };
  if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) return drop();
  segment->info.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
  if (segment->info.shmid < 0) return drop();
  void* memory = shmat(segment->info.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    return drop();
  }
  segment->info.shmaddr = image->data = static_cast<char*>(memory);
  segment->info.readOnly = True;  // the server only reads from it
  // The attach is answered with an error only (a remote server cannot reach
  // our memory): caught here, with the server's answer waited for.
  g_attachFailed = false;
  XErrorHandler previous = XSetErrorHandler(CatchAttachError);
  const bool sent = XShmAttach(display_, &segment->info);
  SyncDisplay(display_);
  XSetErrorHandler(previous);
  // Gone by itself once neither side has it attached.
  shmctl(segment->info.shmid, IPC_RMID, nullptr);
  if (!sent || g_attachFailed) {
    g_refused.push_back(display_);
    qCInfo(lcUi, "live views: the X server did not attach shared memory; SDL draws them");
    return drop();
  }
  segment->attached = true;
  image_ = image;
  segment_ = std::move(segment);
  width_ = width;
  height_ = height;
  return true;
}

int XShmPicture::Pitch() const { return image_ ? image_->bytes_per_line : 0; }

uint8_t* XShmPicture::Pixels() {
  if (!image_) return nullptr;
  if (putEpoch_ == g_syncEpoch) SyncDisplay(display_);
  return reinterpret_cast<uint8_t*>(image_->data);
}

const uint8_t* XShmPicture::PixelsPut() const {
  return image_ ? reinterpret_cast<const uint8_t*>(image_->data) : nullptr;
}

void XShmPicture::Put() {
  if (!image_) return;
  if (g_unsynced && g_unsynced != display_) SyncDisplay(g_unsynced);
  XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, unsigned(width_), unsigned(height_), False);
  g_unsynced = display_;
  putEpoch_ = g_syncEpoch;
  g_puts.fetch_add(1, std::memory_order_relaxed);
}

void XShmPicture::SyncPuts() {
  if (g_unsynced) SyncDisplay(g_unsynced);
}

}  // namespace zeb
