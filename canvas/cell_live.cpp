// The live-view members of CCell. Until the live preview gives boxes their SDL
// views these keep only their fields: no box has a child window, so the canvas
// never asks for a picture, a move or a show of a view.
#include <cmath>

#include "canvas/cell.h"
#include "canvas/dlg_base.h"

using zeb::Rect;

bool CCell::CreateSdlView() { return false; }

void CCell::DestroySdlView() {}

void CCell::SetSourceRect(const Rect& rect) {
  m_textureRect = {rect.left, rect.top, rect.Width(), rect.Height()};
  m_sourceRect = m_textureRect;
}

void CCell::SetDrawSourceRect(const Rect& rect) { m_sourceRect = {rect.left, rect.top, rect.Width(), rect.Height()}; }

void CCell::SetDestRect(const Rect& rect) { m_destRect = {0, 0, rect.Width(), rect.Height()}; }

void CCell::ShowFrame(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int) {}

void CCell::SetSdlWindowPos(int, int) {}

void CCell::SetSdlWindowSize(int, int) {}

void CCell::ShowSdlWindow(bool show) { UpdateOverlay(show); }

void CCell::UpdateOverlay(bool) {}

void CCell::ShowOverlay(bool show) {
  m_overlayVisible = show ? 1 : 0;
  if (m_overlay) m_overlay->setVisible(show);
}

void CCell::SetActive(bool active) {
  if (!m_overlay) return;
  m_overlay->SetActive(active);
  m_overlay->repaint();
}

void CCell::LoadBackgroundBmp(const QString&) {}

void CCell::CanvasToSourceRect(const Rect& reference, const Rect& crop) {
  const int rw = reference.Width(), rh = reference.Height();
  if (rw == 0 || rh == 0) return;
  const int x = crop.left * 352 / rw;
  const int y = crop.top * 240 / rh;
  const int right = static_cast<int>(x + 352.0f * (float(crop.Width()) / float(rw)));
  const int bottom = static_cast<int>(y + 240.0f * (float(crop.Height()) / float(rh)));
  SetDrawSourceRect({x, y, right, bottom});
}
