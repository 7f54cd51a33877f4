/*
 * Plays the background memory of a simulated machine. ApplyBackgroundCommand changes the slot
 * masks and output records in the machine's state and answers through the report callback, while
 * BackgroundControl lets a test line set the masks or put the machine on hold. The set of held
 * machines is shared by all machines and guarded by one mutex.
 */
#include "sim/background_controls.h"

#include <mutex>
#include <set>

namespace zeb::sim {

namespace {

constexpr uint16_t kBkgCapture = 27;
constexpr uint16_t kBkgSlots = 43;

// The machines (by their state) that hold their answers.
std::mutex& HoldMutex() {
  static std::mutex m;
  return m;
}
std::set<const MachineState*>& Held() {
  static std::set<const MachineState*> held;
  return held;
}
bool IsHeld(const MachineState& s) {
  std::lock_guard<std::mutex> l(HoldMutex());
  return Held().count(&s) != 0;
}

std::vector<uint8_t> Masks(const MachineState& s) { return {s.bkgSlotMasks, s.bkgSlotMasks + 8}; }

// Replaces the low byte and keeps the upper 24 bits: 0x1203 with slot 5 becomes 0x1205.
void SetSlot(OutputRecord& o, uint8_t slot) {
  o.OPLOGOINFO = int32_t((uint32_t(o.OPLOGOINFO) & ~0xFFu) | slot);
}

}  // namespace

void ApplyBackgroundCommand(MachineState& s, const uint8_t* p, const BackgroundReport& report) {
  // A held machine drops the command before any change, so its masks and blocks stay as they were
  // too.
  if (IsHeld(s)) return;
  const uint8_t block = p[2];
  switch (p[31]) {
    case 0xFB:  // save
      // Saving adds to what is stored: slot 2 sets bit 4 in that output's mask. Values from 7 up,
      // 0xFF included, leave the mask alone.
      for (int o = 0; o < 8; ++o)
        if (p[3 + o] < 7) s.bkgSlotMasks[o] |= uint8_t(1u << p[3 + o]);
      report(kBkgCapture, {2});
      report(kBkgSlots, Masks(s));
      break;
    case 0xFA:  // load
      // A block number past 1 changes no output, yet the progress event still goes out.
      if (block < 2)
        for (int o = 0; o < 8; ++o)
          if (p[3 + o] < 8) SetSlot(s.mainBlocks[block].outputs[o], p[3 + o]);
      report(kBkgCapture, {3});
      break;
    case 0xF9:  // clear all
      for (int o = 0; o < 8; ++o) s.bkgSlotMasks[o] = 0;
      report(kBkgCapture, {5});
      report(kBkgSlots, Masks(s));
      break;
    case 0xF7:  // reload all
      report(kBkgCapture, {4});
      break;
    case 0xFC:  // colour of slot 7
      if (block < 2 && p[0] < 8) {
        OutputRecord& o = s.mainBlocks[block].outputs[p[0]];
        SetSlot(o, 7);
        o.OPBKG_R = p[11], o.OPBKG_G = p[12], o.OPBKG_B = p[13];
      }
      break;
    default: break;
  }
}

bool IsBackgroundControl(const std::string& cmd) { return cmd == "bkghold" || cmd == "bkgslots"; }

std::string BackgroundControl(const std::string& cmd, std::istringstream& in, MachineState& s,
                              const BackgroundReport& report) {
  if (cmd == "bkghold") {
    int on = -1;
    in >> on;
    if (on != 0 && on != 1) return "error: bkghold IP 1|0";
    std::lock_guard<std::mutex> l(HoldMutex());
    if (on) Held().insert(&s);
    else Held().erase(&s);
    return "ok";
  }
  // All eight numbers are read and checked before the state is touched, so a bad line changes
  // nothing.
  int masks[8];
  for (int& m : masks) {
    m = -1;
    in >> m;
    if (m < 0 || m > 255) return "error: bkgslots IP M0 .. M7 (0..255 each)";
  }
  for (int o = 0; o < 8; ++o) s.bkgSlotMasks[o] = uint8_t(masks[o]);
  // This report goes out even while the machine is held.
  report(kBkgSlots, Masks(s));
  return "ok";
}

}  // namespace zeb::sim
