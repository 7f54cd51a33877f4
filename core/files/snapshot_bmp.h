#pragma once
// One decoded preview picture (I420) written as a 24-bit top-down BMP.
#include <QString>

#include <cstdint>

// luma: width x height bytes (pitch width); cb, cr: (width / 2) x (height / 2)
// (pitch width / 2). Rows are padded to 4 bytes. The file is written under
// path + ".tmp" and renamed over path, so a reader never sees half a file.
// When it cannot be written, "Could not write file\n" goes to the standard
// output and no file is left behind. Returns whether the file was written.
bool SaveI420AsBmp(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, unsigned width, unsigned height,
                   const QString& path);
