// SdlHost and SdlView: an SDL picture view in a native child widget, drawn on
// the UI thread only.
#include "canvas/sdl_view.h"

#include "canvas/sdl_glue.h"
#include "canvas/x_shm_picture.h"

#include <SDL.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "ui/image_utils.h"

namespace zeb {

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Index of SDL's software render driver, -1 when SDL has none.
int SoftwareDriver() {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

// A render driver named in SDL's own setting (SDL_RENDER_DRIVER), else none.
bool DriverChosen() {
  const char* name = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return name && *name;
}

// Views with a new frame for the UI thread. One queued call serves them all:
// eighteen views drawing 25 frames a second wake the UI thread once per turn
// of its loop, not once per frame and view.
std::mutex g_waitingMutex;
std::vector<SdlView*> g_waiting;
// UI thread: the queued call is serving the waiting views; their puts wait
// for the X server together at its end.
bool g_serving = false;

}  // namespace

// ---- host ----------------------------------------------------------------------

SdlHost::SdlHost(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Clicks go to the window below (the canvas or the panel edits the box).
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(false);
}

SdlHost::~SdlHost() {
  if (view_) view_->SetHost(nullptr);
}

void SdlHost::paintEvent(QPaintEvent*) {
  if (view_) view_->Present();
}

void SdlHost::resizeEvent(QResizeEvent*) {
  if (view_) view_->OnHostResized(width(), height());
}

void SdlHost::showEvent(QShowEvent*) {
  if (view_) view_->OnHostVisible(true);
}

void SdlHost::hideEvent(QHideEvent*) {
  if (view_) view_->OnHostVisible(false);
}

// ---- view ----------------------------------------------------------------------

SdlView::SdlView() = default;

SdlView::~SdlView() {
  Destroy();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hosted_.store(false);
    // An update still waiting for this view is dropped.
    std::lock_guard<std::mutex> waiting(g_waitingMutex);
    std::erase(g_waiting, this);
  }
  if (host_) host_->SetView(nullptr);
}

void SdlView::SetHost(SdlHost* host) {
  if (host == host_) return;
  if (host_ && host_ != host) {
    Destroy();
    host_->SetView(nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    host_ = host;
    hosted_.store(host != nullptr);
  }
  if (host) {
    host->SetView(this);
    visible_.store(host->isVisible());
  } else {
    visible_.store(false);
  }
  CountForPump();
}

// SDL's events are pumped while a view with an SDL window is shown; a hidden
// view (a layer box of a page not shown) has nothing for it.
void SdlView::CountForPump() {
  const bool shown = window_ != nullptr && visible_.load();
  if (shown == pumpCounted_) return;
  pumpCounted_ = shown;
  SdlViewsChanged(shown ? +1 : -1);
}

bool SdlView::Create() {
  if (!host_) return false;
  madeOnShow_ = false;
  if (!window_ && OnX11() && !host_->isVisible()) {
    madeOnShow_ = true;
    return true;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !EnsurePreviewSdl()) {
    qCInfo(lcUi, "live view not made: SDL video is not running");
    return false;
  }
  // Views draw with SDL's software renderer straight into the window's own
  // X image: a GL context per view (eighteen of them on a software GL cost
  // some 6 MB each, the first one 70 MB of libraries) buys nothing for
  // pictures of 352 x 240. A driver named in SDL's own setting is used instead.
  const bool chosen = DriverChosen();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!window_) {
    if (OnX11()) {
      // Only a chosen driver may need GL on the host's window; the software
      // renderer's window surface stays a plain X image.
      SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, chosen ? "1" : "0");
      window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(host_->winId()));
      ownWindow_ = false;
    } else {
      window_ = SDL_CreateWindow("", 0, 0, std::max(1, host_->width()), std::max(1, host_->height()),
                                 SDL_WINDOW_HIDDEN);
      ownWindow_ = true;
    }
    if (!window_) {
      qCWarning(lcUi, "live view: no SDL window: %s", SDL_GetError());
      return false;
    }
    CountForPump();
  }
  if (!renderer_) {
    if (chosen && !ownWindow_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, SoftwareDriver(), SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      qCWarning(lcUi, "live view: no SDL renderer: %s", SDL_GetError());
      return false;
    }
  }
  SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
  OnHostResized(host_->width(), host_->height());
  if (!texture_ && !picture_ && !chosen && !ownWindow_) {
    picture_ = XShmPicture::ForSdlWindow(window_);
    convertedW_ = convertedH_ = 0;
  }
  if (!picture_) {
    LetSdlSizeTheWindow();
    if (!MakePictureTexture()) return false;
  }
  if (!backgroundOnShow_.isEmpty()) LoadBackground(QString(backgroundOnShow_));
  return true;
}

void SdlView::Destroy() {
  madeOnShow_ = false;
  backgroundOnShow_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  if (picture_) {
    // Its X calls go to SDL's display, which is gone once SDL has quit.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) (void)picture_.release();
    picture_.reset();
  }
  if (texture_) SDL_DestroyTexture(texture_), texture_ = nullptr;
  if (background_) SDL_DestroyTexture(background_), background_ = nullptr;
  if (backgroundPicture_) SDL_FreeSurface(backgroundPicture_), backgroundPicture_ = nullptr;
  backgroundBytes_ = 0;
  if (renderer_) SDL_DestroyRenderer(renderer_), renderer_ = nullptr;
  convertedW_ = convertedH_ = 0;
  if (window_) {
    SDL_DestroyWindow(window_), window_ = nullptr;
    sdlSizes_ = false;
    CountForPump();
  }
  frameNew_ = false;
}

bool SdlView::LoadBackground(const QString& path) {
  ClearBackground();
  if (madeOnShow_ && !renderer_) {
    backgroundOnShow_ = path;
    return !path.isEmpty();
  }
  if (!renderer_ || path.isEmpty()) return false;
  // An input's picture is at most one uncompressed frame; the file is read
  // once, by the bounded reader, and handed to SDL from memory.
  QByteArray bytes;
  if (!ReadPictureFile(path, kMaxFramePictureBytes, &bytes)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
  if (!rw) {
    qCInfo(lcUi, "background picture %s not opened: %s", qUtf8Printable(path), SDL_GetError());
    return false;
  }
  SDL_Surface* surface = SDL_LoadBMP_RW(rw, 1);
  if (!surface) {
    qCInfo(lcUi, "background picture %s not read: %s", qUtf8Printable(path), SDL_GetError());
    return false;
  }
  bytes = QByteArray();
  // One copy is kept, at most of the size the view shows (the file's bytes and
  // its full-size picture go): a box is far smaller than an input's frame.
  int w = 0, h = 0;
  OutputSize(w, h);
  if (w <= 0 || h <= 0) w = kBackgroundWidth, h = kBackgroundHeight;
  w = std::min(w, surface->w);
  h = std::min(h, surface->h);
  SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (shown && SDL_BlitScaled(surface, nullptr, shown, nullptr) != 0) SDL_FreeSurface(shown), shown = nullptr;
  SDL_FreeSurface(surface);
  if (!shown) {
    qCInfo(lcUi, "background picture %s not converted: %s", qUtf8Printable(path), SDL_GetError());
    return false;
  }
  backgroundBytes_ = std::size_t(shown->pitch) * std::size_t(h);
  if (picture_) {
    backgroundPicture_ = shown;
    return true;
  }
  background_ = SDL_CreateTextureFromSurface(renderer_, shown);
  SDL_FreeSurface(shown);
  if (!background_) backgroundBytes_ = 0;
  return background_ != nullptr;
}

void SdlView::ClearBackground() {
  backgroundOnShow_.clear();
  backgroundBytes_ = 0;
  if (background_) SDL_DestroyTexture(background_), background_ = nullptr;
  if (backgroundPicture_) SDL_FreeSurface(backgroundPicture_), backgroundPicture_ = nullptr;
}

void SdlView::OnHostResized(int width, int height) {
  // An own picture follows the host's size by itself.
  if (!window_ || picture_ || width <= 0 || height <= 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
}

void SdlView::OnHostVisible(bool visible) {
  if (visible && madeOnShow_) Create();
  visible_.store(visible);
  CountForPump();
  if (visible) Present();
}

void SdlView::OutputSize(int& width, int& height) const {
  width = height = 0;
  if (picture_) {
    const qreal ratio = host_ ? host_->devicePixelRatioF() : 1.0;
    width = host_ ? qRound(host_->width() * ratio) : 0;
    height = host_ ? qRound(host_->height() * ratio) : 0;
  } else
    SDL_GetRendererOutputSize(renderer_, &width, &height);
}

bool SdlView::ConvertedIsCurrent() const {
  int w = 0, h = 0;
  OutputSize(w, h);
  const Rect& a = convertedSource_;
  const Rect& b = sourceRect_;
  return convertedW_ == w && convertedH_ == h && a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

void SdlView::LetSdlSizeTheWindow() {
  // SDL sizes a window it takes as fixed in size by moving it back to where
  // SDL first saw it and raising it above its siblings; one it takes as
  // resizable it only sizes. (The host's own window has no window manager
  // hints to honour.) Set once: the move and raise now are to where the host is.
  if (ownWindow_ || sdlSizes_) return;
  sdlSizes_ = true;
  SDL_SetWindowResizable(window_, SDL_TRUE);
}

bool SdlView::UseSdlTexture() {
  picture_.reset();
  convertedW_ = convertedH_ = 0;
  LetSdlSizeTheWindow();
  if (host_) OnHostResized(host_->width(), host_->height());
  if (backgroundPicture_) {
    background_ = SDL_CreateTextureFromSurface(renderer_, backgroundPicture_);
    SDL_FreeSurface(backgroundPicture_), backgroundPicture_ = nullptr;
  }
  return MakePictureTexture();
}

bool SdlView::MakePictureTexture() {
  if (texture_) return true;
  // The picture texture, of the view's size: pictures are scaled to it before upload.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, std::max(2, w),
                               std::max(2, h));
  if (!texture_) qCWarning(lcUi, "live view: no picture texture: %s", SDL_GetError());
  convertedW_ = convertedH_ = 0;
  return texture_ != nullptr;
}

bool SdlView::ConvertIntoPicture(int w, int h) {
  if (!picture_->Resize(w, h)) {
    qCWarning(lcUi, "live view: no shared X image of %d x %d; SDL draws the view", w, h);
    return false;
  }
  const Rect& s = sourceRect_;
  const uint8_t* const* planes = framePlanes_;
  uint8_t* pixels = picture_->Pixels();
  if (!pixels) return false;
  // The picture at its own size or halved, in any part: scaled and converted
  // in one pass straight into the image, with SDL's colours (its mode for the
  // size is the one the converter follows).
  if (SDL_GetYUVConversionModeForResolution(w, h) == SDL_YUV_CONVERSION_BT601 &&
      converter_.Convert(planes[0], planes[1], planes[2], frameWidth_, frameLines_, s.left, s.top, s.right, s.bottom,
                         w, h, pixels, picture_->Pitch()))
    return true;
  const uint8_t* picture = nullptr;
  const size_t lumaBytes = size_t(frameWidth_) * size_t(frameLines_);
  if (s.left == 0 && s.top == 0 && s.right == frameWidth_ && s.bottom == frameLines_ && w == frameWidth_ &&
      h == frameLines_ && w % 2 == 0 && h % 2 == 0 && planes[1] == planes[0] + lumaBytes &&
      planes[2] == planes[1] + lumaBytes / 4) {
    // The whole picture at its own size, its planes one after the other: converted as it is.
    picture = planes[0];
  } else if (scaler_.Scale(planes[0], planes[1], planes[2], frameWidth_, frameLines_, s.left, s.top, s.right,
                           s.bottom, w, h)) {
    // The scaler's planes lie one after the other, chroma pitch half the luma's rounded up.
    picture = scaler_.Plane(0);
  }
  if (!picture) return false;
  // SDL's own conversion, as its YUV texture draws the picture: the same colours either way.
  return SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_IYUV, picture, w, SDL_PIXELFORMAT_ARGB8888, pixels,
                           picture_->Pitch()) == 0;
}

bool SdlView::Convert() {
  if (frameWidth_ <= 0 || frameLines_ <= 0) return false;
  int w = 0, h = 0;
  OutputSize(w, h);
  if (w <= 0 || h <= 0) return false;
  if (picture_) {
    const bool drawn = ConvertIntoPicture(w, h);
    if (picture_->Width() == w && picture_->Height() == h) {
      convertedSource_ = sourceRect_;
      convertedW_ = w;
      convertedH_ = h;
      convertedOk_ = drawn;
      return drawn;
    }
    // No image of that size: SDL draws the view from now on.
    if (!UseSdlTexture()) return false;
    OutputSize(w, h);
    if (w <= 0 || h <= 0) return false;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
  if (tw != w || th != h) {
    // The view was sized: a texture of the new size.
    SDL_Texture* sized = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!sized) {
      qCWarning(lcUi, "live view: no picture texture of %d x %d: %s", w, h, SDL_GetError());
      return false;
    }
    SDL_DestroyTexture(texture_);
    texture_ = sized;
  }
  const Rect& s = sourceRect_;
  const uint8_t* const* planes = framePlanes_;
  bool drawn = false;
  if (s.left == 0 && s.top == 0 && s.right == frameWidth_ && s.bottom == frameLines_ && w == frameWidth_ &&
      h == frameLines_) {
    // The whole picture at its own size: uploaded as it is.
    drawn = SDL_UpdateYUVTexture(texture_, nullptr, planes[0], frameWidth_, planes[1], frameWidth_ / 2, planes[2],
                                 frameWidth_ / 2) == 0;
  } else if (scaler_.Scale(planes[0], planes[1], planes[2], frameWidth_, frameLines_, s.left, s.top, s.right, s.bottom,
                           w, h)) {
    drawn = SDL_UpdateYUVTexture(texture_, nullptr, scaler_.Plane(0), scaler_.Pitch(0), scaler_.Plane(1),
                                 scaler_.Pitch(1), scaler_.Plane(2), scaler_.Pitch(2)) == 0;
  }
  convertedSource_ = s;
  convertedW_ = w;
  convertedH_ = h;
  convertedOk_ = drawn;
  return drawn;
}

void SdlView::Draw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (live_.load() && frameAny_ && !picture_) {
    // A new size or source rectangle since the last conversion: the kept
    // picture again. The picture covers the whole view and is opaque: no clear first.
    bool ready = convertedOk_;
    if (!ConvertedIsCurrent()) {
      std::lock_guard<std::mutex> lock(mutex_);
      ready = Convert();
    }
    if (ready) {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      return;
    }
  }
  if (!live_.load() && background_) {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, background_, nullptr, nullptr);
    return;
  }
  if (!live_.load())
    SDL_SetRenderDrawColor(renderer_, Uint8(fill_ & 0xFF), Uint8((fill_ >> 8) & 0xFF), Uint8((fill_ >> 16) & 0xFF),
                           255);
  SDL_RenderClear(renderer_);
}

bool SdlView::FillOwnPicture(uint32_t argb) {
  int w = 0, h = 0;
  OutputSize(w, h);
  if (!picture_->Resize(w, h)) return false;
  uint8_t* pixels = picture_->Pixels();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(picture_->Pitch()));
    std::fill(row, row + w, argb);
  }
  // The image no longer holds the converted picture.
  convertedW_ = convertedH_ = 0;
  return true;
}

bool SdlView::DrawOwnPicture() {
  if (live_.load() && frameAny_) {
    bool ready = convertedOk_;
    if (!ConvertedIsCurrent()) {
      std::lock_guard<std::mutex> lock(mutex_);
      ready = Convert();
    }
    if (!picture_) return false;  // no image of the view's size: SDL draws it
    if (ready) return true;
  }
  int w = 0, h = 0;
  OutputSize(w, h);
  if (!live_.load() && backgroundPicture_) {
    if (!FillOwnPicture(0xFF000000u)) {
      UseSdlTexture();
      return false;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(picture_->Pixels(), w, h, 32, picture_->Pitch(),
                                                             SDL_PIXELFORMAT_ARGB8888);
    if (target) {
      SDL_SetSurfaceBlendMode(backgroundPicture_, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(backgroundPicture_, nullptr, target, nullptr);
      SDL_FreeSurface(target);
    }
    return true;
  }
  // Live without a picture yet: black; else the fill colour (0x00BBGGRR).
  const uint32_t argb = live_.load() ? 0xFF000000u
                                     : 0xFF000000u | (fill_ & 0xFF) << 16 | (fill_ & 0xFF00) | (fill_ >> 16 & 0xFF);
  if (!FillOwnPicture(argb)) {
    UseSdlTexture();
    return false;
  }
  return true;
}

void SdlView::Present() {
  if (!HasView()) return;
  if (picture_ && DrawOwnPicture()) {
    picture_->Put();
    if (!g_serving) XShmPicture::SyncPuts();
    return;
  }
  Draw();
  SDL_RenderPresent(renderer_);
}

QImage SdlView::ReadBack() {
  if (!HasView()) return {};
  if (picture_ && DrawOwnPicture()) {
    picture_->Put();
    XShmPicture::SyncPuts();
    const QImage put(picture_->PixelsPut(), picture_->Width(), picture_->Height(), picture_->Pitch(),
                     QImage::Format_RGB32);
    return put.copy();
  }
  Draw();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  QImage image(w, h, QImage::Format_RGB32);
  if (w <= 0 || h <= 0) return {};
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, image.bits(), int(image.bytesPerLine())) != 0)
    return {};
  SDL_RenderPresent(renderer_);
  return image;
}

QString SdlView::RendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return {};
  return QString::fromUtf8(info.name);
}

void SdlView::ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) {
  if (!Accepting()) return;
  const int texW = textureRect_.right, texH = textureRect_.bottom;
  if (!luma || !cb || !cr || width != texW || texH <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hosted_.load()) return;
  const size_t lumaBytes = size_t(width) * size_t(texH);
  const size_t chromaBytes = size_t(width / 2) * size_t(texH / 2);
  if (frameBytes_ < lumaBytes + 2 * chromaBytes) {
    frameBytes_ = lumaBytes + 2 * chromaBytes;
    frameMemory_.reset(new uint8_t[frameBytes_]);
  }
  uint8_t* y = frameMemory_.get();
  std::memcpy(y, luma, lumaBytes);
  std::memcpy(y + lumaBytes, cb, chromaBytes);
  std::memcpy(y + lumaBytes + chromaBytes, cr, chromaBytes);
  framePlanes_[0] = y;
  framePlanes_[1] = y + lumaBytes;
  framePlanes_[2] = y + lumaBytes + chromaBytes;
  NewFrame(width, texH);
}

bool SdlView::TakeFrame(PreviewPictureMemory& memory, size_t bytes, const uint8_t* luma, const uint8_t* cb,
                        const uint8_t* cr, int width) {
  if (!Accepting()) return false;
  const int texW = textureRect_.right, texH = textureRect_.bottom;
  if (!memory || !luma || !cb || !cr || width != texW || texH <= 0) return false;
  // Each plane of texH lines within the memory handed over.
  const uint8_t* const begin = memory.get();
  const auto within = [&](const uint8_t* plane, size_t planeBytes) {
    return plane >= begin && size_t(plane - begin) <= bytes && planeBytes <= bytes - size_t(plane - begin);
  };
  const size_t lumaBytes = size_t(width) * size_t(texH), chromaBytes = size_t(width / 2) * size_t(texH / 2);
  if (!within(luma, lumaBytes) || !within(cb, chromaBytes) || !within(cr, chromaBytes)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hosted_.load()) return false;
  // The channel gets the memory of the picture before (or new memory) back.
  if (frameBytes_ < bytes) {
    frameMemory_.reset(new uint8_t[bytes]);
    frameBytes_ = bytes;
  }
  std::swap(memory, frameMemory_);
  std::swap(bytes, frameBytes_);
  framePlanes_[0] = luma;
  framePlanes_[1] = cb;
  framePlanes_[2] = cr;
  NewFrame(width, texH);
  return true;
}

void SdlView::NewFrame(int width, int lines) {
  frameWidth_ = width;
  frameLines_ = lines;
  frameNew_ = true;
  framesReceived_.fetch_add(1);
  if (pending_.exchange(true)) return;
  std::lock_guard<std::mutex> waiting(g_waitingMutex);
  g_waiting.push_back(this);
  QCoreApplication* app = QCoreApplication::instance();
  if (g_waiting.size() == 1 && app) QMetaObject::invokeMethod(app, &SdlView::UpdateWaitingViews, Qt::QueuedConnection);
}

// UI thread. Views are destroyed on this thread only, so none of those taken
// from the list goes while they are served.
void SdlView::UpdateWaitingViews() {
  std::vector<SdlView*> views;
  {
    std::lock_guard<std::mutex> waiting(g_waitingMutex);
    views.swap(g_waiting);
  }
  g_serving = true;
  for (SdlView* view : views) view->OnQueuedUpdate();
  g_serving = false;
  // One wait for the X server for every picture put above: their memory may
  // be written again after it, and the pictures are on screen.
  XShmPicture::SyncPuts();
  // The emptied list goes back, so the next frames are listed without allocating.
  views.clear();
  std::lock_guard<std::mutex> waiting(g_waitingMutex);
  if (g_waiting.empty() && g_waiting.capacity() < views.capacity()) g_waiting.swap(views);
}

void SdlView::OnQueuedUpdate() {
  pending_.store(false);
  if (!HasView()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!frameNew_) return;
    frameNew_ = false;
    if (Convert()) frameAny_ = true;
  }
  if (!visible_.load()) return;
  Present();
  framesPresented_.fetch_add(1);
}

}  // namespace zeb
