// The default machine state, input numbering, the ETH map file and the transition time.
#include <QByteArray>

#include <charconv>
#include <cstdint>
#include <cstring>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"

#include "core/files/project_paths.h"
#include "core/system_context.h"

namespace {

// Slot and index of each default output: outputs 0 to 3 use slots 0 and 1, outputs 4 to 7 use
// slots 4 and 5, with index 0 or 2 in each slot.
constexpr uint8_t kDefaultOutputIds[8][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {4, 0}, {4, 2}, {5, 0}, {5, 2}};

void InitDefaultOutputs(DisplayBlock& block) {
  for (int o = 0; o < DisplayBlock::kOutputs; ++o) {
    OutputRecord& out = block.outputs[o];
    out.OPBOARDSLOT = kDefaultOutputIds[o][0];
    out.OPBOARDINDEX = kDefaultOutputIds[o][1];
    out.reserved2 = 0;
    // Outputs stand in two rows of four, side by side without gaps. Output 5 is column 1 of the
    // second row: x = 50 + 1920 = 1970, y = 2160.
    out.OUTPUTHS = 50 + 1920 * (o % 4);
    out.OUTPUTVS = o < 4 ? 1080 : 2160;
    out.OUTPUTHACT = 1920;
    out.OUTPUTVACT = 1080;
    out.OUTPUTDISPHS = 0;
    out.OUTPUTDISPVS = 0;
    out.OPPANELHACT = 1920;
    out.OPPANELVACT = 1080;
    out.OPBKG_R = 255;
    out.OPBKG_G = 255;
    out.OPBKG_B = 0;
    out.OUTPUTONOFF = 0;
    out.OPBRIGHTNESS = 128;
    out.OPCONTRAST = 128;
  }
}

// columns: layers per row on the canvas (8 on Main, 4 on AUX).
void InitDefaultLayers(DisplayBlock& block, int count, int columns) {
  // Only the first count layers are written; later ones keep their values. The caller keeps count
  // within the block's layer array and at no more than two rows of columns, because every layer
  // past the first row gets the same y. With 8 columns, layer 9 lands at x = 800, y = 2160.
  for (int l = 0; l < count; ++l) {
    LayerRecord& layer = block.layers[l];
    layer.VSKEY = uint8_t(l);
    layer.VSBOARDSLOT = uint8_t(l);
    layer.VSBOARDINDEX = uint8_t(l);
    layer.VSZOOMHS = 0;
    layer.VSZOOMVS = 0;
    layer.VSZOOMHACT = 3840;
    layer.VSZOOMVACT = 3840;
    layer.VSHS = 800 * (l % columns);
    layer.VSVS = l < columns ? 1080 : 2160;
    layer.VSHACT = 800;
    layer.VSVACT = 600;
    layer.VSONOFF = 0;
    layer.VSAREA = 0;
    layer.VSALPHA = 255;
    layer.VSCOLORKEYONOFF = 0;
    layer.VSRMIN = 0;
    layer.VSRMAX = 255;
    layer.VSGMIN = 0;
    layer.VSGMAX = 255;
    layer.VSBMIN = 0;
    layer.VSBMAX = 255;
  }
}

void InitDefaultInfo(BoardInfoRecord& info, int kind) {
  info.infoKind = kind;
  info.infoSlot = 255;
  info.infoVersionA = 255;
  info.infoVersionF = 255;
  info.infoVersionExtra = 255;
}

}  // namespace

// Resets the default state in place; fields not named here, such as the label texts, keep what
// they held. The built-in ETH map must be written before ReadEthMap runs, so that a saved file
// overrides it and a missing file leaves it standing.
void CSystemContext::InitDefaultState() {
  MachineState& s = defaultState;
  for (int32_t& count : outputRecordCounts) count = 0;
  s.mainProgramBlock = 0;
  s.auxProgramBlock = 0;
  s.reserved3514 = 0;
  for (DisplayBlock& block : s.mainBlocks) {
    block.OPBRIGHTNESS = 50;
    block.OPCONTRAST = 50;
    block.EDGEBLENDONOFF = 0;
  }
  for (DisplayBlock& block : s.mainBlocks) InitDefaultOutputs(block);
  for (DisplayBlock& block : s.auxBlocks) InitDefaultOutputs(block);
  for (OutputTiming& timing : s.mainOutputTimings) {
    timing.values[0] = 2200;
    timing.values[1] = 1920;
    timing.values[5] = 1270;
    timing.values[6] = 1080;
    timing.values[10] = 10;
  }
  for (DisplayBlock& block : s.mainBlocks) InitDefaultLayers(block, DisplayBlock::kLayers, 8);
  // AUX blocks get defaults for 8 layers only, in two rows of four.
  for (DisplayBlock& block : s.auxBlocks) InitDefaultLayers(block, 8, 4);
  for (InputRecord& input : s.inputs) {
    // 255 in slot or index marks the input as absent, so numbering and labelling pass over it.
    input.IPBOARDSLOT = 255;
    input.IPBOARDINDEX = 255;
    input.IPBOARDTYPE = kInputTypeNone;
    input.IPBOARDBRIGHTNESS = 128;
    input.IPBOARDCONTRAST = 128;
    for (int k = 0; k < 2; ++k) {
      input.IPBOARD_EDIDHACT[k] = 1920;
      input.IPBOARD_EDIDVACT[k] = 1080;
      input.IPBOARD_EDIDFPS[k] = 6000;
    }
  }
  for (BoardSlot& board : s.boards) {
    board.OPBOARDSLOT = 255;
    board.OPBOARDACKED = 0;
  }
  for (int e = 0; e < MachineState::kEthEntries; ++e) {
    EthEntry& entry = s.ethMap[e];
    entry.ETHSLOT = 255;
    entry.ETHINDEX = 255;
    entry.ETHONOFF = 0;
    entry.ETHID = uint8_t(e);
    entry.ETHAREA = 0;
  }
  // Entries 8 and 17 are switched on without an input behind them. AutoMapEth treats the same two
  // as fixed, so both places must agree on these indices.
  for (int e : {8, 17}) {
    s.ethMap[e].ETHSLOT = 255;
    s.ethMap[e].ETHINDEX = 255;
    s.ethMap[e].ETHONOFF = 1;
  }
  InitDefaultInfo(s.controlBoardInfo, 0);
  for (BoardInfoRecord& info : s.outputBoardInfo) InitDefaultInfo(info, 1);
  for (BoardInfoRecord& info : s.inputBoardInfo) InitDefaultInfo(info, 2);
  // A null state directs the read into defaultState.
  ReadEthMap(GetEthMapFilePath(GetCurrentMacText()), nullptr);
  for (InputSlotIndex& entry : inputByNumber) entry = InputSlotIndex{};
  std::memset(inputRequery, 0, sizeof inputRequery);
}

namespace {

// Gives the inputs of a state their numbers; fills table (40 entries) when
// not null. Returns how many numbers were given out.
int AssignInputNumbers(MachineState& state, InputSlotIndex* table) {
  // n numbers the ordinary inputs and k counts LINK inputs apart, from 36 upwards. A 4K input, a
  // DisplayPort input, an HDMI input and a LINK input, in that order, get 0 to 3, 4 to 5, 6 and
  // 36, and the result is 7 + 1 = 8.
  int n = 0;
  int k = 0;
  auto enter = [table](int number, const InputRecord& input) {
    // Numbers past the table are dropped here but still counted and still stored in the input: a
    // fifth LINK input would get 36 + 4 = 40, one beyond the last entry.
    if (table && number >= 0 && number < MachineState::kInputs) table[number] = {input.IPBOARDSLOT, input.IPBOARDINDEX};
  };
  for (InputRecord& input : state.inputs) {
    if (!input.IsPresent()) continue;
    if (input.IPBOARDTYPE == kInputTypeLink) {
      input.inputNumber = uint8_t(36 + k);
      enter(36 + k, input);
      ++k;
      continue;
    }
    input.inputNumber = uint8_t(n);
    enter(n, input);
    // A 4K input takes four numbers, one per quarter. All four table entries lead back to the same
    // slot and index, so a lookup by any quarter's number finds the input.
    if (input.IPBOARDTYPE == kInputType4K) {
      for (int q = 0; q < 4; ++q) {
        input.preCrop[q].partNumber = uint8_t(n + q);
        enter(n + q, input);
      }
      n += 4;
    } else if (input.IPBOARDTYPE == kInputTypeDisplayPort) {
      // A DisplayPort input takes two numbers shared by four parts: with n = 4, parts 0 and 2 get
      // 4, parts 1 and 3 get 5.
      input.dpParts[0].dpPartNumber = uint8_t(n);
      input.dpParts[2].dpPartNumber = uint8_t(n);
      input.dpParts[1].dpPartNumber = uint8_t(n + 1);
      input.dpParts[3].dpPartNumber = uint8_t(n + 1);
      enter(n + 1, input);
      n += 2;
    } else {
      n += 1;
    }
  }
  return n + k;
}

}  // namespace

// Replaces the context's number of inputs and writes its lookup table along with the state's own
// numbers. Use NumberInputsOnly for a state that must not affect those two.
void CSystemContext::NumberInputs(MachineState* state) {
  if (!state) return;
  numberedInputCount = AssignInputNumbers(*state, inputByNumber);
}

void CSystemContext::NumberInputsOnly(MachineState* state) {
  if (!state) return;
  AssignInputNumbers(*state, nullptr);
}

// Rebuilds the current machine's map in two passes. All free entries are switched off first,
// because shown() looks only at entries that are on; an old assignment left on would keep its
// input from being placed again.
void CSystemContext::AutoMapEth() {
  MachineState* state = GetCurrentState();
  if (!state) return;
  EthEntry* map = state->ethMap;
  auto fixed = [](int j) { return j == 8 || j == 17; };
  for (int j = 0; j < MachineState::kEthEntries; ++j) {
    if (fixed(j)) {
      map[j].ETHONOFF = 1;
      map[j].ETHSLOT = 255;
      map[j].ETHINDEX = 255;
    } else {
      map[j].ETHONOFF = 0;
    }
  }
  // Tells whether an input already occupies a free entry, so that each slot and index pair is
  // mapped once.
  auto shown = [&](const InputRecord& input) {
    for (int j = 0; j < MachineState::kEthEntries; ++j)
      if (!fixed(j) && map[j].ETHONOFF && map[j].ETHSLOT == input.IPBOARDSLOT && map[j].ETHINDEX == input.IPBOARDINDEX)
        return true;
    return false;
  };
  for (int j = 0; j < MachineState::kEthEntries; ++j) {
    map[j].ETHID = uint8_t(j);
    if (fixed(j) || map[j].ETHONOFF) continue;
    // Takes the first present input with a signal that isn't mapped yet. With signals on two
    // inputs, entries 0 and 1 are filled and the other free ones stay off, still holding their old
    // slot and index.
    for (const InputRecord& input : state->inputs) {
      if (!input.IsPresent() || !input.HasSignal() || shown(input)) continue;
      map[j].ETHSLOT = input.IPBOARDSLOT;
      map[j].ETHINDEX = input.IPBOARDINDEX;
      map[j].ETHAREA = input.IPBOARDTYPE == kInputTypeDisplayPort ? 2 : 0;
      map[j].ETHONOFF = 1;
      break;
    }
  }
}

namespace {

// The leading integer of a text (blanks, a sign, digits); 0 when there is none.
int64_t LeadingInt(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Clamping after every digit keeps the next multiplication by ten far inside 64 bits, however
    // long the digit run is.
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return negative ? -value : value;
}

// The leading floating-point number of a text in the C locale; 0 when none.
double LeadingDouble(const QString& text) {
  QByteArray bytes = text.toLatin1().trimmed();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // std::from_chars accepts neither a leading plus sign nor leading blanks, so both are removed
  // beforehand.
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  if (std::from_chars(begin, end, value).ec != std::errc()) return 0;
  return value;
}

}  // namespace

void CSystemContext::ReadEthMap(const QString& path, MachineState* state) {
  if (path.isEmpty()) return;
  // The target is picked once: the given state, or defaultState when there is none.
  EthEntry* map = (state ? state : &defaultState)->ethMap;
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return;
  static const char* const kKeys[5] = {"ETHSLOT", "ETHINDEX", "ETHAREA", "ETHONOFF", "ETHID"};
  const QString section = QStringLiteral("ETHMPIP");
  QString currentSection;
  try {
    for (int i = 0; i < MachineState::kEthEntries; ++i) {
      // An entry's five values are gathered before any is stored, so a read error halfway through
      // leaves that entry unchanged while earlier entries keep what the file gave them.
      uint8_t values[5];
      for (int k = 0; k < 5; ++k) {
        // A fresh text per key: a key missing from the file reads as 0.
        QString value;
        StreamIniLookup(section, FormatIndexedKey(QLatin1String(kKeys[k]), i), value, currentSection, &file);
        // Only the low eight bits survive: -1 becomes 255 and 300 becomes 44.
        values[k] = uint8_t(LeadingInt(value));
      }
      map[i].ETHSLOT = values[0];
      map[i].ETHINDEX = values[1];
      map[i].ETHAREA = values[2];
      map[i].ETHONOFF = values[3];
      map[i].ETHID = values[4];
    }
  } catch (const CFileException&) {
    // A read error ends the map where it stands.
  }
}

void CSystemContext::ReadTransitionTime() {
  const QString text = IniRead(CurrentProjectPath, QStringLiteral("DURATIONTIME"), QStringLiteral("TIME"));
  transitionTime = float(LeadingDouble(text));
  const double seconds = transitionTime;
  // Written as a negated range so that NaN also falls back to 1 second, as does the 0 from a
  // missing or unreadable text. The bound 0.1 itself passes, since its float value widens to
  // slightly more than 0.1.
  if (!(seconds >= 0.1 && seconds <= 5.0)) transitionTime = 1.0f;
}
