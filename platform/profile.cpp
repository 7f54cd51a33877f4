#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>

#include <QDir>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/platform_log.h"

namespace zeb {

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QStringView TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.mid(b, e - b);
}

QString Fold(QStringView name) { return TrimBlanks(name).toString().toCaseFolded(); }

// The name part of a key line: the text before its first '=' (the whole line without one).
QStringView KeyPart(QStringView text) {
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  return TrimBlanks(eq < 0 ? text : text.left(eq));
}

QString ValuePart(QStringView text) {
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  if (eq < 0) return QString();
  QStringView v = TrimBlanks(text.mid(eq + 1));
  if (v.size() >= 2 && (v[0] == QLatin1Char('"') || v[0] == QLatin1Char('\'')) && v.back() == v[0])
    v = v.mid(1, v.size() - 2);
  return v.toString();
}

}  // namespace

// ---------------------------------------------------------------------------
// ProfileDocument

ProfileDocument ProfileDocument::Parse(QByteArray bytes) {
  ProfileDocument doc;
  doc.m_bytes = std::move(bytes);
  doc.Reparse();
  return doc;
}

void ProfileDocument::Reparse() {
  m_lines.clear();
  m_sections.clear();
  m_sectionIndex.clear();
  const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.constData());
  const int size = static_cast<int>(m_bytes.size());
  m_utf16 = size >= 2 && b[0] == 0xFF && b[1] == 0xFE;
  if (m_utf16) m_textStart = 2;
  else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) m_textStart = 3;
  else m_textStart = 0;

  // Walk the text in code units (1 byte narrow, 2 bytes UTF-16LE; an odd last
  // byte of a UTF-16 file is no unit) and cut it at CR LF, LF or a lone CR.
  const int unit = m_utf16 ? 2 : 1;
  const int limit = m_textStart + (size - m_textStart) / unit * unit;
  auto unitAt = [&](int pos) -> char16_t { return m_utf16 ? char16_t(b[pos] | (b[pos + 1] << 8)) : b[pos]; };
  int pos = m_textStart;
  while (pos < limit) {
    Line line;
    line.begin = pos;
    while (pos < limit && unitAt(pos) != u'\n' && unitAt(pos) != u'\r') pos += unit;
    line.textEnd = pos;
    if (pos < limit && unitAt(pos) == u'\r') pos += unit;
    if (pos < limit && unitAt(pos) == u'\n' && (pos == line.textEnd || unitAt(pos - unit) == u'\r')) pos += unit;
    line.end = pos;
    if (m_utf16)
      line.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(m_bytes.constData() + line.begin),
                                     (line.textEnd - line.begin) / 2);
    else
      line.text = FromNarrow(std::string_view(m_bytes.constData() + line.begin, line.textEnd - line.begin));
    m_lines.push_back(std::move(line));
  }
  m_unitsEnd = limit;  // a dangling odd byte of a UTF-16 file stays after everything an edit adds

  m_sections.push_back(Section{});  // the lines before the first section line
  for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
    const QStringView t = TrimBlanks(m_lines[i].text);
    if (t.isEmpty() || t[0] == QLatin1Char(';')) continue;
    if (t[0] == QLatin1Char('[')) {
      m_sections.back().endLine = i;
      const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
      const QStringView name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
      Section s;
      s.headerLine = i;
      m_sections.push_back(std::move(s));
      const QString folded = Fold(name);
      if (!m_sectionIndex.contains(folded)) m_sectionIndex.insert(folded, static_cast<int>(m_sections.size()) - 1);
      continue;
    }
    const QStringView name = KeyPart(t);
    if (name.isEmpty()) continue;
    Section& s = m_sections.back();
    const QString folded = name.toString().toCaseFolded();
    if (!s.keys.contains(folded)) s.keys.insert(folded, i);
    s.lastKeyLine = i;
  }
  m_sections.back().endLine = static_cast<int>(m_lines.size());
}

const ProfileDocument::Section* ProfileDocument::FindSection(const QString& folded) const {
  const auto it = m_sectionIndex.constFind(folded);
  return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[static_cast<std::size_t>(*it)];
}

std::optional<QString> ProfileDocument::Value(const QString& section, const QString& key) const {
  const Section* s = FindSection(Fold(section));
  if (s == nullptr) return std::nullopt;
  const auto it = s->keys.constFind(Fold(key));
  if (it == s->keys.constEnd()) return std::nullopt;
  return ValuePart(m_lines[static_cast<std::size_t>(*it)].text);
}

QByteArray ProfileDocument::Encode(const QString& text) const {
  if (!m_utf16) {
    const std::string s = ToNarrow(text);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
  }
  QByteArray out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

void ProfileDocument::Splice(int begin, int end, const QByteArray& with) {
  m_bytes.replace(begin, end - begin, with);
  Reparse();
}

bool ProfileDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  const QString sectionName = TrimBlanks(section).toString();
  const QString keyName = TrimBlanks(key).toString();
  const QByteArray crlf = Encode(QStringLiteral("\r\n"));
  const Section* s = FindSection(sectionName.toCaseFolded());
  if (s != nullptr) {
    const auto it = s->keys.constFind(keyName.toCaseFolded());
    if (it != s->keys.constEnd()) {
      const Line& line = m_lines[static_cast<std::size_t>(*it)];
      if (ValuePart(line.text) == value) return false;
      // Replace the line's text in place; the key keeps the spelling it has in the file.
      const QString text = KeyPart(line.text).toString() + QLatin1Char('=') + value;
      Splice(line.begin, line.textEnd, Encode(text) + (line.end > line.textEnd ? QByteArray() : crlf));
      return true;
    }
    // A new key goes after the section's last key (or its header line).
    const Line& anchor = m_lines[static_cast<std::size_t>(s->lastKeyLine >= 0 ? s->lastKeyLine : s->headerLine)];
    QByteArray insert = anchor.end > anchor.textEnd ? QByteArray() : crlf;
    insert += Encode(keyName + QLatin1Char('=') + value) + crlf;
    Splice(anchor.end, anchor.end, insert);
    return true;
  }
  // A new section goes at the end of the file.
  QByteArray insert;
  if (!m_lines.empty() && m_lines.back().end == m_lines.back().textEnd) insert = crlf;
  insert += Encode(QLatin1Char('[') + sectionName + QLatin1String("]\r\n"));
  insert += Encode(keyName + QLatin1Char('=') + value) + crlf;
  Splice(m_unitsEnd, m_unitsEnd, insert);
  return true;
}

bool ProfileDocument::RemoveKey(const QString& section, const QString& key) {
  const Section* s = FindSection(Fold(section));
  if (s == nullptr) return false;
  const auto it = s->keys.constFind(Fold(key));
  if (it == s->keys.constEnd()) return false;
  const Line& line = m_lines[static_cast<std::size_t>(*it)];
  Splice(line.begin, line.end, QByteArray());
  return true;
}

bool ProfileDocument::RemoveSection(const QString& section) {
  const Section* s = FindSection(Fold(section));
  if (s == nullptr) return false;
  const int begin = m_lines[static_cast<std::size_t>(s->headerLine)].begin;
  const int end =
      s->endLine < static_cast<int>(m_lines.size()) ? m_lines[static_cast<std::size_t>(s->endLine)].begin : m_unitsEnd;
  Splice(begin, end, QByteArray());
  return true;
}

// ---------------------------------------------------------------------------
// The cache of parsed files

namespace {

struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct CacheEntry {
  FileIdentity id;
  std::shared_ptr<const ProfileDocument> doc;
};

std::mutex g_mutex;
QHash<QString, CacheEntry> g_cache;
std::atomic<std::uint64_t> g_parseCount{0};

enum class LoadResult { ok, missing, error };

// A refused file is logged once for each state of the file (reads come often).
QHash<QString, FileIdentity> g_loggedRefusals;

void LogRefusal(const QString& path, const struct stat* st, const char* why, int err) {
  const FileIdentity id = st != nullptr ? IdentityOf(*st) : FileIdentity{};
  const auto it = g_loggedRefusals.constFind(path);
  if (it != g_loggedRefusals.constEnd() && *it == id) return;
  if (g_loggedRefusals.size() > 256) g_loggedRefusals.clear();
  g_loggedRefusals.insert(path, id);
  qCWarning(lcPlatform).noquote() << "profile file ignored:" << path + QLatin1Char(':') << ReasonText(why, err);
}

// The parsed copy of the file at path; with g_mutex held. Only a regular file of
// at most kSettingsFileLimit bytes is read; anything else is an error, logged.
LoadResult LoadLocked(const QString& path, std::shared_ptr<const ProfileDocument>& doc, bool logRefusal = true) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
    const int err = errno;
    g_cache.remove(path);
    if (name.isEmpty() || err == ENOENT || err == ENOTDIR) return LoadResult::missing;
    if (logRefusal) LogRefusal(path, nullptr, "cannot be examined", err);
    return LoadResult::error;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kSettingsFileLimit) {
    g_cache.remove(path);
    if (logRefusal)
      LogRefusal(path, &st, S_ISREG(st.st_mode) ? "is larger than any settings file" : "is not a regular file",
               0);
    return LoadResult::error;
  }
  const FileIdentity before = IdentityOf(st);
  const auto it = g_cache.constFind(path);
  if (it != g_cache.constEnd() && it->id == before) {
    doc = it->doc;
    return LoadResult::ok;
  }
  QByteArray bytes;
  const char* why = "";
  struct stat opened {};
  const FileReadResult read = ReadRegularFile(path, kSettingsFileLimit, bytes, &why, &opened);
  if (read != FileReadResult::ok) {
    const int err = errno;
    g_cache.remove(path);
    if (read == FileReadResult::missing) return LoadResult::missing;
    if (logRefusal) LogRefusal(path, &st, why, read == FileReadResult::refused ? 0 : err);
    return LoadResult::error;
  }
  ++g_parseCount;
  doc = std::make_shared<const ProfileDocument>(ProfileDocument::Parse(std::move(bytes)));
  // Keep the copy only when the file did not change while it was read.
  struct stat after {};
  if (IdentityOf(opened) == before && ::stat(name.constData(), &after) == 0 && IdentityOf(after) == before)
    g_cache.insert(path, CacheEntry{before, doc});
  else
    g_cache.remove(path);
  return LoadResult::ok;
}

bool HasLineBreakOrNul(const QString& text) {
  for (const QChar c : text)
    if (c == u'\r' || c == u'\n' || c.unicode() == 0) return true;
  return false;
}

bool WriteFailed(const QString& path, const char* why, int err) {
  qCWarning(lcPlatform).noquote() << "profile file not written, left as it was:" << path + QLatin1Char(':')
                                  << ReasonText(why, err);
  return false;
}

// Replaces the file's content with a new file beside it that is renamed over it,
// so the file holds its old or its new content and never a part (a symbolic link
// keeps pointing at the written file, and the file keeps its permissions). The
// file is never rewritten in place: when no temporary file can be made in its
// folder, it stays as it was. There is no sync to disk: a settings write must stay
// as quick as a key read.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
  const char* why = "";
  if (!ReplaceFileContent(path, bytes, &why)) return WriteFailed(path, why, errno);
  return true;
}

template <typename Edit>
bool EditFile(const QString& path, bool createMissing, Edit&& edit) {
  std::lock_guard lock(g_mutex);
  std::shared_ptr<const ProfileDocument> doc;
  const LoadResult r = LoadLocked(path, doc);
  if (r == LoadResult::error) return WriteFailed(path, "its present content cannot be read", 0);
  if (r == LoadResult::missing && !createMissing) return true;
  ProfileDocument changed = doc ? *doc : ProfileDocument();
  if (!edit(changed)) {
    // Start-up writes settings that rarely change: clear what a crashed run left here all the same.
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    if (!folder.isEmpty()) RemoveStaleTemporaryFilesOnce(QFile::encodeName(folder));
    return true;
  }

  // A file its own reader would refuse is never written: the old one stays.
  if (changed.Bytes().size() > kSettingsFileLimit) return WriteFailed(path, "its new content would be beyond the bound of a read", 0);
  if (!WriteWhole(path, changed.Bytes())) {
    g_cache.remove(path);
    return false;
  }
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0)
    g_cache.insert(path, CacheEntry{IdentityOf(st), std::make_shared<const ProfileDocument>(std::move(changed))});
  else
    g_cache.remove(path);
  return true;
}

QString Cut(QString text, int bufferChars) {
  if (bufferChars <= 0) return QString();
  if (text.size() > bufferChars - 1) text.truncate(bufferChars - 1);
  return text;
}

std::optional<QString> ReadValue(const QString& section, const QString& key, const QString& path) {
  std::lock_guard lock(g_mutex);
  std::shared_ptr<const ProfileDocument> doc;
  if (LoadLocked(path, doc) != LoadResult::ok) return std::nullopt;
  return doc->Value(section, key);
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferChars, const QString& path) {
  return ProfileSnapshot(path).String(section, key, defaultValue, bufferChars);
}

void PreloadProfile(const QString& path) {
  if (path.isEmpty()) return;
  std::lock_guard lock(g_mutex);
  std::shared_ptr<const ProfileDocument> doc;
  LoadLocked(path, doc, false);
}

ProfileSnapshot::ProfileSnapshot(const QString& path) {
  if (path.isEmpty()) return;
  std::lock_guard lock(g_mutex);
  if (LoadLocked(path, doc_) != LoadResult::ok) doc_.reset();
}

QString ProfileSnapshot::String(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferChars) const {
  const std::optional<QString> value = doc_ ? doc_->Value(section, key) : std::nullopt;
  return Cut(value.value_or(defaultValue), bufferChars);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& path) {
  const std::optional<QString> value = ReadValue(section, key, path);
  if (!value) return defaultValue;
  QStringView v = TrimBlanks(*value);
  bool negative = false;
  if (!v.isEmpty() && (v[0] == QLatin1Char('-') || v[0] == QLatin1Char('+'))) {
    negative = v[0] == QLatin1Char('-');
    v = v.mid(1);
  }
  long long n = 0;
  for (const QChar c : v) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    n = std::min<long long>(n * 10 + (c.unicode() - '0'), 1LL << 32);
  }
  if (negative) n = -n;
  return static_cast<int>(std::clamp<long long>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& path) {
  // A line end or NUL would start lines of its own (a section, a key) that the
  // caller never meant to write: such a write is refused.
  for (const QString* part : {&section, &key, &value})
    if (HasLineBreakOrNul(*part)) {
      qCWarning(lcPlatform).noquote() << "profile write refused, a line end or NUL in its section, key or value:"
                                      << path + QLatin1Char(':') << section << key;
      return false;
    }
  return EditFile(path, true, [&](ProfileDocument& d) { return d.SetValue(section, key, value); });
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& path) {
  return EditFile(path, false, [&](ProfileDocument& d) { return d.RemoveKey(section, key); });
}

bool DeletePrivateProfileSection(const QString& section, const QString& path) {
  return EditFile(path, false, [&](ProfileDocument& d) { return d.RemoveSection(section); });
}

void InvalidateProfileCache(const QString& path) {
  std::lock_guard lock(g_mutex);
  g_cache.remove(path);
}

void ClearProfileCache() {
  std::lock_guard lock(g_mutex);
  g_cache.clear();
}

std::uint64_t ProfileParseCount() { return g_parseCount.load(); }

}  // namespace zeb
