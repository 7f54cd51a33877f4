#pragma once
// The MISC page (PAGE_MISC). For now the page frame with the operations the
// main window calls.
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/page_host.h"

class ZEB_MiscDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 222;
  explicit ZEB_MiscDlg(QWidget* parent = nullptr);

  // The media-server page, a popup the MISC page creates; null until it exists.
  QWidget* GetMediaServerPage() const { return nullptr; }
  void RedrawSubPages() {}
  void SetExternScreenButton(bool on) { externScreen_ = on; }
  bool ExternScreenButton() const { return externScreen_; }
  void RefreshUpdateFiles() {}
  void FollowMainAuxSwitch() {}
  void ClearBoardList() {}
  void OnInputDrag(zeb::WPARAM /*input*/, zeb::Point /*screen*/) {}
  void OnInputDrop(zeb::WPARAM /*input*/) {}
  void OnInputQuadDrag(zeb::WPARAM /*inputPart*/, zeb::Point /*screen*/) {}
  void OnInputQuadDrop(zeb::WPARAM /*inputPart*/) {}
  void OnInputSplitDrag(zeb::WPARAM /*inputPart*/, zeb::Point /*screen*/) {}
  void OnInputSplitDrop(zeb::WPARAM /*inputPart*/) {}

 private:
  bool externScreen_ = false;
};
