// The live-view members of CCell: the box's host window on the canvas, its SDL
// view (drawn on the UI thread, see canvas/sdl_view.h) and its overlay label.
#include <QFileInfo>

#include "canvas/canvas_geometry.h"
#include "canvas/cell.h"
#include "canvas/cell_live_parts.h"
#include "canvas/dlg_base.h"
#include "canvas/picture_ctrl.h"

using zeb::Rect;

// Defined here because cell.h only declares CellLiveParts, and deleting it needs the full type.
void CellLivePartsDeleter::operator()(CellLiveParts* parts) const { delete parts; }

void CCell::CreateChildWindow(QWidget* canvas, const Rect& rect) {
  // The parts are made once and the host only when there is none, so a repeated call changes
  // nothing, not even the geometry.
  if (!m_liveParts) m_liveParts.reset(new CellLiveParts(this));
  if (m_liveParts->host) return;
  auto* host = new zeb::SdlHost(canvas);
  host->setGeometry(rect.ToQRect());
  host->hide();
  m_liveParts->host = host;
  m_liveParts->view.SetHost(host);
  // The same widget as the host, which the live parts delete; m_child owns nothing.
  m_child = host;
}

void CCell::SyncLiveView() {
  if (!m_liveParts) return;
  // A hidden box counts as not live, so the hidden bit and the live flag reach the view as one
  // value.
  m_liveParts->view.SetLive(m_live != 0 && !IsHidden());
  m_liveParts->view.SetFillColour(m_fill);
}

bool CCell::CreateSdlView() {
  // CreateChildWindow must have run. The rectangles are then handed over again, because setters
  // called before the parts existed could only store them.
  if (!m_liveParts || !m_liveParts->host) return false;
  zeb::SdlView& view = m_liveParts->view;
  view.SetTextureRect(m_textureRect);
  view.SetSourceRect(m_sourceRect);
  view.SetDestRect(m_destRect);
  view.SetFillColour(m_fill);
  view.SetLive(m_live != 0);
  if (!view.Create()) return false;
  if (m_overlayFlag && !m_overlay) {
    // The overlay is a sibling of the child window, not its child, so both share canvas
    // coordinates and the geometry can be copied as it is.
    m_overlay = std::make_unique<CDlgBase>(m_child->parentWidget());
    m_overlay->SetName(m_label);
    m_overlay->setGeometry(m_child->geometry());
  }
  return true;
}

void CCell::DestroySdlView() {
  // Only the view goes; the host window and the overlay stay.
  if (m_liveParts) m_liveParts->view.Destroy();
}

void CCell::SetSourceRect(const Rect& rect) {
  // From here right and bottom hold a width and a height: 32,16..132,66 is stored as 32, 16, 100,
  // 50. Width() must not be used on these members.
  m_textureRect = {rect.left, rect.top, rect.Width(), rect.Height()};
  // Drops any crop set earlier through SetDrawSourceRect.
  m_sourceRect = m_textureRect;
  if (m_liveParts) {
    m_liveParts->view.SetTextureRect(m_textureRect);
    m_liveParts->view.SetSourceRect(m_sourceRect);
  }
}

void CCell::SetDrawSourceRect(const Rect& rect) {
  m_sourceRect = {rect.left, rect.top, rect.Width(), rect.Height()};
  if (m_liveParts) {
    m_liveParts->view.SetSourceRect(m_sourceRect);
    m_liveParts->view.Present();
  }
}

void CCell::SetDestRect(const Rect& rect) {
  m_destRect = {0, 0, rect.Width(), rect.Height()};
  if (m_liveParts) m_liveParts->view.SetDestRect(m_destRect);
}

void CCell::ShowFrame(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr, int width) {
  // The view's own flags (set on the UI thread) say whether the box is shown and live.
  if (m_liveParts) m_liveParts->view.ShowFrame(luma, cb, cr, width);
}

// As a sibling, the overlay does not follow the child window by itself, so each move or resize
// must place and raise it again.
static void PlaceOverlay(CDlgBase* overlay, QWidget* child) {
  if (!overlay || !child) return;
  overlay->setGeometry(child->geometry());
  overlay->raise();
  overlay->update();
}

void CCell::SetSdlWindowPos(int x, int y) {
  if (!m_child) return;
  m_child->move(x, y);
  PlaceOverlay(m_overlay.get(), m_child);
}

void CCell::SetSdlWindowSize(int width, int height) {
  if (!m_child) return;
  m_child->resize(std::max(1, width), std::max(1, height));
  PlaceOverlay(m_overlay.get(), m_child);
}

void CCell::ShowSdlWindow(bool show) {
  // The view learns the live and hidden state before its window appears or goes.
  SyncLiveView();
  if (m_child) m_child->setVisible(show);
  if (m_overlay) UpdateOverlay(show);
}

void CCell::UpdateOverlay(bool show) {
  if (!m_overlay) return;
  // Shown only if the box is shown and ShowOverlay has not switched the label off.
  m_overlay->setVisible(show && m_overlayVisible);
  if (show) m_overlay->raise();
  if (m_child)
    if (auto* canvas = qobject_cast<CPictureCtrl*>(m_child->parentWidget())) canvas->UpdateOverlayClip(this);
}

void CCell::ShowOverlay(bool show) {
  // Remembered even without an overlay, so that UpdateOverlay can respect it later.
  m_overlayVisible = show ? 1 : 0;
  if (m_overlay) {
    m_overlay->setVisible(show);
    if (show) m_overlay->raise();
  }
}

void CCell::SetActive(bool active) {
  if (!m_overlay) return;
  m_overlay->SetActive(active);
  m_overlay->repaint();
}

void CCell::LoadBackgroundBmp(const QString& path) {
  // A still picture is only for a box that is not live.
  if (m_live || !m_liveParts) return;
  zeb::SdlView& view = m_liveParts->view;
  // Cleared first, so a missing file leaves no old picture behind.
  view.ClearBackground();
  if (QFileInfo::exists(path)) view.LoadBackground(path);
  view.SetFillColour(m_fill);
  view.Present();
}

void CCell::CanvasToSourceRect(const Rect& reference, const Rect& crop) {
  // With an empty reference the source part stays as it was.
  if (Rect preview; zeb::canvas::CropToPreviewRect(reference, crop, preview)) SetDrawSourceRect(preview);
}

