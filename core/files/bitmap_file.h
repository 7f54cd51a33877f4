#pragma once
// Writing an image as a .bmp file and reading the rows of a 1-bit .bmp.
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>

// Writes bitmap as an uncompressed BMP with 1, 4, 8, 24 or 32 bits per pixel
// (bits rounded up to one of those; 0 = the primary screen's depth). Images
// of 8 bits or fewer get a colour table: a 1-bit file the two entries
// black and white, 4 and 8 bits the default system palette. Rows bottom first,
// padded to 4 bytes. The new file replaces an old one whole: a write that fails
// leaves the old file as it was. False only when the file cannot be created or
// written.
bool SaveBitmapFile(const QImage& bitmap, const QString& fileName, std::uint16_t bits);

// Fills buffer with 0xFF, then, for a 1-bit file, reads its rows top row first
// (each with its padding) as far as buffer and height allow. False when the
// file cannot be opened (buffer untouched). A file that is not 1-bit, or whose
// width or height is not positive, gives true with the buffer all 0xFF.
bool ReadMonoBitmapBits(unsigned char* buffer, std::size_t size, const QString& path);
