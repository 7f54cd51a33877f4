// Projects: the field table of the project file, its walk, the readers'
// conversions and the in-memory sequential key lookup.
#include "core/files/project_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/files/stdio_file_ex.h"
#include "core/log.h"
#include "core/records/machine_state.h"

namespace zeb::project {

namespace {

constexpr FieldSpec F1(const char* key, uint16_t offset, uint8_t width) {
  return {key, key, offset, width, kIndexOne, 0, kMainAndAux};
}

// Section "SWDISPCHOICE": one board slot (record at 3,516 + 10 b).
constexpr FieldSpec kBoardFields[] = {
    F1("OPBOARDSLOT", 0, 1), F1("OPBOARDINDEX", 1, 1), F1("OPBOARDTYPE", 2, 1),
    F1("OPBOARDACKED", 6, 1), F1("OPBOARDID", 7, 1),  F1("OPBOARDFPGAVER", 4, 2),
};

// One input (record at 3,636 + 156 i): seventeen keys, then two EDID entries.
constexpr FieldSpec kInputFields[] = {
    F1("IPBOARDSLOT", 0, 1),         F1("IPBOARDINDEX", 1, 1),       F1("IPBOARDTYPE", 2, 1),
    F1("IPBOARDBRIGHTNESS", 6, 2),   F1("IPBOARDCONTRAST", 8, 2),    F1("IPBOARDSATURATION", 10, 2),
    F1("IPBOARDCAPONOFF", 12, 1),    F1("IPBOARDCAPHS", 14, 2),      F1("IPBOARDCAPVS", 16, 2),
    F1("IPBOARDCAPHACT", 18, 2),     F1("IPBOARDCAPVACT", 20, 2),    F1("IPBOARDCAPHACTORG", 22, 2),
    F1("IPBOARDCAPVACTORG", 24, 2),  F1("IPBOARDCAPHACTSTD", 26, 2), F1("IPBOARDCAPVACTSTD", 28, 2),
    F1("IPBOARDID", 30, 1),          F1("IPBOARD4KPort", 3, 1),
};

// One EDID entry k of an input: the slot and index keys carry the input number
// only, so every input writes them twice with the same value.
constexpr FieldSpec kEdidFields[] = {
    F1("IPBOARDEDIDSLOT", 32, 1),
    F1("IPBOARDEDIDINDEX", 33, 1),
    {"IPBOARD_EDIDGAMMA", nullptr, 34, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDHACT", nullptr, 38, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDVACT", nullptr, 42, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDFPS", nullptr, 46, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDHTOTAL", nullptr, 50, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDVTOTAL", nullptr, 54, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDHSYNC", nullptr, 58, 2, kIndexTwo, 2, kMainAndAux},
    {"IPBOARD_EDIDVSYNC", nullptr, 62, 2, kIndexTwo, 2, kMainAndAux},
};

// Pre-crop window q of an input of type 12 (window at 66 + 14 q of the input).
constexpr FieldSpec kWindowFields[] = {
    {"IPBOARD4KSLOT", nullptr, 0, 1, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KHS", nullptr, 2, 2, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KVS", nullptr, 4, 2, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KHACT", nullptr, 6, 2, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KVACT", nullptr, 8, 2, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KSTANDHACT", nullptr, 10, 2, kIndexTwo, 14, kMainAndAux},
    {"IPBOARD4KSTANDVACT", nullptr, 12, 2, kIndexTwo, 14, kMainAndAux},
};
constexpr uint8_t k4kInputType = 12;
constexpr int kWindowBase = 66;

// Header of a display block, numbered with the block.
constexpr FieldSpec kHeaderFields[] = {
    {"OPBRIGHTNESS", "AUXOPBRIGHTNESS", 0, 2, kIndexOne, 0, kMainAndAux},
    {"OPCONTRAST", "AUXOPCONTRAST", 2, 2, kIndexOne, 0, kMainAndAux},
    {"EDGEBLENDONOFF", "AUXEDGEBLENDONOFF", 4, 2, kIndexOne, 0, kMainAndAux},
};

// Output o of a block (record at 8 + 44 o). AUX outputs repeat the names of
// rows 3..6 for rows 7..10 and carry no brightness and contrast.
constexpr FieldSpec kOutputFields[] = {
    {"OPBOARDSLOT", "AUXOPBOARDSLOT", 0, 1, kIndexOne, 0, kMainAndAux},
    {"OPBOARDINDEX", "AUXOPBOARDINDEX", 1, 1, kIndexOne, 0, kMainAndAux},
    {"OUTPUTHS", "AUXOUTPUTHS", 4, 4, kIndexOne, 0, kMainAndAux},
    {"OUTPUTVS", "AUXOUTPUTVS", 8, 4, kIndexOne, 0, kMainAndAux},
    {"OUTPUTHACT", "AUXOUTPUTHACT", 12, 2, kIndexOne, 0, kMainAndAux},
    {"OUTPUTVACT", "AUXOUTPUTVACT", 14, 2, kIndexOne, 0, kMainAndAux},
    {"OUTPUTDISPHS", "AUXOUTPUTHS", 16, 2, kIndexOne, 0, kMainAndAux},
    {"OUTPUTDISPVS", "AUXOUTPUTVS", 18, 2, kIndexOne, 0, kMainAndAux},
    {"OUTPUTDISPHACT", "AUXOUTPUTHACT", 20, 2, kIndexOne, 0, kMainAndAux},
    {"OUTPUTDISPVACT", "AUXOUTPUTVACT", 22, 2, kIndexOne, 0, kMainAndAux},
    {"OPPANELHACT", "AUXOPPANELHACT", 24, 2, kIndexOne, 0, kMainAndAux},
    {"OPPANELVACT", "AUXOPPANELVACT", 26, 2, kIndexOne, 0, kMainAndAux},
    {"OPPANELINDEX", "AUXOPPANELINDEX", 28, 1, kIndexOne, 0, kMainAndAux},
    {"OPLOGOINFO", "AUXOPLOGOINFO", 32, 4, kIndexOne, 0, kMainAndAux},
    {"OPBKG_R", "AUXOPBKG_R", 36, 1, kIndexOne, 0, kMainAndAux},
    {"OPBKG_G", "AUXOPBKG_G", 37, 1, kIndexOne, 0, kMainAndAux},
    {"OPBKG_B", "AUXOPBKG_B", 38, 1, kIndexOne, 0, kMainAndAux},
    {"OUTPUTONOFF", "AUXOUTPUTONOFF", 39, 1, kIndexOne, 0, kMainAndAux},
    {"OPBRIGHTNESS", nullptr, 40, 1, kIndexOne, 0, kMainOnly},
    {"OPCONTRAST", nullptr, 41, 1, kIndexOne, 0, kMainOnly},
};

// Layer l of a block (record at 360 + 52 l). The area is written fourth.
constexpr FieldSpec kLayerFields[] = {
    {"VSKEY", "AUXVSKEY", 0, 1, kIndexOne, 0, kMainAndAux},
    {"VSBOARDSLOT", "AUXVSBOARDSLOT", 1, 1, kIndexOne, 0, kMainAndAux},
    {"VSBOARDINDEX", "AUXVSBOARDINDEX", 2, 1, kIndexOne, 0, kMainAndAux},
    {"VSAREA", "AUXVSAREA", 33, 1, kIndexOne, 0, kMainAndAux},
    {"VSZOOMONOFF", "AUXVSZOOMONOFF", 3, 1, kIndexOne, 0, kMainAndAux},
    {"VSZOOMHS", "AUXVSZOOMHS", 4, 2, kIndexOne, 0, kMainAndAux},
    {"VSZOOMVS", "AUXVSZOOMVS", 6, 2, kIndexOne, 0, kMainAndAux},
    {"VSZOOMHACT", "AUXVSZOOMHACT", 8, 2, kIndexOne, 0, kMainAndAux},
    {"VSZOOMVACT", "AUXVSZOOMVACT", 10, 2, kIndexOne, 0, kMainAndAux},
    {"VSZOOMHORG", "AUXVSZOOMHORG", 12, 2, kIndexOne, 0, kMainAndAux},
    {"VSZOOMVORG", "AUXVSZOOMVORG", 14, 2, kIndexOne, 0, kMainAndAux},
    {"VSHS", "AUXVSHS", 16, 4, kIndexOne, 0, kMainAndAux},
    {"VSVS", "AUXVSVS", 20, 4, kIndexOne, 0, kMainAndAux},
    {"VSHACT", "AUXVSHACT", 24, 4, kIndexOne, 0, kMainAndAux},
    {"VSVACT", "AUXVSVACT", 28, 4, kIndexOne, 0, kMainAndAux},
    {"VSONOFF", "AUXVSONOFF", 32, 1, kIndexOne, 0, kMainAndAux},
    {"VSALPHA", "AUXVSALPHA", 34, 1, kIndexOne, 0, kMainAndAux},
    {"VSCOLORKEYONOFF", "AUXVSCOLORKEYONOFF", 35, 1, kIndexOne, 0, kMainAndAux},
    {"VSRMIN", "AUXVSRMIN", 36, 1, kIndexOne, 0, kMainAndAux},
    {"VSRMAX", "AUXVSRMAX", 37, 1, kIndexOne, 0, kMainAndAux},
    {"VSGMIN", "AUXVSGMIN", 38, 1, kIndexOne, 0, kMainAndAux},
    {"VSGMAX", "AUXVSGMAX", 39, 1, kIndexOne, 0, kMainAndAux},
    {"VSBMIN", "AUXVSBMIN", 40, 1, kIndexOne, 0, kMainAndAux},
    {"VSBMAX", "AUXVSBMAX", 41, 1, kIndexOne, 0, kMainAndAux},
    {"VSCOLORKEY1ONOFF", nullptr, 42, 1, kIndexOne, 0, kMainOnly},
    {"VSR1MIN", nullptr, 43, 1, kIndexOne, 0, kMainOnly},
    {"VSR1MAX", nullptr, 44, 1, kIndexOne, 0, kMainOnly},
    {"VSG1MIN", nullptr, 45, 1, kIndexOne, 0, kMainOnly},
    {"VSG1MAX", nullptr, 46, 1, kIndexOne, 0, kMainOnly},
    {"VSB1MIN", nullptr, 47, 1, kIndexOne, 0, kMainOnly},
    {"VSB1MAX", nullptr, 48, 1, kIndexOne, 0, kMainOnly},
};

// Where the parts of a display pair lie and how many records each writes.
struct BlockPlan {
  bool aux;
  const char* nodeSection;  // section line before block 0's header
  const char* cfgSection;   // numbered section line of each block
  uint32_t choiceOffset;    // 0 for Main (written in SWDISPCHOICE), else the AUX choice
  uint32_t blocksOffset;
  int layers;
};
constexpr BlockPlan kMainPlan = {false, "DISPLAYNODE", "OPCFGNODE", 0, 4, 16};
constexpr BlockPlan kAuxPlan = {true, "AUXDISPLAYNODE", "AUXOPCFGNODE", 10128, 10132, 8};

constexpr uint32_t kBoardsOffset = 3516;
constexpr uint32_t kBoardSize = 10;
constexpr uint32_t kInputsOffset = 3636;
constexpr uint32_t kInputSize = 156;
constexpr uint32_t kBlockSize = 1608;
constexpr uint32_t kOutputsInBlock = 8;
constexpr uint32_t kOutputSize = 44;
constexpr uint32_t kLayersInBlock = 360;
constexpr uint32_t kLayerSize = 52;

static_assert(offsetof(MachineState, boards) == kBoardsOffset);
static_assert(offsetof(MachineState, inputs) == kInputsOffset);
static_assert(offsetof(MachineState, mainBlocks) == kMainPlan.blocksOffset);
static_assert(offsetof(MachineState, auxProgramBlock) == kAuxPlan.choiceOffset);
static_assert(offsetof(MachineState, auxBlocks) == kAuxPlan.blocksOffset);
static_assert(sizeof(DisplayBlock) == kBlockSize);

// Builds names without allocating: base, then up to two numbers.
class NameBuffer {
 public:
  QLatin1StringView Make(const char* base, int first = -1, int second = -1) {
    std::size_t n = std::strlen(base);
    std::memcpy(buf_, base, n);
    if (first >= 0) n = Append(n, first);
    if (second >= 0) n = Append(n, second);
    return QLatin1StringView(buf_, qsizetype(n));
  }

 private:
  std::size_t Append(std::size_t n, int value) {
    const auto r = std::to_chars(buf_ + n, buf_ + sizeof buf_, value);
    return std::size_t(r.ptr - buf_);
  }
  char buf_[64];
};

class Walker {
 public:
  Walker(const MachineState& state, FieldVisitor& visitor) : state_(state), v_(visitor) {}

  void Run() {
    SectionLine("SWDISPCHOICE");
    Key("SWDISPCHOICE", -1, -1, 0, 4);
    for (int b = 0; b < MachineState::kBoards; ++b)
      for (const FieldSpec& f : kBoardFields) Key(f.mainKey, b, -1, kBoardsOffset + kBoardSize * b + f.offset, f.width);
    for (int i = 0; i < MachineState::kInputs; ++i) Input(i);
    Blocks(kMainPlan);
    SectionLine("SWAUXDISPCHOICE");
    Key("SWAUXDISPCHOICE", -1, -1, kAuxPlan.choiceOffset, 4);
    Blocks(kAuxPlan);
    if (v_.StopBeforeTime()) return;
    SectionLine(kTimeSection);
    v_.Time(section_, QLatin1StringView(kTimeKey));
  }

 private:
  void SectionLine(const char* base, int n = -1) {
    section_ = sectionBuf_.Make(base, n);
    v_.Section(section_);
  }
  void Key(const char* base, int first, int second, uint32_t offset, uint8_t width) {
    v_.Field(section_, keyBuf_.Make(base, first, second), offset, width);
  }

  void Input(int i) {
    const uint32_t base = kInputsOffset + kInputSize * uint32_t(i);
    for (const FieldSpec& f : kInputFields) Key(f.mainKey, i, -1, base + f.offset, f.width);
    for (int k = 0; k < 2; ++k)
      for (const FieldSpec& f : kEdidFields) {
        if (f.index == kIndexTwo) Key(f.mainKey, i, k, base + f.offset + f.subStride * k, f.width);
        else Key(f.mainKey, i, -1, base + f.offset, f.width);
      }
    // The type as it stands now: the writer's state, or the value the reader just stored.
    if (reinterpret_cast<const uint8_t*>(&state_)[base + 2] != k4kInputType) return;
    for (int q = 0; q < 4; ++q)
      for (const FieldSpec& f : kWindowFields)
        Key(f.mainKey, i, q, base + kWindowBase + f.subStride * q + f.offset, f.width);
  }

  void Blocks(const BlockPlan& plan) {
    SectionLine(plan.nodeSection);
    const uint8_t kind = plan.aux ? kAuxOnly : kMainOnly;
    for (int n = 0; n < MachineState::kBlocks; ++n) {
      const uint32_t block = plan.blocksOffset + kBlockSize * uint32_t(n);
      // Block 1's header keys stand before its own section line.
      for (const FieldSpec& f : kHeaderFields)
        Key(plan.aux ? f.auxKey : f.mainKey, n, -1, block + f.offset, f.width);
      SectionLine(plan.cfgSection, n);
      for (int o = 0; o < int(kOutputsInBlock); ++o)
        for (const FieldSpec& f : kOutputFields) {
          if (!(f.blocks & kind)) continue;
          Key(plan.aux ? f.auxKey : f.mainKey, o, -1, block + 8 + kOutputSize * uint32_t(o) + f.offset, f.width);
        }
      for (int l = 0; l < plan.layers; ++l)
        for (const FieldSpec& f : kLayerFields) {
          if (!(f.blocks & kind)) continue;
          Key(plan.aux ? f.auxKey : f.mainKey, l, -1, block + kLayersInBlock + kLayerSize * uint32_t(l) + f.offset,
              f.width);
        }
    }
  }

  const MachineState& state_;
  FieldVisitor& v_;
  NameBuffer sectionBuf_;
  NameBuffer keyBuf_;
  QLatin1StringView section_;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

}  // namespace

void WalkProjectFields(const MachineState& state, FieldVisitor& visitor) { Walker(state, visitor).Run(); }

int32_t LeadingInt32(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i].unicode())) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) return value > INT32_MAX ? INT32_MIN : int32_t(-value);
  return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

float TransitionTimeFromText(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i].unicode())) ++i;
  // Only the characters of a plain decimal number take part (C locale: a point).
  std::string narrow;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) narrow.push_back(char(text[i++].unicode()));
  for (; i < text.size() && narrow.size() < 400; ++i) {
    const char16_t c = text[i].unicode();
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')
      narrow.push_back(char(c));
    else
      break;
  }
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  if (std::from_chars(begin, end, value, std::chars_format::general).ec != std::errc()) value = 0;
  const float seconds = static_cast<float>(value);
  if (!(double(seconds) >= 0.1 && double(seconds) <= 5.0)) return 1.0f;
  return seconds;
}

void StoreField(MachineState& state, uint32_t offset, uint8_t width, int32_t value) {
  auto* bytes = reinterpret_cast<uint8_t*>(&state);
  const auto u = static_cast<uint32_t>(value);
  // Little-endian, as every record of the state.
  for (uint8_t b = 0; b < width; ++b) bytes[offset + b] = uint8_t(u >> (8 * b));
}

int64_t LoadField(const MachineState& state, uint32_t offset, uint8_t width) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
  uint32_t u = 0;
  for (uint8_t b = 0; b < width; ++b) u |= uint32_t(bytes[offset + b]) << (8 * b);
  if (width == 4) return int32_t(u);
  return u;
}

// --- ProjectLines ---

void ProjectLines::Reset() {
  lines_.clear();
  pos_ = 0;
  currentSection_ = QStringView();
  indexed_ = false;
  headers_.clear();
  byKey_.clear();
  bySectionKey_.clear();
}

bool ProjectLines::Load(const QString& path) {
  Reset();
  CStdioFileEx file;
  file.SetReadLimit(std::uint64_t(kProjectFileBound));  // refused before a byte is read beyond it
  CFileException error;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::shareDenyWrite | CStdioFileEx::typeText, &error)) {
    qCInfo(lcFiles) << "project file not opened:" << path << "cause" << error.m_cause << "errno" << error.m_lOsError;
    return false;
  }
  try {
    lines_.reserve(size_t(std::min<std::uint64_t>(file.GetLength() / 16 + 16, 1u << 22)));
    QString line;
    while (file.ReadString(line)) AddLine(std::move(line));
  } catch (const CFileException& e) {
    qCWarning(lcFiles) << "project file not read:" << path << e.what();
    Reset();
    return false;
  }
  return true;
}

void ProjectLines::SetLines(const std::vector<QString>& lines) {
  Reset();
  for (const QString& l : lines) AddLine(l);
}

void ProjectLines::AddLine(QString text) {
  Line line;
  if (text.startsWith(u'[')) {
    // The text between the first '[' and the first ']'; empty without a ']'.
    line.header = true;
    const qsizetype close = text.indexOf(u']');
    if (close > 0) {
      line.nameStart = 1;
      line.nameLength = close - 1;
    }
    line.valueStart = text.size();
  } else {
    // Split at the first '='; a line without one has an empty key and value.
    const qsizetype eq = text.indexOf(u'=');
    line.nameLength = eq < 0 ? 0 : eq;
    line.valueStart = eq < 0 ? text.size() : eq + 1;
  }
  line.text = std::move(text);
  lines_.push_back(std::move(line));
}

void ProjectLines::BuildIndex() {
  indexed_ = true;
  int header = -1;
  for (int i = 0; i < int(lines_.size()); ++i) {
    const Line& l = lines_[size_t(i)];
    if (l.header) {
      headers_.push_back(i);
      header = i;
      continue;
    }
    byKey_[l.name().toString()].push_back(i);
    if (header < 0) continue;
    QString both = lines_[size_t(header)].name().toString();
    both += u'\n';
    both += l.name();
    bySectionKey_[both].push_back(i);
  }
}

int ProjectLines::FirstHeaderAtOrAfter(int from) const {
  const auto it = std::lower_bound(headers_.begin(), headers_.end(), from);
  return it == headers_.end() ? int(lines_.size()) : *it;
}

namespace {
// First element of an ascending list within [from, to); -1 when none.
int FirstIn(const std::vector<int>* list, int from, int to) {
  if (!list) return -1;
  const auto it = std::lower_bound(list->begin(), list->end(), from);
  return (it != list->end() && *it < to) ? *it : -1;
}
}  // namespace

template <typename View>
bool ProjectLines::Pass(int from, View section, const std::vector<int>& keyLines, QStringView& value) {
  const int n = int(lines_.size());
  const int h = FirstHeaderAtOrAfter(from);
  int hit = -1;
  // Before the next header line the section in effect is the tracked one.
  if (currentSection_ == section) hit = FirstIn(&keyLines, from, h);
  if (hit < 0 && h < n && FirstIn(&keyLines, h, n) >= 0) {
    QString both = section.toString();
    both += u'\n';
    both += lines_[size_t(keyLines.front())].name();
    const auto it = bySectionKey_.constFind(both);
    hit = FirstIn(it == bySectionKey_.cend() ? nullptr : &it.value(), h, n);
  }
  if (hit >= 0) {
    // The section in effect at the hit: the tracked one or its header's (equal to section).
    if (hit >= h) currentSection_ = lines_[size_t(*(std::upper_bound(headers_.begin(), headers_.end(), hit) - 1))].name();
    value = lines_[size_t(hit)].value();
    pos_ = hit + 1;
    return true;
  }
  // The scan went to the end: the section is the last header passed.
  if (h < n) currentSection_ = lines_[size_t(headers_.back())].name();
  pos_ = n;
  return false;
}

template <typename View>
bool ProjectLines::LookupIn(View section, View key, QStringView& value) {
  // The usual case: the key is the next key line after the previous hit.
  const int n = int(lines_.size());
  int j = pos_;
  QStringView sectionAt = currentSection_;
  while (j < n && lines_[size_t(j)].header) sectionAt = lines_[size_t(j++)].name();
  if (j < n && sectionAt == section && lines_[size_t(j)].name() == key) {
    value = lines_[size_t(j)].value();
    currentSection_ = sectionAt;
    pos_ = j + 1;
    return true;
  }
  if (!indexed_) BuildIndex();
  const auto it = byKey_.constFind(key.toString());
  if (it == byKey_.cend()) {
    // No line holds the key: both passes run to the end, and the section is
    // that of the file's last header line.
    if (!headers_.empty()) currentSection_ = lines_[size_t(headers_.back())].name();
    pos_ = n;
    return false;
  }
  if (Pass(pos_, section, it.value(), value)) return true;
  return Pass(0, section, it.value(), value);
}

bool ProjectLines::Lookup(QLatin1StringView section, QLatin1StringView key, QStringView& value) {
  return LookupIn(section, key, value);
}

bool ProjectLines::Lookup(QStringView section, QStringView key, QString& value) {
  QStringView found;
  if (!LookupIn(section, key, found)) return false;
  value = found.toString();
  return true;
}

}  // namespace zeb::project
