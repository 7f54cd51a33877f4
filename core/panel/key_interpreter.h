#pragma once
// The control-keyboard key interpreter: what a key of the 177-key keyboard,
// a panel function or a key of the USB preset-bank keyboard does to the
// machine, to the interpreter's modes and to the key lamps. The page work it
// asks for goes through KeyActions, which the main window supplies; the
// interpreter itself needs no widget, so tests and the fuzz target drive it
// with a recording set of actions.
#include <cstdint>

namespace zeb {

// Page indices the interpreter switches to (the main window's PAGE_ values).
namespace keypage {
constexpr int kOutput = 2, kLayer = 3, kPresets = 4, kInputSetting = 5, kAuxSetting = 6, kTransition = 7,
              kColorKeyer = 8, kBackground = 9, kFirstScreen = 11;
}

// Modes of the interpreter state.
constexpr int kPresetModeLoad = 2;
constexpr int kLayerModePicked = 5, kLayerModeSource = 11, kLayerModeColorKeyer = 12;
constexpr int kTargetOutput = 5, kTargetLayer = 6, kTargetZoom = 7;
constexpr int kBusMain = 3, kBusAux = 4;
constexpr int kFieldHPos = 8, kFieldVPos = 9, kFieldHSize = 10, kFieldVSize = 11;

// lParam of UM_SELECT_PRESET.
constexpr int kPresetByPageKey = 0, kPresetByBankKey = 1;

// Actions of DoPresetAction.
constexpr int kPresetRefresh = 0, kPresetSave = 1, kPresetLoad = 2, kPresetClear = 3;

// Virtual keys of the number keys' keystrokes.
constexpr int kVkBack = 0x08, kVkReturn = 0x0D;

// UI text of the refused zoom entry.
constexpr int kTextZoomInvalid = 240;

// Tenths of a second of a transition time, rounded to the nearest tenth and
// held to one byte.
std::uint8_t TransitionTenths(float seconds);

// The page and window work the interpreter asks for. Every member does
// nothing by default; the main window forwards each to the page it names.
class KeyActions {
 public:
  virtual ~KeyActions() = default;

  // Main window.
  virtual void SwitchPage(int /*page*/) {}           // WM_COMMAND IDC_PAGE_FIRST + page
  virtual void DeferTake(bool /*cut*/) {}            // IDT_DEFERRED_TAKE / _CUT, 100 ms
  virtual void PostLockState(int /*locked*/) {}      // PostDeviceEvent(EVT_LOCK_STATE, locked)
  virtual void RaiseFloatingWindows() {}
  virtual void RefreshLamps() {}                     // UM_KEYBOARD (KBN_REFRESH_LAMPS, 0)
  virtual void ShowMessage(int /*uiText*/) {}        // UM_MESSAGE_BOX
  virtual int FirstScreenPage() const { return -1; }
  virtual void AuxPageCommand(int /*id*/) {}         // WM_COMMAND to the AUX page
  virtual void Keystroke(int /*vk*/) {}              // a press and release into this program's focus

  // Presets page.
  virtual void SelectPreset(int /*preset*/, int /*how*/) {}  // UM_SELECT_PRESET
  virtual void DoPresetAction(int /*action*/) {}
  virtual void StepPresetPage(bool /*next*/) {}
  virtual void PresetsPanelKey(int /*key*/) {}
  virtual void ShowPresetBank(int /*bank*/) {}

  // Other pages.
  virtual void GroupKey(int /*key*/) {}               // Destination page
  virtual void BackgroundKey(int /*key*/) {}
  virtual bool EffectPageVisible() const { return false; }
  virtual void EffectKey(int /*key*/) {}
  virtual void ReloadEffectPage() {}
  virtual void MiscKeyModeOn(int /*key*/) {}
  virtual void MiscFunctionKey(int /*key*/) {}
  virtual void StepInputPreviewCell(bool /*next*/) {}
  virtual void SelectInputByKey(int /*key*/) {}
  virtual void FlashQuadInputKeys(int /*key*/) {}

  // Layer pages: Main (aux false) and AUX (aux true).
  virtual void OutputKey(bool /*aux*/, int /*key*/) {}
  virtual void LayerKey(bool /*aux*/, int /*mode*/, int /*key*/) {}
  virtual void LoopKey(int /*mode*/, int /*key*/) {}
  virtual void LayoutKeyCommand(bool /*aux*/) {}
  virtual void LayerKeyCommand(bool /*aux*/, int /*mode*/, int /*key*/) {}
  virtual int AuxEditMode() const { return 0; }

  // Parameter panels.
  virtual bool OutputPanelVisible() const { return false; }
  virtual bool LayerPanelVisible() const { return false; }
  virtual int SelectedOutput() const { return -1; }
  virtual int SelectedLayer() const { return -1; }
  virtual void ZoomKey(int /*key*/) {}

  // Number-entry window.
  virtual bool NumberEntryVisible() const { return false; }
  virtual void ShowNumberEntry(bool /*show*/) {}
  virtual void NumberEntryTarget(int /*index*/, int /*target*/) {}
  virtual void NumberEntryKey(int /*key*/) {}
  virtual void NumberEntryStopRepeat(int /*key*/) {}
};

class KeyInterpreter {
 public:
  explicit KeyInterpreter(KeyActions& actions) : a_(actions) {}

  // A key of the control keyboard (0..176; others only raise the floating windows).
  void OnPanelKey(int key);
  void OnPanelKeyUp(int key);
  // Panel functions 0..5 (lock, transition toggle, toggle A, toggle B, key, take).
  void RunPanelFunction(int function, int key);
  // A key of the USB preset-bank keyboard (0..78).
  void OnPresetBankKey(int key);
  void Take();
  void Cut();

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
  void UpdatePageLeds(int page);

 private:
  void LayerKeyOn(bool aux, int key);
  void EndLoadMode();
  void EndNumberEntry();
  void NumberPadEntry(int key);
  void NumberPadPageOp(int key);
  void NumberPadSwitch();

  KeyActions& a_;
};

}  // namespace zeb
