#pragma once
// The project file format: the one table of fields that the writer and both
// readers (project and preset files) walk, so the key order can never differ
// between them, the value conversions of the readers, and an in-memory form
// of the file with the forward-scan key lookup.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct MachineState;

// The largest project or preset file the program reads. A real one is well
// under 1 MB (some 4,700 lines at most, about 150 KB as written, twice that as
// UTF-16); 4 MB leaves room for hand edits and a file saved by an older program
// while a crafted file is refused before it is read whole.
inline constexpr qint64 kProjectFileBound = 4 * 1024 * 1024;

namespace zeb::project {

// Which display blocks a field of a display record belongs to.
enum BlockKinds : uint8_t { kMainOnly = 1, kAuxOnly = 2, kMainAndAux = 3 };

// How the record's number(s) follow the key name.
enum IndexForm : uint8_t {
  kIndexNone,    // the key alone ("SWDISPCHOICE")
  kIndexOne,     // key + record number ("OPBOARDSLOT5")
  kIndexTwo,     // key + record number + sub-entry ("IPBOARD_EDIDGAMMA121")
};

// One row of a record's table: key names (Main and AUX, null where the block
// kind does not carry the field), offset within the record, width in bytes
// (1, 2 or 4; 4-byte fields are signed, narrower ones unsigned), how the key
// is numbered and, for two-number keys, the byte step of the sub-entry.
struct FieldSpec {
  const char* mainKey;
  const char* auxKey;
  uint16_t offset;
  uint8_t width;
  IndexForm index;
  uint8_t subStride;
  uint8_t blocks;
};

// What a walk of the file meets, in file order.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  // A section line.
  virtual void Section(QLatin1StringView name) = 0;
  // A key line: the field of width bytes (signed when 4) at offset of the state.
  // section is the section that is in effect at this line.
  virtual void Field(QLatin1StringView section, QLatin1StringView key, uint32_t offset, uint8_t width) = 0;
  // "TIME" of section "DURATIONTIME", after the last AUX layer key.
  virtual void Time(QLatin1StringView section, QLatin1StringView key) = 0;
  // True to stop the walk before "DURATIONTIME" (the preset reader).
  virtual bool StopBeforeTime() const { return false; }
};

// Walks sections 1 to 5 of the file over the state's bytes: the type byte of
// each input, as it stands in `state` when its key has been visited, decides
// whether the 28 keys of the four pre-crop windows follow.
void WalkProjectFields(const MachineState& state, FieldVisitor& visitor);

// Value conversions of the readers.
// Leading blanks, one sign, decimal digits up to the first other character;
// 0 without digits; held at the 32-bit limits on overflow.
int32_t LeadingInt32(QStringView text);
int32_t LeadingInt32(std::string_view utf8);
// The characters these conversions have examined on this thread (a count for tests).
uint64_t NumberUnitsRead();
// The transition time of a "TIME" value: a decimal number in the C locale,
// replaced by 1.0 when it is not within 0.1 .. 5.0 (or not a number).
float TransitionTimeFromText(QStringView text);
float TransitionTimeFromText(std::string_view utf8);
// Stores value cut to width bytes (low bits) at offset of the state.
void StoreField(MachineState& state, uint32_t offset, uint8_t width, int32_t value);
// The field's value: 1- and 2-byte fields unsigned, 4-byte fields signed.
int64_t LoadField(const MachineState& state, uint32_t offset, uint8_t width);

// A value as a project file holds it: UTF-8 bytes, or UTF-16LE bytes in a file
// that starts with FF FE. It points into the ProjectLines it came from.
struct ProjectValue {
  std::string_view bytes;
  bool utf16 = false;

  int32_t ToInt32() const { return utf16 ? Utf16ToInt32() : LeadingInt32(bytes); }
  float ToTransitionTime() const;
  QString ToString() const;

 private:
  int32_t Utf16ToInt32() const;
};

// A project or preset file held in memory: the file's bytes, read once, and
// each line's name and value as a range of them. The lookup is sequential:
// each lookup scans forward from the line after the previous hit to the end,
// then once more from the first line, tracking the section of the header lines
// it passes (the section survives the rewind); names match exactly. The result
// is the one a line-by-line scan of the file gives, but the usual lookup (the
// key on the next line) costs one comparison and a miss a hash lookup rather
// than two passes over the file.
//
// The lines are those the text-file reader hands out: split at LF, a CR before
// it dropped, narrow text cut at its first zero byte, a line longer than the
// reader's piece split into pieces; UTF-16LE text after FF FE. Names compare as
// the text they decode to: narrow lines that are not valid UTF-8 are held in
// their decoded-and-encoded form, so equal text is equal bytes.
class ProjectLines {
 public:
  // Reads the whole file (at most kProjectFileBound bytes, a regular file).
  // False when it cannot be opened or read, or is beyond the bound (tooLarge
  // set then); the reason is logged.
  bool Load(const QString& path, bool* tooLarge = nullptr);

  // True with value set when found; false with value unchanged. The value
  // points into the bytes held here: valid until the next Load. This form takes
  // the names of the format, which are ASCII; the QStringView form any text.
  bool Lookup(QLatin1StringView section, QLatin1StringView key, ProjectValue& value);
  bool Lookup(QStringView section, QStringView key, QString& value);

  int LineCount() {
    SplitAll();
    return int(lines_.size());
  }

 private:
  // A line's name (section of a header line, key of a key line) and value (the
  // rest of a key line) as byte ranges of text_.
  struct Line {
    uint32_t nameStart = 0, nameLength = 0;
    uint32_t valueStart = 0, valueLength : 31 = 0;
    uint32_t header : 1 = 0;
  };
  std::string_view Name(const Line& l) const { return {text_.get() + l.nameStart, l.nameLength}; }
  std::string_view Value(const Line& l) const { return {text_.get() + l.valueStart, l.valueLength}; }
  std::string_view Name(int line) const { return Name(lines_[size_t(line)]); }

  void Reset();
  // Splits the whole text into lines_ (once).
  void SplitAll();
  void SplitNarrow();
  void SplitUtf16();
  // The end of the narrow line (the reader's piece) that starts at start.
  std::size_t PieceEnd(std::size_t start) const;
  // The line of the piece [start, end); in a text that is not plain ASCII,
  // re-encoded where it is not valid UTF-8.
  Line NarrowLine(std::size_t start, std::size_t end);
  // The bytes that text equal to the request has in this file.
  std::string_view Needle(QLatin1StringView text, std::string& storage) const;
  std::string_view Needle(QStringView text, std::string& storage) const;
  void BuildIndex();
  bool LookupBytes(std::string_view section, std::string_view key, std::string_view& value);
  bool NextLineHolds(std::string_view section, std::string_view key, std::string_view& value);
  bool Pass(int from, std::string_view section, std::string_view key, const std::vector<int>& keyLines,
            std::string_view& value);
  int FirstHeaderAtOrAfter(int from) const;

  struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const noexcept;
  };

  std::unique_ptr<char[]> text_;  // the file's bytes, then the re-encoded lines
  std::unique_ptr<char[]> read_;  // the file's bytes as read, once text_ holds re-encoded lines too
  std::size_t textSize_ = 0;      // the file's bytes
  bool utf16_ = false;
  // A narrow text is split line by line as the lookups reach its lines, as long
  // as they are plain ASCII without zero bytes (the sections the readers walk,
  // in every file the program writes), and all at once for a lookup that is not
  // on the next line or a line beyond firstOdd_, the first other byte.
  std::size_t firstOdd_ = 0;
  bool plain_ = false;  // no other byte at all
  bool split_ = false;
  std::vector<Line> lines_;  // once split_
  // While the file is split: the re-encoded bytes of the narrow lines that are
  // not valid UTF-8, which then go to text_ after the file's bytes.
  std::string reencoded_;
  int pos_ = 0;                  // the line after the previous hit
  std::size_t posByte_ = 0;      // where that line starts, before split_
  std::string_view currentSection_;  // into text_
  bool indexed_ = false;
  std::vector<int> headers_;  // header line numbers, ascending
  std::unordered_map<std::string_view, std::vector<int>> byKey_;  // key lines by key
  // Key lines under a header, by section and key.
  std::unordered_map<std::pair<std::string_view, std::string_view>, std::vector<int>, PairHash> bySectionKey_;
  std::string sectionNeedle_, keyNeedle_;
};

// Section names and key name bases of the closing sections.
inline constexpr const char* kTimeSection = "DURATIONTIME";
inline constexpr const char* kTimeKey = "TIME";

}  // namespace zeb::project
