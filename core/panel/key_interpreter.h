#pragma once
// The control-keyboard key interpreter: what a key of the 177-key keyboard,
// a panel function or a key of the USB preset-bank keyboard does to the
// machine, to the interpreter's modes and to the key lamps. The page work it
// asks for goes through KeyActions, which the main window supplies; the
// interpreter itself needs no widget, so tests and the fuzz target drive it
// with a recording set of actions.
#include <cstdint>

#include "core/panel/key_state.h"
#include "core/panel/panel_keys.h"
#include "core/panel/take.h"

namespace zeb {

// Modes of the interpreter state.
constexpr int kPresetModeLoad = 2;
constexpr int kEffectModeMisc = 12;  // CSystemContext::effectKeyMode while the MISC key mode is on

// lParam of UM_SELECT_PRESET.
constexpr int kPresetByPageKey = 0, kPresetByBankKey = 1;

// Actions of DoPresetAction.
constexpr int kPresetRefresh = 0, kPresetSave = 1, kPresetLoad = 2, kPresetClear = 3;

// The AUX page's output and layer mode buttons.
constexpr int kAuxOutputModeCommand = 52704, kAuxLayerModeCommand = 52705;

// Virtual keys of the number keys' keystrokes.
constexpr int kVkBack = 0x08, kVkReturn = 0x0D;

// UI text of the refused zoom entry.
constexpr int kTextZoomInvalid = 240;

// The page and window work the interpreter asks for. Every member does
// nothing by default but say so (NotWired); the main window forwards each to
// the page it names and lists those whose page takes no keys yet.
class KeyActions {
 public:
  virtual ~KeyActions() = default;

  // A member left at its default was asked for: a debug line names it.
  virtual void NotWired(const char* member) const;

  // Main window.
  virtual void SwitchPage(int /*page*/) { NotWired("SwitchPage"); }  // WM_COMMAND IDC_PAGE_FIRST + page
  virtual void DeferTake(bool /*cut*/) { NotWired("DeferTake"); }  // IDT_DEFERRED_TAKE / _CUT, 100 ms
  virtual void PostLockState(int /*locked*/) { NotWired("PostLockState"); }  // PostDeviceEvent(EVT_LOCK_STATE, locked)
  virtual void RaiseFloatingWindows() { NotWired("RaiseFloatingWindows"); }
  virtual void RefreshLamps() { NotWired("RefreshLamps"); }  // UM_KEYBOARD (KBN_REFRESH_LAMPS, 0)
  virtual void ShowMessage(int /*uiText*/) { NotWired("ShowMessage"); }  // UM_MESSAGE_BOX
  virtual int FirstScreenPage() const { return NotWired("FirstScreenPage"), -1; }
  virtual void AuxPageCommand(int /*id*/) { NotWired("AuxPageCommand"); }  // WM_COMMAND to the AUX page
  virtual void Keystroke(int /*vk*/) { NotWired("Keystroke"); }  // a press and release into this program's focus

  // Presets page.
  virtual void SelectPreset(int /*preset*/, int /*how*/) { NotWired("SelectPreset"); }  // UM_SELECT_PRESET
  virtual void DoPresetAction(int /*action*/) { NotWired("DoPresetAction"); }
  virtual void StepPresetPage(bool /*next*/) { NotWired("StepPresetPage"); }
  virtual void PresetsPanelKey(int /*key*/) { NotWired("PresetsPanelKey"); }
  virtual void ShowPresetBank(int /*bank*/) { NotWired("ShowPresetBank"); }

  // Other pages.
  virtual void GroupKey(int /*key*/) { NotWired("GroupKey"); }  // Destination page
  virtual void BackgroundKey(int /*key*/) { NotWired("BackgroundKey"); }
  virtual bool EffectPageVisible() const { return NotWired("EffectPageVisible"), false; }
  virtual void EffectKey(int /*key*/) { NotWired("EffectKey"); }
  virtual void ReloadEffectPage() { NotWired("ReloadEffectPage"); }
  virtual void MiscKeyModeOn(int /*key*/) { NotWired("MiscKeyModeOn"); }
  virtual void MiscFunctionKey(int /*key*/) { NotWired("MiscFunctionKey"); }
  virtual void StepInputPreviewCell(bool /*next*/) { NotWired("StepInputPreviewCell"); }
  virtual void SelectInputByKey(int /*key*/) { NotWired("SelectInputByKey"); }
  virtual void FlashQuadInputKeys(int /*key*/) { NotWired("FlashQuadInputKeys"); }

  // Layer pages: Main (aux false) and AUX (aux true).
  virtual void OutputKey(bool /*aux*/, int /*key*/) { NotWired("OutputKey"); }
  virtual void LayerKey(bool /*aux*/, int /*mode*/, int /*key*/) { NotWired("LayerKey"); }
  virtual void LoopKey(int /*mode*/, int /*key*/) { NotWired("LoopKey"); }
  virtual void LayoutKeyCommand(bool /*aux*/) { NotWired("LayoutKeyCommand"); }
  virtual void LayerKeyCommand(bool /*aux*/, int /*mode*/, int /*key*/) { NotWired("LayerKeyCommand"); }
  virtual int AuxEditMode() const { return NotWired("AuxEditMode"), 0; }

  // Parameter panels.
  virtual bool OutputPanelVisible() const { return NotWired("OutputPanelVisible"), false; }
  virtual bool LayerPanelVisible() const { return NotWired("LayerPanelVisible"), false; }
  virtual int SelectedOutput() const { return NotWired("SelectedOutput"), -1; }
  virtual int SelectedLayer() const { return NotWired("SelectedLayer"), -1; }
  virtual void ZoomKey(int /*key*/) { NotWired("ZoomKey"); }

  // Number-entry window.
  virtual bool NumberEntryVisible() const { return NotWired("NumberEntryVisible"), false; }
  virtual void ShowNumberEntry(bool /*show*/) { NotWired("ShowNumberEntry"); }
  virtual void NumberEntryTarget(int /*index*/, KeyTarget /*target*/) { NotWired("NumberEntryTarget"); }
  virtual void NumberEntryKey(int /*key*/) { NotWired("NumberEntryKey"); }
  virtual void NumberEntryStopRepeat(int /*key*/) { NotWired("NumberEntryStopRepeat"); }
};

// The one implementation of what a key does. The keyboard reports reach it
// straight from the link's callbacks (CMainWindowServices::Keys()); the
// on-screen keyboard and the pages' panel-function messages reach it through
// the main window. The four entry points are virtual only so that tests of
// the report handling can note what reaches them.
class KeyInterpreter {
 public:
  explicit KeyInterpreter(KeyActions& actions) : a_(actions) {}
  virtual ~KeyInterpreter() = default;
  KeyInterpreter(const KeyInterpreter&) = delete;
  KeyInterpreter& operator=(const KeyInterpreter&) = delete;

  // A key of the control keyboard (0..176; others only raise the floating windows).
  virtual void OnPanelKey(int key);
  virtual void OnPanelKeyUp(int key);
  // Panel functions 0..5 (lock, transition toggle, toggle A, toggle B, key, take).
  virtual void RunPanelFunction(int function, int key);
  // A key of the USB preset-bank keyboard (0..78).
  virtual void OnPresetBankKey(int key);
  // TAKE and CUT of the panel (keys 144 and 143, USB key 76, panel function 5).
  // With an active group: the pre-take now and DeferredTake 100 ms later.
  void Take();
  void Cut();
  // The second step of a group's TAKE or CUT (the deferred-take timers).
  void DeferredTake(bool cut);

  // The key groups.
  void OnPresetKey(int key);
  void OnOutputKey(int key);
  void OnAuxOutputKey(int key);
  void OnLayerKey(int key);
  void OnAuxLayerKey(int key);
  void OnAuxWindowKey(int key);
  void OnSourceKey(int key);
  void OnNumericKey(int key);
  void OnPcKey(int key);

  // Lamps from state.
  void UpdateToggleLeds();
  // The number pad's target, bus and lamps for the page shown (a PAGE_ index);
  // for PAGE_MISC they follow the page of the first screen.
  void UpdatePageLeds(int page);

 private:
  // One row of the control keyboard's dispatch: keys first..last go to handler.
  struct KeyRow {
    int first, last;
    void (KeyInterpreter::*handler)(int key);
  };
  static const KeyRow kPanelRows[];
  void OnPresetBlockKey(int key);
  void OnOutputBlockKey(int key);
  void OnLoopKey(int key);
  void OnLayoutKey(int key);
  void OnBackgroundKey(int key);
  void OnLayerBlockKey(int key);
  void OnInputKey(int key);
  void OnEffectKey(int key);
  void OnMiscModeKey(int key);
  void OnGroupKey(int key);
  void OnMiscFunctionKey(int key);
  void OnCutKey(int key);
  void OnTakeKey(int key);
  void OnLitKey(int key);
  void LayerKeyOn(bool aux, int key);
  void EndLoadMode();
  void EndNumberEntry();
  void NumberPadEntry(int key);
  void NumberPadPageOp(int key);
  void NumberPadSwitch();

  KeyActions& a_;
};

}  // namespace zeb
