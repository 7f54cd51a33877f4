/*
 * Stateless text and number helpers in three groups: splitters that fill caller-owned outputs,
 * UTF-8 and hexadecimal conversions, and bounds that solve one timing equation for a different
 * unknown. The splitters clear their outputs before they look at the input, so an output must not
 * be the same object as the text passed in. The three hex readers share HexDigit, which only
 * classifies a character, and each treats a non-hex character differently: HexTextToInt gives up
 * with 0, HexTextToBytes skips it and HexPairsToBytes takes it as nibble 0.
 */
#include "core/text/text_utils.h"

#include <cstring>

// Each round takes one piece from s up to the next separator or the end, then steps over that
// separator. "a,b," has n = 4: the rounds take "a" (i becomes 2) and "b" (i becomes 4), and the
// loop ends before an empty last piece could be added. For "," the single round appends one empty
// piece.
void SplitString(const QString& text, QChar separator, QStringList& list) {
  list.clear();
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype s = i;
    while (i < n && text[i] != separator) ++i;
    list.append(text.mid(s, i - s));
    // After the last piece without a separator this leaves i at n + 1, which is why the outer test
    // must be i < n and not i != n.
    ++i;  // past the separator
  }
}

// Both outputs are cleared before the search, so the early return for a missing separator leaves
// no text from an earlier call in them.
void SplitAtFirst(const QString& text, QChar separator, QString& left, QString& right) {
  left.clear();
  right.clear();
  const qsizetype p = text.indexOf(separator);
  if (p < 0) return;
  left = text.left(p);
  // Later separators stay in the right part: "k=v=w" split at '=' has p = 1 and gives "k" and
  // "v=w". With the separator as last character the right part is empty.
  right = text.mid(p + 1);
}

// Both searches start at the beginning of the text, so the closing character is not looked for
// after the opening one: ")a(b)" gives a = 2, b = 0 and therefore an empty result.
void ExtractBetween(const QString& text, QChar opening, QChar closing, QString& out) {
  out.clear();
  const qsizetype a = text.indexOf(opening);
  const qsizetype b = text.indexOf(closing);
  // The test b <= a also covers the same character passed for both ends: the two searches then
  // find the same position and the result is empty.
  if (a < 0 || b < 0 || b <= a) return;
  // For "x(ab)y" a is 1 and b is 4, so two characters are taken from position 2: "ab".
  out = text.mid(a + 1, b - a - 1);
}

// A return of 0 has three causes: a null buffer, an empty text, or a text that does not fit.
// Nothing is cut off to make it fit, so no partial UTF-8 sequence is written.
int WideToUtf8(const QString& text, char* buffer, int size) {
  if (!buffer) return 0;
  const QByteArray utf8 = text.toUtf8();
  // The comparison is in bytes after conversion, not in characters: one accented Latin letter can
  // take two bytes. A negative size is refused here too, yet the buffer must still have room for
  // the zero byte written below.
  if (size < 0 || utf8.size() > size) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, utf8.constData(), static_cast<size_t>(utf8.size()));
  // The index can equal size when the text fits exactly; this is the one extra byte the buffer
  // must have.
  buffer[utf8.size()] = '\0';
  return static_cast<int>(utf8.size());
}

namespace {

// Value 0 to 15 of a hex digit in either case, -1 for any other character. Callers must test for
// the -1 before they shift or add, as it would corrupt the accumulated value.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// Builds the value from the left: "1F" gives 1, then 1 * 16 + 15 = 31. Blanks and a "0x" prefix
// are not hex digits, so they make the whole result 0, which looks the same as a real zero.
int HexTextToInt(const QString& text) {
  std::uint32_t result = 0;
  for (QChar ch : text) {
    const int v = HexDigit(ch.unicode());
    if (v < 0) return 0;
    // The sum is kept unsigned because overflow is then defined and drops the high bits; in a
    // signed int it would be undefined. "FFFFFFFF" ends as -1 after the cast.
    result = result * 16u + static_cast<std::uint32_t>(v);
  }
  return static_cast<int>(result);
}

QString BytesToHexText(const QString& text) {
  QString out;
  // The width 2 is a minimum: code 0x0A becomes "0A ", but a code above 0xFF keeps all its digits,
  // so 0x4E2D becomes "4E2D " and HexTextToBytes would read that back as two values. toUpper
  // changes just the digits a to f.
  for (QChar ch : text) out += QStringLiteral("%1 ").arg(ch.unicode(), 2, 16, QChar(u'0')).toUpper();
  return out;
}

// Collects up to two digits in acc and emits them as one character through flush. "ABC" gives 0xAB
// as soon as B is read, then 0x0C from the flush after the loop.
QString HexTextToBytes(const QString& text) {
  QString out;
  int acc = 0, digits = 0;
  // Resets acc and digits together; a digit count left behind would end the next value too early.
  auto flush = [&] {
    out.append(QChar(static_cast<char16_t>(acc)));
    acc = 0;
    digits = 0;
  };
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r') {
      // The test for pending digits keeps a run of blanks, or a blank straight after a full pair,
      // from adding zero characters.
      if (digits > 0) flush();
      continue;
    }
    const int v = HexDigit(c);
    // A skipped character does not end the value, unlike a blank: "1-2" gives the single code
    // 0x12, "1 2" gives two codes.
    if (v < 0) continue;
    acc = acc * 16 + v;
    if (++digits == 2) flush();
  }
  // A single digit at the end of the text has no blank after it to end it, so it is emitted here.
  if (digits > 0) flush();
  return out;
}

// An odd length ignores its last character: length 5 gives count 2. The caller provides 2 * count
// readable characters and room for count bytes; a length of zero or less touches neither pointer.
void HexPairsToBytes(const char* text, unsigned char* buffer, int& count, int length) {
  count = length > 0 ? length / 2 : 0;
  auto nibble = [](char c) {
    // The cast keeps a char with its top bit set in the range 128 to 255 instead of passing on a
    // negative value.
    const int v = HexDigit(static_cast<unsigned char>(c));
    return v < 0 ? 0 : v;
  };
  // The first character of each pair is the high nibble: "4G" gives 4 << 4 | 0 = 0x40.
  for (int i = 0; i < count; ++i)
    buffer[i] = static_cast<unsigned char>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
}

// Solves (vAct + vBlank) * rate * (result + other) = limit for the result. With 1080 + 45 lines,
// rate 60, other 280 and a limit of 148500000, total is 67500, the quotient 2200 and the result
// 1920. The four functions take their floats in different orders, and the compiler accepts swapped
// arguments without a word, so check the order at each call.
float MaxHorizontalForClock(float vAct, float vBlank, float other, float rate, double limit) {
  const float total = (vAct + vBlank) * rate;
  return static_cast<float>(limit / static_cast<double>(total) - other);
}

// The same equation solved for the active lines: (1920 + 280) * 60 = 132000, 148500000 / 132000 =
// 1125, less 45 blank lines gives 1080. The result is negative when the blanking alone exceeds the
// limit.
float MaxVActiveForClock(float hAct, float vBlank, float hBlank, float rate, double limit) {
  const float total = (hAct + hBlank) * rate;
  return static_cast<float>(limit / static_cast<double>(total) - vBlank);
}

// The rate is the limit divided by the whole frame, blanking included: 2200 * 1125 = 2475000 and
// 148500000 / 2475000 = 60. Nothing is subtracted, as the rate is a plain factor of the equation.
float MaxFrameRateForClock(float vAct, float vBlank, float hBlank, float hAct, double limit) {
  const float total = (hAct + hBlank) * (vAct + vBlank);
  return static_cast<float>(limit / static_cast<double>(total));
}

// Counterpart of MaxVActiveForClock with the active lines known: the same quotient of 1125 less
// 1080 active lines leaves 45 for blanking.
float MaxVBlankForClock(float vAct, float hBlank, float hAct, float rate, double limit) {
  const float total = (hAct + hBlank) * rate;
  return static_cast<float>(limit / static_cast<double>(total) - vAct);
}
