#pragma once
// Name pictures of presets: a 64 x 48 black-and-white rendering of a name,
// stored as a 1-bit .bmp file and shown on a display key of the control
// keyboard (384 bytes, 48 rows of 8, top row first).
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

#include "core/panel/panel_keys.h"

namespace zeb::presets {

inline constexpr int kPictureWidth = 64, kPictureHeight = 48;
inline constexpr int kKeyPictureBytes = 384;
using KeyPicture = std::array<std::uint8_t, kKeyPictureBytes>;
// A name picture file is 446 bytes; a larger header still fits far below this.
inline constexpr qint64 kMaxNamePictureBytes = 64 * 1024;

// The font of the name pictures: Arial, cell height 25 (18 on screens narrower
// than 1920 pixels), weight 500, drawn without antialiasing.
QFont NamePictureFont(int screenWidth);
// White text on black, centred once; what does not fit is cut at the edges.
QImage RenderNamePicture(const QString& name, const QFont& font);
// The picture's rows, top first, leftmost pixel in the highest bit, 1 = white.
KeyPicture PictureRows(const QImage& picture);
// Writes the picture as a 1-bit .bmp file; false when it cannot be written.
bool SaveNamePicture(const QImage& picture, const QString& path);
// Reads the rows of a 1-bit .bmp file as the keyboard takes them; false when it
// cannot be opened or is larger than kMaxNamePictureBytes (refused unread, with a log line).
bool ReadKeyPicture(const QString& path, KeyPicture& out);

// Key 0..14 and display 0..1 of preset n on the control keyboard.
inline int KeyOfPreset(int n) { return (n % kPresetsPerPage) % 15; }
inline int DisplayOfPreset(int n) { return (n % kPresetsPerPage) / 15; }

}  // namespace zeb::presets
