// The messages about device files (see the header).
#include "devices/device_file_texts.h"

#include <QDir>
#include <QFileInfo>

#include "core/text/language.h"
#include "core/text/ui_texts.h"

namespace zeb {
namespace {

// Turns failed reads, saves and folder copies, and over-long commands, into sentences for the
// user. Each function fetches a template through LangStringOr, with the English wording beside its
// key, fills in the numbers or names and returns the text; showing it is left to the caller. No
// state is kept between calls.
QString TooLargeText() {
  return LangStringOr("IDS_DEVFILE_TOO_LARGE",
      "it holds more than a device file can hold (%1 bytes as the program writes it)")
      .arg(kDeviceFileBound);
}

// path inside folder, relative to it; empty when it lies elsewhere.
QString Inside(const QString& folder, const QString& path) {
  // QDir takes an empty name as the working directory, which would make unrelated paths look
  // inside.
  if (folder.isEmpty()) return QString();
  const QString rel = QDir(folder).relativeFilePath(path);
  // With folder /a/cfg, /a/cfg/sub/x gives sub/x, while /a/y gives ../y and so empty. A path on
  // another Windows drive comes back absolute and is refused too.
  return rel.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(rel) ? QString() : rel;
}

}  // namespace

QString DeviceFileNotReadText(const QString& path, DeviceFileResult why) {
  // Any value but tooLarge reads as "cannot be read", so call this only after a failed read.
  const QString reason =
      why == DeviceFileResult::tooLarge ? TooLargeText() : LangStringOr("IDS_DEVFILE_UNREADABLE", "it cannot be read");
  // Both values go into one arg call: chained calls would replace a "%2" that is part of the file
  // name.
  return LangStringOr("IDS_DEVFILE_NOT_READ", "The device file \"%1\" was not read: %2.")
      .arg(QFileInfo(path).fileName(), reason);
}

QString DeviceFileNoneCurrentText() {
  return LangStringOr("IDS_DEVFILE_NONE_CURRENT",
              "The file is kept as it is. No device file is current and the devices start empty; Save File keeps "
              "new devices under another name.");
}

QString DeviceFileCurrentStaysText() {
  return LangStringOr("IDS_DEVFILE_CURRENT_STAYS", "The file is kept as it is; the current file and its devices stay.");
}

QString DeviceFileNoLongerCurrentText() {
  return LangStringOr("IDS_DEVFILE_NO_LONGER_CURRENT",
              "The file is kept as it is and is no longer the current file; the devices shown stay until they are "
              "saved under a name.");
}

QString DeviceFileNotSavedText(DeviceFileResult why) {
  QString text = SIDS_305;
  // Other failures get the headline alone.
  if (why == DeviceFileResult::tooLarge)
    text += QLatin1Char('\n') +
            LangStringOr("IDS_DEVFILE_SAVE_TOO_LARGE",
                "The devices hold more than a device file can hold (%1 bytes); the "
                                               "file is kept as it was.")
                .arg(kDeviceFileBound);
  return text;
}

QString CommandTooLongText(std::int64_t bytes) {
  return LangStringOr("IDS_DEVCMD_TOO_LONG",
              "The command takes %1 bytes in a device file, at most %2 can be kept: shorten its data or its name.")
      .arg(bytes)
      .arg(kCommandFileBytes);
}

QString ConfigCopyFailedText(bool import, const QStringList& failed, const QString& source, const QString& target) {
  QString text = import ? LangStringOr("IDS_DEVFILE_IMPORT_FAILED", "Import Configure Files Failed")
                        : LangStringOr("IDS_DEVFILE_EXPORT_FAILED", "Export Configure Files Failed");
  // A copy can fail without naming a file; front() below needs at least one entry.
  if (failed.isEmpty()) return text;
  // A failed path may lie on either side of the copy: source is tried first, then target, then the
  // bare file name is used. Two failures starting with sub/b in the source end the text with "2:
  // sub/b".
  QString first = Inside(source, failed.front());
  if (first.isEmpty()) first = Inside(target, failed.front());
  if (first.isEmpty()) first = QFileInfo(failed.front()).fileName();
  return text + QStringLiteral("\n%1: %2").arg(failed.size()).arg(first);
}

}  // namespace zeb
