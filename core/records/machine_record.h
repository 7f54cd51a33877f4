#pragma once
// One machine of the machine list around its state.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/records/machine_state.h"

// The LINK connections of a machine; entry k = connection k.
struct LinkTable {
  uint8_t linkOn[4]{};
  uint8_t linkStatus[4]{};
  uint8_t linkSourceSlot[4]{};
  uint8_t linkSourceIndex[4]{};
  uint8_t linkPart[4]{};
  uint8_t linkMachineOctet[4]{};
};
static_assert(sizeof(LinkTable) == 24);
static_assert(offsetof(LinkTable, linkOn) == 0);
static_assert(offsetof(LinkTable, linkStatus) == 4);
static_assert(offsetof(LinkTable, linkSourceSlot) == 8);
static_assert(offsetof(LinkTable, linkSourceIndex) == 12);
static_assert(offsetof(LinkTable, linkPart) == 16);
static_assert(offsetof(LinkTable, linkMachineOctet) == 20);

// A preset snapshot. Records copied out of the list share their snapshots
// with the list; a snapshot is released when the last holder lets go, so
// no copy or move of a record can free one twice or leave another dangling.
// CSystemContext::FreeAllPresetSnapshots drops every snapshot of the list.
using PresetSnapshot = std::shared_ptr<MachineState>;

struct MachineRecord {
  static constexpr int kPresets = 300;

  QString displayName;
  char ipText[16]{};             // NUL-terminated IPv4 text
  uint8_t mac[6]{};              // identifies the machine
  char videoBoardIpText[16]{};   // NUL-terminated
  MachineState state;
  LinkTable linkTable;
  int32_t number = 0;            // order of discovery
  uint8_t current = 0;
  uint8_t queried = 0;
  uint8_t online = 0;
  uint8_t previousOnline = 0;
  uint32_t watchdogTimerId = 0;  // 3005 + number
  uint32_t watchdogMisses = 0;
  std::array<PresetSnapshot, kPresets> presetSnapshots{};
};
