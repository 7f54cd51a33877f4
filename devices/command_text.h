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
// tab separate the values of HEX and DEC texts.
QString ConvertCommandData(const QString& text, int from, int to);

// What a stored media-server request says: the command kind (0..6) and its
// value, each when the request names it.
struct StoredRequest {
  std::optional<int> kind;
  std::optional<int> value;
};
StoredRequest ReadStoredRequest(const QString& text);

}  // namespace zeb
