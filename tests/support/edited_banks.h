#pragma once
// A current machine on a connected link for the panel tests, whose edited
// banks are Main 1 and AUX 0 (Main 0 and AUX 1 are on program).
#include <cstring>

#include "core/system_context.h"

namespace zeb::test {

inline MachineState& AddMachineEditingMain1Aux0() {
  CSystemContext& c = GetSystemContext();
  MachineRecord r;
  std::strcpy(r.ipText, "127.0.0.1");
  r.current = 1;
  r.state.mainProgramBlock = 0;
  r.state.auxProgramBlock = 1;
  c.machines.push_back(r);
  c.connected = 1;
  return *c.GetCurrentState();
}

}  // namespace zeb::test
