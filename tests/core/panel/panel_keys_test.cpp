// The key numbers are the keys' bit positions in the keyboards' reports and
// lamp masks: the keyboards define them, the names must not drift.
#include <gtest/gtest.h>

#include "core/panel/panel_keys.h"

namespace zeb {
namespace {

struct Named {
  const char* name;
  int value, expected;
};

TEST(PanelKeys, NamesKeepTheKeyboardsNumbers) {
  const Named control[] = {
      {"kKeyFirstPreset", kKeyFirstPreset, 0},   {"kKeyLastPreset", kKeyLastPreset, 29},
      {"kKeyPresetMode", kKeyPresetMode, 33},    {"kKeyPresetRename", kKeyPresetRename, 34},
      {"kKeyPresetMainLoad", kKeyPresetMainLoad, 35}, {"kKeyPresetSave", kKeyPresetSave, 36},
      {"kKeyPresetClear", kKeyPresetClear, 37},  {"kKeyPresetAuxLoad", kKeyPresetAuxLoad, 38},
      {"kKeyLayerClear", kKeyLayerClear, 72},    {"kKeyFirstInput", kKeyFirstInput, 75},
      {"kKeyLastInput", kKeyLastInput, 114},     {"kKeyQuad", kKeyQuad, 115},
      {"kKeyPageShift", kKeyPageShift, 123},     {"kKeyShift", kKeyShift, 142},
      {"kKeyFieldHPos", kKeyFieldHPos, 148},     {"kKeyFieldHSize", kKeyFieldHSize, 149},
      {"kKeyHoldA", kKeyHoldA, 150},             {"kKeyFieldVPos", kKeyFieldVPos, 151},
      {"kKeyFieldVSize", kKeyFieldVSize, 152},   {"kKeyHoldB", kKeyHoldB, 153},
      {"kKeyEntryApply", kKeyEntryApply, 160},   {"kKeyEntryClear", kKeyEntryClear, 161},
      {"kKeyEntryClose", kKeyEntryClose, 162},   {"kKeyDigitOne", kKeyDigitOne, 163},
      {"kKeyDigitNine", kKeyDigitNine, 171},     {"kKeyBackspace", kKeyBackspace, 172},
      {"kKeyDigitZero", kKeyDigitZero, 173},     {"kKeyEnter", kKeyEnter, 174},
      {"kKeyTakeMain", kKeyTakeMain, 175},       {"kKeyTakeAux", kKeyTakeAux, 176},
      {"kControlKeyCount", kControlKeyCount, 177},
      // The preset-bank keyboard.
      {"kUsbKeyFirstBank", kUsbKeyFirstBank, 0}, {"kUsbKeyLastBank", kUsbKeyLastBank, 9},
      {"kUsbKeyTakeAux", kUsbKeyTakeAux, 11},    {"kUsbKeyTakeMain", kUsbKeyTakeMain, 12},
      {"kUsbKeyFirstPreset", kUsbKeyFirstPreset, 13}, {"kUsbKeyLastPreset", kUsbKeyLastPreset, 42},
      {"UsbKey(0)", UsbKey(0), 177},             {"kPresetsPerPage", kPresetsPerPage, 30},
  };
  for (const Named& n : control) EXPECT_EQ(n.value, n.expected) << n.name;
}

// A field of the number entry and the number-pad key that chooses it: the
// interpreter, the number entry and the panels share both.
TEST(PanelKeys, EachFieldHasItsNumberPadKey) {
  const Named fields[] = {{"H position", kFieldHPos, 8},
                          {"V position", kFieldVPos, 9},
                          {"H size", kFieldHSize, 10},
                          {"V size", kFieldVSize, 11}};
  const int keys[] = {148, 151, 149, 152};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fields[i].value, fields[i].expected) << fields[i].name;
    EXPECT_EQ(KeyOfField(fields[i].value), keys[i]) << fields[i].name;
  }
  for (int other : {0, 7, 12, 148}) EXPECT_EQ(KeyOfField(other), -1) << other;
}

}  // namespace
}  // namespace zeb
