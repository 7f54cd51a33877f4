#pragma once
// The Presets page (PAGE_PRESETS). For now the page frame with the operations
// the main window calls.
#include "core/preview/preview_channel.h"
#include "core/records/machine_state.h"
#include "presets/preset_detail_dlg.h"
#include "ui/page_host.h"

class ZEB_PresetsDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 201;
  explicit ZEB_PresetsDlg(QWidget* parent = nullptr);

  // The preview panel the page forwards the main window's calls to.
  void SetDetailPanel(ZEB_PresetDetailDlg* panel) { m_detail = panel; }
  ZEB_PresetDetailDlg* DetailPanel() const { return m_detail; }

  void ShowPresetInSlot(const MachineState* state, int slot) {
    if (m_detail) m_detail->LoadPresetIntoCanvases(state, slot);
  }
  void SetPresetMatchState(int /*preset*/, int /*state*/) {}
  void PlaceLiveViewers() {
    if (m_detail) m_detail->PlaceLiveViewers();
  }
  void OnRenameDone() {}
  void ReloadSlotPresets() {
    if (m_detail) m_detail->ReloadSlotPresets();
  }
  void SetLivePreviewChannels(CPreviewChannel* channels) {
    if (m_detail) m_detail->StartLivePreview(channels);
  }
  void ShowLiveViewers() {
    if (m_detail) m_detail->RefreshLivePreview();
  }
  void ClearLiveSlots() {
    if (m_detail) m_detail->ResetSlots();
  }
  void RequestReload() {}

 private:
  ZEB_PresetDetailDlg* m_detail = nullptr;
};
