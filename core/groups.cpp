/*
 * Resets each preset snapshot of each machine record, keeping the records themselves.
 */
#include "core/system_context.h"

void CSystemContext::FreeAllPresetSnapshots() {
  for (MachineRecord& record : machines)
    for (PresetSnapshot& snapshot : record.presetSnapshots) snapshot.reset();
}
