#pragma once
// Narrow text on Linux is UTF-8, the system's own code page. Every character a
// QString holds has a UTF-8 form, so the only text that cannot be converted is
// invalid input: an unpaired UTF-16 surrogate becomes '#', invalid UTF-8 bytes
// become U+FFFD.
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace zeb {

// Code page numbers as the file classes take them; -1 means "the system's".
constexpr int kSystemCodePage = -1;
constexpr int kUtf8CodePage = 65001;

// The system's narrow code page: always UTF-8 here.
int GetACP();

// Narrow (UTF-8) bytes to text. Invalid sequences become U+FFFD.
QString FromNarrow(std::string_view bytes);
// Text to narrow (UTF-8) bytes. An unpaired surrogate becomes '#'.
std::string ToNarrow(QStringView text);
// Number of narrow bytes ToNarrow produces for text.
std::size_t NarrowSize(QStringView text);

}  // namespace zeb
