#include "core/files/ini.h"

#include <charconv>

#include "core/files/stdio_file_ex.h"
#include "platform/profile.h"

QString IniRead(const QString& file, const QString& section, const QString& key) {
  // The value may be a path, so it is read whole: the buffer grows until the value fits.
  int size = 256;
  for (;;) {
    QString value = zeb::GetPrivateProfileString(section, key, QString(), size, file);
    if (value.size() < size - 1 || size >= (1 << 30)) return value;
    size *= 4;
  }
}

void IniWrite(const QString& file, const QString& section, const QString& key, const QString& value) {
  zeb::WritePrivateProfileString(section, key, value, file);
}

QString FormatIndexedKey(const QString& text, std::int32_t n) { return text + QString::number(n); }

QString FormatInt(std::int32_t n) { return QString::number(n); }

QString FormatFloat(float value) {
  // std::to_chars ignores the C library's locale, so the point stays a point
  // whatever LC_NUMERIC the user's session sets.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return QString();
  return QString::fromLatin1(buf, r.ptr - buf);
}

void WriteIniSection(const QString& section, CStdioFileEx* file) {
  if (file == nullptr) return;
  file->WriteString(QLatin1Char('[') + section + QLatin1String("]\r\n"));
}

void WriteIniKey(const QString& key, const QString& value, CStdioFileEx* file) {
  if (file == nullptr) return;
  file->WriteString(key + QLatin1Char('=') + value + QLatin1String("\r\n"));
}

namespace {

// One pass from the file's position to its end. True when the key was found.
bool ScanToEnd(const QString& section, const QString& key, QString& value, QString& currentSection,
               CStdioFileEx& file) {
  QString line;
  while (file.ReadString(line)) {
    if (line.startsWith(QLatin1Char('['))) {
      // The text between the first '[' and the first ']'; empty without a ']'.
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      currentSection = close < 0 ? QString() : line.mid(1, close - 1);
      continue;
    }
    if (currentSection != section) continue;
    // Split at the first '='; a line without one has an empty key and value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QStringView keyPart = eq < 0 ? QStringView() : QStringView(line).left(eq);
    if (keyPart == key) {
      value = eq < 0 ? QString() : line.mid(eq + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

bool StreamIniLookup(const QString& section, const QString& key, QString& value, QString& currentSection,
                     CStdioFileEx* file) {
  if (file == nullptr) return false;
  if (ScanToEnd(section, key, value, currentSection, *file)) return true;
  file->SeekToBegin();
  return ScanToEnd(section, key, value, currentSection, *file);
}
