#pragma once
// The twin table of the two layer pages: what differs between the Main page and
// the AUX page as data. Algorithms shared by both take a traits struct; where the
// pages differ in behaviour (not in numbers) the code branches on kMain.
#include <cstdint>

#include "core/device/command_codes.h"

namespace zeb::layerpages {

struct MainTraits {
  static constexpr bool kMain = true;
  static constexpr int kLayers = 16;
  static constexpr int kOutputs = 8;
  static constexpr int kFirstLayerKey = 53;
  static constexpr int kFirstOutputKey = 39;
  static constexpr std::uint16_t kLayerCmd[2] = {CMD_MAIN_LAYER_0, CMD_MAIN_LAYER_1};
  static constexpr std::uint16_t kSourceCmd[2] = {CMD_MAIN_LAYER_SOURCE_0, CMD_MAIN_LAYER_SOURCE_1};
  static constexpr std::uint16_t kOutputCmd[2] = {CMD_MAIN_OUTPUT_0, CMD_MAIN_OUTPUT_1};
  static constexpr std::uint16_t kClearCmd[2] = {CMD_MAIN_CLEAR_0, CMD_MAIN_CLEAR_1};
  static constexpr int kRebuildCode = 1149;
  static constexpr int kRefreshCode = 3;
  // Inputs on layers, keys and lamps.
  static constexpr int kLastLayerKey = 68;   // layer keys 53..68
  static constexpr int kClearKeyMode = 7;    // a layer key in this key mode clears its layer
  static constexpr std::uint8_t kSourcesChanged[2] = {1, 0};  // CMD_SOURCES_CHANGED P2, P3
  static constexpr std::uint8_t kBlendSide = 0;               // CMD_EDGE_BLEND d1
};

struct AuxTraits {
  static constexpr bool kMain = false;
  static constexpr int kLayers = 8;
  static constexpr int kOutputs = 8;
  static constexpr int kFirstLayerKey = 53;
  static constexpr int kFirstOutputKey = 39;
  static constexpr std::uint16_t kLayerCmd[2] = {CMD_AUX_LAYER_0, CMD_AUX_LAYER_1};
  static constexpr std::uint16_t kSourceCmd[2] = {CMD_AUX_LAYER_SOURCE_0, CMD_AUX_LAYER_SOURCE_1};
  static constexpr std::uint16_t kOutputCmd[2] = {CMD_AUX_OUTPUT_0, CMD_AUX_OUTPUT_1};
  static constexpr std::uint16_t kClearCmd[2] = {CMD_AUX_CLEAR_0, CMD_AUX_CLEAR_1};
  static constexpr int kRebuildCode = 1150;
  static constexpr int kRefreshCode = 4;
  // Inputs on layers, keys and lamps.
  static constexpr int kLastLayerKey = 60;   // layer keys 53..60; 61..68 carry no AUX layer
  static constexpr int kClearKeyMode = 4;
  static constexpr std::uint8_t kSourcesChanged[2] = {0, 1};
  static constexpr std::uint8_t kBlendSide = 1;
};

// Sends one record-index command of the current machine (data byte 0 = index).
void SendIndexed(std::uint16_t code, int index);

}  // namespace zeb::layerpages
