/*
 * Edits and checks the outputs, display choices and Main layers held in MachineState. LayerControl
 * parses a control line, validates it, changes the state and then calls back through
 * LayerControlReports, where either callback may be empty. ApplyLayerOrder works from a command
 * payload instead and calls its report without testing it. Both send the whole set after a change,
 * not just the entry that moved.
 */
#include "sim/layer_controls.h"

#include <cstring>

namespace zeb::sim {

namespace {
constexpr uint16_t kMainOutputEvent = 13, kAuxOutputEvent = 17;  // bank 0; bank 1 is the next id
}

bool IsLayerControl(const std::string& cmd) {
  return cmd == "output" || cmd == "outputis" || cmd == "choice" || cmd == "banks";
}

std::string LayerControl(const std::string& cmd, std::istringstream& in, MachineState& s,
                         const LayerControlReports& reports) {
  if (cmd == "output") {
    std::string side;
    long bank = -1, o = -1, on = -1, x = 0, y = 0, w = -1, h = -1;
    in >> side >> bank >> o >> on >> x >> y >> w >> h;
    // Everything is checked before the record is touched, and a line cut short fails because W and
    // H start at -1. X and Y are held to the signed 24-bit range.
    if ((side != "main" && side != "aux") || bank < 0 || bank > 1 || o < 0 || o > 7 || (on != 0 && on != 1) ||
        w < 0 || w > 65535 || h < 0 || h > 65535 || x < -8388608 || x > 8388607 || y < -8388608 || y > 8388607)
      return "error: output IP main|aux BANK O 0|1 X Y W H";
    DisplayBlock& block = side == "main" ? s.mainBlocks[bank] : s.auxBlocks[bank];
    OutputRecord& r = block.outputs[o];
    r.OUTPUTONOFF = uint8_t(on);
    r.OUTPUTHS = int32_t(x), r.OUTPUTVS = int32_t(y);
    r.OUTPUTHACT = uint16_t(w), r.OUTPUTVACT = uint16_t(h);
    // A machine reports the records of its output boards as one set, in board order.
    for (const OutputRecord& each : block.outputs) {
      // A record with board slot 255 is left out of the set.
      if (each.OPBOARDSLOT == 255 || !reports.event) continue;
      std::vector<uint8_t> record(sizeof each);
      std::memcpy(record.data(), &each, sizeof each);
      reports.event(uint16_t((side == "main" ? kMainOutputEvent : kAuxOutputEvent) + bank), record);
    }
    return "ok";
  }
  if (cmd == "choice") {
    long main = -1, aux = -1;
    in >> main >> aux;
    if (main < 0 || main > 1 || aux < 0 || aux > 1) return "error: choice IP 0|1 0|1";
    s.mainProgramBlock = int32_t(main), s.auxProgramBlock = int32_t(aux);
    if (reports.status) reports.status();
    return "ok";
  }
  if (cmd == "outputis") {  // a check: "ok" when the output is as given
    std::string side;
    long bank = -1, o = -1, on = -1, x = 0, y = 0, w = -1, h = -1;
    in >> side >> bank >> o >> on >> x >> y >> w >> h;
    // Just the side and the two indexes are checked, since they pick the record; any other odd
    // value simply fails the comparison and gets the actual values as its answer.
    if ((side != "main" && side != "aux") || bank < 0 || bank > 1 || o < 0 || o > 7)
      return "error: outputis IP main|aux BANK O 0|1 X Y W H";
    const OutputRecord& r = (side == "main" ? s.mainBlocks[bank] : s.auxBlocks[bank]).outputs[o];
    if (r.OUTPUTONOFF == on && r.OUTPUTHS == x && r.OUTPUTVS == y && r.OUTPUTHACT == w && r.OUTPUTVACT == h) return "ok";
    return "error: output " + std::to_string(o) + " is " + std::to_string(r.OUTPUTONOFF) + " " +
           std::to_string(r.OUTPUTHS) + " " + std::to_string(r.OUTPUTVS) + " " + std::to_string(r.OUTPUTHACT) + " " +
           std::to_string(r.OUTPUTVACT);
  }
  if (cmd == "banks")
  {
    const auto* a = reinterpret_cast<const unsigned char*>(&s.mainBlocks[0]);
    const auto* b = reinterpret_cast<const unsigned char*>(&s.mainBlocks[1]);
    // Compares raw bytes, so a difference in any field of the block counts, and the answer gives
    // the first offset that differs.
    for (std::size_t i = 0; i < sizeof(DisplayBlock); ++i)
      if (a[i] != b[i]) return "error: the Main banks differ from byte " + std::to_string(i);
    return "ok";
  }
  return "error: unknown command " + cmd;
}

void ApplyLayerOrder(MachineState& s, const uint8_t* p,
                     const std::function<void(uint16_t id, const std::vector<uint8_t>& record, int32_t index)>& report) {
  constexpr uint16_t kMainLayerEvent = 15;
  if (p[0] > 1) return;
  DisplayBlock& block = s.mainBlocks[p[0]];
  int from = 0;
  while (from < DisplayBlock::kLayers && block.layers[from].VSKEY != p[1]) ++from;
  // An unknown key leaves the order alone and sends no reports.
  if (from == DisplayBlock::kLayers) return;
  // The last slot is the top. With four layers keyed 7 8 9 10, moving 8 to the top steps upward
  // and gives 7 9 10 8. A layer already in place skips the shifting, but the layers are still
  // reported.
  const int to = p[2] == 1 ? DisplayBlock::kLayers - 1 : 0, step = to > from ? 1 : -1;
  // Copied first, because the first shift overwrites its slot.
  const LayerRecord moved = block.layers[from];
  for (int k = from; k != to; k += step) block.layers[k] = block.layers[k + step];
  block.layers[to] = moved;
  for (int k = 0; k < DisplayBlock::kLayers; ++k) {
    std::vector<uint8_t> record(sizeof(LayerRecord));
    std::memcpy(record.data(), &block.layers[k], sizeof(LayerRecord));
    report(uint16_t(kMainLayerEvent + p[0]), record, k);
  }
}

}  // namespace zeb::sim
