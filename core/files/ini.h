#pragma once
// INI access: whole-file access by path through the profile functions, and stream
// access through an open CStdioFileEx for the large files written and read in a
// fixed order. Numbers are always formatted in the C locale.
#include <QString>
#include <cstdint>

class CStdioFileEx;

// The value of [section] key of the file; empty when the file, section or key is
// missing. The value is never cut: it may be a path.
QString IniRead(const QString& file, const QString& section, const QString& key);
// Writes [section] key=value, creating the file, section and key as needed.
// A failure is ignored.
void IniWrite(const QString& file, const QString& section, const QString& key, const QString& value);

// text followed by n in decimal: ("ETHSLOT", 0) -> "ETHSLOT0".
QString FormatIndexedKey(const QString& text, std::int32_t n);
// n in decimal.
QString FormatInt(std::int32_t n);
// value with six decimals, always with a point: 2.5f -> "2.500000".
QString FormatFloat(float value);

// Write "[section]" / "key=value" followed by CR LF; nothing when file is null.
void WriteIniSection(const QString& section, CStdioFileEx* file);
void WriteIniKey(const QString& key, const QString& value, CStdioFileEx* file);

// Sequential lookup: reads lines from the file's position to its end, then once
// more from its beginning, tracking the current section across calls (it is not
// reset at the rewind). Names match exactly (case and blanks count). True with
// value set when key was found in section; false with value unchanged otherwise.
bool StreamIniLookup(const QString& section, const QString& key, QString& value, QString& currentSection,
                     CStdioFileEx* file);
