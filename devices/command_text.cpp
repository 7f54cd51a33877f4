// The command editor's texts (see the header).
#include "devices/command_text.h"

#include <QStringList>

#include "core/text/text_utils.h"
#include "devices/protocol/device_file.h"
#include "devices/protocol/media_server_info.h"
#include "devices/protocol/xml_doc.h"

namespace zeb {
namespace {

const char* const kEntries[kCommandKinds] = {"Play",        "Pause",      "Stop",         "Layer Play",
                                             "Layer Pause", "Layer Stop", "Switch Scene", "Custom"};

// The values of a HEX or DEC text; empty pieces between separators are none.
QStringList Pieces(const QString& text) {
  QString t = text;
  for (QChar& c : t)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
  return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString DecToHex(const QString& text) {
  QString out;
  for (const QString& p : Pieces(text))
    out += QString::asprintf("%02X ", unsigned(ParseDecimalLikeC(p)));
  return out;
}

QString HexToDec(const QString& text) {
  QString out;
  for (const QString& p : Pieces(text)) out += QString::asprintf("%02d ", HexTextToInt(p));
  return out;
}

}  // namespace

QString CommandKindEntry(int k) { return k >= 0 && k < kCommandKinds ? QString::fromLatin1(kEntries[k]) : QString(); }

QString CommandDataText(int k, int value) {
  if (k < 0 || k >= MSREQ_CUSTOM) return {};
  return BuildMediaServerRequest(k, QString::number(value));
}

QString CommandBaseName(int k, int value) {
  const QString v = QString::number(value);
  switch (k) {
    case 0: return QStringLiteral("PLAYING");
    case 1: return QStringLiteral("PAUSE");
    case 2: return QStringLiteral("STOP");
    case 3: return QStringLiteral("Layer ") + v + QStringLiteral("  PLAYING");
    case 4: return QStringLiteral("Layer ") + v + QStringLiteral("  PAUSE");
    case 5: return QStringLiteral("Layer ") + v + QStringLiteral("  STOP");
    case 6: return QStringLiteral("SwitchScene ") + v;
    default: return QStringLiteral("Custom");
  }
}

QString LoadPresetPart(int preset) { return QString::asprintf("%s %d", " + LD ", preset); }

QString NameWithTake(const QString& name, bool take) {
  QString out = name;
  if (take) {
    if (!out.contains(kTakeSuffix)) out += kTakeSuffix;
  } else if (const qsizetype at = out.indexOf(kTakeSuffix); at >= 0) {
    out.remove(at, kTakeSuffix.size());
  }
  return out;
}

QString NameWithLoadPreset(const QString& name, bool load, int preset) {
  QString out = name;
  const qsizetype b = out.indexOf(kLoadPresetMark);
  if (load) {
    if (b >= 0) return out;
    const qsizetype t = out.indexOf(kTakeSuffix);
    if (t >= 0)
      out.insert(t, LoadPresetPart(preset));
    else
      out += LoadPresetPart(preset);
    return out;
  }
  if (b < 0) return out;
  const qsizetype t = out.indexOf(kTakeSuffix, b);
  out.remove(b, (t >= 0 ? t : out.size()) - b);
  return out;
}

QString CommandName(int k, int value, bool load, int preset, bool take) {
  QString name = CommandBaseName(k, value);
  if (load) name += LoadPresetPart(preset);
  if (take) name += kTakeSuffix;
  return name;
}

QString ConvertCommandData(const QString& text, int from, int to) {
  if (from == to || from < 0 || from > 2 || to < 0 || to > 2) return text;
  // Everything goes through HEX.
  QString hex = from == 0 ? BytesToHexText(text) : from == 2 ? DecToHex(text) : text;
  if (to == 1) return from == 1 ? text : hex;
  if (to == 2) return HexToDec(hex);
  return HexTextToBytes(hex);
}

StoredRequest ReadStoredRequest(const QString& text) {
  StoredRequest out;
  CXmlDoc doc;
  doc.SetDocText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
  if (!doc.FindElement(u"zebConsole")) return out;
  enum { kNone, kPlay, kLayer } mode = kNone;
  std::u16string attr = u"cmd";
  while (doc.FindChildElement()) {
    if (doc.GetChildTagName() != u"cmdRequest") continue;
    const std::u16string v = doc.GetChildAttribute(attr);
    if (v == u"SetPlayStatus") {
      mode = kPlay;
      attr = u"type";
    } else if (v == u"SetLayerStatus") {
      mode = kLayer;
      attr = u"type";
    } else if (v == u"SwitchScene") {
      out.kind = 6;
      attr = u"type";
    } else if (v == u"playStatus") {
      const std::u16string w = doc.GetChildAttribute(u"value");
      const int base = mode == kLayer ? 3 : 0;
      if (mode != kNone) {
        if (w == u"PLAYING") out.kind = base;
        else if (w == u"PAUSE") out.kind = base + 1;
        else if (w == u"STOP") out.kind = base + 2;
      }
    } else if (v == u"posId") {
      out.value = ParseDecimalLikeC(QString::fromStdU16String(doc.GetChildAttribute(u"value")));
      attr = u"type";
    } else if (v == u"sceneIdx") {
      out.value = ParseDecimalLikeC(QString::fromStdU16String(doc.GetChildAttribute(u"value")));
    }
  }
  return out;
}

}  // namespace zeb
