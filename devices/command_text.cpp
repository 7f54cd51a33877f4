// The command editor's texts (see the header).
#include "devices/command_text.h"

#include <QStringList>

#include <cstring>
#include <string>
#include <vector>

#include "core/text/language.h"
#include "core/text/text_utils.h"
#include "platform/codepage.h"
#include "devices/protocol/device_file.h"
#include "devices/protocol/media_frames.h"
#include "devices/protocol/media_server_info.h"
#include "devices/protocol/xml_doc.h"

namespace zeb {
namespace {

// Converts command data between TEXT, HEX and DEC, builds and edits command names, and reads the
// kind and value out of a stored request. Conversion has two separate paths. ConvertCommandData is
// lenient and goes through HEX text, while ConvertCommandDataExactly goes through real bytes, with
// CommandDataBytes and CommandTextFromBytes each able to refuse and explain why. The name
// functions find their parts by searching for fixed marks, so the builders and the editors must
// agree on the exact blanks.
const char* const kEntries[kCommandKinds] = {"Play",        "Pause",      "Stop",         "Layer Play",
                                             "Layer Pause", "Layer Stop", "Switch Scene", "Custom"};

// The values of a HEX or DEC text; empty pieces between separators are none.
QStringList Pieces(const QString& text) {
  QString t = text;
  for (QChar& c : t)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
  return t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each value is followed by a blank, the last one too: "10 255" becomes "0A FF ".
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

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// One piece as a byte; -1 when it is none.
int PieceByte(const QString& piece, int type) {
  if (piece.isEmpty()) return -1;
  if (type == 1) {
    // The length is limited before the value is computed, so "0F" gives 15 but "00F" is refused
    // although its value would fit.
    if (piece.size() > 2) return -1;
    int v = 0;
    for (QChar ch : piece) {
      const int d = HexDigitValue(ch.unicode());
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }
  // Three digits at most keep v at 999 or below, so it cannot overflow before the check against
  // 255. "007" passes as 7.
  if (piece.size() > 3) return -1;
  int v = 0;
  for (QChar ch : piece) {
    if (ch.unicode() < u'0' || ch.unicode() > u'9') return -1;
    v = v * 10 + (ch.unicode() - u'0');
  }
  return v <= 255 ? v : -1;
}

// The first byte of bytes that a TEXT shown in the editor cannot hold; -1 when none.
qsizetype FirstByteNotText(const QByteArray& bytes, const QString& text) {
  // Where the UTF-8 form of the text parts from the bytes, the bytes are not UTF-8 there.
  qsizetype at = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is encoded as one character, because its halves have no valid UTF-8 form of
    // their own.
    const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                           ? QChar::surrogateToUcs4(text[i], text[i + 1])
                           : char32_t(text[i].unicode());
    const qsizetype units = c > 0xFFFF ? 2 : 1;
    const std::string utf8 = ToNarrow(QStringView(text).mid(i, units));
    // The size is tested first so that memcmp stays inside the bytes. A difference means the
    // decoder put something else in place of the byte at this offset.
    if (at + qsizetype(utf8.size()) > bytes.size() || std::memcmp(b + at, utf8.data(), utf8.size()) != 0) return at;
    const bool crlf = c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
    const bool lfAfterCr = c == u'\n' && i > 0 && text[i - 1] == QLatin1Char('\r');
    // CR and LF pass only as a pair: "A\r\nB" is accepted, while "A\nB" returns 1, the offset of
    // the lone LF.
    if ((c < 0x20 && c != u'\t' && !crlf && !lfAfterCr) || c == 0x7F || c == 0x2028 || c == 0x2029) return at;
    at += qsizetype(utf8.size());
    i += units - 1;
  }
  // Bytes left over after the whole text has matched were not shown by it, so the first of them is
  // reported.
  return at < bytes.size() ? at : -1;
}

// Why piece i cannot be sent, naming what the user typed. An empty piece comes
// from a space too many: the sender would make it a zero byte, so the text
// before it is named rather than the empty piece.
QString BadPieceText(const std::vector<QString>& pieces, std::size_t i, int type) {
  const QString kind = type == 1 ? QStringLiteral("HEX") : QStringLiteral("DEC");
  const QString zero = type == 1 ? QStringLiteral("00") : QStringLiteral("0");
  if (pieces[i].isEmpty() && i == 0)
    return LangStringOr("IDS_DEVCMD_LEADING_SPACE",
        "%1 data begins with a space. Remove it, or write %2 for a zero byte.")
        .arg(kind, zero);
  // The caller stops at the first bad piece, so the piece before this one is a valid byte and can
  // be quoted. "01  02" names "01" and piece 2.
  if (pieces[i].isEmpty())
    return LangStringOr("IDS_DEVCMD_TWO_SPACES",
        "%1 data: two spaces in a row after \"%2\" leave piece %3 empty. Remove one, or write %4 for a zero byte.")
        .arg(kind, pieces[i - 1], QString::number(i + 1), zero);
  // The typed piece is filled in last, so a percent sign in it is not taken for a place marker.
  return (type == 1 ? LangStringOr("IDS_DEVCMD_BAD_HEX", "HEX data: piece %1, \"%2\", is not a byte (00 to FF).")
                    : LangStringOr("IDS_DEVCMD_BAD_DEC", "DEC data: piece %1, \"%2\", is not a byte (0 to 255)."))
      .arg(i + 1)
      .arg(pieces[i]);
}

}  // namespace

CommandBytes CommandDataBytes(const QString& text, int type) {
  CommandBytes out;
  if (type != 1 && type != 2) {
    const std::string utf8 = ToNarrow(text);
    out.bytes = QByteArray(utf8.data(), qsizetype(utf8.size()));
    return out;
  }
  // SplitPieces keeps the empty pieces that Pieces would drop; they have to be seen here to be
  // refused.
  const std::vector<QString> pieces = SplitPieces(text);
  out.bytes.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const int v = PieceByte(pieces[i], type);
    if (v >= 0) {
      out.bytes.append(char(v));
      continue;
    }
    out.ok = false;
    // The bytes collected so far are dropped, so a failed result never carries half a command.
    out.bytes.clear();
    out.error = BadPieceText(pieces, i, type);
    return out;
  }
  return out;
}

CommandConversion CommandTextFromBytes(const QByteArray& bytes, int type) {
  CommandConversion out;
  if (type == 1 || type == 2) {
    out.text.reserve(bytes.size() * 4);
    // The cast to unsigned char matters where char is signed: byte FF would otherwise be widened
    // to a negative number and print as more than two digits.
    for (const char b : bytes)
      out.text += QString::asprintf(type == 1 ? "%02X " : "%02d ", unsigned(static_cast<unsigned char>(b)));
    return out;
  }
  const QString text = FromNarrow(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  const qsizetype bad = FirstByteNotText(bytes, text);
  if (bad < 0) {
    out.text = text;
    return out;
  }
  // bad counts from 0, the message from 1.
  out.ok = false;
  out.error = LangStringOr("IDS_DEVCMD_NOT_TEXT",
      "The data cannot be shown as TEXT: byte %1 (%2 in HEX) is not part of a text.")
                  .arg(bad + 1)
                  .arg(QString::asprintf("%02X", unsigned(static_cast<unsigned char>(bytes[bad]))));
  return out;
}

CommandConversion ConvertCommandDataExactly(const QString& text, int from, int to) {
  // Equal types hand the text back unchecked, so ok here does not mean that a HEX or DEC text is
  // valid.
  if (from == to) return CommandConversion{true, text, {}};
  const CommandBytes bytes = CommandDataBytes(text, from);
  if (!bytes.ok) return CommandConversion{false, {}, bytes.error};
  return CommandTextFromBytes(bytes.bytes, to);
}

QString CommandDataFromEditor(const QString& rawEditorText) {
  QString out = rawEditorText;
  // Left in place, the separator would be sent as its own three UTF-8 bytes instead of a line
  // break.
  out.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  return out;
}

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

// Gives " + LD  5" for preset 5, one blank from the mark and one from the format. The literal must
// stay equal to kLoadPresetMark, or NameWithLoadPreset no longer finds the part.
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
    // A part already there is kept even when its preset number differs; to change the number,
    // remove the part first.
    if (b >= 0) return out;
    const qsizetype t = out.indexOf(kTakeSuffix);
    // The part goes in front of the TAKE suffix, the order CommandName uses: "STOP  +  Take" with
    // preset 5 becomes "STOP + LD  5  +  Take".
    if (t >= 0)
      out.insert(t, LoadPresetPart(preset));
    else
      out += LoadPresetPart(preset);
    return out;
  }
  if (b < 0) return out;
  // The cut runs from the mark to the TAKE suffix, or to the end without one, so the suffix
  // survives.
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
  // attr names the attribute to read from the next child: "cmd" until a command is recognised,
  // "type" for its parameters. The command therefore has to come before them.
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
      // The layer kinds follow the plain ones in the same order, so SetLayerStatus with PAUSE
      // gives 3 + 1 = 4. Before either status command a playStatus is ignored.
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
