#pragma once
// The preview panel of the presets page: live viewers or the live canvas, the
// Load Preset / Take / Main / Aux buttons and two preset slots that draw the
// presets dropped on them. The presets page owns it for the whole run.
#include <QPoint>

#include "core/preview/preview_channel.h"
#include "core/records/machine_state.h"
#include "ui/mbase_dialog.h"

class ZEB_PresetDetailDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 205;
  explicit ZEB_PresetDetailDlg(QWidget* parent = nullptr);
  ~ZEB_PresetDetailDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  // Preset number or -1 (pointer feedback while dragging), point in screen
  // coordinates; true when the point lies on a slot.
  bool DropPresetOnSlot(int preset, QPoint screenPoint);
  void ReloadSlotPresets();
  void ResetSlots();
  void StartLivePreview(CPreviewChannel* channels);
  void EnableLivePreview(bool on);
  void RefreshLivePreview();
  void PlaceLiveViewers();
  void ToggleTakeTarget(int keyCode);
  void SyncTakeButtons();
  void SyncTakeLamps();
  // Draws a state on canvas 0..2 (null clears it).
  void LoadPresetIntoCanvases(const MachineState* state, int canvas);

  int SlotPreset(int slot) const { return (slot == 0 || slot == 1) ? m_slotPreset[slot] : -1; }

 private:
  int m_dropSlot = -1;
  int m_slotPreset[2] = {-1, -1};
};
