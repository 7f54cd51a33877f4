// Profile parser: any bytes parse, every edit keeps the file readable, an edited
// key reads back and survives a reparse of the written bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/profile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  zeb::ProfileDocument doc = zeb::ProfileDocument::Parse(bytes);
  Check(doc.Bytes() == bytes);

  // Look up names taken from the input itself, and a few fixed ones.
  const QString text = QString::fromUtf8(bytes.left(64));
  const qsizetype cut = text.size() / 2;
  const QString section = text.left(cut), key = text.mid(cut);
  (void)doc.Value(section, key);
  (void)doc.Value(QStringLiteral("Setting"), QStringLiteral("Language"));

  zeb::ProfileDocument edited = doc;
  edited.SetValue(QStringLiteral("Fz"), QStringLiteral("Key"), QStringLiteral("v1"));
  Check(edited.Value(QStringLiteral("fz"), QStringLiteral("KEY")) == QStringLiteral("v1"));
  edited.SetValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("English"));
  Check(edited.Value(QStringLiteral("Setting"), QStringLiteral("Language")) == QStringLiteral("English"));
  Check(edited.Value(QStringLiteral("fz"), QStringLiteral("KEY")) == QStringLiteral("v1"));
  Check(edited.IsUtf16() == doc.IsUtf16());
  // Reparsing the written bytes gives the same values.
  const zeb::ProfileDocument again = zeb::ProfileDocument::Parse(edited.Bytes());
  Check(again.Value(QStringLiteral("Setting"), QStringLiteral("Language")) == QStringLiteral("English"));

  edited.RemoveKey(QStringLiteral("Fz"), QStringLiteral("Key"));
  Check(!edited.Value(QStringLiteral("Fz"), QStringLiteral("Key")).has_value() ||
        doc.Value(QStringLiteral("Fz"), QStringLiteral("Key")).has_value());
  edited.RemoveSection(QStringLiteral("Setting"));
  edited.RemoveSection(section);
  (void)zeb::ProfileDocument::Parse(edited.Bytes()).Value(section, key);
  return 0;
}
