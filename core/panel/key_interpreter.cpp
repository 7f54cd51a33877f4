// The control-keyboard key interpreter: key dispatch, TAKE and CUT, the panel
// functions, the USB preset-bank keys, the key groups and the state lamps.
#include "core/panel/key_interpreter.h"

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/page_ids.h"
#include "core/panel/key_report.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"

namespace zeb {

// Reached from the default bodies of KeyActions, which then return false, 0 or -1 where a value is
// due. The interpreter goes on with that value, so it has to cope with an index of -1.
void KeyActions::NotWired(const char* member) const {
  qCDebug(lcPanel) << "key work" << member << "has no page to do it";
}

namespace {

// The modes, the number pad's target and the key records live in this shared context, not in the
// interpreter, which holds only its actions.
CSystemContext& Ctx() { return GetSystemContext(); }
// Indexes the records with no range check, so k must be a real key number; EndNumberEntry tests
// for a negative key before it gets here.
KeyRecord& Key(int k) { return Ctx().keys[k]; }
bool Held(int k) { return Key(k).pressed == 1; }

// Besides lighting lamp B this sets mode to 0, so it also ends a flash such as the not-ready one
// of the transition toggle.
void Light(int k) {
  KeyRecord& r = Key(k);
  r.lampB = 1, r.lampA = 0, r.mode = 0, r.changed = 1;
}

void Darken(int k) {
  KeyRecord& r = Key(k);
  r.lampA = 0, r.lampB = 0, r.mode = 0, r.changed = 1;
}

// Unlike Light and Darken, this keeps lamp A and the mode as they are.
void SetLampB(int k, std::uint8_t v) {
  Key(k).lampB = v;
  Key(k).changed = 1;
}

// Group mode alone is not enough: with an empty current group, TAKE and CUT go out as plain ones.
bool GroupActive(CSystemContext& c) { return c.groupMode == 1 && c.GroupHasMembers(c.currentGroup); }

// The field a number-pad key chooses, 0 for the others.
int FieldOfKey(int key) {
  // The 0 for other keys is also the value of numberEntryTarget when no entry is open.
  switch (key) {
    case kKeyFieldHPos: return kFieldHPos;
    case kKeyFieldHSize: return kFieldHSize;
    case kKeyFieldVPos: return kFieldVPos;
    case kKeyFieldVSize: return kFieldVSize;
    default: return 0;
  }
}

// Both ends count as inside.
bool In(int k, int first, int last) { return k >= first && k <= last; }

// Output and layer keys make the number pad's target follow them.
void TargetLamps(bool layer) {
  const int on = layer ? kKeyLayerTarget : kKeyOutputTarget, off = layer ? kKeyOutputTarget : kKeyLayerTarget;
  if (Key(off).lampB == 1) SetLampB(off, 0);
  SetLampB(on, 1);
}

}  // namespace

// ---- Dispatch ---------------------------------------------------------------------

const KeyInterpreter::KeyRow KeyInterpreter::kPanelRows[] = {
    {kKeyFirstPreset, kKeyLastPresetBlock, &KeyInterpreter::OnPresetBlockKey},
    {kKeyFirstOutput, kKeyLastOutput, &KeyInterpreter::OnOutputBlockKey},
    {kKeyFirstLoop, kKeyLastLoop, &KeyInterpreter::OnLoopKey},
    {kKeyLayout, kKeyLayout, &KeyInterpreter::OnLayoutKey},
    {kKeyFirstBackground, kKeyLastBackground, &KeyInterpreter::OnBackgroundKey},
    {kKeyFirstLayer, kKeyBottom, &KeyInterpreter::OnLayerBlockKey},
    {kKeyColorKeyer, kKeyColorKeyer, &KeyInterpreter::OnLayerKey},
    {kKeyFirstInput, kKeyLastInput, &KeyInterpreter::OnInputKey},
    {kKeyQuad, kKeyLastSourceBlock, &KeyInterpreter::OnSourceKey},
    {kKeyFirstEffectA, kKeyLastEffectA, &KeyInterpreter::OnEffectKey},
    {kKeyMiscMode, kKeyMiscMode, &KeyInterpreter::OnMiscModeKey},
    {kGroupKeys[0], kGroupKeys[4], &KeyInterpreter::OnGroupKey},  // 125..127
    {kKeyFirstEffectB, kKeyLastEffectB, &KeyInterpreter::OnEffectKey},
    {kKeyFirstMiscFunction, kKeyLastMiscFunction, &KeyInterpreter::OnMiscFunctionKey},
    {kGroupKeys[1], kGroupKeys[5], &KeyInterpreter::OnGroupKey},  // 134..136
    {kKeyCut, kKeyCut, &KeyInterpreter::OnCutKey},
    {kKeyTake, kKeyTake, &KeyInterpreter::OnTakeKey},
    {kKeyFirstNumber, kKeyLastNumber, &KeyInterpreter::OnNumericKey},
    {kKeyFirstPc, kKeyLastPc, &KeyInterpreter::OnPcKey},
    {kKeyTakeMain, kKeyTakeAux, &KeyInterpreter::OnLitKey},
};

// The first row whose range holds the key gets it. A key that no row holds runs no handler, and
// falls through to the check on the floating windows.
void KeyInterpreter::OnPanelKey(int key) {
  for (const KeyRow& row : kPanelRows)
    if (In(key, row.first, row.last)) {
      (this->*row.handler)(key);
      break;
    }
  // The number pad and the PC keys leave the floating windows where they are.
  if (!In(key, kKeyFirstNumber, kKeyLastPc)) a_.RaiseFloatingWindows();
}

void KeyInterpreter::OnPresetBlockKey(int key) {
  // In load mode the preset keys work without leaving the page being shown. The mode key never
  // opens the Presets page, and the rename key opens it in either mode.
  if ((Ctx().presetKeyMode != kPresetModeLoad && key != kKeyPresetMode) || key == kKeyPresetRename)
    a_.SwitchPage(PAGE_PRESETS);
  OnPresetKey(key);
}

void KeyInterpreter::OnOutputBlockKey(int key) {
  CSystemContext& c = Ctx();
  // Decides what later keys act on: the layout key works only with this target, and the number pad
  // sends its entries to the outputs.
  c.keyGroup = KeyTarget::Output;
  TargetLamps(false);
  if (c.layerKeyMode == kLayerModeSource) Darken(kKeySource);
  if (c.keyScreen == KeyBus::Aux) {
    a_.SwitchPage(PAGE_AUX_SETTING);
    OnAuxOutputKey(key);
  } else {
    a_.SwitchPage(PAGE_OUTPUT);
    OnOutputKey(key);
  }
}

// Only OnAuxOutputKey has a branch for the loop keys, so the AUX page is opened whatever bus is
// chosen.
void KeyInterpreter::OnLoopKey(int key) {
  a_.SwitchPage(PAGE_AUX_SETTING);
  Ctx().keyGroup = KeyTarget::Layer;
  TargetLamps(true);
  OnAuxOutputKey(key);
}

void KeyInterpreter::OnLayoutKey(int key) {
  // With the target on a layer or on zoom the key does nothing.
  const CSystemContext& c = Ctx();
  if (c.keyGroup == KeyTarget::Output && c.keyScreen == KeyBus::Aux) OnAuxOutputKey(key);
  else if (c.keyGroup == KeyTarget::Output && c.keyScreen == KeyBus::Main) OnOutputKey(key);
}

void KeyInterpreter::OnBackgroundKey(int key) {
  a_.SwitchPage(PAGE_BACKGROUND);
  a_.BackgroundKey(key);
}

void KeyInterpreter::OnLayerBlockKey(int key) {
  CSystemContext& c = Ctx();
  // In this mode the keys pick a layer for the color keyer: no page switch, and the number pad's
  // target and the bus stay as they were.
  if (c.layerKeyMode == kLayerModeColorKeyer) {
    OnLayerKey(key);
    return;
  }
  c.keyGroup = KeyTarget::Layer;
  TargetLamps(true);
  if (c.keyScreen == KeyBus::Aux) {
    a_.SwitchPage(PAGE_AUX_SETTING);
    OnAuxLayerKey(key);
  } else {
    a_.SwitchPage(PAGE_LAYER);
    OnLayerKey(key);
  }
}

// Source mode comes first, whatever the target and bus. Otherwise the key needs the target on a
// layer; with an output or zoom as target it is ignored.
void KeyInterpreter::OnInputKey(int key) {
  const CSystemContext& c = Ctx();
  if (c.layerKeyMode == kLayerModeSource) OnSourceKey(key);
  else if (c.keyGroup == KeyTarget::Layer && c.keyScreen == KeyBus::Aux) OnAuxWindowKey(key);
  else if (c.keyGroup == KeyTarget::Layer && c.keyScreen == KeyBus::Main) OnLayerKey(key);
}

void KeyInterpreter::OnEffectKey(int key) {
  if (!a_.EffectPageVisible()) a_.SwitchPage(PAGE_TRANSITION);
  a_.EffectKey(key);
}

// Switches only between 0 and the MISC mode; with another value in effectKeyMode the key does
// nothing. The mode is set before the page is called, so a page that reads it finds the new value.
void KeyInterpreter::OnMiscModeKey(int key) {
  CSystemContext& c = Ctx();
  if (c.effectKeyMode == kEffectModeMisc) {
    c.effectKeyMode = 0;
    Darken(kKeyMiscMode);
    a_.ReloadEffectPage();
  } else if (c.effectKeyMode == 0) {
    c.effectKeyMode = kEffectModeMisc;
    a_.MiscKeyModeOn(key);
    Light(kKeyMiscMode);
  }
}

void KeyInterpreter::OnGroupKey(int key) {
  // Group mode is switched by kKeyGroupAll in OnPresetKey; until it is on, these keys are ignored.
  if (Ctx().groupMode == 1) a_.GroupKey(key);
}

void KeyInterpreter::OnMiscFunctionKey(int key) { a_.MiscFunctionKey(key); }
// The key is unused here and in OnTakeKey; the parameter is there to fit the handler type of
// KeyRow.
void KeyInterpreter::OnCutKey(int) { Cut(); }
void KeyInterpreter::OnTakeKey(int) { Take(); }
void KeyInterpreter::OnLitKey(int key) { a_.PresetsPanelKey(key); }

// Only the two hold keys act on release, which ends their repeat in the number entry.
void KeyInterpreter::OnPanelKeyUp(int key) {
  if (key == kKeyHoldA || key == kKeyHoldB) a_.NumberEntryStopRepeat(key);
}

// Only kFnPageKey uses key; the other functions ignore it, and an unknown function does nothing.
void KeyInterpreter::RunPanelFunction(int function, int key) {
  CSystemContext& c = Ctx();
  switch (function) {
    case kFnLock:
      c.SetPanelLocked(!c.panelLocked);
      // Posted after the setter, so the message carries the new state.
      a_.PostLockState(c.panelLocked);
      break;
    case kFnTransitionToggle: {
      KeyRecord& k = Key(kKeyTransitionToggle);
      // Reads the flag directly instead of through PanelReadyForTake, so a report's flag at
      // arrival plays no part and the report's one TAKE is not used up.
      if (c.panelReady) {
        // The toggle and its lamp change only when the machine was told.
        const std::uint8_t toggle = c.transitionToggle ? 0 : 1;
        if (SendAnnouncedTake(TakeMode::TransitionToggle, toggle) != SendResult::Sent) break;
        c.transitionToggle = toggle;
        k.lampB = c.transitionToggle, k.lampA = 0, k.mode = 0, k.changed = 1;
      } else {
        k.lampB = 0, k.lampA = 0, k.mode = 5, k.changed = 1;  // flash: not ready
        qCInfo(lcPanel) << "transition toggle refused: the panel is not ready";
      }
      break;
    }
    case kFnToggleA: {
      c.SetPanelToggleA(!c.panelToggleA);
      // Filled after the toggle, so byte 0 is the new state; the other 31 bytes are zero.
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
      // Handled just like a press on the keyboard, with the page switches and the raising of the
      // floating windows.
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
  if (In(key, kUsbKeyFirstBank, kUsbKeyLastBank)) {
    // The key number itself serves as the bank number, here and in the preset calculation below.
    c.presetBank = key;
    a_.ShowPresetBank(key);
  } else if (key == kUsbKeyTakeAux) {
    a_.PresetsPanelKey(kKeyTakeAux);
  } else if (key == kUsbKeyTakeMain) {
    a_.PresetsPanelKey(kKeyTakeMain);
  } else if (In(key, kUsbKeyFirstPreset, kUsbKeyLastPreset)) {
    // The page is opened only outside load mode, but the preset is loaded either way, unlike with
    // the preset keys of the control keyboard.
    if (c.presetKeyMode != kPresetModeLoad) a_.SwitchPage(PAGE_PRESETS);
    // A stored bank outside the bank keys' range counts as bank 0.
    const int bank = In(c.presetBank, kUsbKeyFirstBank, kUsbKeyLastBank) ? c.presetBank : 0;
    // With bank 2, the first preset key gives 2 * kPresetsPerPage and the next one that plus 1.
    // The selection must come first because DoPresetAction is given no preset number.
    a_.SelectPreset(bank * kPresetsPerPage + key - kUsbKeyFirstPreset, kPresetByBankKey);
    a_.DoPresetAction(kPresetLoad);
  } else if (key == kUsbKeyCut) {
    Cut();
  }
}

void KeyInterpreter::Take() {
  CSystemContext& c = Ctx();
  // Passing true marks the report as having taken, so a later TAKE or CUT in the same report is
  // refused, even if the send below fails.
  if (!PanelReadyForTake(true)) {
    qCInfo(lcPanel) << "take refused: the panel is not ready";
    return;
  }
  // The group's take follows its pre-take only when the pre-take went out.
  if (GroupActive(c)) {
    if (SendAwaitedTake(TakeMode::GroupPreTake) == SendResult::Sent) a_.DeferTake(false);
  } else {
    // Without a group a single command carries the transition time. TAKE uses the awaited send,
    // while CUT and the deferred step use the announced one.
    SendAwaitedTake(TakeMode::TakeOrCut, TransitionTenths(c.transitionTime));
  }
}

void KeyInterpreter::Cut() {
  CSystemContext& c = Ctx();
  // Passing false only asks: a CUT after a TAKE in the same report is refused, but a CUT does not
  // stop a TAKE that follows it.
  if (!PanelReadyForTake(false)) {
    qCInfo(lcPanel) << "cut refused: the panel is not ready";
    return;
  }
  // The group's cut follows its pre-take only when the pre-take went out.
  if (GroupActive(c)) {
    if (SendAnnouncedTake(TakeMode::GroupPreTake) == SendResult::Sent) a_.DeferTake(true);
  } else {
    SendAnnouncedTake(TakeMode::TakeOrCut, 0);
  }
}

void KeyInterpreter::DeferredTake(bool cut) {
  // The time is read when the timer fires, so a change made since the pre-take counts. Readiness
  // was checked by Take or Cut and is not checked again here.
  SendAnnouncedTake(TakeMode::TakeOrCut, cut ? 0 : TransitionTenths(Ctx().transitionTime));
}

// ---- Key groups -------------------------------------------------------------------

void KeyInterpreter::EndLoadMode() {
  CSystemContext& c = Ctx();
  // Only the lamp's mode is reset, and only if it is 4; lamps A and B keep their values. The key
  // mode goes to 0 in any case.
  if (c.presetKeyMode == kPresetModeLoad && Key(kKeyPresetMode).mode == 4) {
    Key(kKeyPresetMode).mode = 0;
    Key(kKeyPresetMode).changed = 1;
  }
  c.presetKeyMode = 0;
}

void KeyInterpreter::OnPresetKey(int key) {
  CSystemContext& c = Ctx();
  if (In(key, kKeyFirstPreset, kKeyLastPreset)) {
    if (c.presetKeyMode == 0) {
      a_.SelectPreset(key, kPresetByPageKey);
      // Save wins if both keys are held, and with neither held the preset is only refreshed. These
      // chords work in mode 0 alone, which is why pressing Save or Clear ends load mode.
      a_.DoPresetAction(Held(kKeyPresetSave) ? kPresetSave : Held(kKeyPresetClear) ? kPresetClear : kPresetRefresh);
    } else if (c.presetKeyMode == kPresetModeLoad) {
      a_.SelectPreset(key, kPresetByPageKey);
      a_.DoPresetAction(kPresetLoad);
    }
  } else if (key == kKeyPresetPagePrev || key == kKeyPresetPageNext) {
    a_.StepPresetPage(key == kKeyPresetPageNext);
  } else if (key == kKeyGroupAll) {
    // The mode and lamp change before the page is told, so it can read the new group mode.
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
  } else if (key == kKeyPresetRename || key == kKeyPresetMainLoad || key == kKeyPresetAuxLoad) {
    a_.PresetsPanelKey(key);
  } else if (key == kKeyPresetSave) {
    // Saves nothing by itself. It stops its own lamp mode and leaves load mode, so that a preset
    // key pressed while it is held takes the save branch above.
    if (Key(kKeyPresetSave).mode == 4) Key(kKeyPresetSave).mode = 0, Key(kKeyPresetSave).changed = 1;
    EndLoadMode();
  } else if (key == kKeyPresetClear) {
    // Covers the chord in the other order, preset key first and Clear second. The loop only finds
    // out whether some preset key is down; the action applies to the preset already selected, and
    // runs once however many are held.
    for (int k = kKeyFirstPreset; k <= kKeyLastPreset; ++k)
      if (Held(k)) {
        a_.DoPresetAction(kPresetClear);
        break;
      }
    EndLoadMode();
  }
}

void KeyInterpreter::OnOutputKey(int key) {
  if (In(key, kKeyFirstOutput, kKeyLastOutput)) {
    a_.OutputKey(false, key);
    // The same target that OnOutputBlockKey sets; needed here for calls that come in directly.
    Ctx().keyGroup = KeyTarget::Output;
  } else if (key == kKeyLayout) {
    a_.LayoutKeyCommand(false);
  }
}

void KeyInterpreter::OnAuxOutputKey(int key) {
  if (In(key, kKeyFirstOutput, kKeyLastOutput)) {
    a_.OutputKey(true, key);
    Ctx().keyGroup = KeyTarget::Output;
  } else if (In(key, kKeyFirstLoop, kKeyLastLoop)) {
    // The loop keys get the current layer key mode and, unlike the output keys above, leave the
    // target alone.
    a_.LoopKey(Ctx().layerKeyMode, key);
  } else if (key == kKeyLayout) {
    a_.LayoutKeyCommand(true);
  }
}

void KeyInterpreter::LayerKeyOn(bool aux, int key) {
  CSystemContext& c = Ctx();
  // A reference, so an assignment changes the shared mode at once, and a read after a page call
  // sees whatever that call left there.
  int& mode = c.layerKeyMode;
  const int clear = aux ? kLayerModeClearAux : kLayerModeClearMain;
  if (mode == kLayerModeSource) Darken(kKeySource);
  if (In(mode, 0, kLayerModePicked) || mode == kLayerModeSource) {
    if (In(key, kKeyFirstLayer, kKeyLastLayer)) {
      // With Clear held the layer is cleared and the mode stays. Otherwise the page gets the mode
      // from before this press: from mode 0 the first layer key passes 0, and the next passes
      // kLayerModePicked unless something reset the mode in between.
      if (Held(kKeyLayerClear)) {
        a_.LayerKey(aux, clear, key);
      } else {
        a_.LayerKey(aux, mode, key);
        mode = kLayerModePicked;
      }
    } else if (!aux && In(key, kKeyFirstInput, kKeyLastInput)) {
      // With the every-layer key held, inputs are not given to the selected layer. AUX input keys
      // do not come this way; they go through OnAuxWindowKey.
      if (!Held(kKeyLayerEvery)) a_.LayerKey(false, mode, key);
    } else if (key == kKeyTop || key == kKeyFillWall || key == kKeyBottom) {
      if (mode == 0 || mode == kLayerModePicked) a_.LayerKey(aux, mode, key);
    }
  } else if (mode == kLayerModeColorKeyer && !aux && In(key, kKeyFirstLayer, kKeyLastLayer)) {
    a_.LayerKey(false, kLayerModeColorKeyer, key);
  }
  // A separate chain, run after the one above whatever the mode, for the keys that work as chords.
  // Each looks for partners already held, so a chord works in either order.
  if (key == kKeyLayerEvery) {
    if (Held(kKeyLayerClear)) {
      a_.LayerKeyCommand(aux, mode, kKeyLayerClear);
    } else {
      // No break: with two inputs held, both are sent, in key order.
      for (int k = kKeyFirstInput; k <= kKeyLastInput; ++k)
        if (Held(k)) a_.LayerKeyCommand(aux, kEveryLayerMode, k);
    }
  } else if (key == kKeyLayerClear) {
    if (Held(kKeyLayerEvery)) {
      a_.LayerKeyCommand(aux, kEveryLayerMode, kKeyLayerClear);
    } else {
      // Every layer key held is cleared, not just the first one found.
      for (int k = kKeyFirstLayer; k <= kKeyLastLayer; ++k)
        if (Held(k)) a_.LayerKey(aux, clear, k);
    }
  } else if (key == kKeyColorKeyer && !aux) {
    // Pressed again in color keyer mode, the key goes back to the Layer page. The mode itself is
    // not changed here.
    a_.SwitchPage(mode == kLayerModeColorKeyer ? PAGE_LAYER : PAGE_COLOR_KEYER);
  }
}

void KeyInterpreter::OnLayerKey(int key) { LayerKeyOn(false, key); }
void KeyInterpreter::OnAuxLayerKey(int key) { LayerKeyOn(true, key); }

void KeyInterpreter::OnAuxWindowKey(int key) {
  CSystemContext& c = Ctx();
  if (!Held(kKeyLayerEvery)) a_.LayerKey(true, c.layerKeyMode, key);
  // The page has been given the old mode by now. The reset also happens when the every-layer key
  // kept the input from being sent.
  c.layerKeyMode = 0;
}

void KeyInterpreter::OnSourceKey(int key) {
  CSystemContext& c = Ctx();
  if (In(key, kKeyFirstInput, kKeyLastInput)) {
    a_.SelectInputByKey(key);
  } else if (key == kKeyQuad) {
    // The lowest held input key wins and ends the search; only when none is held do the keys
    // flash.
    for (int k = kKeyFirstInput; k <= kKeyLastInput; ++k)
      if (Held(k)) {
        a_.SelectInputByKey(k);
        return;
      }
    a_.FlashQuadInputKeys(kKeyQuad);
  } else if (key == kKeyPreviewCellPrev || key == kKeyPreviewCellNext) {
    a_.StepInputPreviewCell(key == kKeyPreviewCellNext);
  } else if (key == kKeySource) {
    if (c.layerKeyMode == kLayerModeSource) {
      Darken(kKeySource);
      c.layerKeyMode = 0;
    } else {
      // One variable holds both modes, so entering source mode ends color keyer mode and its lamp
      // has to go out too.
      if (c.layerKeyMode == kLayerModeColorKeyer) Darken(kKeyColorKeyer);
      Light(kKeySource);
      c.layerKeyMode = kLayerModeSource;
    }
    // Opens the input page when source mode is switched off as well as on.
    a_.SwitchPage(PAGE_INPUT_SETTING);
  }
}

void KeyInterpreter::EndNumberEntry() {
  CSystemContext& c = Ctx();
  // Must come before the reset below, since the target tells which lamp to darken; a negative key
  // means there is none.
  if (const int k = KeyOfField(c.numberEntryTarget); k >= 0) Darken(k);
  c.numberEntryTarget = 0;
  a_.ShowNumberEntry(false);
}

void KeyInterpreter::NumberPadEntry(int key) {
  CSystemContext& c = Ctx();
  if (c.keyScreen != KeyBus::Main && c.keyScreen != KeyBus::Aux) return;
  // Digits count only while a field is chosen. This also stops the field key that has just
  // switched its own field off in OnNumericKey.
  if (c.numberEntryTarget == 0) return;
  switch (c.keyGroup) {
    case KeyTarget::Output:
      if (!a_.OutputPanelVisible()) return;
      // The hold keys keep the output already set as the target; the layer and zoom branches set
      // theirs again for every key.
      if (key != kKeyHoldA && key != kKeyHoldB) a_.NumberEntryTarget(a_.SelectedOutput(), KeyTarget::Output);
      break;
    case KeyTarget::Layer:
      if (!a_.LayerPanelVisible()) return;
      a_.NumberEntryTarget(a_.SelectedLayer(), KeyTarget::Layer);
      break;
    // Zoom needs a live source: the selected layer is looked up in the preview block of the
    // current bus, and entry is refused unless its input has a signal.
    case KeyTarget::Zoom: {
      if (!a_.LayerPanelVisible()) return;
      MachineState* state = c.GetCurrentState();
      if (!state) return;
      const int block = c.keyScreen == KeyBus::Main ? c.GetMainPreviewBlock() : c.GetAuxPreviewBlock();
      const int layer = a_.SelectedLayer();
      bool signal = false;
      // Both indexes are checked before the arrays are read; SelectedLayer may be -1. Out of range
      // counts as no signal and ends in the refusal below.
      if (block >= 0 && block < MachineState::kBlocks && layer >= 0 && layer < DisplayBlock::kLayers) {
        const DisplayBlock& b = c.keyScreen == KeyBus::Main ? state->mainBlocks[block] : state->auxBlocks[block];
        signal = c.InputHasSignal(b.layers[layer].VSBOARDSLOT, b.layers[layer].VSBOARDINDEX);
      }
      if (!signal) {
        const int field = c.numberEntryTarget;
        if (In(field, kFieldHPos, kFieldVSize)) {
          // With the target at 0, further pad keys are ignored until a field is chosen again.
          c.numberEntryTarget = 0;
          Darken(key);
          if (field == kFieldVSize) a_.ShowNumberEntry(false);
        }
        qCInfo(lcPanel) << "zoom entry refused: the layer's source has no signal";
        a_.ShowMessage(kTextZoomInvalid);
        return;
      }
      a_.NumberEntryTarget(layer, KeyTarget::Zoom);
      break;
    }
    default:
      return;
  }
  // Shown before the key is passed on, so that the first digit also finds the window open.
  a_.ShowNumberEntry(true);
  a_.NumberEntryKey(key);
}

void KeyInterpreter::NumberPadPageOp(int key) {
  CSystemContext& c = Ctx();
  const bool aux = c.keyScreen == KeyBus::Aux;
  if (c.keyScreen == KeyBus::Main || aux) {
    switch (c.keyGroup) {
      case KeyTarget::Output: a_.OutputKey(aux, key); break;
      // Always mode 0, not the current layer key mode, so a pick or source mode has no effect on
      // reset, new and clear.
      case KeyTarget::Layer: a_.LayerKey(aux, 0, key); break;
      case KeyTarget::Zoom: a_.ZoomKey(key); break;
      default: break;
    }
  }
  // Clear ends the entry even when neither bus is chosen and no page was called.
  if (key == kKeyClear) EndNumberEntry();
}

void KeyInterpreter::NumberPadSwitch() {
  CSystemContext& c = Ctx();
  const KeyTarget t = c.keyGroup;
  if (c.keyScreen == KeyBus::Main) {
    if (t == KeyTarget::Output) a_.SwitchPage(PAGE_OUTPUT);
    else if (t == KeyTarget::Layer || t == KeyTarget::Zoom) a_.SwitchPage(PAGE_LAYER);
  } else if (c.keyScreen == KeyBus::Aux) {
    // Outputs and layers share the one AUX page, so a command after the switch selects its mode;
    // zoom uses the layer mode. On the main bus they have pages of their own.
    if (t == KeyTarget::Output || t == KeyTarget::Layer || t == KeyTarget::Zoom) {
      a_.SwitchPage(PAGE_AUX_SETTING);
      a_.AuxPageCommand(t == KeyTarget::Output ? kAuxOutputModeCommand : kAuxLayerModeCommand);
    }
  }
}

void KeyInterpreter::OnNumericKey(int key) {
  CSystemContext& c = Ctx();
  // A field key toggles: pressing the horizontal position key twice opens and closes the entry,
  // while pressing another field's key in between moves the entry straight to that field.
  if (const int field = FieldOfKey(key)) {
    if (c.numberEntryTarget == field) {
      c.numberEntryTarget = 0;
      Darken(key);
      a_.ShowNumberEntry(false);
    } else {
      c.numberEntryTarget = field;
    }
  }
  // Must follow the field choice above, because NumberPadEntry goes by the field now set.
  if (In(key, kKeyPadFirstField, kKeyPadLastField)) NumberPadEntry(key);
  switch (key) {
    case kKeyZoomTarget: c.keyGroup = KeyTarget::Zoom; break;
    case kKeyOutputTarget: c.keyGroup = KeyTarget::Output; break;
    case kKeyLayerTarget: c.keyGroup = KeyTarget::Layer; break;
    case kKeyMainBus: c.keyScreen = KeyBus::Main; break;
    case kKeyAuxBus: c.keyScreen = KeyBus::Aux; break;
    case kKeyReset: case kKeyNew: case kKeyClear: NumberPadPageOp(key); break;
    default: break;
  }
  // Runs after the switch statement, so the page shown matches the new target or bus. Reset does
  // both, its page work and then the page switch; new and clear do not switch pages.
  if (key == kKeyZoomTarget || key == kKeyReset || key == kKeyOutputTarget || key == kKeyLayerTarget ||
      key == kKeyMainBus || key == kKeyAuxBus)
    NumberPadSwitch();
}

void KeyInterpreter::OnPcKey(int key) {
  if (In(key, kKeyFirstPc, kKeyLastEntryKey)) {
    // Dropped when the number entry is hidden; no keystroke is sent in its place.
    if (a_.NumberEntryVisible()) a_.NumberEntryKey(key);
  } else if (In(key, kKeyDigitOne, kKeyDigitNine)) {
    // kKeyDigitOne + 4 gives '5'. Zero has its own branch because its key is not part of this run.
    a_.Keystroke('1' + key - kKeyDigitOne);
  } else if (key == kKeyBackspace) {
    a_.Keystroke(kVkBack);
  } else if (key == kKeyDigitZero) {
    a_.Keystroke('0');
  } else if (key == kKeyEnter) {
    a_.Keystroke(kVkReturn);
    // Enter goes both to the focus and to an open number entry; digits and backspace in these
    // branches go to the focus only.
    if (a_.NumberEntryVisible()) a_.NumberEntryKey(kKeyEnter);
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
    // Resetting the mode also ends a not-ready flash, leaving the lamp to show the state alone.
    r.lampB = on ? 1 : 0, r.lampA = 0, r.mode = 0, r.changed = 1;
  }
  a_.RefreshLamps();
}

void KeyInterpreter::UpdatePageLeds(int page) {
  CSystemContext& c = Ctx();
  // A page change ends any number entry. All four field lamps are darkened, so it does not matter
  // which field was open.
  c.numberEntryTarget = 0;
  for (int k : {kKeyFieldHPos, kKeyFieldHSize, kKeyFieldVPos, kKeyFieldVSize}) Darken(k);
  a_.ShowNumberEntry(false);
  // All target and bus lamps go dark first, so that each branch below only has to light its own.
  for (int k : {kKeyOutputTarget, kKeyLayerTarget, kKeyMainBus, kKeyAuxBus, kKeyZoomTarget}) Darken(k);
  // If no first screen page is supplied the result is -1, which matches no case and leaves these
  // lamps dark.
  if (page == PAGE_MISC) page = a_.FirstScreenPage();
  // Zoom survives a change between layer pages; any other target becomes the layer.
  auto layerTarget = [&](int busKey) {
    if (c.keyGroup == KeyTarget::Zoom) {
      Light(busKey), Light(kKeyZoomTarget);
    } else {
      c.keyGroup = KeyTarget::Layer;
      Light(kKeyLayerTarget), Light(busKey);
    }
  };
  switch (page) {
    case PAGE_OUTPUT:
      c.keyScreen = KeyBus::Main, c.keyGroup = KeyTarget::Output;
      Light(kKeyOutputTarget), Light(kKeyMainBus);
      break;
    case PAGE_LAYER:
      c.keyScreen = KeyBus::Main;
      layerTarget(kKeyMainBus);
      break;
    case PAGE_AUX_SETTING:
      c.keyScreen = KeyBus::Aux;
      switch (a_.AuxEditMode()) {
        case 0: c.keyGroup = KeyTarget::Output, Light(kKeyOutputTarget), Light(kKeyAuxBus); break;
        case 1: layerTarget(kKeyAuxBus); break;
        // Unlike mode 1, this sets the layer target even when zoom was chosen.
        case 2: c.keyGroup = KeyTarget::Layer, Light(kKeyLayerTarget), Light(kKeyAuxBus); break;
        default: break;
      }
      break;
    // On the other pages the lamps stay dark, but the target and bus keep their last values for
    // the keys that follow.
    default:
      break;
  }
  // Done once at the end, when all the records hold their final values.
  a_.RefreshLamps();
  a_.RaiseFloatingWindows();
}

}  // namespace zeb
