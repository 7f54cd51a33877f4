#pragma once
// A live preview shown outside the layout canvas: an SDL view made from a
// host window, registered with a preview channel as a VIEWER_STATIC viewer.
// Input tiles host it in their own window; other owners make a host of the
// view's own with CreateHost.
#include "canvas/sdl_view.h"
#include "core/preview/preview_viewer.h"
#include "core/rect.h"

class QWidget;

class staticShow {
 public:
  virtual ~staticShow() = default;
  // Deletes an owned host window, clears the host and the active flag.
  virtual void Release();

  zeb::SdlHost* m_host = nullptr;
  bool m_ownHost = false;
  std::uint8_t m_active = 0;
};

class ShowStatic : public staticShow, public CPreviewViewer {
 public:
  ShowStatic() = default;
  ~ShowStatic() override;

  // Tears the view down (under the view's mutex, so no frame reaches a host
  // being deleted), then as staticShow::Release.
  void Release() override;
  // Moves an existing host to rect; else makes an owned host (hidden, framed) on parent.
  void CreateHost(const zeb::Rect& rect, QWidget* parent);
  // A host the owner keeps (the input tile's own window).
  void SetHost(zeb::SdlHost* host);
  zeb::SdlHost* Host() const { return m_host; }

  void SetSourceRect(const zeb::Rect& rect);
  void SetDrawSourceRect(const zeb::Rect& rect);
  void SetDestRect(const zeb::Rect& rect);
  bool CreateSdlView();
  void DestroySdlView();
  void ShowSdlWindow(bool show);
  void SetSdlWindowPos(const zeb::Rect& rect);
  void SetSdlWindowSize(const zeb::Rect& rect);

  // Dispatch thread: nothing without a visible host.
  void ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) override;
  bool TakeFrame(PreviewPictureMemory& memory, size_t bytes, const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                 int width) override {
    return m_view.TakeFrame(memory, bytes, luma, cb, cr, width);
  }

  zeb::SdlView& View() { return m_view; }

 private:
  zeb::SdlView m_view;
};
