#pragma once
// The Presets page (PAGE_PRESETS). For now the page frame with the operations
// the main window calls.
#include "core/preview/preview_channel.h"
#include "core/records/machine_state.h"
#include "ui/page_host.h"

class ZEB_PresetsDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 201;
  explicit ZEB_PresetsDlg(QWidget* parent = nullptr);

  void ShowPresetInSlot(const MachineState* /*state*/, int /*slot*/) {}
  void SetPresetMatchState(int /*preset*/, int /*state*/) {}
  void PlaceLiveViewers() {}
  void OnRenameDone() {}
  void ReloadSlotPresets() {}
  void SetLivePreviewChannels(CPreviewChannel* /*channels*/) {}
  void ShowLiveViewers() {}
  void ClearLiveSlots() {}
  void RequestReload() {}
};
