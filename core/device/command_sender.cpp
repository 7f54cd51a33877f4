// The command table: one row per code naming the function that lays out its
// 32-byte payload, and those layout functions.
#include "core/device/command_sender.h"

#include <cstring>
#include <iterator>

#include "core/records/machine_state.h"

namespace zeb {
namespace {

// Field offsets inside the records the layouts read, by name.
#define AT(Record, field) offsetof(Record, field)

// Nothing checks the ranges at run time, so from + count and to + count must each stay within 32
// in every table row.
struct ByteCopy {
  std::uint8_t from, to, count;  // P[to..to+count) = d[from..from+count)
};

// Declared ahead because Layout takes a Row while Row itself stores a Layout.
struct Row;
using Layout = PayloadResult (*)(const Row& row, const std::uint8_t* d, const CommandSources& s, Payload& p);

// The row is handed back to its own build function, so one layout can serve several codes that
// differ only in arg or copies.
struct Row {
  Layout build;
  std::uint8_t arg;    // Layer/Output: pair (kMain, kAux) + block; ColorKey: Main block
  ByteCopy copies[2];  // CopyBytes only; unused entries have count 0
};

// The values leave bit 0 free for the block number: kAux + 1 is 3, which the layouts split into
// pair 3 & 2 = 2 and block 3 & 1 = 1.
constexpr std::uint8_t kMain = 0, kAux = 2;
constexpr auto kBuilt = PayloadResult::Built;
constexpr auto kNoMachine = PayloadResult::NoMachine;
constexpr auto kBadIndex = PayloadResult::BadIndex;

// There is no range check, so block must be 0 or 1. Block 1 of the Main pair starts at 4 + 1608 =
// 1612.
const std::uint8_t* Block(const std::uint8_t* state, int pair, int block) {
  return state + (pair == kAux ? wire::kAuxBlocks : wire::kMainBlocks) + wire::kBlockSize * block;
}

// Callers keep i within 0 to 7: eight outputs of 44 bytes from offset 8 end at 360, exactly where
// the layers begin.
const std::uint8_t* BlockOutput(const std::uint8_t* block, int i) {
  return block + wire::kBlockOutputs + wire::kOutputSize * i;
}

// Callers keep i within 0 to 15: sixteen layers of 52 bytes from offset 360 end at 1192, where the
// blend records begin.
const std::uint8_t* BlockLayer(const std::uint8_t* block, int i) {
  return block + wire::kBlockLayers + wire::kLayerSize * i;
}

// Callers keep i within 0 to 39: forty inputs of 156 bytes from 3636 end at 9876, where the ETH
// map begins.
const std::uint8_t* StateInput(const std::uint8_t* state, int i) { return state + wire::kInputs + wire::kInputSize * i; }

// Copies the bytes instead of casting the pointer, because a plain byte buffer promises no
// alignment for a 32-bit read.
std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A stored 0 gives block 1 and a stored 1 gives block 0. Any other value gives -1, which callers
// must test before passing the result to Block.
int EditedBlockOf(const std::uint8_t* state, int pair) {
  return EditedBlock(ReadI32(state + (pair == kAux ? wire::kAuxProgramBlock : wire::kMainProgramBlock)));
}

// ---- Layouts of caller bytes only ----------------------------------------------

PayloadResult AllCaller(const Row&, const std::uint8_t* d, const CommandSources&, Payload& p) {
  std::memcpy(p.data(), d, 32);
  return kBuilt;
}

// Writes nothing, because BuildPayload has already filled the payload with kFiller.
PayloadResult FillerOnly(const Row&, const std::uint8_t*, const CommandSources&, Payload&) { return kBuilt; }

// Bytes that no copy covers keep the filler. Code 11, for example, puts d[1] and d[2] at p[0] and
// p[1], d[0] at p[31], and leaves p[2] to p[30] at 0x55.
PayloadResult CopyBytes(const Row& row, const std::uint8_t* d, const CommandSources&, Payload& p) {
  for (const ByteCopy& c : row.copies)
    if (c.count) std::memcpy(&p[c.to], &d[c.from], c.count);
  return kBuilt;
}

// The fourth number of a valid IPv4 text (four dot-separated parts of one to
// three characters); false for any other text.
bool FourthNumber(const char* ip, unsigned& value) {
  const char* parts[4] = {};
  int lengths[4] = {};
  int n = 0;
  const char* start = ip;
  for (const char* c = ip;; ++c) {
    if (*c == '.' || *c == '\0') {
      // A fifth part is refused here, before it could be stored past the end of the two arrays.
      if (n == 4) return false;
      parts[n] = start;
      lengths[n] = static_cast<int>(c - start);
      ++n;
      // The terminator also closes the last part, so the loop leaves only after that part has been
      // recorded.
      if (*c == '\0') break;
      start = c + 1;
    }
  }
  if (n != 4) return false;
  for (int length : lengths)
    if (length < 1 || length > 3) return false;
  // Digits are gathered from the left, so a last part of "37" goes from 3 to 3 * 10 + 7 = 37. The
  // length test above limits this to three digits.
  value = 0;
  for (int i = 0; i < lengths[3] && parts[3][i] >= '0' && parts[3][i] <= '9'; ++i)
    value = value * 10 + static_cast<unsigned>(parts[3][i] - '0');
  return true;
}

// Needs no machine state and succeeds for every input; whatever does not apply to the mode or the
// sources stays filler.
PayloadResult TakeLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  enum { kMode = 0, kTime = 1, kMainFlag = 2, kAuxFlag = 3, kTbar = 10, kMachines = 16 };
  p[kMode] = d[0];
  p[kMainFlag] = d[2];
  p[kAuxFlag] = d[3];
  const auto tbar = static_cast<std::uint8_t>(s.tbarPosition);
  // Mode 0 sends the T-bar position, mode 3 sends time and position, and other modes apart from 1
  // leave both bytes as filler.
  switch (d[0]) {
    case 0: p[kTbar] = tbar; break;
    case 1:
      // The time goes out only when the T-bar rests at either end; at 40, say, p[kTime] stays
      // 0x55.
      if (s.tbarPosition == 0 || s.tbarPosition == 100) p[kTime] = d[1];
      break;
    case 3: p[kTime] = d[1], p[kTbar] = tbar; break;
    default: break;
  }
  // An active group takes precedence over the current machine and fills all of p[16] to p[31].
  if (s.groupMembers) {
    std::memcpy(&p[kMachines], s.groupMembers, 16);
    return kBuilt;
  }
  unsigned octet = 0;
  // Without a group only p[16] is set, and p[17] to p[31] stay filler. A missing or malformed IP
  // text leaves p[16] as filler too, and the payload still counts as built.
  if (s.currentIp && FourthNumber(s.currentIp, octet)) p[kMachines] = static_cast<std::uint8_t>(octet);
  return kBuilt;
}

// ---- Display blocks ------------------------------------------------------------------

PayloadResult LayerLayout(const Row& row, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  // Checked before any record address is computed, since d[0] selects one of the block's 16
  // layers.
  if (d[0] > 15) return kBadIndex;
  // The row's arg picks the block and the caller's byte picks the layer, so codes 1, 2, 16 and 17
  // share this function.
  const auto* r = BlockLayer(Block(s.currentState, row.arg & 2, row.arg & 1), d[0]);
  p[0] = r[AT(LayerRecord, VSBOARDSLOT)];
  p[1] = r[AT(LayerRecord, VSBOARDINDEX)];
  std::memcpy(&p[2], r + AT(LayerRecord, VSZOOMHS), 12);  // crop window and source size, 16-bit each
  // The four fields are listed by offset so that one loop can pack them, whatever their order in
  // the record.
  const std::size_t place[4] = {AT(LayerRecord, VSHS), AT(LayerRecord, VSVS), AT(LayerRecord, VSHACT),
                                AT(LayerRecord, VSVACT)};
  // Each value takes three bytes: v = 0 fills p[14] to p[16] and v = 3 fills p[23] to p[25],
  // ending just before the flags.
  for (int v = 0; v < 4; ++v) std::memcpy(&p[14 + 3 * v], r + place[v], 3);  // low three bytes
  // Two switches share one byte, on/off in the low half and zoom in the high half: both at 1 give
  // 0x11.
  p[26] = static_cast<std::uint8_t>(r[AT(LayerRecord, VSONOFF)] | (r[AT(LayerRecord, VSZOOMONOFF)] << 4));
  p[27] = r[AT(LayerRecord, VSKEY)];
  p[28] = r[AT(LayerRecord, VSAREA)];
  // p[29] is skipped and keeps the filler.
  p[30] = d[0];
  p[31] = r[AT(LayerRecord, VSALPHA)];
  return kBuilt;
}

PayloadResult OutputLayout(const Row& row, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 7) return kBadIndex;
  const auto* r = BlockOutput(Block(s.currentState, row.arg & 2, row.arg & 1), d[0]);
  p[0] = r[AT(OutputRecord, OPBOARDSLOT)];
  p[1] = r[AT(OutputRecord, OPBOARDINDEX)];
  // p[3] is not written and stays filler.
  p[2] = r[AT(OutputRecord, OUTPUTONOFF)];
  std::memcpy(&p[4], r + AT(OutputRecord, OPPANELHACT), 4);   // panel size
  std::memcpy(&p[8], r + AT(OutputRecord, OUTPUTDISPHS), 8);  // display window
  std::memcpy(&p[16], r + AT(OutputRecord, OUTPUTHS), 8);     // position
  p[24] = d[0];
  // The pairs differ from p[25] on. AUX puts the size straight at p[25] to p[28]; Main puts
  // brightness and contrast first, which moves the size to p[27] to p[30].
  if (row.arg & 2) {
    std::memcpy(&p[25], r + AT(OutputRecord, OUTPUTHACT), 4);
  } else {
    p[25] = r[AT(OutputRecord, OPBRIGHTNESS)];
    p[26] = r[AT(OutputRecord, OPCONTRAST)];
    std::memcpy(&p[27], r + AT(OutputRecord, OUTPUTHACT), 4);
  }
  return kBuilt;
}

PayloadResult ColorKeyLayout(const Row& row, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 15) return kBadIndex;
  // Here arg is the bare block number, since color keys are laid out only for the Main pair.
  const auto* r = BlockLayer(Block(s.currentState, kMain, row.arg), d[0]);
  std::memcpy(&p[0], r + AT(LayerRecord, VSCOLORKEYONOFF), 7);  // first key: on, R, G, B ranges
  std::memcpy(&p[7], r + AT(LayerRecord, VSR1MIN), 6);          // second key's ranges
  p[13] = r[AT(LayerRecord, VSCOLORKEY1ONOFF)];
  p[30] = d[0];
  return kBuilt;
}

// d[0] names a Main block directly, 0 or 1, not the edited one.
PayloadResult OutputColorsLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 1) return kBadIndex;
  const auto* block = Block(s.currentState, kMain, d[0]);
  p[0] = d[0];
  // Three color bytes per output: output 0 lands at p[1] to p[3] and output 7 at p[22] to p[24].
  // The rest stays filler.
  for (int i = 0; i < 8; ++i) std::memcpy(&p[1 + 3 * i], BlockOutput(block, i) + AT(OutputRecord, OPBKG_R), 3);
  return kBuilt;
}

// The blend record of output d[0] in the edited block of pair d[1] (0 Main, 1 AUX).
PayloadResult EditedBlend(const std::uint8_t* d, const CommandSources& s, const std::uint8_t*& blend) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 7 || d[1] > 1) return kBadIndex;
  // The caller's 0 or 1 must be mapped, because kAux is 2 and Block compares against that value.
  const int pair = d[1] == 0 ? kMain : kAux;
  const int edited = EditedBlockOf(s.currentState, pair);
  // Without an edited block, -1 would make Block point before the pair's first block.
  if (edited < 0) return kBadIndex;
  // The output parameter is set only on success, so callers must return on any other result before
  // using it.
  blend = Block(s.currentState, pair, edited) + wire::kBlockBlends + wire::kBlendSize * d[0];
  return kBuilt;
}

PayloadResult EdgeBlendLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  const std::uint8_t* b = nullptr;
  if (PayloadResult r = EditedBlend(d, s, b); r != kBuilt) return r;
  p[0] = d[0];
  p[1] = d[1];
  // Each edge owns two bits, on at 2k and side at 2k + 1. With edge 0 on, and edge 1 on with its
  // side set, the mask is 1 + 4 + 8 = 13.
  std::uint8_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const auto* e = b + AT(BlendRecord, edges) + sizeof(BlendEdge) * k;
    if (e[AT(BlendEdge, edgeOn)]) mask |= static_cast<std::uint8_t>(1u << (2 * k));
    if (e[AT(BlendEdge, edgeSide)]) mask |= static_cast<std::uint8_t>(1u << (2 * k + 1));
    // Six bytes per edge: edge 0 fills p[3] to p[8] and edge 3 fills p[21] to p[26].
    p[3 + 6 * k] = e[AT(BlendEdge, edgeGamma)];
    p[4 + 6 * k] = e[AT(BlendEdge, edgeTable)];
    p[5 + 6 * k] = e[AT(BlendEdge, edgeParam1) + 1];  // high byte first
    p[6 + 6 * k] = e[AT(BlendEdge, edgeParam1)];
    p[7 + 6 * k] = e[AT(BlendEdge, edgeParam2) + 1];
    p[8 + 6 * k] = e[AT(BlendEdge, edgeParam2)];
  }
  p[2] = mask;
  return kBuilt;
}

PayloadResult BlendCurveLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  const std::uint8_t* b = nullptr;
  if (PayloadResult r = EditedBlend(d, s, b); r != kBuilt) return r;
  // The curve takes p[0] to p[15]; p[16] to p[19] stay filler before the output and pair numbers.
  std::memcpy(&p[0], b + AT(BlendRecord, customCurve), 16);
  p[20] = d[0];
  p[21] = d[1];
  return kBuilt;
}

PayloadResult OutputBackgroundsLayout(const Row&, const std::uint8_t*, const CommandSources& s, Payload& p) {
  // A given target replaces the current machine even when its state is null, so another machine's
  // colors are not sent to it by mistake.
  const std::uint8_t* machine = s.hasTarget ? s.targetState : s.currentState;
  if (!s.hasTarget && !machine) return kNoMachine;
  if (!machine) return kBuilt;  // unknown target: 32 filler bytes still go to it
  const int edited = EditedBlockOf(machine, kMain);
  // Unlike the other layouts that need the edited block, this one still succeeds and sends plain
  // filler when there is none.
  if (edited < 0) return kBuilt;
  const auto* block = Block(machine, kMain, edited);
  for (int i = 0; i < 8; ++i) {
    const auto* o = BlockOutput(block, i);
    // Four bytes for each of eight outputs use up the whole payload.
    p[4 * i] = o[AT(OutputRecord, OPLOGOINFO)];
    std::memcpy(&p[4 * i + 1], o + AT(OutputRecord, OPBKG_R), 3);
  }
  return kBuilt;
}

PayloadResult OutputPictureLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 7) return kBadIndex;
  // The output is taken from the block being edited, so the same d[0] can read a different record
  // once the program block value changes.
  const int edited = EditedBlockOf(s.currentState, kMain);
  if (edited < 0) return kBadIndex;
  const auto* o = BlockOutput(Block(s.currentState, kMain, edited), d[0]);
  p[0] = o[AT(OutputRecord, OPBOARDSLOT)];
  p[1] = o[AT(OutputRecord, OPBOARDINDEX)];
  p[2] = o[AT(OutputRecord, OPBRIGHTNESS)];
  p[3] = o[AT(OutputRecord, OPCONTRAST)];
  return kBuilt;
}

// ---- Inputs, ETH map, AUX loop, multiviewer, labels, links ---------------------------

PayloadResult EthMapLayout(const Row&, const std::uint8_t*, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  const auto* map = s.currentState + wire::kEthMap;
  for (int i = 0; i < 18; ++i) {
    if (i == 8 || i == 17) continue;  // the two fixed entries travel elsewhere
    const auto* e = map + wire::kEthSize * i;
    // Entries after the skipped one move down by one pair: entry 7 goes to p[14], entry 9 to p[16]
    // and entry 16 to p[30], so the 16 pairs fill all 32 bytes.
    const int at = i < 8 ? 2 * i : 2 * i - 2;
    p[at] = e[AT(EthEntry, ETHSLOT)];
    // Index goes in the high half and area in the low half: index 3 with area 2 gives 0x32. The
    // index is masked to four bits first; the area is used as stored.
    p[at + 1] = static_cast<std::uint8_t>(((e[AT(EthEntry, ETHINDEX)] & 0x0F) << 4) | e[AT(EthEntry, ETHAREA)]);
  }
  return kBuilt;
}

PayloadResult AuxLoopLayout(const Row&, const std::uint8_t*, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  const auto* loop = s.currentState + wire::kAuxLoop;
  // The table keeps slots, indexes and flags in three separate arrays, and the payload wants them
  // as triples, filling p[0] to p[8].
  for (int i = 0; i < 3; ++i) {
    p[3 * i] = loop[AT(AuxLoopTable, auxLoopSlot) + i];
    p[3 * i + 1] = loop[AT(AuxLoopTable, auxLoopIndex) + i];
    p[3 * i + 2] = loop[AT(AuxLoopTable, auxLoopFlag) + i];
  }
  return kBuilt;
}

PayloadResult MvInputWindowsLayout(const Row&, const std::uint8_t*, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  for (int i = 0; i < 10; ++i) {
    const auto* w = s.currentState + wire::kMvInputWindows + wire::kMvInputSize * i;
    // Ten pairs fill p[0] to p[19]; the bytes from there to p[30] stay filler.
    p[2 * i] = w[AT(MvInputWindow, mvInput)];
    p[2 * i + 1] = w[AT(MvInputWindow, mvPage)];
  }
  p[31] = 0xAA;
  return kBuilt;
}

PayloadResult InputConnectorLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 39) return kBadIndex;
  const auto* in = StateInput(s.currentState, d[0]);
  p[0] = in[AT(InputRecord, IPBOARDSLOT)];
  // This second byte is what sets the layout apart from QueryInputLayout, which sends IPBOARDINDEX
  // instead.
  p[1] = in[AT(InputRecord, IPBOARD4KPort)];
  return kBuilt;
}

PayloadResult QueryInputLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 39) return kBadIndex;
  const auto* in = StateInput(s.currentState, d[0]);
  p[0] = in[AT(InputRecord, IPBOARDSLOT)];
  p[1] = in[AT(InputRecord, IPBOARDINDEX)];
  return kBuilt;
}

PayloadResult PreCropLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 39 || d[1] > 3) return kBadIndex;
  const auto* in = StateInput(s.currentState, d[0]);
  // The windows lie inside the input's own record, 14 bytes apart from offset 66: window 2 starts
  // at 66 + 28 = 94.
  const auto* w = in + wire::kPreCropOffset + wire::kPreCropSize * d[1];
  p[0] = in[AT(InputRecord, IPBOARDSLOT)];
  // The payload counts windows from 1, while d[1] counts from 0 when it selects the record.
  p[1] = static_cast<std::uint8_t>(d[1] + 1);
  std::memcpy(&p[2], w + AT(PreCropWindow, IPBOARD4KHS), 12);  // window and standard size
  return kBuilt;
}

PayloadResult LabelLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  if (!s.currentState) return kNoMachine;
  if (d[0] > 39) return kBadIndex;
  const auto* l = s.currentState + wire::kOsdLabels + wire::kLabelSize * d[0];
  p[0] = l[AT(OsdLabelRecord, labelNumber)];
  std::memcpy(&p[1], l + AT(OsdLabelRecord, labelX), 2);
  std::memcpy(&p[3], l + AT(OsdLabelRecord, labelY), 2);
  p[5] = l[AT(OsdLabelRecord, labelBlue)];
  p[6] = l[AT(OsdLabelRecord, labelGreen)];
  p[7] = l[AT(OsdLabelRecord, labelRed)];
  p[8] = l[AT(OsdLabelRecord, labelSize)];
  // An empty std::function throws when called, so without a text source the label is treated as
  // empty.
  const QString text = s.labelText ? s.labelText(d[0]) : QString();
  // The text always occupies p[9] to p[28]: longer text is cut at 20 characters and shorter text
  // is padded with zeros, not filler. Only the low byte of each UTF-16 unit is kept, so characters
  // above U+00FF are not preserved.
  for (int i = 0; i < 20; ++i) p[9 + i] = i < text.size() ? static_cast<std::uint8_t>(text.at(i).unicode() & 0xFF) : 0;
  p[31] = d[1];
  return kBuilt;
}

PayloadResult LinkInputLayout(const Row&, const std::uint8_t* d, const CommandSources& s, Payload& p) {
  // This layout depends on the link table alone, so it can be built without a current state.
  if (!s.linkTable) return kNoMachine;
  if (d[0] > 3) return kBadIndex;
  const auto* t = s.linkTable;
  p[0] = d[0];
  // The table holds parallel four-byte arrays, so one link is gathered across them: link 2 reads
  // offsets 10, 14, 18 and 22.
  p[1] = t[wire::kLinkSourceSlot + d[0]];
  p[2] = t[wire::kLinkSourceIndex + d[0]];
  p[3] = t[wire::kLinkPart + d[0]];
  p[4] = t[wire::kLinkMachineOctet + d[0]];
  return kBuilt;
}

#undef AT

// One row per code 0..94; codes above 94 take all caller bytes.
const Row& RowFor(std::uint16_t code) {
  // These rows and the table are static because the function returns references to them.
  static const Row kAll{AllCaller, 0, {}};
  static const Row kFill{FillerOnly, 0, {}};
  static const Row kFirst15{CopyBytes, 0, {{0, 0, 15}}};
  // A row's position is its code, so inserting or removing a row shifts every later command to the
  // wrong layout.
  static const Row kTable[] = {
      /* 0 */ kAll,
      /* 1 */ {LayerLayout, kMain + 0, {}},
      /* 2 */ {LayerLayout, kMain + 1, {}},
      /* 3 */ kFill,
      /* 4 */ kFill,
      /* 5 */ {CopyBytes, 0, {{0, 0, 4}}},
      /* 6 */ {LayerLayout, kMain + 0, {}},
      /* 7 */ {LayerLayout, kMain + 1, {}},
      /* 8 */ {OutputLayout, kMain + 0, {}},
      /* 9 */ {OutputLayout, kMain + 1, {}},
      /* 10 */ {TakeLayout, 0, {}},
      /* 11 */ {CopyBytes, 0, {{1, 0, 2}, {0, 31, 1}}},
      /* 12 */ kFill,
      /* 13 */ kFill,
      /* 14 */ {CopyBytes, 0, {{0, 0, 3}}},
      /* 15 */ {EthMapLayout, 0, {}},
      /* 16 */ {LayerLayout, kAux + 0, {}},
      /* 17 */ {LayerLayout, kAux + 1, {}},
      /* 18 */ kFill,
      /* 19 */ kFill,
      /* 20 */ {AuxLoopLayout, 0, {}},
      /* 21 */ {CopyBytes, 0, {{0, 0, 1}}},
      /* 22 */ {MvInputWindowsLayout, 0, {}},
      /* 23 */ {CopyBytes, 0, {{0, 0, 2}, {3, 3, 8}}},
      /* 24 */ {CopyBytes, 0, {{0, 0, 19}}},
      /* 25 */ {CopyBytes, 0, {{0, 0, 23}}},
      /* 26 */ {InputConnectorLayout, 0, {}},
      /* 27 */ {PreCropLayout, 0, {}},
      /* 28 */ {CopyBytes, 0, {{0, 0, 14}, {31, 31, 1}}},
      /* 29 */ {OutputColorsLayout, 0, {}},
      /* 30 */ kAll,
      /* 31 */ {CopyBytes, 0, {{0, 0, 1}}},
      /* 32 */ {ColorKeyLayout, 0, {}},
      /* 33 */ {ColorKeyLayout, 1, {}},
      /* 34 */ {EdgeBlendLayout, 0, {}},
      /* 35 */ {BlendCurveLayout, 0, {}},
      /* 36 */ {CopyBytes, 0, {{0, 0, 10}}},
      /* 37 */ {CopyBytes, 0, {{0, 0, 2}}},
      /* 38 */ kFill,
      /* 39 */ {CopyBytes, 0, {{0, 0, 1}, {1, 10, 1}}},
      /* 40 */ {CopyBytes, 0, {{0, 0, 1}}},
      /* 41 */ {OutputLayout, kAux + 0, {}},
      /* 42 */ {OutputLayout, kAux + 1, {}},
      /* 43 */ {CopyBytes, 0, {{0, 0, 4}}},
      /* 44 */ {LayerLayout, kAux + 0, {}},
      /* 45 */ {LayerLayout, kAux + 1, {}},
      /* 46 */ {CopyBytes, 0, {{0, 0, 1}}},
      /* 47 */ {LinkInputLayout, 0, {}},
      /* 48 */ {OutputBackgroundsLayout, 0, {}},
      /* 49 */ {LabelLayout, 0, {}},
      /* 50 */ kFirst15,
      /* 51 */ kFirst15,
      /* 52 */ kFill,
      /* 53 */ kFirst15,
      /* 54 */ kFirst15,
      /* 55 */ kFirst15,
      /* 56 */ kAll,
      /* 57 */ kFirst15,
      /* 58 */ kFirst15,
      /* 59 */ kFirst15,
      /* 60 */ kFill,
      /* 61 */ kFirst15,
      /* 62 */ kFirst15,
      /* 63 */ {OutputPictureLayout, 0, {}},
      /* 64 */ kAll,
      /* 65 */ kAll,
      /* 66 */ kAll,
      /* 67 */ kAll,
      /* 68 */ kAll,
      /* 69 */ {CopyBytes, 0, {{0, 0, 5}}},
      /* 70 */ kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill,
      /* 81 */ kFill,
      /* 82 */ {CopyBytes, 0, {{0, 0, 1}}},
      /* 83 */ kFill, kFill, kFill,
      /* 86 */ kFill,
      /* 87 */ kFill, kFill,
      /* 89 */ {QueryInputLayout, 0, {}},
      /* 90 */ kFill, kFill, kFill, kFill,
      /* 94 */ kFill,
  };
  // Catches a missing or surplus row at compile time, but not two rows that have been swapped.
  static_assert(std::size(kTable) == 95);
  return code < 95 ? kTable[code] : kAll;
}

}  // namespace

// Judges the code alone. BuildPayload does not consult it, so the caller has to apply this rule
// separately.
bool PassesLinkRule(std::uint16_t code) {
  return code == CMD_CONNECT || code == CMD_ETH_MAP || IsKeyboardCode(code) || code == CMD_SEARCH ||
         code == CMD_QUERY_STATE;
}

PayloadResult BuildPayload(std::uint16_t code, const std::uint8_t d[32], const CommandSources& s, Payload& p) {
  // The fill must come before the layout runs, since layouts write only their own bytes. They also
  // report failure before writing anything, so a failed build leaves pure filler.
  p.fill(kFiller);
  const Row& row = RowFor(code);
  return row.build(row, d, s, p);
}

bool BuildCommandPayload(std::uint16_t code, const std::uint8_t d[32], const CommandSources& s, Payload& p) {
  // Merges NoMachine and BadIndex into false; callers that need the reason use BuildPayload.
  return BuildPayload(code, d, s, p) == PayloadResult::Built;
}

}  // namespace zeb
