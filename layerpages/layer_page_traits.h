#pragma once
// The twin table of the two layer pages: what differs between the Main page and
// the AUX page as data (slots, commands, sections, routes, codes). The shared
// algorithms (layer_page_core.h) read it; where the pages differ in behaviour,
// not in numbers, the algorithms branch on `main` explicitly.
#include <cstdint>

#include "core/device/command_codes.h"
#include "core/panel/key_state.h"
#include "ui/shell_messages.h"
#include "platform/messages.h"

struct DisplayBlock;
struct MachineState;
struct OutputRecord;

namespace zeb::layerpages {

struct LayerPageTraits {
  bool main;                    // the Main page (else the AUX page)
  int layers;                   // layer slots per bank
  int outputs;                  // outputs per bank
  int layerIdStride;            // a layer box's layer id is bank * stride + slot
  int firstLayerKey;            // layer key of slot / number 0
  int firstOutputKey;           // output key of output 0
  std::uint16_t layerCmd[2];    // the whole layer record, by bank
  std::uint16_t sourceCmd[2];   // a further opened layer's record, by bank
  std::uint16_t outputCmd[2];   // one output record, by bank
  std::uint16_t clearCmd[2];    // the machine clears the bank's layers
  std::uint8_t outputSection[2];   // Send Output Data
  std::uint8_t copySections[2][2]; // Copy Program Data, by edited bank; 0xFF = none
  int refreshCode;              // UM_REFRESH_WINDOWS
  // Inputs on layers, keys and lamps.
  int lastLayerKey;             // the last key that carries a layer of the page
  int clearKeyMode;             // a layer key in this key mode clears its layer
  std::uint8_t sourcesChanged[2];  // CMD_SOURCES_CHANGED P2, P3
  std::uint8_t blendSide;          // CMD_EDGE_BLEND d1
};

inline constexpr std::uint8_t kNoSection = 0xFF;

inline constexpr LayerPageTraits kMainPage{
    true, 16, 8, 16, 53, 39,
    {CMD_MAIN_LAYER_0, CMD_MAIN_LAYER_1},
    {CMD_MAIN_LAYER_SOURCE_0, CMD_MAIN_LAYER_SOURCE_1},
    {CMD_MAIN_OUTPUT_0, CMD_MAIN_OUTPUT_1},
    {CMD_MAIN_CLEAR_0, CMD_MAIN_CLEAR_1},
    {SEC_MAIN_OUTPUTS_0, SEC_MAIN_OUTPUTS_1},
    {{SEC_MAIN_KEYS_0, SEC_MAIN_BLOCK_0}, {SEC_MAIN_KEYS_1, SEC_MAIN_BLOCK_1}},
    3,
    68, kLayerModeClearMain, {1, 0}, 0};

inline constexpr LayerPageTraits kAuxPage{
    false, 8, 8, 8, 53, 39,
    {CMD_AUX_LAYER_0, CMD_AUX_LAYER_1},
    {CMD_AUX_LAYER_SOURCE_0, CMD_AUX_LAYER_SOURCE_1},
    {CMD_AUX_OUTPUT_0, CMD_AUX_OUTPUT_1},
    {CMD_AUX_CLEAR_0, CMD_AUX_CLEAR_1},
    {SEC_AUX_OUTPUTS_0, SEC_AUX_OUTPUTS_1},
    {{SEC_AUX_BLOCK_0, kNoSection}, {SEC_AUX_BLOCK_1, kNoSection}},
    4,
    60, kLayerModeClearAux, {0, 1}, 1};

// The page's pair of display blocks in a machine state, its display choice (the program
// bank) and its edited bank (-1 without a current machine or for another choice).
DisplayBlock* BlocksOf(MachineState& st, const LayerPageTraits& t);
int ProgramChoiceOf(const MachineState& st, const LayerPageTraits& t);
int EditedBankOf(const LayerPageTraits& t);
// The output of the edited bank with that id on a present board, or null.
OutputRecord* FindOutputOf(const LayerPageTraits& t, std::uint16_t id, int& index);

// Sends one record-index command of the current machine (data byte 0 = index).
void SendIndexed(std::uint16_t code, int index);

}  // namespace zeb::layerpages
