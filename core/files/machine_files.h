#pragma once
// The machine's files kept in step with its state: group members written into
// the project file. (Preset snapshots, CSystemContext::LoadMachinePresets, and
// the ETH map entry writer, CSystemContext::WriteEthEntry, are implemented
// beside this in machine_files.cpp.)
#include <QString>

class CSystemContext;

// Puts the machine with that IPv4 text into the first free place of the group
// and writes its MAC text into the project file. False when the text is not an
// IPv4 text, the group number is not 0..5 or the group is full.
bool AddMachineToGroup(CSystemContext& ctx, const QString& ipText, int group);
