// CPictureCtrl: the live-preview side. A layer box gets a child window (its SDL
// view's host) the first time it is bound; a live box is a viewer of its
// preview channel.
#include "canvas/cell_live_parts.h"
#include "canvas/dlg_base.h"
#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/preview/preview_channel.h"

namespace {
constexpr int kChannels = 18;
}

void CPictureCtrl::SetPreviewChannels(CPreviewChannel* channels) {
  // Boxes registered with the old channels leave them first: they would
  // otherwise stay viewers of channels this canvas no longer knows.
  if (m_channels && channels != m_channels) {
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
      CCell* box = m_cells.at(i);
      if (box->IsPlain()) continue;
      DetachFromChannel(box);
      if (channels) {
        box->SetLivePreview(false);
        box->SetPreviewChannel(-1);
        box->SyncLiveView();
      }
    }
  }
  m_channels = channels;
}

void CPictureCtrl::EnableLivePreview(bool on) { m_livePreview = on ? 1 : 0; }

void CPictureCtrl::SetCellPreviewChannel(int itemId, int channel, CCell* box) {
  if (!box) return;
  if (!box->HasChildWindow()) AttachLiveView(box);
  if (m_livePreview && m_channels) {
    DetachFromChannel(box);
    if (channel >= kChannels) {
      qCInfo(lcUi, "layer box %d: preview channel %d does not exist", box->GetLayerId(), channel);
      channel = -1;
    }
    box->SetPreviewChannel(channel);
    if (channel < 0) {
      box->SetLivePreview(false);
    } else {
      box->SetLivePreview(true);
      if (CellLiveParts* parts = box->LiveParts()) m_channels[channel].AddViewer(parts, VIEWER_CELL);
    }
  } else {
    if (box->GetPreviewChannel() != -1 && m_channels) DetachFromChannel(box);
    box->SetLivePreview(false);
    update(box->GetCanvasRect().ToQRect());
    box->SetPreviewChannel(-1);
  }
  box->SyncLiveView();
  if (CellLiveParts* parts = box->LiveParts()) parts->view.Present();
  box->SetItemId(itemId);
}

void CPictureCtrl::RestackCellWindows() {
  // Child windows in the boxes' order (the last drawn on top), each overlay above its view.
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    CCell* box = m_cells.at(i);
    if (box->IsPlain() || !box->HasChildWindow()) continue;
    box->ChildWindow()->raise();
    if (box->Overlay()) box->Overlay()->raise();
  }
}

void CPictureCtrl::MoveChildWindow(CCell* box, bool resize) {
  if (!box || !box->HasChildWindow()) return;
  const zeb::Rect r = box->GetCanvasRect();
  box->SetSdlWindowPos(r.left, r.top);
  if (resize) box->SetSdlWindowSize(r.Width(), r.Height());
  UpdateOverlayClip(box);
}

void CPictureCtrl::AttachLiveView(CCell* box) {
  if (!box || box->IsPlain()) return;
  const zeb::Rect c = box->GetCanvasRect();
  if (!box->HasChildWindow()) {
    box->CreateChildWindow(this, {c.left, c.top, c.left + PREVIEW_WIDTH, c.top + PREVIEW_HEIGHT});
    box->SetSourceRect({0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT});
    box->SetDestRect({0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT});
    box->CreateSdlView();
    box->SetSdlWindowPos(c.left, c.top);
    box->SetSdlWindowSize(c.Width(), c.Height());
    box->ShowSdlWindow(!box->IsHidden());
  }
}

void CPictureCtrl::DetachFromChannel(CCell* box) {
  if (!box || !m_channels) return;
  const int channel = box->GetPreviewChannel();
  CellLiveParts* parts = box->LiveParts();
  if (channel >= 0 && channel < kChannels && parts) m_channels[channel].RemoveViewer(parts);
}
