#pragma once
// One SDL picture view inside the program's windows: a native child widget
// (the host) and the SDL window, renderer and streaming YV12 texture made from
// it. Qt owns the host's geometry and visibility; SDL is only told its size,
// and the picture is stretched to it.
//
// Every SDL call runs on the UI thread. ShowFrame, called by a preview
// channel's dispatch thread, only copies the planes into the view's buffer
// under the view's mutex and puts the view on the list of views waiting for
// the UI thread (unless it is on it); one queued call serves every view on
// the list, uploading each one's newest frame and presenting it. A view that
// is gone leaves the list.
//
// The upload scales first: only the part of the picture the view shows (the
// source rectangle) goes, scaled to the view's size, into a YV12 texture of
// that size, so the renderer converts only the pixels shown and copies them
// one to one. A new size or source rectangle scales the kept picture again at
// the next drawing.
//
// On X11 (the xcb platform) the SDL window is made from the host's window.
// Elsewhere (the offscreen platform of tests) the view renders into a hidden
// SDL window of its own, which ReadBack reads. Both draw with SDL's software
// renderer into the window's own image (no GL context per view), unless SDL's
// own SDL_RENDER_DRIVER setting names another driver.
//
// Live pictures on X11 with the software renderer skip SDL: each view keeps
// an X image of its size in memory shared with a local X server
// (XShmPicture), converts the scaled picture straight into it and puts it to
// its window. SDL's present waits for the server each time; here the views
// served by one queued call share one wait at its end. Fills and background
// pictures are drawn into the same image; every view where the server takes
// no shared memory draws with SDL as above.
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "canvas/yuv_to_argb.h"
#include "core/color.h"
#include "core/preview/picture_scaler.h"
#include "core/preview/preview_viewer.h"
#include "core/rect.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
class QImage;

namespace zeb {

class XShmPicture;

// A native child window for an SDL view: it paints nothing itself (the SDL
// renderer draws into it); a repaint re-presents the last picture.
class SdlHost : public QWidget {
  Q_OBJECT
 public:
  explicit SdlHost(QWidget* parent);
  ~SdlHost() override;
  QPaintEngine* paintEngine() const override { return nullptr; }
  // Set by the view that draws into this host; cleared when it lets go.
  void SetView(class SdlView* view) { view_ = view; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  class SdlView* view_ = nullptr;
};

class SdlView {
 public:
  SdlView();
  ~SdlView();
  SdlView(const SdlView&) = delete;
  SdlView& operator=(const SdlView&) = delete;

  // ---- UI thread ----
  // The host the view draws into (null: none). Under the view's mutex, so a
  // frame arriving meanwhile sees either the old host or none.
  void SetHost(SdlHost* host);
  SdlHost* Host() const { return host_; }
  // Makes what is missing of the SDL window, renderer and picture texture
  // (texture of the texture rectangle's size). False without a host or when
  // SDL cannot make the renderer or the texture. On X11 a host not on screen
  // gets them when it is first shown (true now): a view of a hidden page
  // holds no window image until then.
  bool Create();
  // Destroys the SDL objects under the view's mutex; the host stays.
  void Destroy();
  bool HasView() const { return renderer_ != nullptr && (texture_ != nullptr || picture_ != nullptr); }
  // Live pictures go to the window through the view's own shared X image.
  bool PutsOwnPicture() const { return picture_ != nullptr; }

  // Rectangles as x, y, width, height. The texture rectangle's width and
  // height are those of the pictures the view takes; the source rectangle is
  // the part of a picture that is drawn over the whole view.
  void SetTextureRect(const Rect& xywh) { textureRect_ = xywh; }
  void SetSourceRect(const Rect& xywh) { sourceRect_ = xywh; }
  void SetDestRect(const Rect& xywh) { destRect_ = xywh; }
  const Rect& TextureRect() const { return textureRect_; }
  const Rect& SourceRect() const { return sourceRect_; }
  const Rect& DestRect() const { return destRect_; }

  // Live: frames are drawn. Not live: the background picture, else the fill colour.
  void SetLive(bool on) { live_.store(on); }
  bool IsLive() const { return live_.load(); }
  void SetFillColour(ColorRef colour) { fill_ = colour; }
  // Loads a BMP file as the background picture; false (and none) when the
  // file is missing or unreadable.
  bool LoadBackground(const QString& path);
  void ClearBackground();
  bool HasBackground() const { return background_ != nullptr || backgroundPicture_ != nullptr; }
  // Bytes of the background picture held (at most the view's size at 32 bits a pixel).
  std::size_t BackgroundBytes() const { return backgroundBytes_; }
  // The background's size when the view's size is not known yet.
  static constexpr int kBackgroundWidth = 960;
  static constexpr int kBackgroundHeight = 540;

  // The host was sized, shown or hidden (the host calls these).
  void OnHostResized(int width, int height);
  void OnHostVisible(bool visible);
  // Draws what the view shows now and presents it.
  void Present();
  // Renders what the view shows into an image of the host's size, as it is
  // put on screen (tests).
  QImage ReadBack();

  // ---- any thread ----
  // Takes one picture (luma pitch = width, chroma pitch = width / 2, texture
  // height lines). Returns at once while the view is hidden, not live or
  // without host; a picture of another width than the texture is dropped.
  void ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width);
  // As ShowFrame, without the copy: the view keeps `memory` (bytes long, the
  // planes within it) and leaves memory of at least that size in its place.
  // False, and nothing exchanged, when ShowFrame would not take the picture.
  bool TakeFrame(PreviewPictureMemory& memory, size_t bytes, const uint8_t* luma, const uint8_t* cb,
                 const uint8_t* cr, int width);
  // Whether ShowFrame would take the picture.
  bool Accepting() const { return live_.load() && visible_.load() && hosted_.load(); }
  // Frames copied in by ShowFrame, and frames uploaded and presented.
  int64_t FramesReceived() const { return framesReceived_.load(); }
  int64_t FramesPresented() const { return framesPresented_.load(); }
  // Name of the renderer in use ("" without one).
  QString RendererName() const;

 private:
  void OnQueuedUpdate();
  static void UpdateWaitingViews();
  void Draw();
  void CountForPump();
  // UI thread, under the view's mutex: the kept picture converted into the
  // texture at the renderer's output size and the current source rectangle;
  // false when nothing could be drawn into it.
  bool Convert();
  bool ConvertIntoPicture(int width, int height);
  bool ConvertedIsCurrent() const;
  // The size pictures are converted to: the host's (own picture) or the renderer's.
  void OutputSize(int& width, int& height) const;
  // Own picture: draws what the view shows (the live picture, converted again
  // when stale; else the background picture or the fill) into the X image;
  // false when the view has no image (SDL draws it from now on).
  bool DrawOwnPicture();
  bool FillOwnPicture(uint32_t argb);
  // Drops the own X image: the view draws with SDL from now on.
  bool UseSdlTexture();
  // The YV12 texture SDL draws live pictures from, of the renderer's output size.
  bool MakePictureTexture();
  void LetSdlSizeTheWindow();

  SdlHost* host_ = nullptr;
  bool ownWindow_ = false;  // the SDL window is the view's own hidden one
  bool madeOnShow_ = false;  // Create() waits for the host to be shown
  QString backgroundOnShow_;  // the background picture it then loads
  SDL_Window* window_ = nullptr;
  bool sdlSizes_ = false;  // SDL takes the host's window as resizable
  bool pumpCounted_ = false;  // counted among the shown views that need SDL's events
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* background_ = nullptr;
  // Live pictures skip SDL (see above); the view then draws its background
  // picture (kept as 32-bit pixels) and fills there too, and leaves SDL's
  // idea of the window's size alone: SDL moves and raises a window it is told
  // to size.
  std::unique_ptr<XShmPicture> picture_;
  SDL_Surface* backgroundPicture_ = nullptr;
  std::size_t backgroundBytes_ = 0;
  Rect textureRect_{0, 0, 352, 240};
  Rect sourceRect_{0, 0, 352, 240};
  Rect destRect_{0, 0, 352, 240};
  ColorRef fill_ = 0;

  std::mutex mutex_;  // the frame buffer, the hosted flag
  // The newest picture: its planes lie in frameMemory_ (frameBytes_ long),
  // copied in by ShowFrame or exchanged by TakeFrame.
  PreviewPictureMemory frameMemory_;
  size_t frameBytes_ = 0;
  const uint8_t* framePlanes_[3]{};
  void NewFrame(int width, int lines);  // under the mutex: counts the frame and lists the view
  int frameWidth_ = 0;
  int frameLines_ = 0;
  bool frameNew_ = false;
  bool frameAny_ = false;
  // What the texture holds (UI thread): the source rectangle and output size
  // of the last conversion; convertedW_ 0 = nothing converted.
  Rect convertedSource_{};
  int convertedW_ = 0;
  int convertedH_ = 0;
  bool convertedOk_ = false;
  PictureScaler scaler_;  // UI thread, under the view's mutex
  ScaledYuvToArgb converter_;  // the same, for the own picture
  std::atomic<bool> pending_{false};  // on the list of views waiting for the UI thread
  std::atomic<bool> live_{false};
  std::atomic<bool> visible_{false};
  std::atomic<bool> hosted_{false};
  std::atomic<int64_t> framesReceived_{0};
  std::atomic<int64_t> framesPresented_{0};
};

}  // namespace zeb
