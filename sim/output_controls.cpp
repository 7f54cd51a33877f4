/*
 * Changes the blending, clone mask and output windows in a MachineState and reports each change
 * through callbacks, which may be empty. Binary commands enter through ApplyOutputCommand and text
 * lines through OutputControl, and both work on the same state, so a line can check what a command
 * did. IsOutputControl picks out the lines that belong here; the caller must have taken the
 * command word, and whatever precedes the arguments, off the stream. No lock is taken.
 */
#include "sim/output_controls.h"

#include <cstdio>
#include <cstring>

namespace zeb::sim {

namespace {
constexpr uint16_t kMainOutputEvent = 13, kAuxOutputEvent = 17;  // bank 0; bank 1 is the next id
constexpr uint16_t kMainBlend = 34, kMainBlendCurve = 35, kAuxBlend = 36, kAuxBlendCurve = 37;

std::vector<uint8_t> Raw(const BlendRecord& r) {
  std::vector<uint8_t> v(sizeof r);
  std::memcpy(v.data(), &r, sizeof r);
  return v;
}

// Upper-case digits. blendis compares text, so its BYTES must be upper case too.
std::string Hex(const BlendRecord& r) {
  std::string out;
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  char two[4];
  for (std::size_t i = 0; i < sizeof r; ++i) {
    std::snprintf(two, sizeof two, "%02X", b[i]);
    out += two;
  }
  return out;
}
}  // namespace

// The payload's length is not passed, so the caller must ensure it: code 34 reads 27 bytes, code
// 35 reads up to p[21] and code 46 reads one.
bool ApplyOutputCommand(uint16_t code, const uint8_t* p, MachineState& s, const OutputReports& reports) {
  if (code == 34 || code == 35) {
    const uint8_t output = code == 34 ? p[0] : p[20];
    const uint8_t side = code == 34 ? p[1] : p[21];
    // The code is still one of ours, so the result is true, but nothing is changed or reported.
    if (output > 7 || side > 1) return true;
    DisplayBlock* blocks = side == 0 ? s.mainBlocks : s.auxBlocks;
    for (int b = 0; b < MachineState::kBlocks; ++b) {
      BlendRecord& r = blocks[b].blends[output];
      if (code == 34) {
        for (int e = 0; e < 4; ++e) {
          BlendEdge& edge = r.edges[e];
          // Two bits per edge, on and then side: 0x0C switches on edge 1 alone, with side 1.
          edge.edgeOn = (p[2] >> (2 * e)) & 1;
          edge.edgeSide = (p[2] >> (2 * e + 1)) & 1;
          const uint8_t* q = p + 3 + 6 * e;
          edge.edgeGamma = q[0];
          edge.edgeTable = q[1];
          // The parameters arrive high byte first: 0x01 0x2C is 300.
          edge.edgeParam1 = uint16_t(q[2] << 8 | q[3]);
          edge.edgeParam2 = uint16_t(q[4] << 8 | q[5]);
        }
      } else {
        std::memcpy(r.customCurve, p, sizeof r.customCurve);
      }
    }
    if (reports.event) {
      const uint16_t id = code == 34 ? (side == 0 ? kMainBlend : kAuxBlend) : (side == 0 ? kMainBlendCurve : kAuxBlendCurve);
      // The loop gave both banks the same values, so one event, taken from bank 0, stands for
      // both.
      reports.event(id, Raw(blocks[0].blends[output]), output);
    }
    return true;
  }
  if (code == 46) {
    s.statusByte28 = p[0];
    if (reports.status) reports.status();
    return true;
  }
  return false;
}

bool IsOutputControl(const std::string& cmd) {
  return cmd == "clone" || cmd == "cloneis" || cmd == "blendis" || cmd == "outwindow";
}

std::string OutputControl(const std::string& cmd, std::istringstream& in, MachineState& s, const OutputReports& reports) {
  if (cmd == "clone" || cmd == "cloneis") {
    // The starting -1 stays if the argument is missing, and so fails the range check. The other
    // lines use it the same way.
    long mask = -1;
    in >> mask;
    if (mask < 0 || mask > 255) return "error: " + cmd + " IP MASK (0..255)";
    if (cmd == "cloneis")
      return s.statusByte28 == mask ? "ok" : "error: the clone mask is " + std::to_string(s.statusByte28);
    s.statusByte28 = uint8_t(mask);
    if (reports.status) reports.status();
    return "ok";
  }
  if (cmd == "outwindow") {
    std::string side;
    long bank = -1, o = -1, x = -1, y = -1, w = -1, h = -1;
    in >> side >> bank >> o >> x >> y >> w >> h;
    if ((side != "main" && side != "aux") || bank < 0 || bank > 1 || o < 0 || o > 7 || x < 0 || x > 65535 || y < 0 ||
        y > 65535 || w < 0 || w > 65535 || h < 0 || h > 65535)
      return "error: outwindow IP main|aux BANK O X Y W H";
    DisplayBlock& block = side == "main" ? s.mainBlocks[bank] : s.auxBlocks[bank];
    OutputRecord& r = block.outputs[o];
    r.OUTPUTDISPHS = uint16_t(x), r.OUTPUTDISPVS = uint16_t(y), r.OUTPUTDISPHACT = uint16_t(w), r.OUTPUTDISPVACT = uint16_t(h);
    // A machine reports the records of its output boards as one set.
    for (const OutputRecord& each : block.outputs) {
      if (each.OPBOARDSLOT == 255 || !reports.event) continue;
      std::vector<uint8_t> record(sizeof each);
      std::memcpy(record.data(), &each, sizeof each);
      // The bank is added to the side's first id: main gives 13 or 14, aux 17 or 18.
      reports.event(uint16_t((side == "main" ? kMainOutputEvent : kAuxOutputEvent) + bank), record, 0);
    }
    return "ok";
  }
  if (cmd == "blendis") {
    std::string side, bytes;
    long o = -1;
    in >> side >> o >> bytes;
    // An odd count would end in half a byte, and 104 digits are the whole 52-byte record.
    if ((side != "main" && side != "aux") || o < 0 || o > 7 || bytes.size() % 2 != 0 || bytes.size() > 104)
      return "error: blendis IP main|aux O HEX";
    const DisplayBlock* blocks = side == "main" ? s.mainBlocks : s.auxBlocks;
    for (int b = 0; b < MachineState::kBlocks; ++b) {
      const std::string have = Hex(blocks[b].blends[o]);
      // Compares only as many digits as were given, and the first bank that differs ends the
      // check.
      if (have.compare(0, bytes.size(), bytes) != 0) return "error: bank " + std::to_string(b) + " holds " + have;
    }
    return "ok";
  }
  return "error: unknown command " + cmd;
}

}  // namespace zeb::sim
