#pragma once
// The hardware keyboards as data: the key ids the program names, the table of
// key groups (what a key does when it is reported down), the two-key panel
// functions and the keys whose lamps follow the panel flags.
#include <cstddef>
#include <cstdint>

namespace zeb {

// ---- Control keyboard (keys 0..176, KeyRecord keys[k]) -----------------------------
// The preset block 0..38.
constexpr int kKeyFirstPreset = 0;        // preset keys 0..29
constexpr int kKeyLastPreset = 29;
constexpr int kKeyPresetPagePrev = 30;
constexpr int kKeyPresetPageNext = 31;
constexpr int kKeyGroupAll = 32;          // lamp: group mode on
constexpr int kKeyPresetMode = 33;        // toggles its own mode 4
constexpr int kKeyPresetRename = 34;
constexpr int kKeyPresetMainLoad = 35;    // the Main load flag
constexpr int kKeyPresetSave = 36;        // held: a preset key saves
constexpr int kKeyPresetClear = 37;       // held: a preset key clears
constexpr int kKeyPresetAuxLoad = 38;     // the AUX load flag
constexpr int kKeyLastPresetBlock = 38;
// The output block 39..52.
constexpr int kKeyFirstOutput = 39;       // output keys 39..46
constexpr int kKeyLastOutput = 46;
constexpr int kKeyFirstLoop = 47;         // AUX loop keys 47..49
constexpr int kKeyLastLoop = 49;
constexpr int kKeyLayout = 50;
constexpr int kKeyFirstBackground = 51;   // background keys 51..52
constexpr int kKeyLastBackground = 52;
// The layer block 53..74.
constexpr int kKeyFirstLayer = 53;        // layer keys 53..68
constexpr int kKeyLastLayer = 68;
constexpr int kKeyLayerEvery = 69;        // held: an input key goes to every open layer
constexpr int kKeyTop = 70;
constexpr int kKeyFillWall = 71;
constexpr int kKeyLayerClear = 72;        // held: a layer key clears its layer
constexpr int kKeyBottom = 73;
constexpr int kKeyColorKeyer = 74;
// The source block 75..118.
constexpr int kKeyFirstInput = 75;        // input keys 75..114 select input number k - 75 + 1
constexpr int kKeyLastInput = 114;
constexpr int kKeyQuad = 115;
constexpr int kKeyPreviewCellPrev = 116;
constexpr int kKeySource = 117;           // the source mode
constexpr int kKeyPreviewCellNext = 118;
constexpr int kKeyLastSourceBlock = 118;
// The effect block.
constexpr int kKeyFirstEffectA = 119;     // effect keys 119..122 and 128..131
constexpr int kKeyLastEffectA = 122;
constexpr int kKeyMiscMode = 124;
constexpr int kKeyFirstEffectB = 128;
constexpr int kKeyLastEffectB = 131;
constexpr int kKeyFirstMiscFunction = 132;  // 132..133
constexpr int kKeyLastMiscFunction = 133;
constexpr int kKeyPageShift = 123;        // held with a page key: panel function 4
constexpr int kKeyLock = 137;             // with kKeyShift: lock toggle
constexpr int kKeyTransitionToggle = 138; // with kKeyShift: transition toggle
constexpr int kKeyReady = 139;            // lamp: panel ready
constexpr int kKeyToggleA = 140;          // with kKeyShift: toggle A
constexpr int kKeyToggleB = 141;          // with kKeyShift: toggle B
constexpr int kKeyShift = 142;
constexpr int kKeyCut = 143;
constexpr int kKeyTake = 144;
// The number pad 145..159.
constexpr int kKeyZoomTarget = 145;
constexpr int kKeyFirstNumber = 145;
constexpr int kKeyPadFirstField = 148;    // the field and step keys 148..153
constexpr int kKeyPadLastField = 153;
constexpr int kKeyReset = 147;         // reset the selected layer or output
constexpr int kKeyFieldHPos = 148;
constexpr int kKeyFieldHSize = 149;
constexpr int kKeyHoldA = 150;            // release reported to the interpreter
constexpr int kKeyFieldVPos = 151;
constexpr int kKeyFieldVSize = 152;
constexpr int kKeyHoldB = 153;            // release reported to the interpreter
constexpr int kKeyOutputTarget = 154;
constexpr int kKeyLayerTarget = 155;
constexpr int kKeyNew = 156;           // switch on an output or open a layer
constexpr int kKeyMainBus = 157;
constexpr int kKeyAuxBus = 158;
constexpr int kKeyClear = 159;         // switch off or clear; also ends the number entry
constexpr int kKeyLastNumber = 159;
// The PC keys 160..174.
constexpr int kKeyFirstPc = 160;
constexpr int kKeyEntryApply = 160;       // the number entry sends what is typed
constexpr int kKeyEntryClear = 161;       // the number entry empties its field
constexpr int kKeyEntryClose = 162;       // the number entry closes
constexpr int kKeyLastEntryKey = 162;     // 160..162 go to the number entry
constexpr int kKeyDigitOne = 163;         // 163..171 type 1..9
constexpr int kKeyDigitNine = 171;
constexpr int kKeyBackspace = 172;
constexpr int kKeyDigitZero = 173;
constexpr int kKeyEnter = 174;
constexpr int kKeyLastPc = 174;
constexpr int kKeyTakeMain = 175;         // take target Main; lamp B lit from the start
constexpr int kKeyTakeAux = 176;          // take target AUX; lamp B lit from the start
constexpr int kControlKeyCount = 177;

// The fields the number pad edits (CSystemContext::numberEntryTarget while a number is entered).
constexpr int kFieldHPos = 8, kFieldVPos = 9, kFieldHSize = 10, kFieldVSize = 11;
// The number-pad key that chooses a field, -1 for the others.
constexpr int KeyOfField(int field) {
  switch (field) {
    case kFieldHPos: return kKeyFieldHPos;
    case kFieldHSize: return kKeyFieldHSize;
    case kFieldVPos: return kKeyFieldVPos;
    case kFieldVSize: return kKeyFieldVSize;
    default: return -1;
  }
}

// The six group keys, group 0..5.
constexpr int kGroupKeys[6] = {125, 134, 126, 135, 127, 136};
// The page keys of function 4, in the order they are tested.
constexpr int kPageKeys[8] = {119, 128, 120, 129, 121, 130, 122, 131};

// ---- USB preset-bank keyboard (keys 0..78, KeyRecord keys[177 + k]) ---------------
constexpr int kUsbKeyFirstBank = 0;       // bank keys 0..9
constexpr int kUsbKeyLastBank = 9;
constexpr int kUsbKeyFirstPreset = 13;    // preset keys 13..42: the bank's 30 presets
constexpr int kUsbKeyLastPreset = 42;
constexpr int kPresetsPerPage = 30;       // a page of presets: the preset keys 0..29, a bank's 30 keys
constexpr int kUsbKeyLock = 10;           // with kUsbKeyShift: lock toggle
constexpr int kUsbKeyTakeAux = 11;        // take target AUX; lamp B lit from the start
constexpr int kUsbKeyTakeMain = 12;       // take target Main; lamp B lit from the start
constexpr int kUsbKeyToggleA = 73;        // with kUsbKeyShift: toggle A
constexpr int kUsbKeyToggleB = 74;        // with kUsbKeyShift: toggle B
constexpr int kUsbKeyShift = 75;
constexpr int kUsbKeyCut = 76;
constexpr int kUsbKeyTakeA = 77;          // with kUsbKeyTakeB: take
constexpr int kUsbKeyTakeB = 78;
constexpr int kUsbKeyCount = 79;

// Key record of USB keyboard key k.
constexpr int UsbKey(int k) { return kControlKeyCount + k; }

// The two-key functions of CMainWindowServices::RunPanelFunction.
enum PanelFunction : int {
  kFnLock = 0,
  kFnTransitionToggle = 1,
  kFnToggleA = 2,
  kFnToggleB = 3,
  kFnPageKey = 4,  // the page key is the argument
  kFnTake = 5,
};

// A pair of keys held together, and the function it runs.
struct KeyChord {
  std::uint8_t first, second;
  PanelFunction function;
};

// First match only, in this order.
constexpr KeyChord kPanelChords[] = {{kKeyLock, kKeyShift, kFnLock},
                                     {kKeyTransitionToggle, kKeyShift, kFnTransitionToggle},
                                     {kKeyToggleA, kKeyShift, kFnToggleA},
                                     {kKeyToggleB, kKeyShift, kFnToggleB}};
constexpr KeyChord kUsbChords[] = {{kUsbKeyLock, kUsbKeyShift, kFnLock},
                                   {kUsbKeyToggleA, kUsbKeyShift, kFnToggleA},
                                   {kUsbKeyToggleB, kUsbKeyShift, kFnToggleB},
                                   {kUsbKeyTakeA, kUsbKeyTakeB, kFnTake}};

// What a key reported down does before it goes to the interpreter.
enum class KeyBehaviour : std::uint8_t {
  Nothing,       // goes to the interpreter only
  Changed,       // lamps change
  SelectByMode,  // selected (mode 4) within its group and the other range
  ToggleMode,    // toggles its own mode 4
  InputKey,      // selected within the input keys when its input exists
  FunctionOnly,  // lamps change; neither marked pressed nor interpreted
  SelectByLampB, // lamp B on within its group
  LampPair,      // lamp B on, the other key of the pair off
};

struct KeyRange {
  std::uint8_t first = 0, last = 0;  // first > last: none
};

struct KeyGroup {
  std::uint8_t first, last;  // the keys of the row
  KeyBehaviour behaviour;
  KeyRange group{1, 0};  // SelectByMode, SelectByLampB: the keys that share the selection
  KeyRange other{1, 0};  // SelectByMode: a second range that shares it
};

constexpr KeyRange kSelectA{39, 49}, kSelectB{53, 68}, kTransitionKeys{148, 153};

// Every control key 0..176 falls in exactly one row.
constexpr KeyGroup kPanelKeyGroups[] = {
    {0, 29, KeyBehaviour::SelectByMode, {0, 29}},
    {30, 32, KeyBehaviour::Changed},
    {kKeyPresetMode, kKeyPresetMode, KeyBehaviour::ToggleMode},
    {34, 38, KeyBehaviour::Changed},
    {39, 49, KeyBehaviour::SelectByMode, kSelectA, kSelectB},
    {50, 50, KeyBehaviour::Nothing},
    {51, 52, KeyBehaviour::SelectByMode, {51, 52}},
    {53, 68, KeyBehaviour::SelectByMode, kSelectB, kSelectA},
    {69, 74, KeyBehaviour::Changed},
    {kKeyFirstInput, kKeyLastInput, KeyBehaviour::InputKey},
    {115, 118, KeyBehaviour::Changed},
    {119, 123, KeyBehaviour::FunctionOnly},
    {124, 127, KeyBehaviour::Changed},
    {128, 131, KeyBehaviour::FunctionOnly},
    {132, 142, KeyBehaviour::Changed},
    {143, 147, KeyBehaviour::Nothing},
    {148, 149, KeyBehaviour::SelectByLampB, kTransitionKeys},
    {kKeyHoldA, kKeyHoldA, KeyBehaviour::Changed},
    {151, 152, KeyBehaviour::SelectByLampB, kTransitionKeys},
    {kKeyHoldB, kKeyHoldB, KeyBehaviour::Changed},
    {154, 155, KeyBehaviour::SelectByLampB, {154, 155}},
    {156, 156, KeyBehaviour::Changed},
    {157, 158, KeyBehaviour::LampPair},
    {159, 159, KeyBehaviour::Changed},
    {160, 174, KeyBehaviour::Nothing},
    {kKeyTakeMain, kKeyTakeAux, KeyBehaviour::Changed},
};

// USB keys not listed do nothing but go to the interpreter.
constexpr KeyGroup kUsbKeyGroups[] = {
    {0, 9, KeyBehaviour::SelectByMode, {0, 9}},
    {kUsbKeyLock, kUsbKeyTakeMain, KeyBehaviour::Changed},
    {13, 42, KeyBehaviour::SelectByMode, {13, 42}},
    {kUsbKeyToggleA, kUsbKeyToggleB, KeyBehaviour::Changed},
};

// The row of key k, or null.
template <std::size_t N>
constexpr const KeyGroup* FindKeyGroup(const KeyGroup (&table)[N], int k) {
  for (const KeyGroup& g : table)
    if (k >= g.first && k <= g.last) return &g;
  return nullptr;
}

// ---- Lamps that follow the panel flags ----------------------------------------------
constexpr int kReadyLamps[] = {kKeyReady, kKeyCut, kKeyTake, UsbKey(kUsbKeyCut), UsbKey(kUsbKeyTakeA),
                               UsbKey(kUsbKeyTakeB)};
constexpr int kLockLamps[] = {kKeyLock, UsbKey(kUsbKeyLock)};
constexpr int kTransitionToggleLamps[] = {kKeyTransitionToggle};
constexpr int kToggleALamps[] = {kKeyToggleA, UsbKey(kUsbKeyToggleA)};
constexpr int kToggleBLamps[] = {kKeyToggleB, UsbKey(kUsbKeyToggleB)};

}  // namespace zeb
