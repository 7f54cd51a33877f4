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

// The largest device file read. A real one holds 24 devices and at most a few
// hundred commands, well under 1 MB even with long command data; a larger file
// is refused before it is read.
inline constexpr std::int64_t kDeviceFileBound = 4 * 1024 * 1024;

// What one load did: the bytes read from the disk and the lines the lookups
// looked at (a line is split from the text once; each lookup then looks at the
// next line, and at the few lines an index names when that is not the one).
struct DeviceFileLoadWork {
  std::int64_t bytesRead = 0;
  std::int64_t linesExamined = 0;
};

// Writes the whole table and the cells' cellSlots. The file is replaced only by a
// complete new content (a temporary file renamed over it); false, with the old
// file as it was, when anything could not be written.
// A command's data that holds a line break (or a zero character) cannot stand
// in one line: its DEVICECOMMAND key then holds the data up to the first break,
// which is what a reader of the plain form takes, and DEVICECOMMANDLINES, right
// after it, the whole data with backslash, CR, LF and zero written as \\, \r,
// \n and \0. Data without these characters is written as it stands, alone.
bool SaveDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots);

// Reads a file as SaveDeviceFile writes it (ANSI, or UTF-16LE after FF FE),
// once, within kDeviceFileBound bytes; the keys are looked up in the order of a
// line-by-line scan (from the line after the last one found to the end, then
// from the start), with the same results, at a cost linear in the file's size.
// False, with table and cellSlots unchanged, when the file cannot be opened or
// is larger than the bound (logged).
// Otherwise every record is replaced (connected flags cleared) and cellSlots
// holds the cells the file's commands need. Values are held to their fields:
// IP texts cut to 15 characters, type and protocol to 0/1,
// command indexes outside 0..159 skipped, at most 160 commands a device.
// A missing DEVICEPORT keeps the record's port; other missing keys read as
// empty or 0. A cell's DEVICECMDPOSID outside 0..31 is refused: the cell keeps
// the place its index gives (index % 32).
bool LoadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots,
                    DeviceFileLoadWork* work = nullptr);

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

  // False when the file cannot be read or is larger than kDeviceFileBound (logged).
  bool Load(const QString& path);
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
