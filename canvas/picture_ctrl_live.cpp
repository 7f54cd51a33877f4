// CPictureCtrl: the live-preview side. Until the live preview gives boxes their
// views, no box gets a child window: these keep the canvas's fields and the box's
// channel and item id, and have nothing to move, restack or unregister.
#include "canvas/picture_ctrl.h"

void CPictureCtrl::SetPreviewChannels(CPreviewChannel* channels) { m_channels = channels; }

void CPictureCtrl::EnableLivePreview(bool on) { m_livePreview = on ? 1 : 0; }

void CPictureCtrl::SetCellPreviewChannel(int itemId, int channel, CCell* box) {
  if (!box) return;
  (void)channel;
  // Without a live view the box shows its layer colour: not live, no channel.
  box->SetLivePreview(false);
  update(box->GetCanvasRect().ToQRect());
  box->SetPreviewChannel(-1);
  box->SetItemId(itemId);
}

void CPictureCtrl::RestackCellWindows() {}

void CPictureCtrl::MoveChildWindow(CCell*, bool) {}

void CPictureCtrl::AttachLiveView(CCell*) {}

void CPictureCtrl::DetachFromChannel(CCell*) {}
