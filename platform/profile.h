#pragma once
// Profile (INI) files by path, with the semantics the program's callers rely on:
//  - a file that starts with FF FE is UTF-16LE text and stays UTF-16LE when written;
//    any other file is narrow (UTF-8) text; a new file is written narrow;
//  - section and key names match without regard to case; the first match wins;
//  - blanks around names and values are trimmed, and a value in matching quotes
//    (" or ') loses them;
//  - a read value is cut to the caller's buffer size minus one character;
//  - a write creates the file, appends a missing section at the end of the file,
//    appends a missing key at the end of its section, replaces a key's line in
//    place and leaves every other line (comments included) byte for byte as it was;
//    lines the write adds end in CR LF.
// Reads of an unchanged file do not re-parse it: a parsed copy is kept per path and
// checked against the file's size, inode and nanosecond modification and change times. Writes
// through these functions refresh that copy; other writers in this process call
// InvalidateProfileCache when they close a file.
// Only a regular file of at most kSettingsFileLimit bytes (platform/file_io.h) is
// read; anything else (a FIFO, a device, a folder, a huge file) reads as if the key
// were missing, is never written over, and leaves a line in the log. A write
// replaces the whole file through a temporary file beside it and never rewrites it
// in place: when no temporary file can be made there, the file stays as it was,
// the write returns false and the log says why. A write whose result would be
// beyond kSettingsFileLimit is refused the same way, so every written file reads back.
// All functions are safe to call from any thread.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zeb {

// The value of [section] key in the file at path, cut to bufferChars - 1
// characters; defaultValue (cut the same way) when the file, section or key is
// missing. bufferChars <= 0 gives an empty text.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferChars, const QString& path);

// The value as a decimal integer (leading blanks, one sign, digits up to the first
// other character; 0 when there are none); defaultValue when the key is missing.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path);

// Writes key=value into [section]; creates the file and the section as needed.
// False when the file cannot be read or written, and when the section, key or
// value holds a CR, LF or NUL (nothing is written then).
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path);
// Removes the first line of key in [section] (nothing when it is missing).
bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& path);
// Removes the first [section] with all its lines (nothing when it is missing).
bool DeletePrivateProfileSection(const QString& section, const QString& path);

// Parses the file at path into the cache ahead of its first read; any thread
// may call it. A file that cannot be read is left for that read to report.
void PreloadProfile(const QString& path);

// Forget the parsed copy of one file / of every file.
void InvalidateProfileCache(const QString& path);
void ClearProfileCache();
// How many times a file has been parsed since start (lets tests see cache hits).
std::uint64_t ProfileParseCount();

// One profile file held in memory: its bytes and the line structure parsed from
// them. Edits splice the bytes, so untouched lines keep their exact bytes.
class ProfileDocument {
 public:
  ProfileDocument() = default;  // an empty, narrow file
  static ProfileDocument Parse(QByteArray bytes);

  bool IsUtf16() const { return m_utf16; }
  const QByteArray& Bytes() const { return m_bytes; }

  // The trimmed, unquoted value of the first key of the first matching section.
  std::optional<QString> Value(const QString& section, const QString& key) const;

  // Edits; false when nothing had to change.
  bool SetValue(const QString& section, const QString& key, const QString& value);
  bool RemoveKey(const QString& section, const QString& key);
  bool RemoveSection(const QString& section);

 private:
  struct Line {
    int begin = 0;       // byte offset of the line's first byte
    int textEnd = 0;     // byte offset just after its text (before the line end)
    int end = 0;         // byte offset just after its line end
    QString text;        // the decoded text, without the line end
  };
  struct Section {
    int headerLine = -1;       // -1: the lines before the first section line
    int lastKeyLine = -1;      // last key line of the section
    int endLine = 0;           // first line after the section
    QHash<QString, int> keys;  // case-folded key name -> line of its first occurrence
  };

  void Reparse();
  const Section* FindSection(const QString& folded) const;
  QByteArray Encode(const QString& text) const;
  void Splice(int begin, int end, const QByteArray& with);

  QByteArray m_bytes;
  bool m_utf16 = false;
  int m_textStart = 0;  // bytes of the byte-order mark
  int m_unitsEnd = 0;   // end of the last whole code unit
  std::vector<Line> m_lines;
  std::vector<Section> m_sections;       // in file order; [0] holds the lines before any section
  QHash<QString, int> m_sectionIndex;     // case-folded name -> first section of that name
};

// A file read once for many look-ups (a language's texts): String is
// GetPrivateProfileString as the file stood when the snapshot was taken. A
// missing or refused file (or an empty path) reads as one without keys.
class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(const QString& path);
  QString String(const QString& section, const QString& key, const QString& defaultValue, int bufferChars) const;

 private:
  std::shared_ptr<const ProfileDocument> doc_;
};

}  // namespace zeb
