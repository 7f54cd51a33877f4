#include "layers/layer_template_files.h"

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "platform/profile.h"

namespace zeb::layers {

namespace {

// What a template reader reads of a value: at most 255 characters.
constexpr int kReadBuffer = 256;

QString Section(int index) { return FormatIndexedKey(QStringLiteral("LAYERTEMPID"), index); }

QString Read(const QString& file, const QString& section, const QString& key) {
  return zeb::GetPrivateProfileString(section, key, QString(), kReadBuffer, file);
}

// Leading blanks, one sign, digits up to the first other character; 0 without any.
int ReadInt(const QString& file, const QString& section, const QString& key) {
  const QString v = Read(file, section, key).trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  long long n = 0;
  for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i) {
    n = n * 10 + (v[i].unicode() - u'0');
    if (n > 0x7FFFFFFFLL) n = 0x80000000LL;
  }
  return int(negative ? -n : n);
}

void Write(const QString& file, const QString& section, const QString& key, int value) {
  IniWrite(file, section, key, FormatInt(value));
}

const char* const kOutputKeys[4] = {"LAYERTEMPOPHPOS", "LAYERTEMPOPVPOS", "LAYERTEMPOPHACT", "LAYERTEMPOPVACT"};
const char* const kLayerKeys[4] = {"LAYERTEMPHPOS", "LAYERTEMPVPOS", "LAYERTEMPHACT", "LAYERTEMPVACT"};
const char* const kKeyerKeys[2][7] = {
    {"VSCOLORKEYONOFF", "VSRMIN", "VSGMIN", "VSBMIN", "VSRMAX", "VSGMAX", "VSBMAX"},
    {"VSCOLORKEY1ONOFF", "VSR1MIN", "VSG1MIN", "VSB1MIN", "VSR1MAX", "VSG1MAX", "VSB1MAX"}};

void RectValues(const Rect& r, int v[4]) { v[0] = r.left, v[1] = r.top, v[2] = r.Width(), v[3] = r.Height(); }

}  // namespace

QString TemplateFilePath(int kind, const QString& macText) {
  if (macText.isEmpty()) return QString();
  switch (kind) {
    case TEMPLATE_POSITION: return GetLayerTemplateFilePath(macText);
    case TEMPLATE_ZOOM: return GetLayerZoomTemplateFilePath(macText);
    case TEMPLATE_COLOR_KEY: return GetLayerColorKeyTemplateFilePath(macText);
    default: return QString();
  }
}

void WriteTemplate(const QString& file, int kind, int index, const LayerTempCell& cell) {
  if (file.isEmpty()) return;
  const QString s = Section(index);
  if (kind == TEMPLATE_COLOR_KEY) {
    Write(file, s, QStringLiteral("LAYERTEMPCOLORBEXIST"), cell.IsEmpty() ? 0 : 1);
    Write(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT"), cell.GetBankOption());
    const bool on[2] = {cell.IsKeyer1On(), cell.IsKeyer2On()};
    const PackedColor lo[2] = {cell.GetKeyer1MinColor(), cell.GetKeyer2MinColor()};
    const PackedColor hi[2] = {cell.GetKeyer1MaxColor(), cell.GetKeyer2MaxColor()};
    for (int k = 0; k < 2; ++k) {
      Write(file, s, QString::fromLatin1(kKeyerKeys[k][0]), on[k] ? 1 : 0);
      for (int c = 0; c < 3; ++c) Write(file, s, QString::fromLatin1(kKeyerKeys[k][1 + c]), int((lo[k] >> (8 * c)) & 0xFF));
      for (int c = 0; c < 3; ++c) Write(file, s, QString::fromLatin1(kKeyerKeys[k][4 + c]), int((hi[k] >> (8 * c)) & 0xFF));
    }
    return;
  }
  // Content decides: a template captured where no output was enabled still has its window.
  if (!cell.IsEmpty()) {
    const int count = cell.GetOutputCount();
    Write(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT"), cell.GetBankOption());
    Write(file, s, QStringLiteral("LAYERTEMPOPNUM"), count);
    IniWrite(file, s, QStringLiteral("LAYERTEMPREMARKS"), cell.GetName());
    const Rect* rects = cell.GetOutputRects();
    for (int i = 0; i < count; ++i) {
      int v[4];
      RectValues(rects[i], v);
      for (int k = 0; k < 4; ++k) Write(file, s, FormatIndexedKey(QString::fromLatin1(kOutputKeys[k]), i), v[k]);
    }
    int v[4];
    RectValues(cell.GetLayerRect(), v);
    for (int k = 0; k < 4; ++k) Write(file, s, QString::fromLatin1(kLayerKeys[k]), v[k]);
    return;
  }
  zeb::DeletePrivateProfileKey(s, QStringLiteral("LAYERTEMPMAINAUXOPT"), file);
  zeb::DeletePrivateProfileKey(s, QStringLiteral("LAYERTEMPOPNUM"), file);
  zeb::DeletePrivateProfileKey(s, QStringLiteral("LAYERTEMPREMARKS"), file);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) zeb::DeletePrivateProfileKey(s, FormatIndexedKey(QString::fromLatin1(kOutputKeys[k]), i), file);
  for (int k = 0; k < 4; ++k) zeb::DeletePrivateProfileKey(s, QString::fromLatin1(kLayerKeys[k]), file);
}

void ReadRectsTemplate(const QString& file, int index, LayerTempCell& cell) {
  const QString s = Section(index);
  const int count = std::clamp(ReadInt(file, s, QStringLiteral("LAYERTEMPOPNUM")), 0, 8);
  const QString name = Read(file, s, QStringLiteral("LAYERTEMPREMARKS"));
  // No stored name: the number, not a name left from another machine's file.
  cell.SetName(name.isEmpty() ? cell.GetNumberText() : name);
  cell.SetBankOption(ReadInt(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT")) & 0xFF);
  Rect rects[8];
  for (int i = 0; i < count; ++i) {
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = ReadInt(file, s, FormatIndexedKey(QString::fromLatin1(kOutputKeys[k]), i));
    rects[i] = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
  }
  cell.SetOutputRects(rects, count);
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = ReadInt(file, s, QString::fromLatin1(kLayerKeys[k]));
  cell.SetLayerRect({v[0], v[1], v[0] + v[2], v[1] + v[3]});
}

void ReadColorKeyTemplate(const QString& file, int index, LayerTempCell& cell) {
  const QString s = Section(index);
  cell.SetBankOption(ReadInt(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT")) & 0xFF);
  const bool exists = ReadInt(file, s, QStringLiteral("LAYERTEMPCOLORBEXIST")) == 1;
  cell.SetLayerRect(exists ? Rect{0, 0, 10, 10} : Rect{});
  const QString name = Read(file, s, QStringLiteral("LAYERTEMPREMARKS"));
  cell.SetName(name.isEmpty() ? cell.GetNumberText() : name);
  for (int k = 0; k < 2; ++k) {
    const bool on = ReadInt(file, s, QString::fromLatin1(kKeyerKeys[k][0])) != 0;
    PackedColor lo = 0, hi = 0;
    for (int c = 0; c < 3; ++c) {
      lo |= PackedColor(ReadInt(file, s, QString::fromLatin1(kKeyerKeys[k][1 + c])) & 0xFF) << (8 * c);
      hi |= PackedColor(ReadInt(file, s, QString::fromLatin1(kKeyerKeys[k][4 + c])) & 0xFF) << (8 * c);
    }
    if (k == 0) cell.SetKeyer1On(on), cell.SetKeyer1Range(lo, hi);
    else cell.SetKeyer2On(on), cell.SetKeyer2Range(lo, hi);
  }
}

void WriteTemplateName(const QString& file, int index, const QString& name) {
  if (file.isEmpty()) return;
  IniWrite(file, Section(index), QStringLiteral("LAYERTEMPREMARKS"), name);
}

}  // namespace zeb::layers
