#pragma once
// The texts of the command editor: the data of the eight media-server
// commands and their names, the load-preset part and the TAKE suffix of a
// name, the TEXT/HEX/DEC conversions, and reading a stored request back.
#include <QString>

#include <optional>

namespace zeb {

inline constexpr int kCommandKinds = 8;  // Play .. Custom
QString CommandKindEntry(int k);         // "Play", ..., "Custom"
// The request text of kind k with its value (empty for Custom).
QString CommandDataText(int k, int value);
QString CommandBaseName(int k, int value);

// " + LD  <preset>" and "  +  Take".
QString LoadPresetPart(int preset);
inline const QString kTakeSuffix = QStringLiteral("  +  Take");
inline const QString kLoadPresetMark = QStringLiteral(" + LD ");

QString NameWithTake(const QString& name, bool take);
QString NameWithLoadPreset(const QString& name, bool load, int preset);
// The full name of kind k: base, load-preset part, TAKE suffix.
QString CommandName(int k, int value, bool load, int preset, bool take);

// Converts data between TEXT (0), HEX (1) and DEC (2). Blanks, CR, LF and
// tab separate the values of HEX and DEC texts. Anything goes: a piece that is
// no number reads as 0 (how a stored request is read back).
QString ConvertCommandData(const QString& text, int from, int to);

// The bytes a command's data sends, and a data text made from bytes, where
// nothing may be lost. HEX and DEC texts are split as the sender splits them:
// at every blank (two blanks in a row, or a leading one, leave an empty piece
// between them), and at CR, LF and tab (which never leave one); each piece
// must be one byte: one or two hexadecimal digits (any case) for HEX, decimal
// digits of 0..255 for DEC. TEXT sends the text's UTF-8 bytes.
struct CommandBytes {
  bool ok = true;
  QByteArray bytes;
  QString error;  // when not ok: the message for the user, naming the first bad piece
};
CommandBytes CommandDataBytes(const QString& text, int type);

// The data text of a type for bytes: HEX "%02X " and DEC "%02d " for each
// byte; TEXT the characters they are in UTF-8. A TEXT must show the bytes in
// the command editor as they are: it refuses bytes that are not UTF-8, control
// characters other than tab, a CR or LF that is not part of a CR LF pair, and
// the line and paragraph separators, naming the first such byte.
struct CommandConversion {
  bool ok = true;
  QString text;
  QString error;
};
CommandConversion CommandTextFromBytes(const QByteArray& bytes, int type);
// Text of one type as text of another, without loss, or the reason it cannot be.
CommandConversion ConvertCommandDataExactly(const QString& text, int from, int to);

// The command editor's CMD edit holds a line break as one paragraph end; the
// data has CR LF there.
QString CommandDataFromEditor(const QString& rawEditorText);

// What a stored media-server request says: the command kind (0..6) and its
// value, each when the request names it.
struct StoredRequest {
  std::optional<int> kind;
  std::optional<int> value;
};
StoredRequest ReadStoredRequest(const QString& text);

}  // namespace zeb
