// CSystemContext (projects): preset snapshots from the machine's preset files,
// the ETH map entry writer, and group members written to the project file.
#include "core/files/machine_files.h"

#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <memory>

#include "core/device/command_codes.h"
#include "core/device/net_utils.h"
#include "core/files/ini.h"
#include "core/files/project_file.h"
#include "core/files/project_format.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"

void CSystemContext::LoadMachinePresets(const uint8_t mac[6]) {
  MachineRecord* record = nullptr;
  for (MachineRecord& r : machines)
    if (std::memcmp(r.mac, mac, sizeof r.mac) == 0) {
      record = &r;
      break;
    }
  if (!record) return;
  // One listing of the machine folder serves the 300 presets; a lookup makes
  // no folder.
  const PresetFileListing files = ListPresetFiles(MacTextOf(record->mac));
  for (int n = 0; n < MachineRecord::kPresets; ++n) {
    PresetSnapshot& snapshot = record->presetSnapshots[size_t(n)];
    // No project, or no file for this preset in it: no snapshot, so no preset
    // shows data of a project that is no longer open.
    if (!files.present[size_t(n)]) {
      snapshot.reset();
      continue;
    }
    const QString path = files.PathOf(n);
    // Read into a copy so a file that cannot be read leaves no half snapshot.
    auto filled = snapshot ? std::make_shared<MachineState>(*snapshot) : std::make_shared<MachineState>();
    if (!ReadPresetFile(path, *filled)) {
      snapshot.reset();
      continue;
    }
    // Refilled in place, so a pointer taken earlier sees the new values.
    if (snapshot) *snapshot = *filled;
    else snapshot = std::move(filled);
  }
}

void CSystemContext::WriteEthEntry(int entry, bool on, int slot, int index, int area) {
  // -1 is what the channel lookup gives for an input that no entry streams.
  if (entry < 0 || entry >= MachineState::kEthEntries) {
    qCInfo(lcFiles) << "ETH map entry refused:" << entry;
    return;
  }
  MachineState* state = GetCurrentState();
  if (!state) return;
  EthEntry& e = state->ethMap[entry];
  e.ETHSLOT = uint8_t(slot);
  e.ETHINDEX = uint8_t(index);
  e.ETHONOFF = on ? 1 : 0;
  e.ETHAREA = uint8_t(area);
  // A DP input streams in area 2; set before any file is written, so the map
  // read back from the file finds the DP preview again.
  for (const InputRecord& input : state->inputs) {
    if (input.IPBOARDSLOT == e.ETHSLOT && input.IPBOARDINDEX == e.ETHINDEX && input.IPBOARDTYPE == kInputTypeDisplayPort) {
      e.ETHAREA = 2;
      break;
    }
  }
  const QString keys[5] = {QStringLiteral("ETHSLOT"), QStringLiteral("ETHINDEX"), QStringLiteral("ETHAREA"),
                           QStringLiteral("ETHONOFF"), QStringLiteral("ETHID")};
  const uint8_t values[5] = {e.ETHSLOT, e.ETHINDEX, e.ETHAREA, e.ETHONOFF, e.ETHID};
  const QString mapFile = GetEthMapFilePath(GetCurrentMacText());
  if (mapFile.isEmpty()) qCInfo(lcFiles) << "ETH map file not written: no current project";
  else
    for (int k = 0; k < 5; ++k)
      IniWrite(mapFile, QStringLiteral("ETHMPIP"), FormatIndexedKey(keys[k], entry), FormatInt(values[k]));
  if (on) SendCommand(CMD_ETH_MAP, nullptr);
  const QString project = GetProjectFilePath();
  if (project.isEmpty()) return;
  for (int k = 0; k < 5; ++k)
    IniWrite(project, QStringLiteral("SWDISPCHOICE"), FormatIndexedKey(keys[k], entry), FormatInt(values[k]));
}

bool AddMachineToGroup(CSystemContext& ctx, const QString& ipText, int group) {
  if (group < 0 || group >= CSystemContext::kGroups || !IsIpv4Text(ipText)) return false;
  const int octet = zeb::project::LeadingInt32(ipText.split(u'.').value(3)) & 0xFF;
  // Octet 0 marks a free place: such a member could never be told apart.
  if (octet == 0) {
    qCInfo(lcFiles) << "machine not added to a group: its address ends in 0" << ipText;
    return false;
  }
  for (int place = 0; place < CSystemContext::kGroupPlaces; ++place) {
    if (ctx.groupMembers[group][place] != 0) continue;
    ctx.groupMembers[group][place] = uint8_t(octet);
    WriteGroupMac(ctx.GetMacTextByLastOctet(octet), group, place);
    return true;
  }
  qCInfo(lcFiles) << "machine not added: group" << group << "is full";
  return false;
}
