#include "presets/preset_detail_dlg.h"

ZEB_PresetDetailDlg::ZEB_PresetDetailDlg(QWidget* parent) : MBaseDialog(IDD, parent) {}
ZEB_PresetDetailDlg::~ZEB_PresetDetailDlg() = default;

bool ZEB_PresetDetailDlg::OnInitDialog() { return MBaseDialog::OnInitDialog(); }
void ZEB_PresetDetailDlg::ApplyLanguage() {}
bool ZEB_PresetDetailDlg::DropPresetOnSlot(int, QPoint) { return false; }
void ZEB_PresetDetailDlg::ReloadSlotPresets() {}
void ZEB_PresetDetailDlg::ResetSlots() { m_slotPreset[0] = m_slotPreset[1] = -1; }
void ZEB_PresetDetailDlg::StartLivePreview(CPreviewChannel*) {}
void ZEB_PresetDetailDlg::EnableLivePreview(bool) {}
void ZEB_PresetDetailDlg::RefreshLivePreview() {}
void ZEB_PresetDetailDlg::PlaceLiveViewers() {}
void ZEB_PresetDetailDlg::ToggleTakeTarget(int) {}
void ZEB_PresetDetailDlg::SyncTakeButtons() {}
void ZEB_PresetDetailDlg::SyncTakeLamps() {}
void ZEB_PresetDetailDlg::LoadPresetIntoCanvases(const MachineState*, int) {}
