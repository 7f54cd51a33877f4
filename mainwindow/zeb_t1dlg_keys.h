#pragma once
// The main window's side of the key interpreter: the page and window work the
// interpreter asks for, done on the main window's pages.
#include "mainwindow/main_device_services.h"

class CZEB_T1Dlg;

class CMainKeyActions : public CDeviceKeyActions {
 public:
  explicit CMainKeyActions(CZEB_T1Dlg& window);

  void SwitchPage(int page) override;
  void RaiseFloatingWindows() override;
  void RefreshLamps() override;
  void ShowMessage(int uiText) override;
  int FirstScreenPage() const override;
  void AuxPageCommand(int id) override;
  void Keystroke(int vk) override;
  void ShowPresetBank(int bank) override;
  bool EffectPageVisible() const override;
  int AuxEditMode() const override;
  bool OutputPanelVisible() const override;
  bool LayerPanelVisible() const override;
  int SelectedOutput() const override;
  int SelectedLayer() const override;
  void ZoomKey(int key) override;
  bool NumberEntryVisible() const override;
  void ShowNumberEntry(bool show) override;
  void NumberEntryTarget(int index, zeb::KeyTarget target) override;
  void NumberEntryKey(int key) override;
  void NumberEntryStopRepeat(int key) override;
  // Layer pages.
  void OutputKey(bool aux, int key) override;
  void LayerKey(bool aux, int mode, int key) override;
  void LoopKey(int mode, int key) override;
  void LayoutKeyCommand(bool aux) override;
  void LayerKeyCommand(bool aux, int mode, int key) override;
  // Inputs panel.
  void SelectInputByKey(int key) override;
  void FlashQuadInputKeys(int key) override;
  // Multiviewer input page (MISC).
  void StepInputPreviewCell(bool next) override;
  // Destination page.
  void GroupKey(int key) override;
  // Presets page.
  void SelectPreset(int preset, int how) override;
  void DoPresetAction(int action) override;
  void StepPresetPage(bool next) override;
  void PresetsPanelKey(int key) override;
  // Transition Effect page and MISC page.
  void EffectKey(int key) override;
  void ReloadEffectPage() override;
  void MiscKeyModeOn(int key) override;
  void MiscFunctionKey(int key) override;
  // Background page.
  void BackgroundKey(int key) override;

 private:
  CZEB_T1Dlg& w_;
};

// Posts a key press and its release to this program's focused widget (none:
// the keystroke is dropped). vk: '0'..'9', 0x08 backspace, 0x0D return.
void PostKeystrokeToFocus(int vk);
