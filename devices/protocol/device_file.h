#pragma once
// The configuration files of the external devices: the 24 device records with
// their command maps, and the slot number of every command cell, in one
// INI-style text file per configuration (DEVConfigFile/<name>.ini).
#include <array>

#include <QString>

#include "devices/device_table.h"

namespace zeb {

inline constexpr int kCommandCellCount = 160;
inline constexpr int kCellsPerPage = 32;
// The slot number (0..31 on the cell's page) of each command cell; -1 where the
// page has no cell.
using CommandCellSlots = std::array<int, kCommandCellCount>;

// Writes the whole table and the cells' cellSlots. The file is replaced only by a
// complete new content (a temporary file renamed over it); false, with the old
// file as it was, when anything could not be written.
bool SaveDeviceFile(const QString& path, const DeviceTable& table, const CommandCellSlots& cellSlots);

// Reads a file as SaveDeviceFile writes it (ANSI, or UTF-16LE after FF FE).
// False, with table and cellSlots unchanged, when the file cannot be opened.
// Otherwise every record is replaced (connected flags cleared, poll timer ids
// set) and cellSlots holds the cells the file's commands need. Values are held to
// their fields: IP texts cut to 15 characters, type and protocol to 0/1,
// command indexes outside 0..159 skipped, at most 160 commands a device.
// A missing DEVICEPORT keeps the record's port; other missing keys read as
// empty or 0.
bool LoadDeviceFile(const QString& path, DeviceTable& table, CommandCellSlots& cellSlots);

// A decimal integer as the C library's wtoi reads one: leading blanks and a
// sign, digits up to the first other character, 0 without digits.
int ParseDecimalLikeC(const QString& text);

}  // namespace zeb
