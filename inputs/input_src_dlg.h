#pragma once
// The inputs panel: the inputs as tiles on the right strip beside the layer
// pages, or above the input setting page. For now the panel frame with the
// operations the main window calls.
#include "core/preview/preview_channel.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_InputSrcDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 186;
  explicit ZEB_InputSrcDlg(QWidget* parent = nullptr);

  // 0 beside the input setting page, 1 beside a layer or MISC page.
  void SetPanelMode(int mode) { panelMode_ = mode; }
  int PanelMode() const { return panelMode_; }
  void SelectInputCell(int /*slot*/, int /*index*/, int /*part*/) {}
  void OnInputConnectorChanged(zeb::WPARAM /*input*/) {}
  void SetPreviewSnapshot(bool /*on*/) {}
  void AttachPreviews(CPreviewChannel* /*channels*/) {}

 private:
  int panelMode_ = 1;
};
