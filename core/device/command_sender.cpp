#include "core/device/command_sender.h"

#include <cstring>
#include <iterator>

namespace zeb {
namespace {

enum class Layout : std::uint8_t {
  AllCaller,       // P0..P31 = d0..d31
  Copy,            // the listed caller bytes only
  Filler,          // nothing but 0x55
  Layer,           // arg: pair (0 Main, 1 AUX) * 2 + block
  Output,          // arg as Layer; the AUX form moves the size up
  ColorKey,        // arg: Main block
  Take,
  EthMap,
  AuxLoop,
  MvInputWindows,
  InputConnector,
  PreCrop,
  OutputColors,
  EdgeBlend,
  BlendCurve,
  LinkInput,
  OutputBackgrounds,
  Label,
  OutputPicture,
  QueryInput,
};

struct ByteCopy {
  std::uint8_t from, to, count;  // P[to..to+count) = d[from..from+count)
};

struct Row {
  Layout layout;
  std::uint8_t arg;
  ByteCopy copies[2];  // unused entries have count 0
};

constexpr std::uint8_t kMain = 0, kAux = 2;

// One row per code 0..94; codes above 94 take all caller bytes.
const Row& RowFor(std::uint16_t code) {
  static const Row kAll{Layout::AllCaller, 0, {}};
  static const Row kFill{Layout::Filler, 0, {}};
  static const Row kFirst15{Layout::Copy, 0, {{0, 0, 15}}};
  static const Row kTable[] = {
      /* 0 */ kAll,
      /* 1 */ {Layout::Layer, kMain + 0, {}},
      /* 2 */ {Layout::Layer, kMain + 1, {}},
      /* 3 */ kFill,
      /* 4 */ kFill,
      /* 5 */ {Layout::Copy, 0, {{0, 0, 4}}},
      /* 6 */ {Layout::Layer, kMain + 0, {}},
      /* 7 */ {Layout::Layer, kMain + 1, {}},
      /* 8 */ {Layout::Output, kMain + 0, {}},
      /* 9 */ {Layout::Output, kMain + 1, {}},
      /* 10 */ {Layout::Take, 0, {}},
      /* 11 */ {Layout::Copy, 0, {{1, 0, 2}, {0, 31, 1}}},
      /* 12 */ kFill,
      /* 13 */ kFill,
      /* 14 */ {Layout::Copy, 0, {{0, 0, 3}}},
      /* 15 */ {Layout::EthMap, 0, {}},
      /* 16 */ {Layout::Layer, kAux + 0, {}},
      /* 17 */ {Layout::Layer, kAux + 1, {}},
      /* 18 */ kFill,
      /* 19 */ kFill,
      /* 20 */ {Layout::AuxLoop, 0, {}},
      /* 21 */ {Layout::Copy, 0, {{0, 0, 1}}},
      /* 22 */ {Layout::MvInputWindows, 0, {}},
      /* 23 */ {Layout::Copy, 0, {{0, 0, 2}, {3, 3, 8}}},
      /* 24 */ {Layout::Copy, 0, {{0, 0, 19}}},
      /* 25 */ {Layout::Copy, 0, {{0, 0, 23}}},
      /* 26 */ {Layout::InputConnector, 0, {}},
      /* 27 */ {Layout::PreCrop, 0, {}},
      /* 28 */ {Layout::Copy, 0, {{0, 0, 14}, {31, 31, 1}}},
      /* 29 */ {Layout::OutputColors, 0, {}},
      /* 30 */ kAll,
      /* 31 */ {Layout::Copy, 0, {{0, 0, 1}}},
      /* 32 */ {Layout::ColorKey, 0, {}},
      /* 33 */ {Layout::ColorKey, 1, {}},
      /* 34 */ {Layout::EdgeBlend, 0, {}},
      /* 35 */ {Layout::BlendCurve, 0, {}},
      /* 36 */ {Layout::Copy, 0, {{0, 0, 10}}},
      /* 37 */ {Layout::Copy, 0, {{0, 0, 2}}},
      /* 38 */ kFill,
      /* 39 */ {Layout::Copy, 0, {{0, 0, 1}, {1, 10, 1}}},
      /* 40 */ {Layout::Copy, 0, {{0, 0, 1}}},
      /* 41 */ {Layout::Output, kAux + 0, {}},
      /* 42 */ {Layout::Output, kAux + 1, {}},
      /* 43 */ {Layout::Copy, 0, {{0, 0, 4}}},
      /* 44 */ {Layout::Layer, kAux + 0, {}},
      /* 45 */ {Layout::Layer, kAux + 1, {}},
      /* 46 */ {Layout::Copy, 0, {{0, 0, 1}}},
      /* 47 */ {Layout::LinkInput, 0, {}},
      /* 48 */ {Layout::OutputBackgrounds, 0, {}},
      /* 49 */ {Layout::Label, 0, {}},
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
      /* 63 */ {Layout::OutputPicture, 0, {}},
      /* 64 */ kAll,
      /* 65 */ kAll,
      /* 66 */ kAll,
      /* 67 */ kAll,
      /* 68 */ kAll,
      /* 69 */ {Layout::Copy, 0, {{0, 0, 5}}},
      /* 70 */ kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill, kFill,
      /* 81 */ kFill,
      /* 82 */ {Layout::Copy, 0, {{0, 0, 1}}},
      /* 83 */ kFill, kFill, kFill,
      /* 86 */ kFill,
      /* 87 */ kFill, kFill,
      /* 89 */ {Layout::QueryInput, 0, {}},
      /* 90 */ kFill, kFill, kFill, kFill,
      /* 94 */ kFill,
  };
  static_assert(std::size(kTable) == 95);
  return code < 95 ? kTable[code] : kAll;
}

const std::uint8_t* Block(const std::uint8_t* state, int pair, int block) {
  return state + (pair == kAux ? wire::kAuxBlocks : wire::kMainBlocks) + wire::kBlockSize * block;
}

std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int EditedBlockOf(const std::uint8_t* state, int pair) {
  return EditedBlock(ReadI32(state + (pair == kAux ? wire::kAuxProgramBlock : wire::kMainProgramBlock)));
}

void LayerLayout(const std::uint8_t* r, std::uint8_t layer, Payload& p) {
  p[0] = r[1];
  p[1] = r[2];
  for (int i = 0; i < 12; ++i) p[2 + i] = r[4 + i];  // crop window and source size, 16-bit each
  for (int v = 0; v < 4; ++v)                          // position and size: low three bytes
    for (int b = 0; b < 3; ++b) p[14 + 3 * v + b] = r[16 + 4 * v + b];
  p[26] = static_cast<std::uint8_t>(r[32] | (r[3] << 4));
  p[27] = r[0];
  p[28] = r[33];
  p[30] = layer;
  p[31] = r[34];
}

void OutputLayout(const std::uint8_t* r, std::uint8_t output, bool aux, Payload& p) {
  p[0] = r[0];
  p[1] = r[1];
  p[2] = r[39];
  p[4] = r[24], p[5] = r[25], p[6] = r[26], p[7] = r[27];
  for (int i = 0; i < 8; ++i) p[8 + i] = r[16 + i];
  for (int i = 0; i < 8; ++i) p[16 + i] = r[4 + i];
  p[24] = output;
  if (aux) {
    p[25] = r[12], p[26] = r[13], p[27] = r[14], p[28] = r[15];
  } else {
    p[25] = r[40], p[26] = r[41];
    p[27] = r[12], p[28] = r[13], p[29] = r[14], p[30] = r[15];
  }
}

void TakeLayout(const std::uint8_t d[32], const CommandSources& s, Payload& p) {
  p[0] = d[0];
  p[2] = d[2];
  p[3] = d[3];
  const auto tbar = static_cast<std::uint8_t>(s.tbarPosition);
  switch (d[0]) {
    case 0: p[10] = tbar; break;
    case 1:
      if (s.tbarPosition == 0 || s.tbarPosition == 100) p[1] = d[1];
      break;
    case 3: p[1] = d[1], p[10] = tbar; break;
    default: break;
  }
  if (s.groupMembers) {
    std::memcpy(&p[16], s.groupMembers, 16);
    return;
  }
  if (!s.currentIp) return;
  // Four dot-separated parts of one to three characters; the fourth part's number.
  const char* parts[4] = {};
  int lengths[4] = {};
  int n = 0;
  const char* start = s.currentIp;
  for (const char* c = s.currentIp;; ++c) {
    if (*c == '.' || *c == '\0') {
      if (n == 4) return;
      parts[n] = start;
      lengths[n] = static_cast<int>(c - start);
      ++n;
      if (*c == '\0') break;
      start = c + 1;
    }
  }
  if (n != 4) return;
  for (int length : lengths)
    if (length < 1 || length > 3) return;
  unsigned value = 0;
  for (int i = 0; i < lengths[3] && parts[3][i] >= '0' && parts[3][i] <= '9'; ++i)
    value = value * 10 + static_cast<unsigned>(parts[3][i] - '0');
  p[16] = static_cast<std::uint8_t>(value);
}

}  // namespace

bool PassesLinkRule(std::uint16_t code) {
  return code == CMD_CONNECT || code == CMD_ETH_MAP || IsKeyboardCode(code) || code == CMD_SEARCH ||
         code == CMD_QUERY_STATE;
}

bool BuildCommandPayload(std::uint16_t code, const std::uint8_t d[32], const CommandSources& s, Payload& p) {
  p.fill(kFiller);
  const Row& row = RowFor(code);
  const std::uint8_t* st = s.currentState;
  auto needState = [&] { return st != nullptr; };

  switch (row.layout) {
    case Layout::AllCaller:
      std::memcpy(p.data(), d, 32);
      return true;
    case Layout::Filler:
      return true;
    case Layout::Copy:
      for (const ByteCopy& c : row.copies)
        if (c.count) std::memcpy(&p[c.to], &d[c.from], c.count);
      return true;
    case Layout::Take:
      TakeLayout(d, s, p);
      return true;

    case Layout::Layer: {
      if (!needState() || d[0] > 15) return false;
      const auto* block = Block(st, row.arg & 2, row.arg & 1);
      LayerLayout(block + wire::kBlockLayers + wire::kLayerSize * d[0], d[0], p);
      return true;
    }
    case Layout::Output: {
      if (!needState() || d[0] > 7) return false;
      const auto* block = Block(st, row.arg & 2, row.arg & 1);
      OutputLayout(block + wire::kBlockOutputs + wire::kOutputSize * d[0], d[0], (row.arg & 2) != 0, p);
      return true;
    }
    case Layout::ColorKey: {
      if (!needState() || d[0] > 15) return false;
      const auto* r = Block(st, kMain, row.arg) + wire::kBlockLayers + wire::kLayerSize * d[0];
      for (int i = 0; i < 7; ++i) p[i] = r[35 + i];
      for (int i = 0; i < 6; ++i) p[7 + i] = r[43 + i];
      p[13] = r[42];
      p[30] = d[0];
      return true;
    }
    case Layout::EthMap: {
      if (!needState()) return false;
      const auto* map = st + wire::kEthMap;
      for (int i = 0; i < 18; ++i) {
        if (i == 8 || i == 17) continue;
        const auto* e = map + wire::kEthSize * i;
        const int at = i < 8 ? 2 * i : 2 * i - 2;
        p[at] = e[0];
        p[at + 1] = static_cast<std::uint8_t>(((e[1] & 0x0F) << 4) | e[13]);
      }
      return true;
    }
    case Layout::AuxLoop: {
      if (!needState()) return false;
      const auto* loop = st + wire::kAuxLoop;
      for (int i = 0; i < 3; ++i) {
        p[3 * i] = loop[i];
        p[3 * i + 1] = loop[3 + i];
        p[3 * i + 2] = loop[6 + i];
      }
      return true;
    }
    case Layout::MvInputWindows: {
      if (!needState()) return false;
      for (int i = 0; i < 10; ++i) {
        const auto* w = st + wire::kMvInputWindows + wire::kMvInputSize * i;
        p[2 * i] = w[1];
        p[2 * i + 1] = w[2];
      }
      p[31] = 0xAA;
      return true;
    }
    case Layout::InputConnector:
    case Layout::QueryInput: {
      if (!needState() || d[0] > 39) return false;
      const auto* in = st + wire::kInputs + wire::kInputSize * d[0];
      p[0] = in[0];
      p[1] = row.layout == Layout::InputConnector ? in[3] : in[1];
      return true;
    }
    case Layout::PreCrop: {
      if (!needState() || d[0] > 39 || d[1] > 3) return false;
      const auto* in = st + wire::kInputs + wire::kInputSize * d[0];
      const auto* w = in + wire::kPreCropOffset + wire::kPreCropSize * d[1];
      p[0] = in[0];
      p[1] = static_cast<std::uint8_t>(d[1] + 1);
      std::memcpy(&p[2], w + 2, 12);
      return true;
    }
    case Layout::OutputColors: {
      if (!needState() || d[0] > 1) return false;
      const auto* block = Block(st, kMain, d[0]);
      p[0] = d[0];
      for (int i = 0; i < 8; ++i) std::memcpy(&p[1 + 3 * i], block + wire::kBlockOutputs + wire::kOutputSize * i + 36, 3);
      return true;
    }
    case Layout::EdgeBlend:
    case Layout::BlendCurve: {
      if (!needState() || d[0] > 7 || d[1] > 1) return false;
      const int pair = d[1] == 0 ? kMain : kAux;
      const int edited = EditedBlockOf(st, pair);
      if (edited < 0) return false;
      const auto* b = Block(st, pair, edited) + wire::kBlockBlends + wire::kBlendSize * d[0];
      if (row.layout == Layout::BlendCurve) {
        std::memcpy(&p[0], b + 36, 16);
        p[20] = d[0];
        p[21] = d[1];
        return true;
      }
      p[0] = d[0];
      p[1] = d[1];
      std::uint8_t mask = 0;
      for (int k = 0; k < 4; ++k) {
        const auto* e = b + 8 * k;
        if (e[0]) mask |= static_cast<std::uint8_t>(1u << (2 * k));
        if (e[1]) mask |= static_cast<std::uint8_t>(1u << (2 * k + 1));
        p[3 + 6 * k] = e[2];
        p[4 + 6 * k] = e[3];
        p[5 + 6 * k] = e[5];  // high byte first
        p[6 + 6 * k] = e[4];
        p[7 + 6 * k] = e[7];
        p[8 + 6 * k] = e[6];
      }
      p[2] = mask;
      return true;
    }
    case Layout::LinkInput: {
      if (!s.linkTable || d[0] > 3) return false;
      const auto* t = s.linkTable;
      p[0] = d[0];
      p[1] = t[wire::kLinkSourceSlot + d[0]];
      p[2] = t[wire::kLinkSourceIndex + d[0]];
      p[3] = t[wire::kLinkPart + d[0]];
      p[4] = t[wire::kLinkMachineOctet + d[0]];
      return true;
    }
    case Layout::OutputBackgrounds: {
      const std::uint8_t* machine = s.hasTarget ? s.targetState : st;
      if (!s.hasTarget && !machine) return false;
      if (!machine) return true;  // unknown target: 32 filler bytes still go to it
      const int edited = EditedBlockOf(machine, kMain);
      if (edited < 0) return true;
      const auto* block = Block(machine, kMain, edited);
      for (int i = 0; i < 8; ++i) {
        const auto* o = block + wire::kBlockOutputs + wire::kOutputSize * i;
        p[4 * i] = o[32];
        std::memcpy(&p[4 * i + 1], o + 36, 3);
      }
      return true;
    }
    case Layout::Label: {
      if (!needState() || d[0] > 39) return false;
      const auto* l = st + wire::kOsdLabels + wire::kLabelSize * d[0];
      p[0] = l[16];
      p[1] = l[0], p[2] = l[1];
      p[3] = l[4], p[4] = l[5];
      p[5] = l[34];
      p[6] = l[33];
      p[7] = l[32];
      p[8] = l[35];
      const QString text = s.labelText ? s.labelText(d[0]) : QString();
      for (int i = 0; i < 20; ++i) p[9 + i] = i < text.size() ? static_cast<std::uint8_t>(text.at(i).unicode() & 0xFF) : 0;
      p[31] = d[1];
      return true;
    }
    case Layout::OutputPicture: {
      if (!needState() || d[0] > 7) return false;
      const int edited = EditedBlockOf(st, kMain);
      if (edited < 0) return false;
      const auto* o = Block(st, kMain, edited) + wire::kBlockOutputs + wire::kOutputSize * d[0];
      p[0] = o[0];
      p[1] = o[1];
      p[2] = o[40];
      p[3] = o[41];
      return true;
    }
  }
  return false;
}

}  // namespace zeb
