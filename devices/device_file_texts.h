#pragma once
// The messages about device files and their commands: a file that was not
// read or not saved and why, a command too long for a device file, and a copy
// of the configuration folder that left files out. Each text comes from the
// active language file under its key, or in English.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "devices/protocol/device_file.h"

namespace zeb {

// "The device file "<name>" was not read: <why>." for a read that was not done.
QString DeviceFileNotReadText(const QString& path, DeviceFileResult why);
// What became of a refused file, after DeviceFileNotReadText: no file is
// current and the devices start empty.
QString DeviceFileNoneCurrentText();
// The same when Open refused it: the current file and its devices stay.
QString DeviceFileCurrentStaysText();
// The same when the current file itself was refused: it is current no more,
// the devices shown stay.
QString DeviceFileNoLongerCurrentText();
// "Save Configure File Failed", and why when the table is too large.
QString DeviceFileNotSavedText(DeviceFileResult why);
// A command whose keys take `bytes` in a device file, beyond kCommandFileBytes.
QString CommandTooLongText(std::int64_t bytes);
// A copy of the configuration folder to (export) or from (import) a drive that
// left files out: a failure, with how many and the first of them, named inside
// the folder it lies in (source or target).
QString ConfigCopyFailedText(bool import, const QStringList& failed, const QString& source, const QString& target);

}  // namespace zeb
