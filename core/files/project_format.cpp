// Projects: the field table of the project file, its walk, the readers'
// conversions and the in-memory sequential key lookup.
#include "core/files/project_format.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/files/stdio_file_ex.h"
#include "core/log.h"
#include "core/records/machine_state.h"
#include "platform/codepage.h"
#include "platform/file_io.h"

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

// The readers compare names as bytes: every name of the format is ASCII and
// holds no '=' (a key ends at the first one).
constexpr bool AsciiName(const char* name) {
  for (; name && *name; ++name)
    if (static_cast<unsigned char>(*name) >= 0x80 || *name == '=') return false;
  return true;
}
template <std::size_t N>
constexpr bool AsciiNames(const FieldSpec (&table)[N]) {
  for (const FieldSpec& f : table)
    if (!AsciiName(f.mainKey) || !AsciiName(f.auxKey)) return false;
  return true;
}
static_assert(AsciiNames(kBoardFields) && AsciiNames(kInputFields) && AsciiNames(kEdidFields) &&
              AsciiNames(kWindowFields) && AsciiNames(kHeaderFields) && AsciiNames(kOutputFields) &&
              AsciiNames(kLayerFields));
static_assert(AsciiName(kMainPlan.nodeSection) && AsciiName(kMainPlan.cfgSection) &&
              AsciiName(kAuxPlan.nodeSection) && AsciiName(kAuxPlan.cfgSection));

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
    // The bases are the format's constant names: the same pointer, the same text.
    if (base != base_) {
      base_ = base;
      std::size_t n = 0;
      for (; base[n] != '\0'; ++n) buf_[n] = base[n];  // a few characters: no library calls
      baseLength_ = n;
    }
    std::size_t n = baseLength_;
    if (first >= 0) n = Append(n, first);
    if (second >= 0) n = Append(n, second);
    return QLatin1StringView(buf_, qsizetype(n));
  }

 private:
  std::size_t Append(std::size_t n, int value) {
    if (value < 10) {
      buf_[n] = char('0' + value);
      return n + 1;
    }
    if (value < 100) {
      buf_[n] = char('0' + value / 10);
      buf_[n + 1] = char('0' + value % 10);
      return n + 2;
    }
    const auto r = std::to_chars(buf_ + n, buf_ + sizeof buf_, value);
    return std::size_t(r.ptr - buf_);
  }
  const char* base_ = nullptr;
  std::size_t baseLength_ = 0;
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

// The code units of a value: QChar or byte (a byte of a multi-byte UTF-8
// sequence is no digit, sign, point or blank, as its character is none either).
char16_t UnitAt(QStringView text, qsizetype i) { return text[i].unicode(); }
char16_t UnitAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

thread_local uint64_t numberUnitsRead = 0;

template <typename Text>
int32_t LeadingInt32Of(Text text) {
  using Size = decltype(text.size());
  const Size n = text.size();
  Size i = 0;
  struct Count {
    const Size& read;
    ~Count() { numberUnitsRead += uint64_t(read); }
  } count{i};
  while (i < n && IsBlank(UnitAt(text, i))) ++i;
  bool negative = false;
  if (i < n && (UnitAt(text, i) == u'-' || UnitAt(text, i) == u'+')) negative = UnitAt(text, i++) == u'-';
  int64_t value = 0;
  for (; i < n && UnitAt(text, i) >= u'0' && UnitAt(text, i) <= u'9'; ++i) {
    value = value * 10 + (UnitAt(text, i) - u'0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) return value > INT32_MAX ? INT32_MIN : int32_t(-value);
  return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

template <typename Text>
float TransitionTimeOf(Text text) {
  using Size = decltype(text.size());
  const Size n = text.size();
  Size i = 0;
  while (i < n && IsBlank(UnitAt(text, i))) ++i;
  // Only the characters of a plain decimal number take part (C locale: a point).
  char narrow[400];
  std::size_t length = 0;
  if (i < n && (UnitAt(text, i) == u'+' || UnitAt(text, i) == u'-')) narrow[length++] = char(UnitAt(text, i++));
  for (; i < n && length < sizeof narrow; ++i) {
    const char16_t c = UnitAt(text, i);
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')
      narrow[length++] = char(c);
    else
      break;
  }
  const char* begin = narrow;
  const char* end = begin + length;
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  if (std::from_chars(begin, end, value, std::chars_format::general).ec != std::errc()) value = 0;
  const float seconds = static_cast<float>(value);
  if (!(double(seconds) >= 0.1 && double(seconds) <= 5.0)) return 1.0f;
  return seconds;
}

// UTF-16LE bytes to text.
QString FromUtf16Bytes(std::string_view bytes) {
  QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out[i / 2] = char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

char16_t Utf16UnitAt(const char* bytes, std::size_t i) {
  return char16_t(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
}

// The first byte at or above 0x80 or zero (size when there is none): text
// before it is its own UTF-8 and the reader cuts no line in it at a zero byte.
std::size_t FirstOddByte(const char* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 64 <= size; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 48));
    // A byte at or above 0x80 sets its sign bit; a zero byte is the minimum.
    const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    const __m128i low = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
    if (_mm_movemask_epi8(_mm_or_si128(high, _mm_cmpeq_epi8(low, zero))) != 0) break;  // it is in these 64
  }
#endif
  for (; i < size; ++i)
    if (static_cast<unsigned char>(bytes[i]) - 1u >= 0x7Fu) return i;
  return size;
}

bool PlainAscii(const char* bytes, std::size_t size) { return FirstOddByte(bytes, size) == size; }

inline bool AllAscii(std::string_view bytes) {
  uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any |= word;
  }
  for (; i < bytes.size(); ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080ull) == 0;
}

bool HasUnpairedSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) ++i;
    else if (QChar::isSurrogate(c)) return true;
  }
  return false;
}

}  // namespace

void WalkProjectFields(const MachineState& state, FieldVisitor& visitor) { Walker(state, visitor).Run(); }

uint64_t NumberUnitsRead() { return numberUnitsRead; }
int32_t LeadingInt32(QStringView text) { return LeadingInt32Of(text); }
int32_t LeadingInt32(std::string_view utf8) {
  // The common value: digits alone, at most nine of them.
  const char* p = utf8.data();
  const std::size_t n = utf8.size();
  if (n > 0 && n <= 9) {
    numberUnitsRead += n;
    uint32_t value = 0;
    std::size_t i = 0;
    for (; i < n && static_cast<unsigned char>(p[i] - '0') <= 9; ++i) value = value * 10 + uint32_t(p[i] - '0');
    if (i == n) return int32_t(value);
  }
  return LeadingInt32Of(utf8);
}

int32_t ProjectValue::Utf16ToInt32() const { return LeadingInt32(QStringView(FromUtf16Bytes(bytes))); }
float TransitionTimeFromText(QStringView text) { return TransitionTimeOf(text); }
float TransitionTimeFromText(std::string_view utf8) { return TransitionTimeOf(utf8); }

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

// --- ProjectValue ---


float ProjectValue::ToTransitionTime() const {
  return utf16 ? TransitionTimeFromText(FromUtf16Bytes(bytes)) : TransitionTimeFromText(bytes);
}

QString ProjectValue::ToString() const { return utf16 ? FromUtf16Bytes(bytes) : zeb::FromNarrow(bytes); }

// --- ProjectLines ---

void ProjectLines::Reset() {
  text_.reset();
  read_.reset();
  textSize_ = 0;
  utf16_ = false;
  plain_ = false;
  firstOdd_ = 0;
  split_ = false;
  lines_.clear();
  reencoded_.clear();
  pos_ = 0;
  posByte_ = 0;
  currentSection_ = std::string_view();
  indexed_ = false;
  headers_.clear();
  byKey_.clear();
  bySectionKey_.clear();
}

bool ProjectLines::Load(const QString& path, bool* tooLarge) {
  Reset();
  if (tooLarge) *tooLarge = false;
  struct stat st {};
  zeb::FileReadResult result = zeb::FileReadResult::failed;
  const char* why = "";
  auto refuse = [&](int err) {
    if (result == zeb::FileReadResult::missing)
      qCInfo(lcFiles).noquote() << "project file not opened:" << path + QLatin1Char(':') << zeb::ReasonText(why, err);
    else
      qCWarning(lcFiles).noquote() << "project file not read:" << path + QLatin1Char(':') << zeb::ReasonText(why, err);
    if (tooLarge && err == EFBIG) *tooLarge = true;
    Reset();
    return false;
  };
  const int fd = zeb::OpenRegularFileForReading(QFile::encodeName(path), kProjectFileBound, &st, &result, &why);
  if (fd < 0) return refuse(errno);
  // One byte more than the file holds, to see one that grew since it was opened.
  std::size_t capacity = std::size_t(st.st_size) + 1;
  text_ = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      if (capacity > std::size_t(kProjectFileBound)) break;
      const std::size_t larger = std::min(capacity * 2, std::size_t(kProjectFileBound) + 1);
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      std::memcpy(grown.get(), text_.get(), size);
      text_ = std::move(grown);
      capacity = larger;
    }
    const ssize_t got = ::read(fd, text_.get() + size, capacity - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      ::close(fd);
      why = "cannot be read";
      result = zeb::FileReadResult::failed;
      return refuse(err);
    }
    if (got == 0) break;
    size += std::size_t(got);
  }
  ::close(fd);
  if (size > std::size_t(kProjectFileBound)) {
    why = "grew beyond the bound of any project while it was read";
    result = zeb::FileReadResult::refused;
    return refuse(EFBIG);
  }
  textSize_ = size;
  utf16_ = size >= 2 && static_cast<unsigned char>(text_[0]) == 0xFF && static_cast<unsigned char>(text_[1]) == 0xFE;
  if (utf16_) {
    SplitAll();
  } else {
    firstOdd_ = FirstOddByte(text_.get(), size);
    plain_ = firstOdd_ == size;
  }
  return true;
}

void ProjectLines::SplitAll() {
  if (split_) return;
  split_ = true;
  if (utf16_) SplitUtf16();
  else SplitNarrow();
}

inline std::size_t ProjectLines::PieceEnd(std::size_t start) const {
  // What the text-file reader hands out as one line: up to and with LF, at
  // most a piece of kNarrowPieceBytes.
  constexpr std::size_t kPiece = CStdioFileEx::kNarrowPieceBytes;
  const char* b = text_.get();
  const std::size_t avail = std::min(textSize_ - start, kPiece);
  const void* lf = std::memchr(b + start, '\n', avail);
  if (lf) return std::size_t(static_cast<const char*>(lf) - b) + 1;
  std::size_t end = start + avail;
  if (avail == kPiece) {
    if (b[end - 1] == '\r' && end < textSize_ && b[end] == '\n') return end + 1;  // a CR LF across the piece's end
    const std::size_t tail = CStdioFileEx::IncompleteUtf8Tail(b + start, kPiece);
    if (tail > 0 && tail < kPiece) end -= tail;
  }
  return end;
}

void ProjectLines::SplitNarrow() {
  lines_.reserve(textSize_ / 24 + 16);
  for (std::size_t p = 0; p < textSize_;) {
    const std::size_t end = PieceEnd(p);
    lines_.push_back(NarrowLine(p, end));
    p = end;
  }
  if (reencoded_.empty()) return;
  // The re-encoded lines go after the file's bytes, where their lines point.
  // Values and the section found before the split point into the buffer read:
  // it stays as it is.
  auto all = std::make_unique_for_overwrite<char[]>(textSize_ + reencoded_.size());
  std::memcpy(all.get(), text_.get(), textSize_);
  std::memcpy(all.get() + textSize_, reencoded_.data(), reencoded_.size());
  read_ = std::move(text_);
  text_ = std::move(all);
  std::string().swap(reencoded_);
}

ProjectLines::Line ProjectLines::NarrowLine(std::size_t start, std::size_t end) {
  const char* b = text_.get();
  // The line's text: a CR before the LF goes with it; the text ends at a zero
  // byte; then one more line end (CR, or the CR of CR CR LF) is dropped.
  std::size_t c = end;
  const bool crlf = end - start >= 2 && b[end - 2] == '\r' && b[end - 1] == '\n';
  if (crlf) c = end - 2;
  const void* nul = plain_ ? nullptr : std::memchr(b + start, 0, c - start);
  if (nul) {
    c = std::size_t(static_cast<const char*>(nul) - b);
    if (c > start && b[c - 1] == '\r') --c;
  } else if (crlf) {
    if (c > start && b[c - 1] == '\r') --c;
  } else if (c > start && (b[c - 1] == '\r' || b[c - 1] == '\n')) {
    --c;
  }

  std::size_t base = start;  // where the line's bytes lie in text_
  std::string_view bytes(b + start, c - start);
  if (!plain_ && !PlainAscii(bytes.data(), bytes.size())) {
    // Text that is not valid UTF-8 is held as the text it decodes to, so that
    // names compare as text.
    const std::string again = zeb::ToNarrow(zeb::FromNarrow(bytes));
    if (again != bytes) {
      base = textSize_ + reencoded_.size();
      reencoded_ += again;
      bytes = std::string_view(reencoded_).substr(base - textSize_);
    }
  }

  Line line;
  if (!bytes.empty() && bytes[0] == '[') {
    // The text between the first '[' and the first ']'; empty without a ']'.
    line.header = 1;
    const std::size_t close = bytes.find(']');
    if (close != std::string_view::npos) {
      line.nameStart = uint32_t(base + 1);
      line.nameLength = uint32_t(close - 1);
    }
    line.valueStart = uint32_t(base + bytes.size());
  } else {
    // Split at the first '='; a line without one has an empty key and value.
    const std::size_t eq = bytes.find('=');
    line.nameStart = uint32_t(base);
    if (eq == std::string_view::npos) {
      line.valueStart = uint32_t(base + bytes.size());
    } else {
      line.nameLength = uint32_t(eq);
      line.valueStart = uint32_t(base + eq + 1);
      line.valueLength = uint32_t(bytes.size() - eq - 1);
    }
  }
  return line;
}

void ProjectLines::SplitUtf16() {
  // After FF FE: lines of UTF-16LE units split at LF, a CR before it dropped; a
  // dangling odd byte is no character.
  const char* b = text_.get();
  const std::size_t units = textSize_ / 2;
  std::size_t u = 1;
  while (u < units) {
    std::size_t end = u;
    while (end < units && Utf16UnitAt(b, end) != u'\n') ++end;
    const std::size_t next = end < units ? end + 1 : end;
    std::size_t c = end;
    if (c > u && Utf16UnitAt(b, c - 1) == u'\r') --c;
    Line line;
    if (c > u && Utf16UnitAt(b, u) == u'[') {
      line.header = 1;
      for (std::size_t k = u + 1; k < c; ++k)
        if (Utf16UnitAt(b, k) == u']') {
          line.nameStart = uint32_t(2 * (u + 1));
          line.nameLength = uint32_t(2 * (k - u - 1));
          break;
        }
      line.valueStart = uint32_t(2 * c);
    } else {
      std::size_t eq = u;
      while (eq < c && Utf16UnitAt(b, eq) != u'=') ++eq;
      line.nameStart = uint32_t(2 * u);
      if (eq == c) {
        line.valueStart = uint32_t(2 * c);
      } else {
        line.nameLength = uint32_t(2 * (eq - u));
        line.valueStart = uint32_t(2 * (eq + 1));
        line.valueLength = uint32_t(2 * (c - eq - 1));
      }
    }
    lines_.push_back(line);
    u = next;
  }
}

std::string_view ProjectLines::Needle(QLatin1StringView text, std::string& storage) const {
  return Needle(QStringView(QString(text)), storage);
}

std::string_view ProjectLines::Needle(QStringView text, std::string& storage) const {
  storage.clear();
  if (utf16_) {
    storage.reserve(std::size_t(text.size()) * 2);
    for (const QChar c : text) {
      storage.push_back(char(c.unicode() & 0xFF));
      storage.push_back(char(c.unicode() >> 8));
    }
    return storage;
  }
  // Narrow lines decode to text without unpaired surrogates: such text is in
  // no line, and no line holds the byte FF.
  if (HasUnpairedSurrogate(text)) storage.push_back(char(0xFF));
  else storage = zeb::ToNarrow(text);
  return storage;
}

std::size_t ProjectLines::PairHash::operator()(const std::pair<std::string_view, std::string_view>& p) const noexcept {
  const std::size_t a = std::hash<std::string_view>()(p.first);
  return a ^ (std::hash<std::string_view>()(p.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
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
    byKey_[Name(l)].push_back(i);
    if (header >= 0) bySectionKey_[{Name(header), Name(l)}].push_back(i);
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

bool ProjectLines::Pass(int from, std::string_view section, std::string_view key, const std::vector<int>& keyLines,
                        std::string_view& value) {
  const int n = int(lines_.size());
  const int h = FirstHeaderAtOrAfter(from);
  int hit = -1;
  // Before the next header line the section in effect is the tracked one.
  if (currentSection_ == section) hit = FirstIn(&keyLines, from, h);
  if (hit < 0 && h < n && FirstIn(&keyLines, h, n) >= 0) {
    const auto it = bySectionKey_.find({section, key});
    hit = FirstIn(it == bySectionKey_.end() ? nullptr : &it->second, h, n);
  }
  if (hit >= 0) {
    // The section in effect at the hit: the tracked one or its header's (equal to section).
    if (hit >= h) currentSection_ = Name(*(std::upper_bound(headers_.begin(), headers_.end(), hit) - 1));
    value = Value(lines_[size_t(hit)]);
    pos_ = hit + 1;
    return true;
  }
  // The scan went to the end: the section is the last header passed.
  if (h < n) currentSection_ = Name(headers_.back());
  pos_ = n;
  return false;
}

bool ProjectLines::NextLineHolds(std::string_view section, std::string_view key, std::string_view& value) {
  int j = pos_;
  std::string_view sectionAt = currentSection_;
  if (split_) {
    const int n = int(lines_.size());
    while (j < n && lines_[size_t(j)].header) sectionAt = Name(j++);
    if (j < n && sectionAt == section && Name(j) == key) {
      value = Value(lines_[size_t(j)]);
      currentSection_ = sectionAt;
      pos_ = j + 1;
      return true;
    }
    return false;
  }
  // Not split yet: the lines from the previous hit on are read here, as long
  // as they are plain ASCII. A key line holds the key when it starts with the
  // key and '=' (the key holds no '=': see Lookup).
  const char* b = text_.get();
  for (std::size_t p = posByte_; p < textSize_; ++j) {
    const std::size_t end = PieceEnd(p);
    if (end > firstOdd_) {
      // Other text from here on: the lines as a whole tell.
      SplitAll();
      return NextLineHolds(section, key, value);
    }
    if (b[p] == '[') {
      sectionAt = Name(NarrowLine(p, end));
      p = end;
      continue;
    }
    if (sectionAt != section) return false;
    // The line's text ends before its line end: LF, CR LF or CR CR LF, or a CR.
    std::size_t c = end;
    if (end - p >= 2 && b[end - 1] == '\n' && b[end - 2] == '\r')
      c = end - p >= 3 && b[end - 3] == '\r' ? end - 3 : end - 2;
    else if (b[end - 1] == '\n' || b[end - 1] == '\r')
      c = end - 1;
    const std::size_t k = key.size();
    if (c - p <= k || b[p + k] != '=' || std::memcmp(b + p, key.data(), k) != 0) return false;
    value = std::string_view(b + p + k + 1, c - p - k - 1);
    currentSection_ = sectionAt;
    pos_ = j + 1;
    posByte_ = end;
    return true;
  }
  return false;
}

bool ProjectLines::LookupBytes(std::string_view section, std::string_view key, std::string_view& value) {
  // The usual case: the key is the next key line after the previous hit.
  if (NextLineHolds(section, key, value)) return true;
  SplitAll();
  const int n = int(lines_.size());
  if (!indexed_) BuildIndex();
  const auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    // No line holds the key: both passes run to the end, and the section is
    // that of the file's last header line.
    if (!headers_.empty()) currentSection_ = Name(headers_.back());
    pos_ = n;
    return false;
  }
  if (Pass(pos_, section, key, it->second, value)) return true;
  return Pass(0, section, key, it->second, value);
}

bool ProjectLines::Lookup(QLatin1StringView section, QLatin1StringView key, ProjectValue& value) {
  // The value's bytes are set in place (only on a hit).
  if (utf16_) {
    if (!LookupBytes(Needle(section, sectionNeedle_), Needle(key, keyNeedle_), value.bytes)) return false;
  } else {
    // A name of the format: ASCII without '=', its own UTF-8.
    const std::string_view s(section.data(), std::size_t(section.size())), k(key.data(), std::size_t(key.size()));
    Q_ASSERT(AllAscii(s) && AllAscii(k) && k.find('=') == std::string_view::npos);
    if (!LookupBytes(s, k, value.bytes)) return false;
  }
  value.utf16 = utf16_;
  return true;
}

bool ProjectLines::Lookup(QStringView section, QStringView key, QString& value) {
  // The next-line test before the split takes a key without '='; a key with
  // one is the name of no line.
  if (key.contains(u'=')) SplitAll();
  std::string_view found;
  if (!LookupBytes(Needle(section, sectionNeedle_), Needle(key, keyNeedle_), found)) return false;
  value = ProjectValue{found, utf16_}.ToString();
  return true;
}

}  // namespace zeb::project
