#pragma once
// Splitting texts, UTF-8 and hexadecimal conversions, and the pixel-clock
// bounds of the EDID timing editor. No state; all re-entrant.
#include <QString>
#include <QStringList>
#include <cstddef>

// Splits at every separator. "a,,b" -> "a","","b"; ",a" -> "","a";
// "a,b," -> "a","b" (no empty last piece); "" -> empty list; "," -> "".
void SplitString(const QString& text, QChar separator, QStringList& list);

// left/right of the first separator; both empty when it does not occur.
void SplitAtFirst(const QString& text, QChar separator, QString& left, QString& right);

// The characters strictly between the first `opening` and the first `closing`;
// empty when either is missing or `closing` comes first.
void ExtractBetween(const QString& text, QChar opening, QChar closing, QString& out);

// Converts the whole text to UTF-8 into buffer (at most `size` bytes), writes
// a zero byte after them and returns their number. A text that does not fit
// gives 0 and an empty buffer. The buffer must hold size + 1 bytes.
int WideToUtf8(const QString& text, char* buffer, int size);

// Hexadecimal text to int: 0 for an empty text or any non-hex character;
// more than 8 digits wrap (32-bit).
int HexTextToInt(const QString& text);

// Each character's code as "%02X " ("AB" -> "41 42 ").
QString BytesToHexText(const QString& text);

// The reverse: "01 2 ab" -> codes 0x01, 0x02, 0xAB (one character per value).
// Blanks, LF, TAB and CR end a value; two digits end it at once; other
// characters are skipped.
QString HexTextToBytes(const QString& text);

// count = length / 2 bytes from hex pairs without separators. A character
// that is not a hex digit counts as nibble 0. No terminator is written.
void HexPairsToBytes(const char* text, unsigned char* buffer, int& count, int length);

// Pixel-clock bounds; `limit` in Hz. Sums and products in single precision,
// the division and subtraction in double, the result rounded to float. A zero
// total divides as IEEE does (inf/nan); callers clamp.
float MaxHorizontalForClock(float vAct, float vBlank, float other, float rate, double limit);
float MaxVActiveForClock(float hAct, float vBlank, float hBlank, float rate, double limit);
float MaxFrameRateForClock(float vAct, float vBlank, float hBlank, float hAct, double limit);
float MaxVBlankForClock(float vAct, float hBlank, float hAct, float rate, double limit);
