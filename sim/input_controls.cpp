/*
 * Keeps the simulated inputs in MachineState and sends back raw bytes of whatever was changed.
 * Control lines go through InputControl and command codes through ApplyInputCommand; both edit the
 * same records, then report from them, so a report shows the state after the edit. InputOptionLine
 * only rewrites a command line option as control line text, which leaves the range checks to
 * InputControl. The link table is a separate 20-byte buffer owned by the caller and changed in
 * place.
 */
#include "sim/input_controls.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zeb::sim {

namespace {

constexpr uint16_t kInputChanged = 10, kInputTiming = 23, kInputParts = 26, kInputVga = 38, kLinkTable = 48;
constexpr size_t kLinkTableSize = 20;

// Copies the object's memory as it lies, so the field order and packing of the record are what the
// receiver sees. Nothing checks that from + n stays within v.
template <class T>
std::vector<uint8_t> Bytes(const T& v, size_t from = 0, size_t n = sizeof(T)) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v) + from;
  return {p, p + n};
}

// Low byte first: the bytes 80 07 (hex) give 0x0780, which is 1920.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The result points into the machine state, so writing through it changes the input itself. If two
// inputs share a slot and port, the first one is taken.
InputRecord* Find(MachineState& s, uint8_t slot, uint8_t port) {
  for (InputRecord& r : s.inputs)
    if (r.IsPresent() && r.IPBOARDSLOT == slot && r.IPBOARDINDEX == port) return &r;
  return nullptr;
}

// For the pre-crop command, whose payload carries a slot but no port.
InputRecord* FindBySlot(MachineState& s, uint8_t slot) {
  for (InputRecord& r : s.inputs)
    if (r.IsPresent() && r.IPBOARDSLOT == slot) return &r;
  return nullptr;
}

bool ParseHex(const std::string& hex, std::vector<uint8_t>* out) {
  // With an even length, each step below has two characters to read. An empty string passes and
  // gives no bytes.
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &v) != 1) return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

}  // namespace

// Slot, index and type must be set before the call: the EDID address is copied from the first two,
// and the type decides whether the pre-crop windows are filled.
void SetReportedInputValues(InputRecord& r, int w, int h) {
  // One missing side replaces both, so 1280 x 0 also becomes 1920 x 1080.
  if (w <= 0 || h <= 0) w = 1920, h = 1080;
  r.IPBOARDCAPONOFF = 0;
  r.IPBOARDCAPHS = r.IPBOARDCAPVS = 0;
  r.IPBOARDCAPHACT = r.IPBOARDCAPHACTORG = uint16_t(w);
  r.IPBOARDCAPVACT = r.IPBOARDCAPVACTORG = uint16_t(h);
  r.IPBOARDBRIGHTNESS = r.IPBOARDCONTRAST = r.IPBOARDSATURATION = 128;
  // The EDID offers the picture's own timing: up to 1920 x 1200 at 60 Hz with
  // the blanking of 1080p (2200 x 1125 there), above it 30 Hz with reduced
  // blanking, which keeps 3840 x 2160 within a DisplayPort input's clock.
  const bool large = w * h > 1920 * 1200;
  // Both EDID sets get the same timing, so it doesn't matter which one the connector selects. The
  // rate is in hundredths of a hertz: 3840 x 2160 counts as large and gets totals of 4000 x 2222
  // at 3000, a pixel clock of about 267 MHz.
  for (int set = 0; set < 2; ++set) {
    r.IPBOARD_EDIDHACT[set] = uint16_t(w);
    r.IPBOARD_EDIDVACT[set] = uint16_t(h);
    r.IPBOARD_EDIDFPS[set] = large ? 3000 : 6000;
    r.IPBOARD_EDIDHTOTAL[set] = uint16_t(w + (large ? 160 : 280));
    r.IPBOARD_EDIDVTOTAL[set] = uint16_t(h + (large ? 62 : 45));
    r.IPBOARD_EDIDHSYNC[set] = large ? 32 : 44;
    r.IPBOARD_EDIDVSYNC[set] = 5;
    r.IPBOARD_EDIDGAMMA[set] = 220;
  }
  r.IPBOARDEDIDSLOT = r.IPBOARDSLOT;
  r.IPBOARDEDIDINDEX = r.IPBOARDINDEX;
  if (r.IPBOARDTYPE != kInputType4K) return;
  // A 3840 x 2160 picture gives four 1920 x 1080 windows starting at (0,0), (1920,0), (0,1080) and
  // (1920,1080). The starts follow the real half size even when the window is capped: at 4096 wide
  // the right-hand windows start at 2048 but are 1920 wide.
  const int qw = std::min(w / 2, 1920), qh = std::min(h / 2, 1080);
  for (int q = 0; q < 4; ++q) {
    PreCropWindow& pw = r.preCrop[q];
    pw.IPBOARD4KSLOT = r.IPBOARDSLOT;
    pw.IPBOARD4KHS = uint16_t(q % 2 * (w / 2));
    pw.IPBOARD4KVS = uint16_t(q / 2 * (h / 2));
    pw.IPBOARD4KHACT = uint16_t(qw);
    pw.IPBOARD4KVACT = uint16_t(qh);
    pw.IPBOARD4KSTANDHACT = uint16_t(w);
    pw.IPBOARD4KSTANDVACT = uint16_t(h);
  }
}

bool IsInputControl(const std::string& cmd) { return cmd == "input" || cmd == "inputis" || cmd == "linktable"; }

bool InputOptionLine(const std::string& option, std::string* line, std::string* why) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(option);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (parts.size() < 5 || parts.size() > 6) {
    *why = "bad --input " + option + " (IP,N,TYPE,W,H[,CONNECTOR])";
    return false;
  }
  std::string out = "input";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& v = parts[i];
    const bool number = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
    // A blank inside a part would shift the words of the control line, so it is refused even in
    // the IP, the one part that need not be a number.
    if (v.empty() || v.find_first_of(" \t\r\n") != std::string::npos || (i > 0 && !number)) {
      *why = "bad --input " + option + " (IP,N,TYPE,W,H[,CONNECTOR])";
      return false;
    }
    out += ' ' + v;
  }
  *line = out;
  return true;
}

std::string InputControl(const std::string& cmd, std::istringstream& in, MachineState& state, uint8_t* linkTable,
                         const InputReport& report) {
  if (cmd == "linktable") {
    int o[4] = {-1, -1, -1, -1};
    in >> o[0] >> o[1] >> o[2] >> o[3];
    // All four octets are checked before the table is touched, so a refused line leaves it as it
    // was. A missing one is still -1 and fails here.
    for (int v : o)
      if (v < 0 || v > 255) return "error: linktable IP O0 O1 O2 O3";
    for (int k = 0; k < 4; ++k) linkTable[k] = uint8_t(o[k]);
    report(kLinkTable, std::vector<uint8_t>(linkTable, linkTable + kLinkTableSize));
    return "ok";
  }
  int n = -1;
  in >> n;
  if (n < 0 || n >= MachineState::kInputs) return "error: " + cmd + " IP N ...";
  InputRecord& r = state.inputs[size_t(n)];
  if (cmd == "inputis") {
    std::string hex;
    std::vector<uint8_t> want;
    // Shorter HEX compares just the start of the record; longer HEX is refused because memcmp
    // would read past the record's end.
    if (!(in >> hex) || !ParseHex(hex, &want) || want.size() > sizeof(InputRecord)) return "error: inputis IP N HEX";
    return std::memcmp(&r, want.data(), want.size()) == 0 ? "ok" : "error: input " + std::to_string(n) + " differs";
  }
  int type = -1, w = -1, h = -1, connector = 0;
  in >> type >> w >> h;
  // The connector is optional: when the read fails, 0 (HDMI) stands.
  if (!(in >> connector)) connector = 0;
  if (type < 0 || type > 13 || w < 0 || w > 65535 || h < 0 || h > 65535 || connector < 0 || connector > 1)
    return "error: input IP N TYPE W H [CONNECTOR]";
  r.IPBOARDSLOT = uint8_t(n);
  r.IPBOARDINDEX = 0;
  r.IPBOARDTYPE = uint8_t(type);
  r.IPBOARD4KPort = uint8_t(connector);
  r.IPBOARDCAPHACTSTD = uint16_t(w);
  r.IPBOARDCAPVACTSTD = uint16_t(h);
  SetReportedInputValues(r, w, h);
  // SetReportedInputValues returns early for inputs that aren't 4K boards, so the slot is written
  // into the windows here for the other types.
  for (PreCropWindow& pw : r.preCrop) pw.IPBOARD4KSLOT = uint8_t(n);
  report(kInputChanged, Bytes(r));
  return "ok";
}

// No payload length is passed, so the caller must supply enough bytes: code 25 reads up to p[22],
// code 24 up to p[18]. True means the code belongs here, even if no input matched and nothing was
// reported.
bool ApplyInputCommand(uint16_t code, const uint8_t* p, MachineState& s, uint8_t* linkTable, const InputReport& report) {
  switch (code) {
    case 24: {  // EDID: slot, port, FE, HAct, VAct, rate, gamma, HTotal, HSync, VTotal, VSync
      InputRecord* r = Find(s, p[0], p[1]);
      if (!r) return true;
      // A 4K board on its HDMI connector (0) uses the second EDID set; its DisplayPort connector
      // and the other input types use the first.
      const int set = r->IPBOARDTYPE == kInputType4K && r->IPBOARD4KPort == 0 ? 1 : 0;
      r->IPBOARD_EDIDHACT[set] = U16(p + 3);
      r->IPBOARD_EDIDVACT[set] = U16(p + 5);
      r->IPBOARD_EDIDFPS[set] = U16(p + 7);
      r->IPBOARD_EDIDGAMMA[set] = U16(p + 9);
      r->IPBOARD_EDIDHTOTAL[set] = U16(p + 11);
      r->IPBOARD_EDIDHSYNC[set] = U16(p + 13);
      r->IPBOARD_EDIDVTOTAL[set] = U16(p + 15);
      r->IPBOARD_EDIDVSYNC[set] = U16(p + 17);
      r->IPBOARDEDIDSLOT = r->IPBOARDSLOT;
      r->IPBOARDEDIDINDEX = r->IPBOARDINDEX;
      // The report is a 34-byte slice of the record that starts at the EDID slot, which is why
      // slot and index are stamped just above.
      report(kInputTiming, Bytes(*r, offsetof(InputRecord, IPBOARDEDIDSLOT), 34));
      return true;
    }
    case 25: {  // picture and crop; mode 1 resets the crop, mode 2 the picture
      InputRecord* r = Find(s, p[0], p[1]);
      if (!r) return true;
      // Mode 0 takes all values from the payload. A mode above 2 changes nothing, yet the record
      // is still reported.
      if (p[2] == 0) {
        r->IPBOARDCAPHS = U16(p + 3), r->IPBOARDCAPVS = U16(p + 5);
        r->IPBOARDCAPHACT = U16(p + 7), r->IPBOARDCAPVACT = U16(p + 9);
        r->IPBOARDCAPHACTORG = U16(p + 11), r->IPBOARDCAPVACTORG = U16(p + 13);
        r->IPBOARDBRIGHTNESS = U16(p + 15), r->IPBOARDCONTRAST = U16(p + 17);
        r->IPBOARDCAPONOFF = p[22];
      } else if (p[2] == 1) {
        r->IPBOARDCAPHS = r->IPBOARDCAPVS = 0;
        r->IPBOARDCAPHACT = r->IPBOARDCAPHACTSTD, r->IPBOARDCAPVACT = r->IPBOARDCAPVACTSTD;
      } else if (p[2] == 2) {
        r->IPBOARDBRIGHTNESS = r->IPBOARDCONTRAST = 128;
      }
      report(kInputChanged, Bytes(*r));
      return true;
    }
    case 27: {  // one pre-crop window: slot, window 1..4, HPos, VPos, HAct, VAct, reference size
      InputRecord* r = FindBySlot(s, p[0]);
      if (!r || p[1] < 1 || p[1] > 4) return true;
      PreCropWindow& w = r->preCrop[p[1] - 1];
      w.IPBOARD4KHS = U16(p + 2), w.IPBOARD4KVS = U16(p + 4);
      w.IPBOARD4KHACT = U16(p + 6), w.IPBOARD4KVACT = U16(p + 8);
      w.IPBOARD4KSTANDHACT = U16(p + 10), w.IPBOARD4KSTANDVACT = U16(p + 12);
      w.IPBOARD4KSLOT = r->IPBOARDSLOT;
      // The array goes in by reference and keeps its full size, so the unchanged windows are sent
      // along with the edited one.
      report(kInputParts, Bytes(r->preCrop));
      return true;
    }
    case 36: case 37: {  // VGA adjustment / ADC calibration
      InputRecord* r = Find(s, p[0], p[1]);
      if (!r) return true;
      r->vgaAdjust[0] = r->IPBOARDSLOT;
      r->vgaAdjust[1] = r->IPBOARDINDEX;
      // Code 37 skips this block, so its answer carries the adjustment values already stored.
      if (code == 36) {
        r->vgaAdjust[8] = p[3];
        std::memcpy(&r->vgaAdjust[12], p + 4, 2);
        std::memcpy(&r->vgaAdjust[2], p + 6, 2);
        std::memcpy(&r->vgaAdjust[4], p + 8, 2);
      }
      report(kInputVga, std::vector<uint8_t>(r->vgaAdjust, r->vgaAdjust + 20));
      return true;
    }
    case 47: {  // the source of link P0: slot, port, part, octet of the machine holding it
      // The machine's record: octets of links 0..3, then per link slot, port, octet, part.
      if (p[0] > 3) return true;
      // Link 2 starts at byte 4 + 4 * 2 = 12, and link 3 ends at byte 20, the table's size. The
      // payload has part before octet and the table octet before part, hence the crossed indexes
      // below.
      uint8_t* l = linkTable + 4 + 4 * p[0];
      l[0] = p[1], l[1] = p[2], l[2] = p[4], l[3] = p[3];
      report(kLinkTable, std::vector<uint8_t>(linkTable, linkTable + kLinkTableSize));
      return true;
    }
    default: return false;
  }
}

}  // namespace zeb::sim
