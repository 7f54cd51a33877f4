/*
 * Stores templates as INI text and reads them back, one section per template index. Numbers come
 * in through ReadWide, which saturates, and are clamped, cut to a byte or tested as a switch
 * before they reach a cell. Rectangles are stored as position and size and become edges on
 * reading, so ReadRect and RectValues have to stay each other's inverse. Absent keys read as 0 or
 * as an empty string, which lets a deleted entry come back as an empty template.
 */
#include "layers/layer_template_files.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

// Leading blanks, one sign, digits up to the first other character; 0 without
// any. Read wide and saturated: a value beyond a 32-bit integer reads as the
// nearest one, never as a wrapped one.
std::int64_t ReadWide(const QString& file, const QString& section, const QString& key) {
  constexpr std::int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const QString v = Read(file, section, key).trimmed();
  qsizetype i = 0;
  bool negative = false;
  // Takes at most one sign: "-12px" gives -12, while "--5" stops at the second sign and gives 0.
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  std::int64_t n = 0;
  // The cap of 2147483648 at each step keeps n * 10 from overflowing 64 bits however many digits
  // follow. It is one above the largest int so that -2147483648 can be read; the last clamp brings
  // a positive value down to 2147483647. isDigit also accepts digits of other scripts, hence the
  // test for codes below 128.
  for (; i < v.size() && v[i].isDigit() && v[i].unicode() < 128; ++i) n = std::min(n * 10 + (v[i].unicode() - u'0'), -kMin);
  return std::clamp(negative ? -n : n, kMin, kMax);
}

int ReadClamped(const QString& file, const QString& section, const QString& key, int lo, int hi) {
  // Clamped while still 64 bits wide, so the cast to int loses nothing.
  return int(std::clamp<std::int64_t>(ReadWide(file, section, key), lo, hi));
}

// The low byte of a value (a colour bound of 300 reads as 44).
int ReadLowByte(const QString& file, const QString& section, const QString& key) {
  // Negative values wrap too: -1 reads as 255.
  return int(ReadWide(file, section, key) & 0xFF);
}

void Write(const QString& file, const QString& section, const QString& key, int value) {
  IniWrite(file, section, key, FormatInt(value));
}

// The order is left, top, width, height. ReadRect and RectValues count on it.
const char* const kOutputKeys[4] = {"LAYERTEMPOPHPOS", "LAYERTEMPOPVPOS", "LAYERTEMPOPHACT", "LAYERTEMPOPVACT"};
const char* const kLayerKeys[4] = {"LAYERTEMPHPOS", "LAYERTEMPVPOS", "LAYERTEMPHACT", "LAYERTEMPVACT"};
// The switch comes first, the minimums at 1 to 3 and the maximums at 4 to 6, in the order R, G, B.
// Reader and writer compute these positions, so the order is fixed.
const char* const kKeyerKeys[2][7] = {
    {"VSCOLORKEYONOFF", "VSRMIN", "VSGMIN", "VSBMIN", "VSRMAX", "VSGMAX", "VSBMAX"},
    {"VSCOLORKEY1ONOFF", "VSR1MIN", "VSG1MIN", "VSB1MIN", "VSR1MAX", "VSG1MAX", "VSB1MAX"}};

// A rectangle's four values, each limited to what its field carries to the
// machine (a 24-bit signed value; a width or height is never negative), so
// the edges computed from them and everything drawn from them stay in range.
constexpr int kCoordMin = -(1 << 23), kCoordMax = (1 << 23) - 1;

// A negative index means the key is used as it stands, without a number, as for the layer
// rectangle.
Rect ReadRect(const QString& file, const QString& section, const char* const keys[4], int index) {
  int v[4];
  for (int k = 0; k < 4; ++k) {
    QString key = QString::fromLatin1(keys[k]);
    if (index >= 0) key = FormatIndexedKey(key, index);
    v[k] = ReadClamped(file, section, key, k < 2 ? kCoordMin : 0, kCoordMax);
  }
  // The largest edge is 8388607 + 8388607 = 16777214, well within an int. Absent keys give an
  // empty rectangle at 0, 0.
  return {v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

void RectValues(const Rect& r, int v[4]) { v[0] = r.left, v[1] = r.top, v[2] = r.Width(), v[3] = r.Height(); }

}  // namespace

// An empty result means there is no file to use, either without a MAC text or for an unknown kind;
// the write functions then do nothing.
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
    // An empty colour key is stored as 0 rather than by deleting keys. The reader accepts only 1
    // as existing.
    Write(file, s, QStringLiteral("LAYERTEMPCOLORBEXIST"), cell.IsEmpty() ? 0 : 1);
    Write(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT"), cell.GetBankOption());
    const bool on[2] = {cell.IsKeyer1On(), cell.IsKeyer2On()};
    const PackedColor lo[2] = {cell.GetKeyer1MinColor(), cell.GetKeyer2MinColor()};
    const PackedColor hi[2] = {cell.GetKeyer1MaxColor(), cell.GetKeyer2MaxColor()};
    for (int k = 0; k < 2; ++k) {
      Write(file, s, QString::fromLatin1(kKeyerKeys[k][0]), on[k] ? 1 : 0);
      // Byte 0 is R, so 0x302010 is written as 16, 32 and 48.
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
    // With fewer outputs than before, the higher numbered keys stay in the file. They do no harm,
    // because the reader goes by LAYERTEMPOPNUM.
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
  // The emptied cell no longer tells how many outputs were stored, so the keys of all 8 that a
  // reader can take are deleted.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) zeb::DeletePrivateProfileKey(s, FormatIndexedKey(QString::fromLatin1(kOutputKeys[k]), i), file);
  for (int k = 0; k < 4; ++k) zeb::DeletePrivateProfileKey(s, QString::fromLatin1(kLayerKeys[k]), file);
}

void ReadRectsTemplate(const QString& file, int index, LayerTempCell& cell) {
  const QString s = Section(index);
  // The limit protects the array of 8 below: a stored 20 reads as 8, a negative or absent count as
  // 0.
  const int count = ReadClamped(file, s, QStringLiteral("LAYERTEMPOPNUM"), 0, 8);
  const QString name = Read(file, s, QStringLiteral("LAYERTEMPREMARKS"));
  // No stored name: the number, not a name left from another machine's file.
  cell.SetName(name.isEmpty() ? cell.GetNumberText() : name);
  cell.SetBankOption(ReadLowByte(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT")));
  Rect rects[8];
  for (int i = 0; i < count; ++i) rects[i] = ReadRect(file, s, kOutputKeys, i);
  cell.SetOutputRects(rects, count);
  cell.SetLayerRect(ReadRect(file, s, kLayerKeys, -1));
}

void ReadColorKeyTemplate(const QString& file, int index, LayerTempCell& cell) {
  const QString s = Section(index);
  cell.SetBankOption(ReadLowByte(file, s, QStringLiteral("LAYERTEMPMAINAUXOPT")));
  const bool exists = ReadWide(file, s, QStringLiteral("LAYERTEMPCOLORBEXIST")) == 1;
  // The rectangle is only the sign that the entry is filled; its size means nothing for a colour
  // key.
  cell.SetLayerRect(exists ? Rect{0, 0, 10, 10} : Rect{});
  const QString name = Read(file, s, QStringLiteral("LAYERTEMPREMARKS"));
  cell.SetName(name.isEmpty() ? cell.GetNumberText() : name);
  for (int k = 0; k < 2; ++k) {
    const bool on = ReadWide(file, s, QString::fromLatin1(kKeyerKeys[k][0])) != 0;
    PackedColor lo = 0, hi = 0;
    for (int c = 0; c < 3; ++c) {
      // Widened to PackedColor before the shift, then joined with R lowest: 16, 32 and 48 give
      // 0x302010 again.
      lo |= PackedColor(ReadLowByte(file, s, QString::fromLatin1(kKeyerKeys[k][1 + c]))) << (8 * c);
      hi |= PackedColor(ReadLowByte(file, s, QString::fromLatin1(kKeyerKeys[k][4 + c]))) << (8 * c);
    }
    if (k == 0) cell.SetKeyer1On(on), cell.SetKeyer1Range(lo, hi);
    else cell.SetKeyer2On(on), cell.SetKeyer2Range(lo, hi);
  }
}

// Changes the name alone, so a template without content can have one; both readers take the name
// whether or not there is content.
void WriteTemplateName(const QString& file, int index, const QString& name) {
  if (file.isEmpty()) return;
  IniWrite(file, Section(index), QStringLiteral("LAYERTEMPREMARKS"), name);
}

}  // namespace zeb::layers
