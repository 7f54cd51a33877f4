// Machine groups and preset snapshots.
#include <cstring>

#include "core/state/machine_list.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"

namespace {

bool LastOctet(const MachineRecord& record, int& octet) { return zeb::LastOctetOfRecordIp(record.ipText, octet); }

bool LastOctet(const QString& ipText, int& octet) {
  // The temporary byte array lives until the end of this full expression, so the pointer stays
  // valid during the call.
  return zeb::LastOctetOfIpText(ipText.toLatin1().constData(), octet);
}

bool ValidGroup(int group) { return group >= 0 && group < CSystemContext::kGroups; }
bool ValidPreset(int preset) { return preset >= 0 && preset < MachineRecord::kPresets; }

// Creates the snapshot when missing and copies the state into it.
void StoreSnapshot(MachineRecord& record, int preset) {
  PresetSnapshot& snapshot = record.presetSnapshots[preset];
  // An existing snapshot is overwritten in place, so record copies that share it see the new state
  // too. A new one belongs to this record alone until the record is copied.
  if (!snapshot) snapshot = std::make_shared<MachineState>(record.state);
  else *snapshot = record.state;
}

}  // namespace

// Enters the machine in its groups by the last octet of its IP text, at the place stored under its
// MAC text. A machine whose IP ends in 25 with stored place 3 puts 25 into groupMembers[g][3].
// Groups without a usable place are left as they are.
void CSystemContext::LoadMachineGroups(const QString& macText, const QString& ipText) {
  int octet = 0;
  if (!LastOctet(ipText, octet)) return;
  for (int g = 0; g < kGroups; ++g) {
    int place = 0;
    if (ReadMachineGroup(g, macText, place) && place >= 0 && place < kGroupPlaces)
      groupMembers[g][place] = uint8_t(octet);
  }
}

bool CSystemContext::IsMachineInGroup(const QString& ipText, int group) {
  int octet = 0;
  if (!ValidGroup(group) || !LastOctet(ipText, octet)) return false;
  for (uint8_t member : groupMembers[group])
    if (member == octet) return true;
  return false;
}

// A member value of 0 marks a free place.
bool CSystemContext::GroupHasMembers(int group) {
  if (!ValidGroup(group)) return false;
  for (uint8_t member : groupMembers[group])
    if (member != 0) return true;
  return false;
}

void CSystemContext::CollectGroupOnline() {
  // Cleared before the group check, so an invalid current group yields an empty list, not the
  // previous group's.
  std::memset(groupOnline, 0, sizeof groupOnline);
  if (!ValidGroup(currentGroup)) return;
  int k = 0;
  for (int j = 0; j < kGroupPlaces; ++j) {
    const uint8_t member = groupMembers[currentGroup][j];
    for (const MachineRecord& record : machines) {
      int octet = 0;
      if (LastOctet(record, octet) && octet == member && record.online) {
        // Online members are packed to the front in place order: members 5, 9 and 12 with 9
        // offline give 5, 12, then zeros. The break below limits each place to one entry even if
        // two records share an octet.
        groupOnline[k++] = member;
        break;
      }
    }
  }
}

bool CSystemContext::StorePresetSnapshot(int preset) {
  MachineRecord* current = GetCurrentRecord();
  if (!current || !ValidPreset(preset)) return false;
  StoreSnapshot(*current, preset);
  return true;
}

bool CSystemContext::StoreGroupPresetSnapshots(int preset, int group) {
  if (!ValidPreset(preset) || !ValidGroup(group)) return false;
  bool stored = false;
  for (MachineRecord& record : machines) {
    int octet = 0;
    if (!LastOctet(record, octet)) continue;
    for (uint8_t member : groupMembers[group]) {
      if (member == octet) {
        StoreSnapshot(record, preset);
        stored = true;
        // One match is enough; an octet listed at two places must not copy the state twice.
        break;
      }
    }
  }
  return stored;
}

// The pointer is borrowed from the record and lasts only while some holder keeps the snapshot. It
// is null when nothing was stored for the preset.
MachineState* CSystemContext::GetCurrentPresetState(int preset) {
  MachineRecord* current = GetCurrentRecord();
  if (!current || !ValidPreset(preset)) return nullptr;
  return current->presetSnapshots[preset].get();
}

MachineState* CSystemContext::GetPresetStateByLastOctet(int preset, int octet) {
  if (!ValidPreset(preset)) return nullptr;
  for (MachineRecord& record : machines) {
    int value = 0;
    // The first record with the octet decides, even when it has no snapshot and the result is
    // therefore null.
    if (LastOctet(record, value) && value == octet) return record.presetSnapshots[preset].get();
  }
  return nullptr;
}

void CSystemContext::ClearPresetSnapshots(MachineRecord& record) {
  for (PresetSnapshot& snapshot : record.presetSnapshots) snapshot = nullptr;
}

void CSystemContext::FreeAllPresetSnapshots() {
  for (MachineRecord& record : machines)
    for (PresetSnapshot& snapshot : record.presetSnapshots) snapshot.reset();
}
