#pragma once
// Deleting and copying whole folder trees (project and device-configuration
// import/export, the crash-dump folder copy) and texts about drives.
//
// Symbolic links are never followed: deleting removes the link itself, never
// what it points at, and copying skips links (a copied link could later lead
// a write of the program outside its folder). Only folders and regular files
// are copied. So a crafted folder on a removable drive cannot make the program
// copy in or delete anything outside it.
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

// Deletes everything in folder, hidden entries (names beginning with '.')
// included, then the folder itself. 1 when the listing ran to its end (0 when
// the folder cannot be listed), otherwise the result of the last deletion.
int DeleteFolderContents(const QString& folder);

// DeleteFolderContents, then removes the folder; true when the contents went.
bool DeleteFolder(const QString& folder);

// Copies every entry of source (names beginning with '.' skipped) into
// target; a sub-folder that already exists in target is replaced, not merged.
// Each entry is copied whole beside its destination first and takes its place
// only once complete: when it cannot be copied (a full disk, an unreadable or
// too deeply nested entry) the destination keeps what it held, and the paths
// that were not copied go to failed. 0 when the source cannot be listed, else 1.
int CopyFolder(const QString& source, const QString& target, QStringList* failed = nullptr);

// Copies a file or a whole tree to `to`, creating missing
// target folders; replaces an existing file (a link in its place is
// replaced, not written through). Reports nothing.
void CopyOneFile(const QString& from, const QString& to);

// 'A' plus the number of the lowest set bit among bits 0..25 ('[' for 0).
QChar DriveLetterFromMask(std::uint32_t mask);

// Byte counts with thousands groups: kind 0 bytes, 1 K, 2 M, 3 G, 4 T.
QString FormatByteSize(std::uint64_t n, int kind);

// A line about a removable drive by pseudo letter; kind 0 name, 1 serial,
// 2 file system, 3 type, 4 total size, 5 free size. Failures are in the text.
QString GetDriveInfoText(QChar letter, int kind);
