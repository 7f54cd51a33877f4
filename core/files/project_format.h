#pragma once
// The project file format: the one table of fields that the writer and both
// readers (project and preset files) walk, so the key order can never differ
// between them, the value conversions of the readers, and an in-memory form
// of the file with the forward-scan key lookup.
#include <QHash>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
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
// The transition time of a "TIME" value: a decimal number in the C locale,
// replaced by 1.0 when it is not within 0.1 .. 5.0 (or not a number).
float TransitionTimeFromText(QStringView text);
// Stores value cut to width bytes (low bits) at offset of the state.
void StoreField(MachineState& state, uint32_t offset, uint8_t width, int32_t value);
// The field's value: 1- and 2-byte fields unsigned, 4-byte fields signed.
int64_t LoadField(const MachineState& state, uint32_t offset, uint8_t width);

// A project or preset file held in memory, line by line, with the sequential
// lookup: each lookup scans forward from the line after the previous hit to the
// end, then once more from the first line, tracking the section of the header
// lines it passes (the section survives the rewind); names match exactly. The
// result is the one a line-by-line scan of the file gives, but a miss costs a
// hash lookup rather than two passes over the file.
class ProjectLines {
 public:
  // Reads the whole file (UTF-16LE after FF FE, else narrow text). False when
  // it cannot be opened or read; the reason is logged.
  bool Load(const QString& path);
  // The same from lines already split (tests and the fuzz target).
  void SetLines(const std::vector<QString>& lines);

  // True with value set when found; false with value unchanged. The view
  // form points into the lines held here: valid until the next Load.
  bool Lookup(QLatin1StringView section, QLatin1StringView key, QStringView& value);
  bool Lookup(QStringView section, QStringView key, QString& value);

  int LineCount() const { return int(lines_.size()); }

 private:
  struct Line {
    QString text;
    bool header = false;
    qsizetype nameStart = 0, nameLength = 0;  // section of a header line, key of a key line
    qsizetype valueStart = 0;                 // value of a key line: the rest of the text
    QStringView name() const { return QStringView(text).mid(nameStart, nameLength); }
    QStringView value() const { return QStringView(text).mid(valueStart); }
  };
  void Reset();
  void AddLine(QString text);
  void BuildIndex();
  template <typename View>
  bool LookupIn(View section, View key, QStringView& value);
  template <typename View>
  bool Pass(int from, View section, const std::vector<int>& keyLines, QStringView& value);
  int FirstHeaderAtOrAfter(int from) const;

  std::vector<Line> lines_;
  int pos_ = 0;
  QStringView currentSection_;  // into lines_
  bool indexed_ = false;
  std::vector<int> headers_;                          // header line numbers, ascending
  QHash<QString, std::vector<int>> byKey_;            // key lines by key
  QHash<QString, std::vector<int>> bySectionKey_;     // key lines under a header, by section + '\n' + key
};

// Section names and key name bases of the closing sections.
inline constexpr const char* kTimeSection = "DURATIONTIME";
inline constexpr const char* kTimeKey = "TIME";

}  // namespace zeb::project
