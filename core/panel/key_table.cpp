// Lamp masks of the key table and the setters of the panel flags with their lamps.
#include "core/panel/key_table.h"

#include <iterator>

#include "core/main_window_services.h"
#include "core/system_context.h"

namespace zeb {

LampMasks BuildLampMasks(KeyRecord* keys, int count) {
  // The values index LampMasks::kCodes, so their order must match it: kMode4 is 0 and goes out as
  // 189, kMode3 is 8 and goes out as 188.
  enum { kMode4, kMode5, kAOff, kAOn, kBOff, kBOn, kA2, kB2, kMode3 };
  LampMasks out;
  for (int k = 0; k < count; ++k) {
    KeyRecord& key = keys[k];
    if (!key.changed) continue;
    // k counts from the start of the array passed in, not from the start of the whole key table: k
    // = 10 sets bit 2 of byte 1.
    auto set = [&](int mask) { out.masks[mask][k / 8] |= static_cast<std::uint8_t>(1u << (k % 8)); };
    if (key.mode == 4) {
      set(kMode4);
    } else if (key.mode == 3) {
      set(kMode3);
    } else {
      // Lamps A and B each pick a mask on their own; a value outside 0..2 sets no bit for that
      // lamp.
      if (key.lampA == 0) set(kAOff);
      else if (key.lampA == 1) set(kAOn);
      else if (key.lampA == 2) set(kA2);
      if (key.lampB == 0) set(kBOff);
      else if (key.lampB == 1) set(kBOn);
      else if (key.lampB == 2) set(kB2);
    }
    if (key.mode == 5) set(kMode5);
    // The change is used up here, so whoever builds the masks must send them: the next build
    // leaves this key out.
    key.changed = 0;
  }
  return out;
}

void PushPanelLamps() {
  CSystemContext& ctx = GetSystemContext();
  const LampMasks m = BuildLampMasks(ctx.keys, CSystemContext::kControlKeys);
  for (int i = 0; i < 9; ++i) ctx.SendPanelCommand(LampMasks::kCodes[i], m.masks[i].data(), 32);
}

void PushUsbKeyboardLamps() {
  CSystemContext& ctx = GetSystemContext();
  // Starting at record 177 makes bit 0 stand for USB key 0.
  const LampMasks m = BuildLampMasks(ctx.keys + UsbKey(0), CSystemContext::kKeys - UsbKey(0));
  for (int i = 0; i < 9; ++i) ctx.SendUsbKeyboardCommand(LampMasks::kCodes[i], m.masks[i].data(), 32);
}

namespace {

void LightKey(KeyRecord& key, bool on) {
  key.lampB = on ? 1 : 0;
  // Mode 0 takes the key out of modes 3 and 4, in which its lamp values are ignored.
  key.mode = 0;
  key.lampA = 0;
  key.changed = 1;
}

void PushLamps() {
  if (g_pMainDlg) g_pMainDlg->SendKeyLamps();
}

// Sets the flag and the lamps of its keys, then pushes the lamps. (UI thread
// only, like every caller: no lock.)
template <std::size_t N>
void SetFlagAndKeys(CSystemContext& ctx, std::uint8_t& flag, bool on, const int (&keys)[N]) {
  flag = on ? 1 : 0;
  for (int k : keys) LightKey(ctx.keys[k], on);
  PushLamps();
}

}  // namespace
}  // namespace zeb

void CSystemContext::SetPanelReady(bool on) {
  // Ready, by whatever road: a TAKE's wait for its answer is over.
  if (on && g_pMainDlg) g_pMainDlg->KillTimer(IDT_TAKE_ANSWER);
  // Checked after the timer is stopped, so a repeated ready still ends the wait but sends no
  // lamps.
  if ((panelReady != 0) == on) return;
  zeb::SetFlagAndKeys(*this, panelReady, on, zeb::kReadyLamps);
}

void CSystemContext::SetPanelLocked(bool on) {
  if ((panelLocked != 0) == on) return;
  zeb::SetFlagAndKeys(*this, panelLocked, on, zeb::kLockLamps);
}

void CSystemContext::SetTransitionToggle(bool on) {
  if ((transitionToggle != 0) == on) return;
  zeb::SetFlagAndKeys(*this, transitionToggle, on, zeb::kTransitionToggleLamps);
}

void CSystemContext::SetPanelToggleA(bool on) {
  if ((panelToggleA != 0) == on) return;
  zeb::SetFlagAndKeys(*this, panelToggleA, on, zeb::kToggleALamps);
}

void CSystemContext::SetPanelToggleB(bool on) {
  if ((panelToggleB != 0) == on) return;
  zeb::SetFlagAndKeys(*this, panelToggleB, on, zeb::kToggleBLamps);
}

void CSystemContext::SetGroupKeyLeds(bool on) {
  using zeb::kGroupKeys;
  static_assert(std::size(kGroupKeys) == kGroups);
  for (int k : kGroupKeys) zeb::LightKey(keys[k], false);
  zeb::LightKey(keys[zeb::kKeyGroupAll], on);
  // With group mode on but currentGroup out of range, all six group keys stay unlit.
  if (on && currentGroup >= 0 && currentGroup < kGroups) {
    KeyRecord& key = keys[kGroupKeys[currentGroup]];
    // A group with members lights lamp B, an empty one lamp A: group 1 without members puts key
    // 134 into masks 182 and 186.
    const bool members = GroupHasMembers(currentGroup);
    key.lampB = members ? 1 : 0;
    key.lampA = members ? 0 : 1;
    key.mode = 0;
    key.changed = 1;
  }
  zeb::PushLamps();
}
