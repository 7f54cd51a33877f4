#pragma once
// Removable drives. Linux has no drive letters: each removable mount gets a
// pseudo letter from 'D' on, kept for as long as the process runs and the
// mount stays (a new mount takes the lowest free letter). Drives are found in
// the mount table, a mount counting as removable when its block device (or the
// disk it is a partition of) has /sys/block/<disk>/removable = 1 or sits on USB.
//
// Test seam: with ZEB_DRIVES_DIR set, every sub-folder of that folder plays a
// removable drive (sorted by name), its label the folder name, file system
// "FAT32", sizes from statvfs.
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zeb {

struct RemovableDrive {
  QChar letter;             // pseudo letter 'D'..'Z'
  QString root;             // mount folder, with a trailing '/'
  QString label;            // volume name; may be empty
  QString fileSystem;       // "vfat", "exfat", ... ; empty when unknown
  std::uint32_t serial = 0; // volume serial (from a FAT-style UUID); 0 when unknown
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // available to this user
};

std::vector<RemovableDrive> ListRemovableDrives();
std::optional<RemovableDrive> FindRemovableDrive(QChar letter);

// Bit n set for letter 'A' + n of every present removable drive; compare two
// masks to learn which drives arrived.
std::uint32_t RemovableDriveMask();

}  // namespace zeb
