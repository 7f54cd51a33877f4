// ShowStatic: a preview window outside the canvas.
#include "canvas/show_static.h"

#include <QWidget>

using zeb::Rect;

// Ties a preview view to a host window that is either owned or borrowed; m_ownHost decides whether
// the host gets deleted. CreateHost or SetHost must supply a host before CreateSdlView can
// succeed, and teardown detaches the view before deleting an owned host.
void staticShow::Release() {
  if (m_host) {
    if (m_ownHost) delete m_host;
    m_host = nullptr;
  }
  m_ownHost = false;
  m_active = 0;
}

ShowStatic::~ShowStatic() {
  m_view.SetHost(nullptr);
  if (m_ownHost) delete m_host;
}

void ShowStatic::Release() {
  DestroySdlView();
  // The view lets go of the host under its mutex first: a frame arriving now
  // finds no host and returns.
  m_view.SetHost(nullptr);
  // Qualified, since a plain Release() would call this override again without end.
  staticShow::Release();
}

void ShowStatic::CreateHost(const Rect& rect, QWidget* parent) {
  // A borrowed host is moved too, and parent is then ignored.
  if (m_host) {
    m_host->setGeometry(rect.ToQRect());
    return;
  }
  auto* host = new zeb::SdlHost(parent);
  host->setGeometry(rect.ToQRect());
  host->hide();
  m_host = host;
  m_ownHost = true;
  m_view.SetHost(host);
}

void ShowStatic::SetHost(zeb::SdlHost* host) {
  if (m_host == host) return;
  // This also destroys the SDL view; a borrowed host is left to its owner.
  if (m_ownHost) Release();
  m_host = host;
  m_ownHost = false;
  m_view.SetHost(host);
}

void ShowStatic::SetSourceRect(const Rect& r) {
  m_view.SetTextureRect({r.left, r.top, r.Width(), r.Height()});
  m_view.SetSourceRect({r.left, r.top, r.Width(), r.Height()});
}

void ShowStatic::SetDrawSourceRect(const Rect& r) { m_view.SetSourceRect({r.left, r.top, r.Width(), r.Height()}); }

// Only the size counts: a 100 by 60 rectangle at (10, 20) becomes {0, 0, 100, 60}.
void ShowStatic::SetDestRect(const Rect& r) { m_view.SetDestRect({0, 0, r.Width(), r.Height()}); }

bool ShowStatic::CreateSdlView() {
  if (!m_host) return false;
  m_view.SetLive(true);
  return m_view.Create();
}

void ShowStatic::DestroySdlView() { m_view.Destroy(); }

void ShowStatic::ShowSdlWindow(bool show) {
  if (!m_host) return;
  m_host->setVisible(show);
}

void ShowStatic::SetSdlWindowPos(const Rect& rect) {
  if (!m_host) return;
  m_host->setGeometry(rect.ToQRect());
}

// Applies the rectangle's position along with its size.
void ShowStatic::SetSdlWindowSize(const Rect& rect) {
  if (!m_host) return;
  m_host->setGeometry(rect.ToQRect());
}

void ShowStatic::ShowFrame(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width) {
  m_view.ShowFrame(luma, cb, cr, width);
}
