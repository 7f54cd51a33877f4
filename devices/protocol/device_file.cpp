// Saving and loading the external devices' configuration files.
#include "devices/protocol/device_file.h"

#include <QFile>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"
#include "platform/codepage.h"
#include "platform/file_io.h"

// Turns the device table and the command cells' positions into an INI-style text file and back.
// Writing goes through one set of templates with two sinks, so a table is first measured and then
// written by the same code, and refused if it is too large. Reading loads the file once, splits it
// into lines, indexes them, and answers each lookup from a position that moves forward, so keys
// asked for in file order are found at once. Keep the order of keys in the reader the same as in
// the writer. A load works on copies and replaces the caller's table only at the end.
Q_DECLARE_LOGGING_CATEGORY(lcDeviceFile)
Q_LOGGING_CATEGORY(lcDeviceFile, "zeb.files")

namespace zeb {
namespace {

const QString kDevice = QStringLiteral("DEVICE");
const QString kDeviceCmd = QStringLiteral("DEVICECMD");

// Both limits serve twice: a load clamps to them, and CommandFileBytes uses them as the values to
// measure. Raising one changes the accepted range and the size estimate together.
constexpr float kMaxDelaySeconds = 10.0f;
constexpr int kMaxPreset = 300;

// The casts matter where char is signed: a byte 0xFF would then compare as -1 and never equal
// 0xFF.
bool StartsUtf16(const QByteArray& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// kDeviceFileUtf16Bound for a file that starts with FF FE, else kDeviceFileBound
// (also when it cannot be opened: the read then says why).
std::int64_t BoundOf(const QString& path) {
  FileReadResult result = FileReadResult::failed;
  const char* why = "";
  struct stat st {};
  // Opened with the larger bound, because which bound applies is known only once the first two
  // bytes are read.
  const int fd = OpenRegularFileForReading(QFile::encodeName(path), kDeviceFileUtf16Bound, &st, &result, &why);
  if (fd < 0) return kDeviceFileBound;
  unsigned char head[2] = {};
  ssize_t got = 0;
  // Repeats a read that a signal interrupted. A file of fewer than two bytes gives got < 2 and so
  // the narrow bound.
  do got = ::read(fd, head, 2);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  return got == 2 && head[0] == 0xFF && head[1] == 0xFE ? kDeviceFileUtf16Bound : kDeviceFileBound;
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13); }

// A decimal fraction read as far as it goes; 0 when none.
double ParseFraction(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // from_chars skips no blanks and takes no leading '+', so both are passed over by hand; a '-' is
  // left for it to read.
  if (i < text.size() && text[i] == QLatin1Char('+')) ++i;
  const std::string s = text.mid(i).toStdString();
  double v = 0.0;
  // The fixed format stops at an exponent, so "1e3" reads as 1, and the result does not depend on
  // the locale, so "1,5" also reads as 1. It still accepts "inf" and "nan", which the isfinite
  // test turns into 0.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

// True for the characters that a single "key=value" line cannot carry: a line break would split it
// and a zero would end it. A backslash alone does not count, since such data is stored and read
// back unescaped.
bool NeedsLinesKey(const QString& data) {
  for (QChar c : data)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0) return true;
  return false;
}

// Where the writer's lines go: LineSink::Section and Key take what
// WriteIniSection and WriteIniKey write ("[section]" and "key=value", each
// followed by CR LF); a counting sink adds up their UTF-8 bytes, a file sink
// writes them.
struct LineCounter {
  std::int64_t bytes = 0;
  // The 4 is the two brackets with CR LF; the 3 in Key is '=' with CR LF. DEVICEACTIVE with the
  // value 1 thus counts 12 + 1 + 3 = 16 bytes. Both must match what WriteIniSection and
  // WriteIniKey put out, or the size check no longer describes the file.
  void Section(const QString& name) { bytes += std::int64_t(NarrowSize(name)) + 4; }
  void Key(const QString& key, const QString& value) {
    bytes += std::int64_t(NarrowSize(key) + NarrowSize(value)) + 3;
  }
};

struct LineWriter {
  CStdioFileEx& f;
  void Section(const QString& name) { WriteIniSection(name, &f); }
  void Key(const QString& key, const QString& value) { WriteIniKey(key, value, &f); }
};

// k numbers the entry within its device's section and forms the key names; index is the command's
// own number and is stored as a value. Two commands with indexes 4 and 9 are therefore written as
// entries 0 and 1.
template <typename Sink>
void WriteCommand(Sink& out, int k, int index, const DeviceCommand& c) {
  out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMANDID"), k), FormatInt(index));
  if (NeedsLinesKey(c.data)) {
    qsizetype first = 0;
    while (first < c.data.size() && !NeedsLinesKey(QString(c.data[first]))) ++first;
    // The plain key keeps only the text before the first character that needs escaping, and the
    // lines key then holds the whole data. For AB, CR, LF, C the plain key gets "AB" and the lines
    // key "AB\r\nC" with the escapes spelled out. A load prefers the lines key when it is there.
    out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMAND"), k), c.data.left(first));
    out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMANDLINES"), k), EscapeCommandLines(c.data));
  } else {
    out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMAND"), k), c.data);
  }
  out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMANDNAME"), k), c.name);
  out.Key(FormatIndexedKey(QStringLiteral("DEVICECOMMANDDATATYPE"), k), FormatInt(c.dataType));
  out.Key(FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATA"), k), FormatInt(c.flags));
  out.Key(FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATADELAYTIME"), k), FormatFloat(c.delay));
  out.Key(FormatIndexedKey(QStringLiteral("EXDEVICELOADPRESET"), k), FormatInt(c.preset));
}

template <typename Sink>
void WriteDevice(Sink& out, int n, const DeviceRecord& r) {
  out.Section(FormatIndexedKey(kDevice, n));
  out.Key(QStringLiteral("DEVICEACTIVE"), FormatInt(r.active ? 1 : 0));
  // An inactive device leaves only its section and DEVICEACTIVE=0. ReadDeviceFile stops at the
  // same point, so its other fields are not stored.
  if (!r.active) return;
  out.Key(QStringLiteral("DEVICEIP"), QString::fromLatin1(r.ip));
  out.Key(QStringLiteral("DEVICENAME"), r.name);
  out.Key(QStringLiteral("DEVICEPORT"), FormatInt(r.port));
  out.Key(QStringLiteral("DEVICETYPE"), FormatInt(r.type));
  out.Key(QStringLiteral("DEVICELOCALIP"), QString::fromLatin1(r.localIp));
  out.Key(QStringLiteral("DEVICELOCALPORT"), FormatInt(r.localPort));
  out.Key(QStringLiteral("DEVICEPROTOCOL"), FormatInt(r.protocol));
  out.Key(QStringLiteral("DEVICECOMMANDNUM"), FormatInt(std::int32_t(r.commands.size())));
  int k = 0;
  for (const auto& [index, c] : r.commands) WriteCommand(out, k++, index, c);
}

template <typename Sink>
void WriteTable(Sink& out, const DeviceTable& table, const CommandCellSlots& cellSlots) {
  for (int n = 0; n < kDeviceCount; ++n) WriteDevice(out, n, table[std::size_t(n)]);
  for (int j = 0; j < kCommandCellCount; ++j) {
    // A negative slot means the cell has no position, and its section is left out.
    if (cellSlots[std::size_t(j)] < 0) continue;
    out.Section(FormatIndexedKey(kDeviceCmd, j));
    out.Key(QStringLiteral("DEVICECMDPOSID"), FormatInt(cellSlots[std::size_t(j)]));
  }
}

// text cut to at most n characters, never between the halves of a pair.
QString Cut(const QString& text, int n) {
  if (text.size() <= n) return text;
  // With n = 5 and a high surrogate as the fifth character, 4 characters are kept, since half a
  // pair is not a character. The n > 0 test keeps the index from becoming -1.
  return text.left(n > 0 && text[n - 1].isHighSurrogate() ? n - 1 : n);
}

// The lookups of one load: a key missing from the file reads as empty.
class Reader {
 public:
  explicit Reader(DeviceFileLines& f) : f_(f) {}
  // On a miss the value is emptied, whatever the caller had in it, and the scan position has moved
  // to the end of the file. The return value tells a missing key from one stored empty.
  bool Get(const QString& section, const QString& key, QString& value) {
    QString v;
    const bool found = f_.Lookup(section, key, v);
    value = found ? v : QString();
    return found;
  }
  QString Text(const QString& section, const QString& key) {
    QString v;
    Get(section, key, v);
    return v;
  }
  int Int(const QString& section, const QString& key) { return ParseDecimalLikeC(Text(section, key)); }
  // A key that only some files hold, asked for without moving the scan on a miss.
  bool GetIfPresent(const QString& section, const QString& key, QString& value) {
    return f_.LookupIfPresent(section, key, value);
  }

 private:
  DeviceFileLines& f_;
};

}  // namespace

// ---- DeviceFileLines ----

DeviceFileResult DeviceFileLines::Read(const QString& path) {
  // Call this once per object: the lines and the indexes are added to, not cleared first.
  QByteArray bytes;
  const char* why = "";
  errno = 0;
  // A UTF-16LE file may take up to twice the narrow bound: its first two bytes
  // say which bound is the file's.
  const FileReadResult r = ReadRegularFile(path, BoundOf(path), bytes, &why);
  // Copied at once, because the logging below may change errno, and the choice between tooLarge
  // and failed depends on it.
  const int err = errno;
  if (r != FileReadResult::ok) {
    if (r == FileReadResult::missing)
      qCInfo(lcDeviceFile).noquote() << "device file not opened:" << path + QLatin1Char(':') << ReasonText(why, err);
    else
      qCWarning(lcDeviceFile).noquote() << "device file not read:" << path + QLatin1Char(':') << ReasonText(why, err);
    return err == EFBIG ? DeviceFileResult::tooLarge : DeviceFileResult::failed;
  }
  work_.bytesRead += bytes.size();
  if (StartsUtf16(bytes))
    SplitUtf16(bytes);
  else
    SplitNarrow(bytes);
  Index();
  return DeviceFileResult::done;
}

bool DeviceFileLines::Lookup(const QString& section, const QString& key, QString& value) {
  const int n = int(lines_.size());
  ++work_.linesExamined;
  // The usual case: the wanted key is the very next line, so no index is searched. Because pos_
  // moves past each hit, asking again for a key that occurs twice in a row gives its second line.
  if (pos_ < n && !lines_[std::size_t(pos_)].header && current_ == section && lines_[std::size_t(pos_)].name == key) {
    value = lines_[std::size_t(pos_++)].value;
    return true;
  }
  for (int pass = 0; pass < 2; ++pass) {
    const int from = pass == 0 ? pos_ : 0;
    const int at = Find(from, current_, section, key);
    if (at >= 0) {
      current_ = section;
      pos_ = at + 1;
      value = lines_[std::size_t(at)].value;
      return true;
    }
    // Scanned to the end: the section of the last header passed stays.
    if (!headers_.empty() && headers_.back() >= from) current_ = lines_[std::size_t(headers_.back())].name;
    pos_ = n;
  }
  return false;
}

// Puts the scan back after a miss. Otherwise an absent optional key would leave it at the end of
// the file, and the next key would be looked for from the top, where a repeated section could give
// an earlier line. A hit moves the scan as Lookup does.
bool DeviceFileLines::LookupIfPresent(const QString& section, const QString& key, QString& value) {
  const int pos = pos_;
  const QString current = current_;
  if (Lookup(section, key, value)) return true;
  pos_ = pos;
  current_ = current;
  return false;
}

// Nothing is trimmed: a '[' counts only as the first character, and blanks around '=' stay part of
// the key or value. "a=b=c" gives the key "a" and the value "b=c".
void DeviceFileLines::Add(const QString& text) {
  Line l;
  if (text.startsWith(QLatin1Char('['))) {
    // The text between the first '[' and the first ']'; empty without a ']'.
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    l.header = true;
    l.name = close < 0 ? QString() : text.mid(1, close - 1);
  } else if (const qsizetype eq = text.indexOf(QLatin1Char('=')); eq >= 0) {
    // Split at the first '='; a line without one has an empty key and value.
    l.name = text.left(eq);
    l.value = text.mid(eq + 1);
  }
  lines_.push_back(std::move(l));
}

void DeviceFileLines::SplitNarrow(const QByteArray& bytes) {
  const char* p = bytes.constData();
  const qsizetype size = bytes.size();
  qsizetype start = 0;
  while (start < size) {
    const void* lf = std::memchr(p + start, '\n', std::size_t(size - start));
    const qsizetype end = lf ? qsizetype(static_cast<const char*>(lf) - p) + 1 : size;
    std::string_view piece(p + start, std::size_t(end - start));
    start = end;
    // Read as text: the CR LF that ends a line arrives as LF.
    std::string line(piece);
    // Removes only the CR, so "ab", CR, CR, LF becomes "ab", CR, LF here, and the chop after the
    // conversion takes the remaining two.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.erase(line.size() - 2, 1);
    // Narrow text ends at its first zero byte, as a C string would.
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    QString text = FromNarrow(line);
    if (text.endsWith(QLatin1String("\r\n")))
      text.chop(2);
    else if (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
      text.chop(1);
    Add(text);
  }
}

void DeviceFileLines::SplitUtf16(const QByteArray& bytes) {
  // The byte-order mark is dropped; a dangling odd byte is no character.
  const qsizetype units = (bytes.size() - 2) / 2;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
  QString line;
  // Tells a last line without LF, which must still be added, from the end of a file that closes
  // with LF, which must not add an empty line.
  bool any = false;
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t u = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    any = true;
    if (u == u'\n') {
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      Add(line);
      line.clear();
      any = false;
      continue;
    }
    line.append(QChar(u));
  }
  if (any) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    Add(line);
  }
}

// Line numbers are appended in rising order, so every list is sorted, as the binary searches in
// Find require. Sections of the same name share their lists.
void DeviceFileLines::Index() {
  QString section;
  bool afterHeader = false;
  for (int i = 0; i < int(lines_.size()); ++i) {
    const Line& l = lines_[std::size_t(i)];
    if (l.header) {
      headers_.push_back(i);
      section = l.name;
      afterHeader = true;
      continue;
    }
    byKey_[l.name].push_back(i);
    // Lines above the first header get no section here: theirs is whichever one the scan is in
    // when it starts, and Find handles them through byKey_.
    if (afterHeader) bySectionKey_[std::make_pair(section, l.name)].push_back(i);
  }
}

// Returns the first matching line at or after from, or -1. It looks first in the stretch before
// the next header, if the current section is the wanted one, then from that header on. When from
// is itself a header, the first stretch is empty.
int DeviceFileLines::Find(int from, const QString& current, const QString& section, const QString& key) {
  const int n = int(lines_.size());
  // Lines before the next header stand in the section the scan starts in;
  // every later one in the section of the header above it.
  const auto h = std::lower_bound(headers_.begin(), headers_.end(), from);
  const int nextHeader = h == headers_.end() ? n : *h;
  if (current == section) {
    if (const auto it = byKey_.find(key); it != byKey_.end()) {
      const auto l = std::lower_bound(it->second.begin(), it->second.end(), from);
      // Counts one probe of an index, not the lines passed over, so the figure grows with the
      // number of lookups rather than with the file's length.
      ++work_.linesExamined;
      if (l != it->second.end() && *l < nextHeader) return *l;
    }
  }
  if (nextHeader < n) {
    if (const auto it = bySectionKey_.find(std::make_pair(section, key)); it != bySectionKey_.end()) {
      const auto l = std::lower_bound(it->second.begin(), it->second.end(), nextHeader);
      ++work_.linesExamined;
      if (l != it->second.end()) return *l;
    }
  }
  return -1;
}


std::size_t DeviceFileLines::PairHash::operator()(const std::pair<QString, QString>& p) const noexcept {
  // The factor 31 makes the hash depend on which string is the section and which the key. Equal
  // hashes cost only time, as the map still compares the pairs.
  return qHash(p.first) * 31u ^ qHash(p.second);
}

std::size_t DeviceFileLines::StringHash::operator()(const QString& s) const noexcept { return qHash(s); }

// Reads blanks, one sign and digits, and ignores the rest: " 12abc" gives 12, and text without
// digits gives 0.
int ParseDecimalLikeC(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    negative = text[i++] == QLatin1Char('-');
  std::int64_t v = 0;
  // The cap of 2^32 at each digit keeps the next multiplication far inside 64 bits, while staying
  // beyond the int range. "99999999999" therefore ends as INT32_MAX, and with a minus sign as
  // INT32_MIN.
  for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i)
    v = std::min<std::int64_t>(v * 10 + (text[i].unicode() - u'0'), std::int64_t(1) << 32);
  if (negative) v = -v;
  return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int64_t DeviceFileBytes(const DeviceTable& table, const CommandCellSlots& cellSlots) {
  LineCounter count;
  WriteTable(count, table, cellSlots);
  return count.bytes;
}

// Measures one command's own keys only; the device's other keys and the section with the cell's
// position are not included.
std::int64_t CommandFileBytes(const QString& data, const QString& name) {
  // The largest index and the longest values of the number fields.
  DeviceCommand c;
  c.data = data;
  c.name = name;
  c.dataType = 2;
  c.flags = 3;
  c.delay = kMaxDelaySeconds;
  c.preset = kMaxPreset;
  LineCounter count;
  WriteCommand(count, kCommandCellCount - 1, kCommandCellCount - 1, c);
  return count.bytes;
}

DeviceFileResult WriteDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots) {
  // A file the reader would refuse is never written.
  if (const std::int64_t bytes = DeviceFileBytes(table, cellSlots); bytes > kDeviceFileBound) {
    qCWarning(lcDeviceFile) << "device file not saved:" << path << "its" << bytes << "bytes are beyond the bound of"
                            << kDeviceFileBound;
    return DeviceFileResult::tooLarge;
  }
  try {
    // A write-only open rewrites through a temporary file renamed at Close.
    CStdioFileEx f(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeText);
    LineWriter out{f};
    WriteTable(out, table, cellSlots);
    // Closed inside the try, so a failure in the final step is also reported as failed, and done
    // is returned only after it.
    f.Close();
    return DeviceFileResult::done;
  } catch (const CFileException& e) {
    qCWarning(lcDeviceFile) << "device file not saved:" << path << e.what();
    return DeviceFileResult::failed;
  }
}

QString EscapeCommandLines(const QString& data) {
  QString out;
  out.reserve(data.size() + 8);
  for (QChar c : data) {
    switch (c.unicode()) {
      // The backslash is doubled so that typed text stays apart from an escape: a backslash
      // followed by the letter n comes back as those two characters, not as a line feed.
      case u'\\': out += QLatin1String("\\\\"); break;
      case u'\r': out += QLatin1String("\\r"); break;
      case u'\n': out += QLatin1String("\\n"); break;
      case 0: out += QLatin1String("\\0"); break;
      default: out += c;
    }
  }
  return out;
}

QString UnescapeCommandLines(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash at the very end has nothing to pair with and is kept.
    if (c != QLatin1Char('\\') || i + 1 == text.size()) {
      out += c;
      continue;
    }
    switch (text[i + 1].unicode()) {
      case u'\\': out += QLatin1Char('\\'); break;
      case u'r': out += QLatin1Char('\r'); break;
      case u'n': out += QLatin1Char('\n'); break;
      case u'0': out += QChar(u'\0'); break;
      // This continue belongs to the for loop and skips the ++i below, so the character after an
      // unknown escape is taken up by the next round.
      default: out += c; continue;  // kept as it stands
    }
    ++i;
  }
  return out;
}

// Every failure returns before the two assignments at the end, so the caller's table and slots
// stay unchanged.
DeviceFileResult ReadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots,
                                DeviceFileLoadWork* work) {
  DeviceFileLoadWork ownWork;
  DeviceFileLines f(work ? *work : ownWork);
  if (const DeviceFileResult r = f.Read(path); r != DeviceFileResult::done) return r;
  // Starts from the caller's table, so what the file does not supply for an inactive device, such
  // as its name and addresses, keeps its present value.
  DeviceTable loaded = table;
  CommandCellSlots cells;
  cells.fill(-1);
  {
    Reader rd(f);
    for (int n = 0; n < kDeviceCount; ++n) {
      DeviceRecord& r = loaded[std::size_t(n)];
      const QString sec = FormatIndexedKey(kDevice, n);
      r.active = rd.Int(sec, QStringLiteral("DEVICEACTIVE")) != 0;
      r.connected = false;
      r.commands.clear();
      if (!r.active) continue;
      SetDeviceIpText(r.ip, rd.Text(sec, QStringLiteral("DEVICEIP")));
      r.name = Cut(rd.Text(sec, QStringLiteral("DEVICENAME")), kDeviceNameLimit);
      QString port;
      // A missing port keeps the one already in the table, unlike the other fields here, which
      // fall back to empty or to a clamped 0.
      if (rd.Get(sec, QStringLiteral("DEVICEPORT"), port)) r.port = ParseDecimalLikeC(port);
      r.type = std::clamp(rd.Int(sec, QStringLiteral("DEVICETYPE")), int(DEVICE_MEDIA_SERVER), int(DEVICE_CUSTOM));
      SetDeviceIpText(r.localIp, rd.Text(sec, QStringLiteral("DEVICELOCALIP")));
      r.localPort = rd.Int(sec, QStringLiteral("DEVICELOCALPORT"));
      r.protocol = std::clamp(rd.Int(sec, QStringLiteral("DEVICEPROTOCOL")), int(DEVICE_TCP), int(DEVICE_UDP));
      const int count = std::clamp(rd.Int(sec, QStringLiteral("DEVICECOMMANDNUM")), 0, kCommandCellCount);
      for (int k = 0; k < count; ++k) {
        QString id;
        // DEVICECOMMANDNUM may promise more entries than the section holds; the first missing id
        // ends the list.
        if (!rd.Get(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDID"), k), id)) break;  // no more entries
        const int index = ParseDecimalLikeC(id);
        DeviceCommand c;
        c.data = rd.Text(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMAND"), k));
        if (QString lines; rd.GetIfPresent(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDLINES"), k), lines))
          c.data = UnescapeCommandLines(lines);
        c.name = Cut(rd.Text(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDNAME"), k)), kCommandNameLimit);
        c.dataType = rd.Int(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDDATATYPE"), k));
        if (c.dataType < 0 || c.dataType > 2) c.dataType = 0;
        // Keeps the two low bits, so a stored 6 becomes 2.
        c.flags = rd.Int(sec, FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATA"), k)) & 3;
        c.delay = std::clamp(
            float(ParseFraction(rd.Text(sec, FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATADELAYTIME"), k)))),
            0.0f, kMaxDelaySeconds);
        // Clamped as a double first, because converting one outside the int range is undefined.
        // The outer clamp then sets the lower end: a missing key reads 0 and becomes 1, 12.9
        // becomes 12, and 1000 becomes 300.
        c.preset = std::clamp(
            int(std::clamp(ParseFraction(rd.Text(sec, FormatIndexedKey(QStringLiteral("EXDEVICELOADPRESET"), k))),
                           -1.0, double(kMaxPreset))),
            1, kMaxPreset);
        // Tested only after the entry's other keys are read, so the scan already stands at the
        // next entry when this one is skipped.
        if (index < 0 || index >= kCommandCellCount) {
          qCWarning(lcDeviceFile) << "device file" << path << "device" << n << "command index" << index
                                  << "out of range: skipped";
          continue;
        }
        // The default position, replaced below if the file gives a usable one. The slot belongs to
        // the index, so devices that use the same index share it.
        if (cells[std::size_t(index)] < 0) cells[std::size_t(index)] = index % kCellsPerPage;
        r.commands.emplace(index, c);  // the first entry of an index stays
      }
    }
    for (int j = 0; j < kCommandCellCount; ++j) {
      // Only cells that received a command are looked up; a position stored for an empty cell is
      // dropped.
      if (cells[std::size_t(j)] < 0) continue;
      QString pos;
      if (rd.Get(FormatIndexedKey(kDeviceCmd, j), QStringLiteral("DEVICECMDPOSID"), pos)) {
        const int s = ParseDecimalLikeC(pos);
        // A position outside the page is ignored and the default stays.
        if (s >= 0 && s < kCellsPerPage) cells[std::size_t(j)] = s;
      }
    }
  }
  // What is read can always be written back.
  if (const std::int64_t bytes = DeviceFileBytes(loaded, cells); bytes > kDeviceFileBound) {
    qCWarning(lcDeviceFile) << "device file not read:" << path << "its table would be written in" << bytes
                            << "bytes, beyond the bound of" << kDeviceFileBound;
    return DeviceFileResult::tooLarge;
  }
  table = std::move(loaded);
  cellSlots = cells;
  return DeviceFileResult::done;
}

}  // namespace zeb
