#pragma once
// The configuration files of the external devices: the 24 device records with
// their command maps, and the slot number of every command cell, in one
// INI-style text file per configuration (DEVConfigFile/<name>.ini).
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "devices/protocol/device_table.h"

namespace zeb {

inline constexpr int kCommandCellCount = 160;
inline constexpr int kCellsPerPage = 32;
// The slot number (0..31 on the cell's page) of each command cell; -1 where the
// page has no cell.
using CommandCellSlots = std::array<int, kCommandCellCount>;

// The largest device file, counted as the program writes it (UTF-8). The
// writer refuses a table whose file would be larger; the reader refuses a
// larger narrow file, a UTF-16LE file of more than twice as many bytes (the
// same text in UTF-16 takes at most twice its UTF-8 bytes) and any file whose
// table, written back, would be larger. So a file the reader takes is always
// one the writer can write again, and the reverse.
inline constexpr std::int64_t kDeviceFileBound = 16 * 1024 * 1024;
inline constexpr std::int64_t kDeviceFileUtf16Bound = 2 * kDeviceFileBound + 2;

// The longest names the editors take; a longer name in a file is cut to it at
// load.
inline constexpr int kDeviceNameLimit = 64;
inline constexpr int kCommandNameLimit = 64;

// The most bytes one command may take in a device file: all its keys, written
// at the largest index with the longest values of its number fields. The
// command editor keeps each command within it, so that 24 devices of 160
// commands each, with their own keys (under kDeviceKeysBytes) and every
// command cell, stay inside kDeviceFileBound.
inline constexpr std::int64_t kCommandFileBytes = 4096;
inline constexpr std::int64_t kDeviceKeysBytes = 1024;
inline constexpr std::int64_t kCellKeysBytes = 64;
static_assert(kDeviceCount * (kDeviceKeysBytes + kCommandCellCount * kCommandFileBytes) +
                  kCommandCellCount * kCellKeysBytes <=
              kDeviceFileBound);

// What a read or a write of a device file came to. The values are what the
// media-server page answers UM_DEVICE_FILE with.
enum class DeviceFileResult : int {
  failed = 0,    // could not be opened, read or written
  done = 1,
  tooLarge = 2,  // beyond kDeviceFileBound; nothing read, nothing written
};

// What one load did: the bytes read from the disk and the lines the lookups
// looked at (a line is split from the text once; each lookup then looks at the
// next line, and at the few lines an index names when that is not the one).
struct DeviceFileLoadWork {
  std::int64_t bytesRead = 0;
  std::int64_t linesExamined = 0;
};

// Writes the whole table and the cells' cellSlots. The file is replaced only by a
// complete new content (a temporary file renamed over it); with the old file
// as it was when anything could not be written (failed) or when the file
// would be larger than kDeviceFileBound (tooLarge, logged; nothing written).
// A command's data that holds a line break (or a zero character) cannot stand
// in one line: its DEVICECOMMAND key then holds the data up to the first break,
// which is what a reader of the plain form takes, and DEVICECOMMANDLINES, right
// after it, the whole data with backslash, CR, LF and zero written as \\, \r,
// \n and \0. Data without these characters is written as it stands, alone.
DeviceFileResult WriteDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots);
inline bool SaveDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots) {
  return WriteDeviceFile(path, table, cellSlots) == DeviceFileResult::done;
}

// The bytes WriteDeviceFile writes for this table, exactly.
std::int64_t DeviceFileBytes(const DeviceTable& table, const CommandCellSlots& cellSlots);
// The bytes a command of this data and name takes at most in a device file
// (see kCommandFileBytes).
std::int64_t CommandFileBytes(const QString& data, const QString& name);

// Reads a file as WriteDeviceFile writes it (UTF-8, or UTF-16LE after FF FE),
// once, within the bounds above; the keys are looked up in the order of a
// line-by-line scan (from the line after the last one found to the end, then
// from the start), with the same results, at a cost linear in the file's size.
// Not done, with table and cellSlots unchanged (logged): failed when the file
// cannot be opened or read, tooLarge when it is beyond its bound or its table
// would be written larger than kDeviceFileBound.
// Otherwise every record is replaced (connected flags cleared) and cellSlots
// holds the cells the file's commands need. Values are held to their fields:
// IP texts cut to 15 characters, names to kDeviceNameLimit and
// kCommandNameLimit, type and protocol to 0/1,
// command indexes outside 0..159 skipped, at most 160 commands a device.
// A missing DEVICEPORT keeps the record's port; other missing keys read as
// empty or 0. A cell's DEVICECMDPOSID outside 0..31 is refused: the cell keeps
// the place its index gives (index % 32).
DeviceFileResult ReadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots,
                                DeviceFileLoadWork* work = nullptr);
inline bool LoadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots,
                           DeviceFileLoadWork* work = nullptr) {
  return ReadDeviceFile(path, table, cellSlots, work) == DeviceFileResult::done;
}

// A device file held in memory, read once: its lines, split as the text-file
// reader hands them out (at LF, a CR before it dropped; narrow text cut at its
// first zero byte; UTF-16LE after FF FE), but a long line whole.
//
// Lookup gives what a line-by-line scan gives (StreamIniLookup): it scans from
// the line after the last hit to the end of the file, then once more from the
// first line, keeping the section of the last header line it passed (also
// across the rewind); names match exactly. The scan is not made line by line:
// the next line is looked at first (the reader asks for the keys in the order
// they are written), and otherwise the first line that would match is found
// through an index of the key lines, so that a lookup costs the same at any
// distance.
class DeviceFileLines {
 public:
  explicit DeviceFileLines(DeviceFileLoadWork& work) : work_(work) {}

  // Not done when the file cannot be read or is beyond its bound (logged).
  DeviceFileResult Read(const QString& path);
  bool Load(const QString& path) { return Read(path) == DeviceFileResult::done; }
  // True with value set when found; false with value unchanged.
  bool Lookup(const QString& section, const QString& key, QString& value);
  // The same, but a miss leaves the place and the section where they were, as
  // if the key had not been asked for.
  bool LookupIfPresent(const QString& section, const QString& key, QString& value);

 private:
  struct Line {
    bool header = false;
    QString name;  // the section of a header line, the key of a key line
    QString value;
  };
  struct PairHash {
    std::size_t operator()(const std::pair<QString, QString>& p) const noexcept;
  };
  struct StringHash {
    std::size_t operator()(const QString& s) const noexcept;
  };

  void Add(const QString& text);
  void SplitNarrow(const QByteArray& bytes);
  void SplitUtf16(const QByteArray& bytes);
  void Index();
  // The first line at or after `from` that holds key in section when the scan
  // starts there in section `current`; -1 when none.
  int Find(int from, const QString& current, const QString& section, const QString& key);

  DeviceFileLoadWork& work_;
  std::vector<Line> lines_;
  std::vector<int> headers_;  // header line numbers, ascending
  std::unordered_map<QString, std::vector<int>, StringHash> byKey_;  // key lines by key
  // Key lines below a header, by the header's section and the key.
  std::unordered_map<std::pair<QString, QString>, std::vector<int>, PairHash> bySectionKey_;
  int pos_ = 0;      // the line after the last hit
  QString current_;  // the section of the last header passed
};

// The DEVICECOMMANDLINES form of a data text and back. Unescaping leaves a
// backslash before any other character as it stands.
QString EscapeCommandLines(const QString& data);
QString UnescapeCommandLines(const QString& text);

// A decimal integer as the C library's wtoi reads one: leading blanks and a
// sign, digits up to the first other character, 0 without digits.
int ParseDecimalLikeC(const QString& text);

}  // namespace zeb
