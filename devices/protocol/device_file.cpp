// Saving and loading the external devices' configuration files.
#include "devices/protocol/device_file.h"

#include <QLoggingCategory>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"
#include "devices/device_ids.h"

Q_DECLARE_LOGGING_CATEGORY(lcDeviceFile)
Q_LOGGING_CATEGORY(lcDeviceFile, "zeb.files")

namespace zeb {
namespace {

const QString kDevice = QStringLiteral("DEVICE");
const QString kDeviceCmd = QStringLiteral("DEVICECMD");

constexpr float kMaxDelaySeconds = 10.0f;
constexpr int kMaxPreset = 300;

// The table's IP fields hold 15 characters and the terminating zero.
void SetIpField(char (&field)[16], const QString& ip) {
  const QByteArray bytes = ip.toLatin1();
  std::memset(field, 0, sizeof field);
  std::memcpy(field, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), sizeof field - 1));
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13); }

// A decimal fraction read as far as it goes; 0 when none.
double ParseFraction(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == QLatin1Char('+')) ++i;
  const std::string s = text.mid(i).toStdString();
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

void WriteDevice(CStdioFileEx& f, int n, const DeviceRecord& r) {
  WriteIniSection(FormatIndexedKey(kDevice, n), &f);
  WriteIniKey(QStringLiteral("DEVICEACTIVE"), FormatInt(r.active ? 1 : 0), &f);
  if (!r.active) return;
  WriteIniKey(QStringLiteral("DEVICEIP"), QString::fromLatin1(r.ip), &f);
  WriteIniKey(QStringLiteral("DEVICENAME"), r.name, &f);
  WriteIniKey(QStringLiteral("DEVICEPORT"), FormatInt(r.port), &f);
  WriteIniKey(QStringLiteral("DEVICETYPE"), FormatInt(r.type), &f);
  WriteIniKey(QStringLiteral("DEVICELOCALIP"), QString::fromLatin1(r.localIp), &f);
  WriteIniKey(QStringLiteral("DEVICELOCALPORT"), FormatInt(r.localPort), &f);
  WriteIniKey(QStringLiteral("DEVICEPROTOCOL"), FormatInt(r.protocol), &f);
  WriteIniKey(QStringLiteral("DEVICECOMMANDNUM"), FormatInt(std::int32_t(r.commands.size())), &f);
  int k = 0;
  for (const auto& [index, c] : r.commands) {
    WriteIniKey(FormatIndexedKey(QStringLiteral("DEVICECOMMANDID"), k), FormatInt(index), &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("DEVICECOMMAND"), k), c.data, &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("DEVICECOMMANDNAME"), k), c.name, &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("DEVICECOMMANDDATATYPE"), k), FormatInt(c.dataType), &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATA"), k), FormatInt(c.flags), &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATADELAYTIME"), k), FormatFloat(c.delay), &f);
    WriteIniKey(FormatIndexedKey(QStringLiteral("EXDEVICELOADPRESET"), k), FormatInt(c.preset), &f);
    ++k;
  }
}

// The lookups of one load: a key missing from the file reads as empty.
class Reader {
 public:
  explicit Reader(CStdioFileEx& f) : f_(f) {}
  bool Get(const QString& section, const QString& key, QString& value) {
    QString v;
    const bool found = StreamIniLookup(section, key, v, current_, &f_);
    value = found ? v : QString();
    return found;
  }
  QString Text(const QString& section, const QString& key) {
    QString v;
    Get(section, key, v);
    return v;
  }
  int Int(const QString& section, const QString& key) { return ParseDecimalLikeC(Text(section, key)); }

 private:
  CStdioFileEx& f_;
  QString current_;
};

}  // namespace

int ParseDecimalLikeC(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    negative = text[i++] == QLatin1Char('-');
  std::int64_t v = 0;
  for (; i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i)
    v = std::min<std::int64_t>(v * 10 + (text[i].unicode() - u'0'), std::int64_t(1) << 32);
  if (negative) v = -v;
  return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool SaveDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots) {
  try {
    // A write-only open rewrites through a temporary file renamed at Close.
    CStdioFileEx f(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeText);
    for (int n = 0; n < kDeviceCount; ++n) WriteDevice(f, n, table[std::size_t(n)]);
    for (int j = 0; j < kCommandCellCount; ++j) {
      if (cellSlots[std::size_t(j)] < 0) continue;
      WriteIniSection(FormatIndexedKey(kDeviceCmd, j), &f);
      WriteIniKey(QStringLiteral("DEVICECMDPOSID"), FormatInt(cellSlots[std::size_t(j)]), &f);
    }
    f.Close();
    return true;
  } catch (const CFileException& e) {
    qCWarning(lcDeviceFile) << "device file not saved:" << path << e.what();
    return false;
  }
}

bool LoadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots) {
  CStdioFileEx f;
  if (!f.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return false;
  DeviceTable loaded = table;
  CommandCellSlots cells;
  cells.fill(-1);
  try {
    Reader rd(f);
    for (int n = 0; n < kDeviceCount; ++n) {
      DeviceRecord& r = loaded[std::size_t(n)];
      const QString sec = FormatIndexedKey(kDevice, n);
      r.active = rd.Int(sec, QStringLiteral("DEVICEACTIVE")) != 0;
      r.connected = false;
      r.commands.clear();
      if (!r.active) continue;
      SetIpField(r.ip, rd.Text(sec, QStringLiteral("DEVICEIP")));
      r.name = rd.Text(sec, QStringLiteral("DEVICENAME"));
      QString port;
      if (rd.Get(sec, QStringLiteral("DEVICEPORT"), port)) r.port = ParseDecimalLikeC(port);
      r.type = std::clamp(rd.Int(sec, QStringLiteral("DEVICETYPE")), int(DEVICE_MEDIA_SERVER), int(DEVICE_CUSTOM));
      SetIpField(r.localIp, rd.Text(sec, QStringLiteral("DEVICELOCALIP")));
      r.localPort = rd.Int(sec, QStringLiteral("DEVICELOCALPORT"));
      r.protocol = std::clamp(rd.Int(sec, QStringLiteral("DEVICEPROTOCOL")), int(DEVICE_TCP), int(DEVICE_UDP));
      r.pollTimerId = IDT_DEVICE_POLL + unsigned(n);
      const int count = std::clamp(rd.Int(sec, QStringLiteral("DEVICECOMMANDNUM")), 0, kCommandCellCount);
      for (int k = 0; k < count; ++k) {
        QString id;
        if (!rd.Get(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDID"), k), id)) break;  // no more entries
        const int index = ParseDecimalLikeC(id);
        DeviceCommand c;
        c.data = rd.Text(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMAND"), k));
        c.name = rd.Text(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDNAME"), k));
        c.dataType = rd.Int(sec, FormatIndexedKey(QStringLiteral("DEVICECOMMANDDATATYPE"), k));
        if (c.dataType < 0 || c.dataType > 2) c.dataType = 0;
        c.flags = rd.Int(sec, FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATA"), k)) & 3;
        c.delay = std::clamp(
            float(ParseFraction(rd.Text(sec, FormatIndexedKey(QStringLiteral("EXDEVICECOMMANDDATADELAYTIME"), k)))),
            0.0f, kMaxDelaySeconds);
        c.preset = std::clamp(
            int(std::clamp(ParseFraction(rd.Text(sec, FormatIndexedKey(QStringLiteral("EXDEVICELOADPRESET"), k))),
                           -1.0, double(kMaxPreset))),
            1, kMaxPreset);
        if (index < 0 || index >= kCommandCellCount) {
          qCWarning(lcDeviceFile) << "device file" << path << "device" << n << "command index" << index
                                  << "out of range: skipped";
          continue;
        }
        if (cells[std::size_t(index)] < 0) cells[std::size_t(index)] = index % kCellsPerPage;
        r.commands.emplace(index, c);  // the first entry of an index stays
      }
    }
    for (int j = 0; j < kCommandCellCount; ++j) {
      if (cells[std::size_t(j)] < 0) continue;
      QString pos;
      if (rd.Get(FormatIndexedKey(kDeviceCmd, j), QStringLiteral("DEVICECMDPOSID"), pos)) {
        const int s = ParseDecimalLikeC(pos);
        if (s >= 0 && s < kCellsPerPage) cells[std::size_t(j)] = s;
      }
    }
  } catch (const CFileException& e) {
    qCWarning(lcDeviceFile) << "device file not read:" << path << e.what();
    return false;
  }
  table = std::move(loaded);
  cellSlots = cells;
  return true;
}

}  // namespace zeb
