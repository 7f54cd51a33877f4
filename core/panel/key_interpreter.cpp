// The control-keyboard key interpreter: key dispatch, TAKE and CUT, the panel
// functions, the USB preset-bank keys, the key groups and the state lamps.
#include "core/panel/key_interpreter.h"

#include <cmath>

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/panel/key_report.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"

namespace zeb {

std::uint8_t TransitionTenths(float seconds) {
  const double tenths = std::round(static_cast<double>(seconds) * 10.0);
  return tenths <= 0 ? 0 : tenths >= 255 ? 255 : static_cast<std::uint8_t>(tenths);
}

namespace {

CSystemContext& Ctx() { return GetSystemContext(); }
KeyRecord& Key(int k) { return Ctx().keys[k]; }
bool Held(int k) { return Key(k).pressed == 1; }

void Light(int k) {
  KeyRecord& r = Key(k);
  r.lampB = 1, r.lampA = 0, r.mode = 0, r.changed = 1;
}

void Darken(int k) {
  KeyRecord& r = Key(k);
  r.lampA = 0, r.lampB = 0, r.mode = 0, r.changed = 1;
}

void SetLampB(int k, std::uint8_t v) {
  Key(k).lampB = v;
  Key(k).changed = 1;
}

bool GroupActive(CSystemContext& c) { return c.groupMode == 1 && c.GroupHasMembers(c.currentGroup); }

void SendTake(std::uint8_t mode, std::uint8_t p1) {
  CSystemContext& c = Ctx();
  std::uint8_t d[32] = {mode, p1, std::uint8_t(c.mainTakeFlag == 1 ? 1 : 0), std::uint8_t(c.auxTakeFlag == 2 ? 1 : 0)};
  c.SendCommand(CMD_TAKE, d);
}

// The field a number-pad key chooses, 0 for the others; and back.
int FieldOfKey(int key) {
  switch (key) {
    case 148: return kFieldHPos;
    case 149: return kFieldHSize;
    case 151: return kFieldVPos;
    case 152: return kFieldVSize;
    default: return 0;
  }
}

int KeyOfField(int field) {
  switch (field) {
    case kFieldHPos: return 148;
    case kFieldHSize: return 149;
    case kFieldVPos: return 151;
    case kFieldVSize: return 152;
    default: return -1;
  }
}

bool In(int k, int first, int last) { return k >= first && k <= last; }

// Output and layer keys make the number pad's target follow them (keys 154/155).
void TargetLamps(bool layer) {
  const int on = layer ? 155 : 154, off = layer ? 154 : 155;
  if (Key(off).lampB == 1) SetLampB(off, 0);
  SetLampB(on, 1);
}

}  // namespace

// ---- Dispatch ---------------------------------------------------------------------

void KeyInterpreter::OnPanelKey(int key) {
  CSystemContext& c = Ctx();
  int& target = c.keyGroup;
  const int bus = c.keyScreen;
  if (In(key, 0, 38)) {
    if ((c.presetKeyMode != kPresetModeLoad && key != kKeyPresetMode) || key == 34) a_.SwitchPage(keypage::kPresets);
    OnPresetKey(key);
  } else if (In(key, 39, 46)) {
    target = kTargetOutput;
    TargetLamps(false);
    if (c.currentPage == kLayerModeSource) Darken(117);
    if (bus == kBusAux) {
      a_.SwitchPage(keypage::kAuxSetting);
      OnAuxOutputKey(key);
    } else {
      a_.SwitchPage(keypage::kOutput);
      OnOutputKey(key);
    }
  } else if (In(key, 47, 49)) {
    a_.SwitchPage(keypage::kAuxSetting);
    target = kTargetLayer;
    TargetLamps(true);
    OnAuxOutputKey(key);
  } else if (key == 50) {
    if (target == kTargetOutput && bus == kBusAux) OnAuxOutputKey(key);
    else if (target == kTargetOutput && bus == kBusMain) OnOutputKey(key);
  } else if (In(key, 51, 52)) {
    a_.SwitchPage(keypage::kBackground);
    a_.BackgroundKey(key);
  } else if (In(key, 53, 73)) {
    if (c.currentPage == kLayerModeColorKeyer) {
      OnLayerKey(key);
    } else {
      target = kTargetLayer;
      TargetLamps(true);
      if (bus == kBusAux) {
        a_.SwitchPage(keypage::kAuxSetting);
        OnAuxLayerKey(key);
      } else {
        a_.SwitchPage(keypage::kLayer);
        OnLayerKey(key);
      }
    }
  } else if (key == 74) {
    OnLayerKey(key);
  } else if (In(key, kKeyFirstInput, kKeyLastInput)) {
    if (c.currentPage == kLayerModeSource) OnSourceKey(key);
    else if (target == kTargetLayer && bus == kBusAux) OnAuxWindowKey(key);
    else if (target == kTargetLayer && bus == kBusMain) OnLayerKey(key);
  } else if (In(key, 115, 118)) {
    OnSourceKey(key);
  } else if (In(key, 119, 122) || In(key, 128, 131)) {
    if (!a_.EffectPageVisible()) a_.SwitchPage(keypage::kTransition);
    a_.EffectKey(key);
  } else if (key == 124) {
    if (c.effectKeyMode == 12) {
      c.effectKeyMode = 0;
      Darken(124);
      a_.ReloadEffectPage();
    } else if (c.effectKeyMode == 0) {
      c.effectKeyMode = 12;
      a_.MiscKeyModeOn(key);
      Light(124);
    }
  } else if (In(key, 125, 127) || In(key, 134, 136)) {
    if (c.groupMode == 1) a_.GroupKey(key);
  } else if (key == 132 || key == 133) {
    a_.MiscFunctionKey(key);
  } else if (key == kKeyCut) {
    Cut();
  } else if (key == kKeyTake) {
    Take();
  } else if (In(key, 145, 159)) {
    OnNumericKey(key);
  } else if (In(key, 160, 174)) {
    OnPcKey(key);
  } else if (key == kKeyLitFirst || key == kKeyLitSecond) {
    a_.PresetsPanelKey(key);
  }
  if (!In(key, 145, 174)) a_.RaiseFloatingWindows();
}

void KeyInterpreter::OnPanelKeyUp(int key) {
  if (key == kKeyHoldA || key == kKeyHoldB) a_.NumberEntryStopRepeat(key);
}

void KeyInterpreter::RunPanelFunction(int function, int key) {
  CSystemContext& c = Ctx();
  switch (function) {
    case kFnLock:
      c.SetPanelLocked(!c.panelLocked);
      a_.PostLockState(c.panelLocked);
      break;
    case kFnTransitionToggle: {
      KeyRecord& k = Key(kKeyTransitionToggle);
      if (c.panelReady) {
        c.transitionToggle = c.transitionToggle ? 0 : 1;
        k.lampB = c.transitionToggle, k.lampA = 0, k.mode = 0, k.changed = 1;
        SendTake(3, c.transitionToggle);
      } else {
        k.lampB = 0, k.lampA = 0, k.mode = 5, k.changed = 1;  // flash: not ready
        qCInfo(lcPanel) << "transition toggle refused: the panel is not ready";
      }
      break;
    }
    case kFnToggleA: {
      c.SetPanelToggleA(!c.panelToggleA);
      std::uint8_t d[32] = {c.panelToggleA};
      c.SendCommand(CMD_PANEL_TOGGLE_A, d);
      break;
    }
    case kFnToggleB: {
      c.SetPanelToggleB(!c.panelToggleB);
      std::uint8_t d[32] = {c.panelToggleB};
      c.SendCommand(CMD_PANEL_TOGGLE_B, d);
      break;
    }
    case kFnPageKey:
      OnPanelKey(key);
      break;
    case kFnTake:
      Take();
      break;
    default:
      break;
  }
}

void KeyInterpreter::OnPresetBankKey(int key) {
  CSystemContext& c = Ctx();
  if (In(key, 0, 9)) {
    c.presetBank = key;
    a_.ShowPresetBank(key);
  } else if (key == kUsbKeyPresetsA) {
    a_.PresetsPanelKey(kKeyLitSecond);
  } else if (key == kUsbKeyPresetsB) {
    a_.PresetsPanelKey(kKeyLitFirst);
  } else if (In(key, 13, 42)) {
    if (c.presetKeyMode != kPresetModeLoad) a_.SwitchPage(keypage::kPresets);
    const int bank = In(c.presetBank, 0, 9) ? c.presetBank : 0;
    a_.SelectPreset(bank * 30 + key - 13, kPresetByBankKey);
    a_.DoPresetAction(kPresetLoad);
  } else if (key == kUsbKeyCut) {
    Cut();
  }
}

void KeyInterpreter::Take() {
  CSystemContext& c = Ctx();
  if (!PanelReadyForTake(true)) {
    qCInfo(lcPanel) << "take refused: the panel is not ready";
    return;
  }
  if (GroupActive(c)) {
    SendTake(4, 0);
    a_.DeferTake(false);
  } else {
    SendTake(1, TransitionTenths(c.transitionTime));
  }
  c.SetPanelReady(false);
}

void KeyInterpreter::Cut() {
  CSystemContext& c = Ctx();
  if (!PanelReadyForTake(false)) {
    qCInfo(lcPanel) << "cut refused: the panel is not ready";
    return;
  }
  if (GroupActive(c)) {
    SendTake(4, 0);
    a_.DeferTake(true);
  } else {
    SendTake(1, 0);
  }
}

// ---- Key groups -------------------------------------------------------------------

void KeyInterpreter::EndLoadMode() {
  CSystemContext& c = Ctx();
  if (c.presetKeyMode == kPresetModeLoad && Key(kKeyPresetMode).mode == 4) {
    Key(kKeyPresetMode).mode = 0;
    Key(kKeyPresetMode).changed = 1;
  }
  c.presetKeyMode = 0;
}

void KeyInterpreter::OnPresetKey(int key) {
  CSystemContext& c = Ctx();
  if (In(key, 0, 29)) {
    if (c.presetKeyMode == 0) {
      a_.SelectPreset(key, kPresetByPageKey);
      a_.DoPresetAction(Held(36) ? kPresetSave : Held(37) ? kPresetClear : kPresetRefresh);
    } else if (c.presetKeyMode == kPresetModeLoad) {
      a_.SelectPreset(key, kPresetByPageKey);
      a_.DoPresetAction(kPresetLoad);
    }
  } else if (key == 30 || key == 31) {
    a_.StepPresetPage(key == 31);
  } else if (key == kKeyGroupAll) {
    if (c.groupMode == 1) {
      c.groupMode = 0;
      Darken(kKeyGroupAll);
    } else if (c.groupMode == 0) {
      c.groupMode = 1;
      Light(kKeyGroupAll);
    }
    a_.GroupKey(kKeyGroupAll);
  } else if (key == kKeyPresetMode) {
    if (c.presetKeyMode == kPresetModeLoad) EndLoadMode();
    else c.presetKeyMode = kPresetModeLoad;
    a_.PresetsPanelKey(kKeyPresetMode);
  } else if (key == 34 || key == 35 || key == 38) {
    a_.PresetsPanelKey(key);
  } else if (key == 36) {
    if (Key(36).mode == 4) Key(36).mode = 0, Key(36).changed = 1;
    EndLoadMode();
  } else if (key == 37) {
    for (int k = 0; k <= 29; ++k)
      if (Held(k)) {
        a_.DoPresetAction(kPresetClear);
        break;
      }
    EndLoadMode();
  }
}

void KeyInterpreter::OnOutputKey(int key) {
  if (In(key, 39, 46)) {
    a_.OutputKey(false, key);
    Ctx().keyGroup = kTargetOutput;
  } else if (key == 50) {
    a_.LayoutKeyCommand(false);
  }
}

void KeyInterpreter::OnAuxOutputKey(int key) {
  if (In(key, 39, 46)) {
    a_.OutputKey(true, key);
    Ctx().keyGroup = kTargetOutput;
  } else if (In(key, 47, 49)) {
    a_.LoopKey(Ctx().currentPage, key);
  } else if (key == 50) {
    a_.LayoutKeyCommand(true);
  }
}

void KeyInterpreter::LayerKeyOn(bool aux, int key) {
  CSystemContext& c = Ctx();
  int& mode = c.currentPage;
  const int clear = aux ? 4 : 7;
  if (mode == kLayerModeSource) Darken(117);
  if (In(mode, 0, kLayerModePicked) || mode == kLayerModeSource) {
    if (In(key, 53, 68)) {
      if (Held(72)) {
        a_.LayerKey(aux, clear, key);
      } else {
        a_.LayerKey(aux, mode, key);
        mode = kLayerModePicked;
      }
    } else if (!aux && In(key, kKeyFirstInput, kKeyLastInput)) {
      if (!Held(69)) a_.LayerKey(false, mode, key);
    } else if (key == 70 || key == 71 || key == 73) {
      if (mode == 0 || mode == kLayerModePicked) a_.LayerKey(aux, mode, key);
    }
  } else if (mode == kLayerModeColorKeyer && !aux && In(key, 53, 68)) {
    a_.LayerKey(false, kLayerModeColorKeyer, key);
  }
  if (key == 69) {
    if (Held(72)) {
      a_.LayerKeyCommand(aux, mode, 72);
    } else {
      for (int k = kKeyFirstInput; k <= kKeyLastInput; ++k)
        if (Held(k)) a_.LayerKeyCommand(aux, 6, k);
    }
  } else if (key == 72) {
    if (Held(69)) {
      a_.LayerKeyCommand(aux, 6, 72);
    } else {
      for (int k = 53; k <= 68; ++k)
        if (Held(k)) a_.LayerKey(aux, clear, k);
    }
  } else if (key == 74 && !aux) {
    a_.SwitchPage(mode == kLayerModeColorKeyer ? keypage::kLayer : keypage::kColorKeyer);
  }
}

void KeyInterpreter::OnLayerKey(int key) { LayerKeyOn(false, key); }
void KeyInterpreter::OnAuxLayerKey(int key) { LayerKeyOn(true, key); }

void KeyInterpreter::OnAuxWindowKey(int key) {
  CSystemContext& c = Ctx();
  if (!Held(69)) a_.LayerKey(true, c.currentPage, key);
  c.currentPage = 0;
}

void KeyInterpreter::OnSourceKey(int key) {
  CSystemContext& c = Ctx();
  if (In(key, kKeyFirstInput, kKeyLastInput)) {
    a_.SelectInputByKey(key);
  } else if (key == 115) {
    for (int k = kKeyFirstInput; k <= kKeyLastInput; ++k)
      if (Held(k)) {
        a_.SelectInputByKey(k);
        return;
      }
    a_.FlashQuadInputKeys(115);
  } else if (key == 116 || key == 118) {
    a_.StepInputPreviewCell(key == 118);
  } else if (key == 117) {
    if (c.currentPage == kLayerModeSource) {
      Darken(117);
      c.currentPage = 0;
    } else {
      if (c.currentPage == kLayerModeColorKeyer) Darken(74);
      Light(117);
      c.currentPage = kLayerModeSource;
    }
    a_.SwitchPage(keypage::kInputSetting);
  }
}

void KeyInterpreter::EndNumberEntry() {
  CSystemContext& c = Ctx();
  if (const int k = KeyOfField(c.numberEntryTarget); k >= 0) Darken(k);
  c.numberEntryTarget = 0;
  a_.ShowNumberEntry(false);
}

void KeyInterpreter::NumberPadEntry(int key) {
  CSystemContext& c = Ctx();
  if (c.keyScreen != kBusMain && c.keyScreen != kBusAux) return;
  if (c.numberEntryTarget == 0) return;
  switch (c.keyGroup) {
    case kTargetOutput:
      if (!a_.OutputPanelVisible()) return;
      if (key != kKeyHoldA && key != kKeyHoldB) a_.NumberEntryTarget(a_.SelectedOutput(), kTargetOutput);
      break;
    case kTargetLayer:
      if (!a_.LayerPanelVisible()) return;
      a_.NumberEntryTarget(a_.SelectedLayer(), kTargetLayer);
      break;
    case kTargetZoom: {
      if (!a_.LayerPanelVisible()) return;
      MachineState* state = c.GetCurrentState();
      if (!state) return;
      const int block = c.keyScreen == kBusMain ? c.GetMainPreviewBlock() : c.GetAuxPreviewBlock();
      const int layer = a_.SelectedLayer();
      bool signal = false;
      if (block >= 0 && block < MachineState::kBlocks && layer >= 0 && layer < DisplayBlock::kLayers) {
        const DisplayBlock& b = c.keyScreen == kBusMain ? state->mainBlocks[block] : state->auxBlocks[block];
        signal = c.InputHasSignal(b.layers[layer].VSBOARDSLOT, b.layers[layer].VSBOARDINDEX);
      }
      if (!signal) {
        const int field = c.numberEntryTarget;
        if (In(field, kFieldHPos, kFieldVSize)) {
          c.numberEntryTarget = 0;
          Darken(key);
          if (field == kFieldVSize) a_.ShowNumberEntry(false);
        }
        qCInfo(lcPanel) << "zoom entry refused: the layer's source has no signal";
        a_.ShowMessage(kTextZoomInvalid);
        return;
      }
      a_.NumberEntryTarget(layer, kTargetZoom);
      break;
    }
    default:
      return;
  }
  a_.ShowNumberEntry(true);
  a_.NumberEntryKey(key);
}

void KeyInterpreter::NumberPadPageOp(int key) {
  CSystemContext& c = Ctx();
  const bool aux = c.keyScreen == kBusAux;
  if (c.keyScreen == kBusMain || aux) {
    switch (c.keyGroup) {
      case kTargetOutput: a_.OutputKey(aux, key); break;
      case kTargetLayer: a_.LayerKey(aux, 0, key); break;
      case kTargetZoom: a_.ZoomKey(key); break;
      default: break;
    }
  }
  if (key == 159) EndNumberEntry();
}

void KeyInterpreter::NumberPadSwitch() {
  CSystemContext& c = Ctx();
  const int t = c.keyGroup;
  if (c.keyScreen == kBusMain) {
    if (t == kTargetOutput) a_.SwitchPage(keypage::kOutput);
    else if (t == kTargetLayer || t == kTargetZoom) a_.SwitchPage(keypage::kLayer);
  } else if (c.keyScreen == kBusAux) {
    if (t == kTargetOutput || t == kTargetLayer || t == kTargetZoom) {
      a_.SwitchPage(keypage::kAuxSetting);
      a_.AuxPageCommand(t == kTargetOutput ? 52704 : 52705);
    }
  }
}

void KeyInterpreter::OnNumericKey(int key) {
  CSystemContext& c = Ctx();
  if (const int field = FieldOfKey(key)) {
    if (c.numberEntryTarget == field) {
      c.numberEntryTarget = 0;
      Darken(key);
      a_.ShowNumberEntry(false);
    } else {
      c.numberEntryTarget = field;
    }
  }
  if (In(key, 148, 153)) NumberPadEntry(key);
  switch (key) {
    case 145: c.keyGroup = kTargetZoom; break;
    case 154: c.keyGroup = kTargetOutput; break;
    case 155: c.keyGroup = kTargetLayer; break;
    case 157: c.keyScreen = kBusMain; break;
    case 158: c.keyScreen = kBusAux; break;
    case 147: case 156: case 159: NumberPadPageOp(key); break;
    default: break;
  }
  if (key == 145 || key == 147 || key == 154 || key == 155 || key == 157 || key == 158) NumberPadSwitch();
}

void KeyInterpreter::OnPcKey(int key) {
  if (In(key, 160, 162)) {
    if (a_.NumberEntryVisible()) a_.NumberEntryKey(key);
  } else if (In(key, 163, 171)) {
    a_.Keystroke(0x30 + key - 162);
  } else if (key == 172) {
    a_.Keystroke(kVkBack);
  } else if (key == 173) {
    a_.Keystroke(0x30);
  } else if (key == 174) {
    a_.Keystroke(kVkReturn);
    if (a_.NumberEntryVisible()) a_.NumberEntryKey(174);
  }
}

// ---- Lamps from state -------------------------------------------------------------

void KeyInterpreter::UpdateToggleLeds() {
  CSystemContext& c = Ctx();
  const std::pair<int, std::uint8_t> lamps[] = {{kKeyLock, c.panelLocked},
                                               {kKeyTransitionToggle, c.transitionToggle},
                                               {kKeyToggleA, c.panelToggleA},
                                               {kKeyToggleB, c.panelToggleB}};
  for (auto [k, on] : lamps) {
    KeyRecord& r = Key(k);
    r.lampB = on ? 1 : 0, r.lampA = 0, r.mode = 0, r.changed = 1;
  }
  a_.RefreshLamps();
}

void KeyInterpreter::UpdatePageLeds(int page) {
  CSystemContext& c = Ctx();
  c.numberEntryTarget = 0;
  for (int k : {148, 149, 151, 152}) Darken(k);
  a_.ShowNumberEntry(false);
  for (int k : {154, 155, 157, 158, 145}) Darken(k);
  if (page == keypage::kFirstScreen) page = a_.FirstScreenPage();
  auto layerTarget = [&](int busKey) {
    if (c.keyGroup == kTargetZoom) {
      Light(busKey), Light(145);
    } else {
      c.keyGroup = kTargetLayer;
      Light(155), Light(busKey);
    }
  };
  switch (page) {
    case keypage::kOutput:
      c.keyScreen = kBusMain, c.keyGroup = kTargetOutput;
      Light(154), Light(157);
      break;
    case keypage::kLayer:
      c.keyScreen = kBusMain;
      layerTarget(157);
      break;
    case keypage::kAuxSetting:
      c.keyScreen = kBusAux;
      switch (a_.AuxEditMode()) {
        case 0: c.keyGroup = kTargetOutput, Light(154), Light(158); break;
        case 1: layerTarget(158); break;
        case 2: c.keyGroup = kTargetLayer, Light(155), Light(158); break;
        default: break;
      }
      break;
    default:
      break;
  }
  a_.RefreshLamps();
  a_.RaiseFloatingWindows();
}

}  // namespace zeb
